#pragma once
// The employees' state: the list query and its page of employees, one employee with his
// history and salaries per currency, the shop's currencies, the currency an employee's page
// shows, who may do what, and the writes, each of which reloads what it changed whatever became
// of the screen that asked.
#include "core/network/settled_write.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/employees/data/employees_repository.h"

#include <QtCore/QHashFunctions>

#include <functional>
#include <optional>

class ProviderContainer;
struct UnsettledWrite;

namespace employees {

struct EmployeePermissions {
    bool canView = false;
    bool canManage = false;
    bool canDeleteCashExpense = false;

    // Each right only for the JSON literal true; delete-cash-expense falls back to
    // manage-cash-expense when it is absent or null.
    static EmployeePermissions fromJson(const Json& permissions);
    static EmployeePermissions all() { return {true, true, true}; }
    static EmployeePermissions none() { return {}; }
    bool operator==(const EmployeePermissions&) const = default;
};

struct EmployeeKey {
    qint64 currencyId = 0;
    qint64 employeeId = 0;
    bool operator==(const EmployeeKey&) const = default;
};
inline size_t qHash(const EmployeeKey& k, size_t seed = 0) { return qHashMulti(seed, k.currencyId, k.employeeId); }

class EmployeesQueryController : public Notifier<EmployeesQuery> {
public:
    // Trimmed; the same search changes nothing, another returns to page 1.
    void setSearch(const QString& text);
    // "all", "monthly" or "daily"; another period returns to page 1.
    void setSalaryPeriod(const QString& period);
    // Always a new query, so the same page loads again.
    EmployeesQuery setPage(int page);

protected:
    // Back to the defaults whenever the selected shop changes.
    EmployeesQuery build(Ref ref) override;
};

class EmployeeCurrencyController : public Notifier<std::optional<qint64>> {
public:
    explicit EmployeeCurrencyController(qint64 /*employeeId*/) {}
    void set(std::optional<qint64> currencyId) { setState(currencyId); }

protected:
    std::optional<qint64> build(Ref) override { return std::nullopt; }
};

extern const ServiceProvider<EmployeeRepository> employeeRepositoryProvider;
extern const NotifierProvider<EmployeesQueryController> employeesQueryProvider;
// Empty without a request while no shop is selected.
extern const FutureProvider<Paged<Employee>> employeesProvider;
extern const FutureProviderFamily<Employee, EmployeeKey> employeeProvider;
extern const FutureProviderFamily<EmployeeTransactionHistory, EmployeeKey> employeeHistoryProvider;
extern const FutureProviderFamily<QList<EmployeeSalary>, qint64> employeeSalariesProvider;
// None without a shop or when they cannot be read; never fails.
extern const FutureProvider<std::optional<ShopCurrencies>> employeeShopCurrenciesProvider;
// Kept for the run: a currency chosen on an employee's page stays chosen when it opens again.
extern const NotifierProviderFamily<EmployeeCurrencyController, qint64> employeeCurrencyProvider;
// The chosen currency, else the selected shop's, else 1.
extern const ProviderFamily<qint64, qint64> employeeEffectiveCurrencyProvider;
// The rights in the selected shop: all for its owner (as the capabilities say), the shop's
// permissions for anyone else, none without a shop or when they cannot be read. Never fails.
extern const FutureProvider<EmployeePermissions> employeePermissionsProvider;
// The rights to apply now: the loaded ones, none while they load.
extern const Provider<EmployeePermissions> employeePermsProvider;
// Whether the rights have settled and forbid the list.
bool employeesAccessDenied(ProviderContainer& container);

// After a write about one employee: the list, every employee and history, his salaries.
void invalidateEmployee(ProviderContainer& container, qint64 employeeId);

// The writes. Each reloads what it changed on success, also when the screen that asked is gone.
QCoro::Task<ApiResult<Employee>> createEmployee(ProviderContainer& container, QString name,
                                                std::optional<QString> phone);
QCoro::Task<ApiResult<Employee>> updateEmployee(ProviderContainer& container, qint64 employeeId, QString name,
                                                std::optional<QString> phone);
QCoro::Task<ApiResult<Unit>> deleteEmployee(ProviderContainer& container, qint64 employeeId);
QCoro::Task<ApiResult<PartyCurrencies>> setEmployeeCurrencyVisible(ProviderContainer& container, qint64 employeeId,
                                                                   qint64 currencyId, bool visible);
// The family of kept transactions whose answer was lost (core/storage/unsettled_writes.h).
inline const QString employeeSalaryFamily = QStringLiteral("employee_salary");

// What a transaction came to; found counts as saved.
struct EmployeeTransactionOutcome {
    WriteState state = WriteState::refused;
    std::optional<ApiFailure> failure;  // refused: the service's; notMade, unsettled: the lost answer's

    bool recorded() const { return state == WriteState::done || state == WriteState::found; }
};

// An income, or an expense that takes the money out of the cash register when deductFromCash.
// Sent once: a lost answer is settled by looking for it in the employee's history (settling is
// called as that check starts); one that cannot be settled is kept for his page before this
// returns.
QCoro::Task<EmployeeTransactionOutcome> addEmployeeTransaction(ProviderContainer& container, qint64 employeeId,
                                                               qint64 currencyId, bool isIncome, double amount,
                                                               std::optional<QString> description, bool deductFromCash,
                                                               std::function<void()> settling = {});
// The check of a kept transaction again; found reloads what a save does.
QCoro::Task<WriteState> checkUnsettledEmployeeTransaction(ProviderContainer& container, UnsettledWrite write);
// A schedule in one currency: the day only for a monthly one, the reminder (or none) only there.
QCoro::Task<ApiResult<EmployeeSalary>> saveEmployeeSalary(ProviderContainer& container, qint64 employeeId,
                                                          qint64 currencyId, QString period, double amount,
                                                          int dayOfMonth, bool active,
                                                          std::optional<int> reminderEveryDays);
QCoro::Task<ApiResult<Unit>> deleteEmployeeTransaction(ProviderContainer& container, qint64 employeeId,
                                                       qint64 transactionId);

}  // namespace employees
