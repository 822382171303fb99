#pragma once
// The cash register's main page at "/kassa": for the filter's currency the three key figures, the
// payment group and period, and the expenses and incomes tabs with a paged table each. The open
// tab's add and summary buttons follow its kind and the user's rights; a seller without the
// right to see the figures gets the no-access view.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/cash_register/cash_register_controller.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class AppButton;
class KassaCurrencySelector;
class KassaKpiCard;
class KassaNoAccess;
class KassaPaymentGroupSelector;
class KassaPeriodChips;
class KassaTransactionsTable;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class UnsettledWritesBand;

// The dialogs the page opens, bound at start-up; each stands in with a "coming soon" note until
// bound. Their results are not used: the dialogs refresh the figures themselves.
struct KassaPageHooks {
    // The entry form for a new income (true) or expense.
    std::function<QCoro::Task<bool>(QWidget*, ProviderContainer&, bool)> addEntry;
    // An entry's detail, by kind and id.
    std::function<QCoro::Task<bool>(QWidget*, ProviderContainer&, bool, qint64)> openDetail;
    std::function<QCoro::Task<void>(QWidget*, ProviderContainer&)> syncSettings;
};
extern const Provider<KassaPageHooks> kassaPageHooksProvider;

// Explains one key figure for today, this month and all time; completes when it closes. A figure
// whose balance is absent shows "—".
QCoro::Task<void> showKassaBalanceInfo(QWidget* context, std::optional<ExpensesBalance> expenses,
                                       std::optional<IncomesBalance> incomes, KassaBalanceMode mode);

class CashRegisterPage : public QWidget {
    Q_OBJECT
public:
    // initialTab: 1 the incomes tab, else the expenses tab; openAdd: the open tab's add dialog
    // once after the first frame, for a user who may add that kind.
    CashRegisterPage(ProviderContainer& container, int initialTab = 0, bool openAdd = false, QWidget* parent = nullptr);
    ~CashRegisterPage() override;

    bool incomesOpen() const;
    // A row's bin: employee payments are refused before anything is asked.
    void deleteEntry(qint64 id, bool incomes);

    QWidget* loadingView() const { return loading_; }
    KassaNoAccess* noAccess() const { return noAccess_; }
    QWidget* content() const { return content_; }
    QTabBar* tabs() const { return tabs_; }
    AppButton* addButton() const { return add_; }
    AppButton* summaryButton() const { return summary_; }
    QToolButton* chartButton() const { return chart_; }
    QToolButton* settingsButton() const { return settings_; }
    QToolButton* refreshButton() const { return refresh_; }
    QWidget* kpiRow() const { return kpiRow_; }
    // Net balance, expenses, incomes.
    KassaKpiCard* kpi(int i) const { return kpis_[i]; }
    KassaTransactionsTable* table(bool incomes) const { return incomes ? incomesTable_ : expensesTable_; }
    KassaPeriodChips* periodChips() const { return chips_; }
    KassaPaymentGroupSelector* groupSelector() const { return group_; }
    KassaCurrencySelector* currencySelector() const { return currency_; }
    // The kind's new entries whose answer was lost and could not be checked.
    UnsettledWritesBand* unsettledBand(bool incomes) const { return incomes ? incomesBand_ : expensesBand_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runDelete(QPointer<CashRegisterPage> self, qint64 id, bool incomes);
    static QCoro::Task<void> runAdd(QPointer<CashRegisterPage> self, bool incomes);
    void listChanged(bool incomes);
    void openAddOnce();
    void openAddDialog(bool incomes);
    void openDetail(qint64 id, bool incomes);
    void openBalanceInfo(KassaBalanceMode mode);
    void render();
    void renderKpi();
    void retranslate();

    ProviderContainer& container_;
    bool openAdd_;
    bool firstFrameShown_ = false;
    bool deleting_ = false;

    QStackedWidget* root_ = nullptr;
    QWidget* loading_ = nullptr;
    KassaNoAccess* noAccess_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    KassaCurrencySelector* currency_ = nullptr;
    QToolButton* chart_ = nullptr;
    QToolButton* settings_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QWidget* kpiRow_ = nullptr;
    KassaKpiCard* kpis_[3] = {};
    KassaPaymentGroupSelector* group_ = nullptr;
    KassaPeriodChips* chips_ = nullptr;
    QTabBar* tabs_ = nullptr;
    AppButton* summary_ = nullptr;
    AppButton* add_ = nullptr;
    QStackedWidget* tabView_ = nullptr;
    KassaTransactionsTable* expensesTable_ = nullptr;
    KassaTransactionsTable* incomesTable_ = nullptr;
    UnsettledWritesBand* expensesBand_ = nullptr;
    UnsettledWritesBand* incomesBand_ = nullptr;
    Subscriptions subscriptions_;
};
