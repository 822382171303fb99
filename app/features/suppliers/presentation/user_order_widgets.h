#pragma once
// The display pieces of an order between shops: its status chip, its items as a table, and the
// dialog with its details and items, with the actions its opener passes.
#include "features/suppliers/data/user_order_models.h"
#include "shared/widgets/profile_widgets.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class OverlayDialog;
class QLabel;

// The orange of waiting orders and of guests' marks, and the blue of accepted orders.
QColor userOrderWaitingColor();
QColor userOrderAcceptedColor();

struct UserOrderStatusLook {
    QString label;
    QColor color;
};
// "accepted" blue, "fulfilled" green, "rejected" and "cancelled" in the error colour, any other
// status waiting (orange).
UserOrderStatusLook userOrderStatusLook(const QString& status);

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

// The buttons a dialog shows before its own close button, made with the dialog's content as
// their parent (and the context a button closes first).
using UserOrderActions = std::function<QList<QWidget*>(QWidget* dialogContent)>;
// Makes the header shown under the title, or none.
using UserOrderHeader = std::function<QWidget*(QWidget* parent)>;

// The order's dialog, 560 wide: the title with the status badge, then scrolling the header, the
// order's number, date, delivery time, note and receipt into the warehouse (each when set) and
// the items, then the actions and "Close". Null without an in-window layer.
OverlayDialog* openUserOrderDialog(QWidget* context, const UserOrderActions& actions, const UserOrder& order,
                                   const QString& title, const UserOrderHeader& header = {});
// The same, awaited until it closes.
QCoro::Task<void> showUserOrderDialog(QWidget* context, UserOrderActions actions, UserOrder order, QString title,
                                      UserOrderHeader header = {});
