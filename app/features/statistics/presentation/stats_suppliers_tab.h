#pragma once
// The statistics' suppliers tab: in the supplier currency, what came in from suppliers and what
// was paid out (both open the suppliers' feed), the two supplier balances and the recalculation
// the service runs on request. Without the right to see statistics only the lock shows and
// nothing is asked.
#include "core/state/subscription.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class CurrencyDropdown;
class ProviderContainer;
class QStackedWidget;
class QToolButton;
class Spinner;

namespace stats {

class StatsBalanceRow;
class StatsErrorView;
class StatsKpiCard;
class StatsNoAccess;

class StatsSuppliersTab : public QWidget {
    Q_OBJECT
public:
    explicit StatsSuppliersTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~StatsSuppliersTab() override;

    bool recalculating() const { return recalculating_; }
    bool busy() const;
    // Asks for no confirmation; shows the outcome in a toast while the tab is still there.
    static QCoro::Task<void> recalculate(QPointer<StatsSuppliersTab> self);
    // Pushes the suppliers' feed; back from it, the balances reload.
    static QCoro::Task<void> openFeed(QPointer<StatsSuppliersTab> self);

    StatsNoAccess* noAccess() const { return noAccess_; }
    CurrencyDropdown* currencyDropdown() const { return currency_; }
    QToolButton* refreshButton() const { return refresh_; }
    StatsErrorView* errorView() const { return error_; }
    StatsKpiCard* kpi(int i) const { return kpis_[i]; }
    StatsBalanceRow* balanceRow(int i) const { return rows_[i]; }
    AppButton* recalculateButton() const { return recalculate_; }
    Spinner* recalculateSpinner() const { return spinner_; }
    bool showsContent() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void renderAccess();
    void render();
    void retranslate();

    ProviderContainer& container_;
    bool allowed_ = false;
    bool recalculating_ = false;
    QStackedWidget* stack_ = nullptr;
    StatsNoAccess* noAccess_ = nullptr;
    QWidget* page_ = nullptr;
    CurrencyDropdown* currency_ = nullptr;
    QToolButton* refresh_ = nullptr;
    StatsErrorView* error_ = nullptr;
    QWidget* blocks_ = nullptr;
    StatsKpiCard* kpis_[2] = {};
    StatsBalanceRow* rows_[2] = {};
    AppButton* recalculate_ = nullptr;
    Spinner* spinner_ = nullptr;
    Subscriptions subscriptions_;
    Subscriptions data_;
};

}  // namespace stats
