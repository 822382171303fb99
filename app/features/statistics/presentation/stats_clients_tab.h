#pragma once
// The statistics' clients tab: the currency and the reloads, the key figures and the balances
// (with the right to see statistics), the small chart (with the right to see charts) and one
// card holding one of the four client lists. The chosen list lives here only; a chosen
// instalment list shows the debtors while the shop has no instalment clients, and comes back
// when it has.
#include "core/state/subscription.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class CardFrame;
class ProviderContainer;
class QScrollArea;
class QToolButton;

namespace stats {

class ChartPeriodToolbar;
class StatsBalanceRow;
class StatsChartBody;
class StatsCurrencySelector;
class StatsErrorView;
class StatsKpiCard;

class StatsClientsTab : public QWidget {
    Q_OBJECT
public:
    enum class ClientList { debtors, creditors, installments, settlement };

    explicit StatsClientsTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~StatsClientsTab() override;

    ClientList chosenList() const { return chosen_; }
    ClientList shownList() const;
    void choose(ClientList list);
    // Pushes the clients' feed; back from it, the sums and the balances reload.
    static QCoro::Task<void> openFeed(QPointer<StatsClientsTab> self);

    StatsCurrencySelector* currencySelector() const { return currency_; }
    QToolButton* chartButton() const { return chartButton_; }
    QToolButton* refreshButton() const { return refresh_; }
    QWidget* kpis() const { return kpis_; }
    StatsKpiCard* kpi(int i) const { return kpiCards_[i]; }
    QWidget* balances() const { return balances_; }
    StatsBalanceRow* balanceRow(int i) const { return rows_[i]; }
    StatsErrorView* balancesError() const { return balancesError_; }
    CardFrame* chartCard() const { return chartCard_; }
    ChartPeriodToolbar* chartToolbar() const { return toolbar_; }
    AppButton* detailsButton() const { return details_; }
    StatsChartBody* chartBody() const { return chartBody_; }
    CardFrame* listsCard() const { return listsCard_; }
    // The segments shown, in order.
    QList<AppButton*> segments() const;
    AppButton* segment(ClientList list) const { return segments_[int(list)]; }
    QWidget* listView() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderKpis();
    void renderBalances();
    void renderList();
    void fitListsCard();
    void retranslate();

    ProviderContainer& container_;
    ClientList chosen_ = ClientList::debtors;
    std::optional<ClientList> built_;
    bool chartActive_ = false;
    QScrollArea* scroll_ = nullptr;
    StatsCurrencySelector* currency_ = nullptr;
    QToolButton* chartButton_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QWidget* kpis_ = nullptr;
    StatsKpiCard* kpiCards_[3] = {};
    QWidget* balances_ = nullptr;
    StatsBalanceRow* rows_[3] = {};
    StatsErrorView* balancesError_ = nullptr;
    CardFrame* chartCard_ = nullptr;
    ChartPeriodToolbar* toolbar_ = nullptr;
    AppButton* details_ = nullptr;
    StatsChartBody* chartBody_ = nullptr;
    CardFrame* listsCard_ = nullptr;
    AppButton* segments_[4] = {};
    QWidget* list_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
