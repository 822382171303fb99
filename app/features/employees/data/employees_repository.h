#pragma once
// The employees' REST calls, one coroutine per endpoint; all under api/mobile/shops/{shop}/.
// Request bodies are built here, in the order the service documents them.
#include "core/network/api_result.h"
#include "features/employees/data/employees_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace employees {

class EmployeeRepository {
public:
    explicit EmployeeRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<Paged<Employee>>> getEmployees(EmployeesQuery query, qint64 shopId);
    QCoro::Task<ApiResult<Employee>> getEmployee(qint64 currencyId, qint64 employeeId, qint64 shopId);
    // phone_number only when the phone is not blank (sent trimmed).
    QCoro::Task<ApiResult<Employee>> createEmployee(QString name, std::optional<QString> phone, qint64 shopId);
    // phone_number whenever a phone is given, unchanged ("" clears it).
    QCoro::Task<ApiResult<Employee>> updateEmployee(qint64 employeeId, QString name, std::optional<QString> phone,
                                                    qint64 shopId);
    QCoro::Task<ApiResult<Unit>> deleteEmployee(qint64 employeeId, qint64 shopId);
    QCoro::Task<ApiResult<QList<EmployeeSalary>>> getSalaries(qint64 employeeId, qint64 shopId);
    // day_of_month only for a monthly salary; reminder_every_days (or null) only when sendReminder.
    QCoro::Task<ApiResult<EmployeeSalary>> saveSalary(qint64 shopId, qint64 employeeId, qint64 currencyId,
                                                      QString period, double amount, int dayOfMonth, bool active,
                                                      std::optional<int> reminderEveryDays, bool sendReminder);
    QCoro::Task<ApiResult<EmployeeTransactionHistory>> getTransactionHistory(qint64 currencyId, qint64 employeeId,
                                                                             qint64 shopId);
    QCoro::Task<ApiResult<Unit>> addIncome(qint64 shopId, qint64 employeeId, qint64 currencyId, double amount,
                                           std::optional<QString> description);
    QCoro::Task<ApiResult<Unit>> addExpense(qint64 shopId, qint64 employeeId, qint64 currencyId, double amount,
                                            std::optional<QString> description, bool deductFromCash);
    QCoro::Task<ApiResult<Unit>> deleteTransaction(qint64 employeeId, qint64 shopId, qint64 transactionId);
    QCoro::Task<ApiResult<PartyCurrencies>> setPartyCurrencyVisible(qint64 currencyId, qint64 employeeId, qint64 shopId,
                                                                    bool visible);
    QCoro::Task<ApiResult<ShopCurrencies>> getShopCurrencies(qint64 shopId);

private:
    QCoro::Task<ApiResult<Unit>> addTxn(qint64 shopId, qint64 employeeId, QString kind, qint64 currencyId,
                                        std::optional<QString> description, double amount, bool deductFromCash);

    ApiClient& api_;
};

}  // namespace employees
