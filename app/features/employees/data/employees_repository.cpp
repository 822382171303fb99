/*
 * Turns each employees call into an HTTP request and its answer into a model. A method builds the
 * path and the query or JSON body, wraps the request in a lambda, and passes that to the API
 * client together with a function that reads the answer. Those readers throw ParseError when a
 * required part is absent or has the wrong type. Parameters are taken by value because the
 * coroutines outlive the call expression. The client is held by reference, so it must outlive the
 * repository and its running tasks.
 */
#include "features/employees/data/employees_repository.h"

#include "core/network/api_client.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace employees {

namespace {

// The rest must bring its own leading slash: shop 3 with "/employees" gives
// api/mobile/shops/3/employees.
QString shopPath(qint64 shopId, QStringView rest) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + rest.toString();
}
// With no rest this is the employee's own address, as in shops/3/employees/17; "/salaries" is
// appended after the id.
QString employeePath(qint64 shopId, qint64 employeeId, QStringView rest = {}) {
    return shopPath(shopId, u"/employees/"_s + QString::number(employeeId) + rest.toString());
}

// The object under key, which the answer must carry.
const Json& requiredObject(const Json& body, const char* key) {
    // The body has to be an object before a key can be looked up in it. The result is a reference
    // rather than a copy, so the readers below convert it at once, while the body is still alive.
    strictjson::requireObject(body, "the answer");
    const Json* o = strictjson::object(body, key);
    if (!o) throw ParseError(std::string("\"") + key + "\" is required");
    return *o;
}

// A single employee arrives under "employee"; a salary and a history arrive under "data". An
// answer that uses the other key is rejected.
Employee employeeOf(const Json& body) { return Employee::fromJson(requiredObject(body, "employee")); }
EmployeeSalary salaryOf(const Json& body) { return EmployeeSalary::fromJson(requiredObject(body, "data")); }
EmployeeTransactionHistory historyOf(const Json& body) {
    return EmployeeTransactionHistory::fromJson(requiredObject(body, "data"));
}
// No "data" means no salaries, while a "data" that is not a list is an error. Items that are not
// objects are skipped, but an object that EmployeeSalary refuses fails the whole list.
QList<EmployeeSalary> salariesOf(const Json& body) {
    strictjson::requireObject(body, "the answer");
    QList<EmployeeSalary> out;
    const Json* list = strictjson::find(body, "data");
    if (!list) return out;
    if (!list->is_array()) throw ParseError("\"data\" must be a list");
    for (const Json& item : *list)
        if (item.is_object()) out.push_back(EmployeeSalary::fromJson(item));
    return out;
}
// For calls whose answer body carries nothing of use: whatever JSON arrives counts as read.
Unit ignored(const Json&) { return {}; }

}  // namespace

QCoro::Task<ApiResult<Paged<Employee>>> EmployeeRepository::getEmployees(EmployeesQuery query, qint64 shopId) {
    const QString path = shopPath(shopId, u"/employees");
    const Query params = query.toQueryParameters();
    // The lambda owns copies of the path and parameters, so it does not depend on these locals
    // however long the client keeps it. The other methods follow the same pattern.
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    co_return co_await api_.call(call, &employeesPageFromJson);
}

// The ids are all qint64 and their order varies between methods, so a swapped argument compiles.
// Here it is currency, employee, shop: (1, 17, 3) asks for shops/3/employees/17 with
// currency_id=1.
QCoro::Task<ApiResult<Employee>> EmployeeRepository::getEmployee(qint64 currencyId, qint64 employeeId, qint64 shopId) {
    const QString path = employeePath(shopId, employeeId);
    const Query params{{u"currency_id"_s, QString::number(currencyId)}};
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    co_return co_await api_.call(call, &employeeOf);
}

QCoro::Task<ApiResult<Employee>> EmployeeRepository::createEmployee(QString name, std::optional<QString> phone,
                                                                    qint64 shopId) {
    const QString path = shopPath(shopId, u"/employees");
    Json body = Json::object();
    // The name goes out exactly as given, surrounding spaces included; trimming applies to the
    // phone alone.
    body["name"] = name.toStdString();
    if (phone && !phone->trimmed().isEmpty()) body["phone_number"] = phone->trimmed().toStdString();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &employeeOf);
}

QCoro::Task<ApiResult<Employee>> EmployeeRepository::updateEmployee(qint64 employeeId, QString name,
                                                                    std::optional<QString> phone, qint64 shopId) {
    const QString path = employeePath(shopId, employeeId);
    Json body = Json::object();
    body["name"] = name.toStdString();
    // No phone leaves the key out, and an empty one is sent as "". The blank check of
    // createEmployee must not be copied here, or a phone could no longer be cleared.
    if (phone) body["phone_number"] = phone->toStdString();
    auto call = [path, body](RequestClient& c) { return c.put(path, body); };
    co_return co_await api_.call(call, &employeeOf);
}

