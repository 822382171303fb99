#pragma once
// The display pieces of an order between shops: its status chip, its items as a table, and the
// dialog with its details and items, with the actions its opener passes.
#include "features/suppliers/data/user_order_models.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/widgets/profile_widgets.h"

#include <QtWidgets/QWidget>

class QLabel;

class UserOrderStatusBadge : public StatusChip {
    Q_OBJECT
public:
    explicit UserOrderStatusBadge(const QString& status, QWidget* parent = nullptr);
    const QString& status() const { return status_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QString status_;
};

// The order's lines under a header of product, quantity, price and sum, numbered from 1, then
// the order's total. Prices carry their currency only when the order has more than one.
class UserOrderItemsTable : public QWidget {
    Q_OBJECT
public:
    explicit UserOrderItemsTable(const UserOrder& order, QWidget* parent = nullptr);

    // The texts of a line (0 the first): "1. name", quantity, price, sum.
    QStringList lineTexts(int line) const;
    QString totalText() const;

private:
    QList<QList<QLabel*>> lines_;
    QLabel* total_;
};
