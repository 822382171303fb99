#pragma once
// One employee's page: his name and phone, the balance in the chosen currency with what he earned
// and was paid, the currency chips, the actions and salary card for who may manage employees,
// and his transactions. It writes nothing itself: the dialogs do, and reload what they changed.
#include "core/state/subscription.h"
#include "features/employees/data/employees_models.h"
#include "features/employees/employees_controller.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AsyncStack;
class CardFrame;
class EmptyState;
class FlowLayout;
class ProgressLine;
class ProviderContainer;
class QAbstractButton;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class Spinner;
class TableHeaderRow;
class UnsettledWritesBand;
struct Currency;

namespace employees {

class EmployeeBalanceCard;
class EmployeeTransactionsModel;
class EmployeeTransactionRowDelegate;

// The shop's currencies, the main one and the enabled ones: the shop's own list when it has
// any option, else the catalogue with the shop's currency as the main one.
struct EmployeeCurrencySets {
    ShopCurrencies shop;
    std::optional<qint64> mainId;
    QList<ShopCurrencyOption> enabled;
};
EmployeeCurrencySets employeeCurrencySets(const std::optional<ShopCurrencies>& shopCurrencies,
                                          const QList<Currency>& catalogue, std::optional<qint64> shopCurrencyId);

class EmployeeDetailPage : public QWidget {
    Q_OBJECT
public:
    EmployeeDetailPage(ProviderContainer& container, qint64 employeeId, std::optional<Employee> initial,
                       QWidget* parent = nullptr);
    ~EmployeeDetailPage() override;

    qint64 employeeId() const { return id_; }
    qint64 currencyId() const { return key_.currencyId; }
    QLabel* titleLabel() const { return title_; }
    QLabel* phoneLabel() const { return phone_; }
    QToolButton* backButton() const { return back_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* editButton() const { return edit_; }
    AppButton* deleteButton() const { return delete_; }
    AsyncStack* body() const { return body_; }
    QWidget* currencyRow() const { return currencyRow_; }
    QList<AppButton*> currencyChips() const { return chips_; }
    QToolButton* currenciesButton() const { return gear_; }
    EmployeeBalanceCard* balanceCard() const { return balance_; }
    QWidget* actionsRow() const { return actions_; }
    QAbstractButton* earnedTile() const { return earnedTile_; }
    QAbstractButton* paidTile() const { return paidTile_; }
    CardFrame* salaryCard() const { return salaryCard_; }
    QString salaryCardText() const;
    bool isOpeningSalary() const { return openingSalary_; }
    QListView* transactionsList() const { return list_; }
    EmployeeTransactionsModel* transactionsModel() const { return model_; }
    // The shop's transactions whose answer was lost and could not be checked.
    UnsettledWritesBand* unsettledBand() const { return band_; }

    // A row's delete (when it may be deleted) and its details.
    void deleteRow(int row);
    void openDetails(int row);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildContent();
    void retranslate();
    void watchKey();
    void render();
    void renderHeader(const Employee* loaded);
    void renderCurrencies(const Employee* loaded);
    void renderSalary();
    void fitColumns();
    void placeHeads();
    void reload(qint64 currencyId);
    void pickCurrency(qint64 currencyId);
    void leave();
    QCoro::Task<void> openSalary(qint64 currencyId, QList<ShopCurrencyOption> enabled);
    QCoro::Task<void> openCurrencies(QList<ShopCurrencyOption> enabled, QList<ShopCurrencyOption> visible,
                                     std::optional<qint64> mainId, qint64 currencyId);
    QCoro::Task<void> removeEmployee(Employee employee);
    QCoro::Task<void> addTransaction(bool income);
    std::optional<EmployeeSalary> shownSalary() const;

    ProviderContainer& container_;
    qint64 id_;
    std::optional<Employee> initial_;
    EmployeeKey key_;
    EmployeePermissions perms_;
    bool openingSalary_ = false;
    bool keyWatched_ = false;
    std::optional<Employee> loaded_;
    std::optional<EmployeeTransactionHistory> history_;
    EmployeeCurrencySets sets_;
    QList<ShopCurrencyOption> visible_;
    QList<std::pair<qint64, QString>> chipModel_;
    Subscriptions subscriptions_;
    Subscriptions keyed_;
    Subscription salaries_;
    QPoint lastPress_;

    QToolButton* back_ = nullptr;
    QLabel* avatar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* phone_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* edit_ = nullptr;
    AppButton* delete_ = nullptr;
    AsyncStack* body_ = nullptr;
    UnsettledWritesBand* band_ = nullptr;
    QWidget* currencyRow_ = nullptr;
    QWidget* chipsBox_ = nullptr;
    FlowLayout* chipsFlow_ = nullptr;
    QList<AppButton*> chips_;
    QToolButton* gear_ = nullptr;
    EmployeeBalanceCard* balance_ = nullptr;
    QWidget* actions_ = nullptr;
    QAbstractButton* earnedTile_ = nullptr;
    QAbstractButton* paidTile_ = nullptr;
    CardFrame* salaryCard_ = nullptr;
    QLabel* salaryTitle_ = nullptr;
    QLabel* salaryChevron_ = nullptr;
    Spinner* salarySpinner_ = nullptr;
    QLabel* tableTitle_ = nullptr;
    TableHeaderRow* header_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* tableContent_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    EmployeeTransactionsModel* model_ = nullptr;
    EmployeeTransactionRowDelegate* delegate_ = nullptr;
};

}  // namespace employees