QCoro::Task<ApiResult<Unit>> EmployeeRepository::deleteEmployee(qint64 employeeId, qint64 shopId) {
    const QString path = employeePath(shopId, employeeId);
    auto call = [path](RequestClient& c) { return c.del(path); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<QList<EmployeeSalary>>> EmployeeRepository::getSalaries(qint64 employeeId, qint64 shopId) {
    const QString path = employeePath(shopId, employeeId, u"/salaries");
    auto call = [path](RequestClient& c) { return c.get(path); };
    co_return co_await api_.call(call, &salariesOf);
}

QCoro::Task<ApiResult<EmployeeSalary>> EmployeeRepository::saveSalary(qint64 shopId, qint64 employeeId,
                                                                      qint64 currencyId, QString period, double amount,
                                                                      int dayOfMonth, bool active,
                                                                      std::optional<int> reminderEveryDays,
                                                                      bool sendReminder) {
    const QString path = employeePath(shopId, employeeId, u"/salaries");
    // The repository tests compare bodies as text, so the order of these assignments is part of
    // the contract.
    Json body = Json::object();
    // A whole amount is written without a fraction: 100000.0 becomes 100000, while 2.5 stays 2.5.
    body["amount"] = jsonread::wholeOrFractionJson(amount);
    // Any period other than daily carries the day, not just the monthly one.
    if (period != salaryPeriodDaily) body["day_of_month"] = dayOfMonth;
    body["currency_id"] = currencyId;
    body["is_active"] = active;
    body["period"] = period.toStdString();
    // Three outcomes: sendReminder false leaves the key out, true with a value sends the number,
    // and true without one sends an explicit null.
    if (sendReminder) body["reminder_every_days"] = reminderEveryDays ? Json(*reminderEveryDays) : Json(nullptr);
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &salaryOf);
}

QCoro::Task<ApiResult<EmployeeTransactionHistory>> EmployeeRepository::getTransactionHistory(qint64 currencyId,
                                                                                             qint64 employeeId,
                                                                                             qint64 shopId) {
    const QString path = employeePath(shopId, employeeId, u"/transactions");
    const Query params{{u"currency_id"_s, QString::number(currencyId)}};
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    co_return co_await api_.call(call, &historyOf);
}

QCoro::Task<ApiResult<Unit>> EmployeeRepository::addTxn(qint64 shopId, qint64 employeeId, QString kind,
                                                        qint64 currencyId, std::optional<QString> description,
                                                        double amount, bool deductFromCash) {
    // The kind is the last path segment and also decides the body, so its text must match the
    // service's spelling exactly.
    const QString path = employeePath(shopId, employeeId, u"/transactions/"_s + kind);
    Json body = Json::object();
    body["amount"] = jsonread::wholeOrFractionJson(amount);
    if (kind == u"expense") body["deduct_from_cash"] = deductFromCash;
    body["currency_id"] = currencyId;
    // A description of blanks is treated as none, and the key is left out.
    if (description && !description->trimmed().isEmpty()) body["description"] = description->trimmed().toStdString();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<Unit>> EmployeeRepository::addIncome(qint64 shopId, qint64 employeeId, qint64 currencyId,
                                                           double amount, std::optional<QString> description) {
    // The false is only a filler: for "income" addTxn never writes deduct_from_cash.
    co_return co_await addTxn(shopId, employeeId, u"income"_s, currencyId, std::move(description), amount, false);
}

QCoro::Task<ApiResult<Unit>> EmployeeRepository::addExpense(qint64 shopId, qint64 employeeId, qint64 currencyId,
                                                            double amount, std::optional<QString> description,
                                                            bool deductFromCash) {
    co_return co_await addTxn(shopId, employeeId, u"expense"_s, currencyId, std::move(description), amount,
                              deductFromCash);
}

// The order here is employee, shop, transaction, unlike the methods that begin with the shop.
QCoro::Task<ApiResult<Unit>> EmployeeRepository::deleteTransaction(qint64 employeeId, qint64 shopId,
                                                                   qint64 transactionId) {
    const QString path = employeePath(shopId, employeeId, u"/transactions/"_s + QString::number(transactionId));
    auto call = [path](RequestClient& c) { return c.del(path); };
    co_return co_await api_.call(call, &ignored);
}

QCoro::Task<ApiResult<PartyCurrencies>> EmployeeRepository::setPartyCurrencyVisible(qint64 currencyId,
                                                                                    qint64 employeeId, qint64 shopId,
                                                                                    bool visible) {
    // This address belongs to the shop, not to the employee, who is named in the body by
    // party_type and party_id.
    const QString path = shopPath(shopId, u"/party-currencies");
    Json body = Json::object();
    body["party_type"] = "employee";
    body["party_id"] = employeeId;
    body["currency_id"] = currencyId;
    body["visible"] = visible;
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    co_return co_await api_.call(call, &PartyCurrencies::fromJson);
}

QCoro::Task<ApiResult<ShopCurrencies>> EmployeeRepository::getShopCurrencies(qint64 shopId) {
    const QString path = shopPath(shopId, u"/currencies");
    auto call = [path](RequestClient& c) { return c.get(path); };
    co_return co_await api_.call(call, &ShopCurrencies::fromJson);
}

}  // namespace employees
