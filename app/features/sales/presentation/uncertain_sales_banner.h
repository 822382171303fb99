#pragma once
// The point of sale's band of sales whose outcome stayed unknown (the answer was lost, or the
// program ended while one was out): each names its client, amount and time, and can be checked
// against the service or forgotten. Hidden while there is none.
#include "core/state/subscription.h"
#include "features/sales/data/uncertain_sales.h"
#include "features/sales/presentation/pos_widgets.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

class AppButton;
class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace sales {

class UncertainSalesBanner : public SaleWarningBand {
    Q_OBJECT
public:
    explicit UncertainSalesBanner(ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QList<QLabel*> rowLabels() const { return labels_; }
    QList<AppButton*> checkButtons() const { return checks_; }
    QList<AppButton*> forgetButtons() const { return forgets_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QCoro::Task<> check(UncertainSale sale);
    QCoro::Task<> forget(UncertainSale sale);

    ProviderContainer& container_;
    Subscriptions subs_;
    QList<UncertainSale> sales_;
    QSet<qint64> busy_;  // the sheet copies being checked
    QLabel* title_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QList<QWidget*> rowWidgets_;
    QList<QLabel*> labels_;
    QList<AppButton*> checks_;
    QList<AppButton*> forgets_;
};

}  // namespace sales
