/*
 * Turns the service's JSON into employee, salary, transaction and currency records, and builds the
 * query for the employee list. Each fromJson reads its fields through the small helpers at the
 * top, which decide whether an odd value becomes a default or throws ParseError. Nothing here
 * catches that error, so one failing row ends the whole reading. ShopCurrencies also answers which
 * currencies to offer, combining the shop's id list, the options' own flags and a party's choice.
 */
#include "features/employees/data/employees_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/format/money_format.h"

#include "shared/models/json_io.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace employees {

namespace {

double amountOf(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v ? format::parseAmount(*v) : 0.0;
}

// Anything but a JSON true, such as 1, "true" or a missing key, reads as false without an error,
// unlike booleanOf, which throws on a value of another type.
bool exactlyTrue(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<QDateTime> dateOf(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v ? parseDate(*v) : std::nullopt;
}

std::optional<bool> booleanOf(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) throw ParseError(std::string("\"") + key + "\" must be a boolean");
    return v->get<bool>();
}

// A plain cast would wrap: 3000000000 becomes 2147483647 here instead of a negative number.
int clampedInt(qint64 v) {
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<int> intOf(const Json& o, const char* key) {
    const std::optional<qint64> v = strictjson::truncated(o, key);
    if (!v) return std::nullopt;
    return clampedInt(*v);
}

// Used for ids, which have no sensible default. A row without one throws, and through objectsOf
// that fails the whole list rather than dropping the row.
qint64 requiredNumber(const Json& o, const char* key) {
    const std::optional<qint64> v = strictjson::truncated(o, key);
    if (!v) throw ParseError(std::string("\"") + key + "\" is required");
    return *v;
}

// A list of objects; absent or null gives none, another type fails, non-objects are skipped.
template <class T>
QList<T> objectsOf(const Json& o, const char* key, T (*read)(const Json&)) {
    QList<T> out;
    const Json* v = strictjson::find(o, key);
    if (!v) return out;
    if (!v->is_array()) throw ParseError(std::string("\"") + key + "\" must be a list");
    for (const Json& item : *v)
        if (item.is_object()) out.push_back(read(item));
    return out;
}

// The answer's "data" object: absent or null reads as an empty one.
const Json& dataObject(const Json& body) {
    // Static because a reference to it is returned; a local object would be gone by the time the
    // caller reads it.
    static const Json empty = Json::object();
    strictjson::requireObject(body, "the answer");
    const Json* data = strictjson::object(body, "data");
    return data ? *data : empty;
}

}  // namespace

Employee Employee::fromJson(const Json& o) {
    strictjson::requireObject(o, "an employee");
    Employee e;
    e.id = requiredNumber(o, "id");
    e.name = strictjson::text(o, "name").value_or(QString());
    e.phoneNumber = strictjson::text(o, "phone_number");
    e.balance = amountOf(o, "balance");
    e.currencyCode = strictjson::text(o, "currency_code").value_or(QString());
    e.createdAt = dateOf(o, "created_at");
    if (const Json* ids = strictjson::find(o, "enabled_currency_ids")) e.enabledCurrencyIds = currencyIdsFromJson(*ids);
    // Not kept, but still of their type.
    strictjson::number(o, "shop_id");
    (void)strictjson::text(o, "creator_name");
    return e;
}

EmployeeSalary EmployeeSalary::fromJson(const Json& o) {
    strictjson::requireObject(o, "a salary");
    EmployeeSalary s;
    const Json* period = strictjson::find(o, "period");
    // Only the exact string "daily" selects the daily period. "Daily", a number or a missing key
    // all give monthly, with no error.
    s.period = period && period->is_string() && period->get<std::string>() == "daily" ? salaryPeriodDaily
                                                                                      : salaryPeriodMonthly;
    s.amount = amountOf(o, "amount");
    // A day a month has; another reads as the day an absent one gives.
    s.dayOfMonth = intOf(o, "day_of_month").value_or(1);
    // An oversized number ends here too: 5000000000 is clamped to 2147483647 by intOf, then falls
    // back to 1. Day 31 is kept as it is.
    if (s.dayOfMonth < 1 || s.dayOfMonth > 31) s.dayOfMonth = 1;
    s.isActive = booleanOf(o, "is_active").value_or(true);
    s.currencyId = strictjson::truncated(o, "currency_id").value_or(1);
    s.currencyCode = strictjson::text(o, "currency_code");
    s.reminderEveryDays = intOf(o, "reminder_every_days");
    // The result is dropped; the call is made for its type check alone.
    strictjson::number(o, "id");
    return s;
}

Query EmployeesQuery::toQueryParameters() const {
    Query q{{u"page"_s, QString::number(page)},
            {u"per_page"_s, QString::number(perPage)},
            {u"sort_by"_s, sortBy()},
            {u"sort_order"_s, sortOrder()},
            {u"salary_period"_s, salaryPeriod}};
    // Only the outgoing copy is trimmed; the search field keeps the text as typed. A search of
    // three spaces sends no parameter.
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty()) q.append({u"search"_s, trimmed});
    return q;
}

// The page is always replaced, so a caller changing a filter has to pass the page it wants, such
// as 1. An absent period or search keeps the current one, while an empty string overwrites it,
// which is how a search is cleared.
EmployeesQuery EmployeesQuery::copyWith(int newPage, std::optional<QString> newPeriod,
                                        std::optional<QString> newSearch) const {
    EmployeesQuery q = *this;
    q.page = newPage;
    if (newPeriod) q.salaryPeriod = *newPeriod;
    if (newSearch) q.search = *newSearch;
    return q;
}

EmployeeTransactionItem EmployeeTransactionItem::fromJson(const Json& o) {
    strictjson::requireObject(o, "a transaction");
    EmployeeTransactionItem t;
    t.transactionId = requiredNumber(o, "transaction_id");
    t.deductFromCash = exactlyTrue(o, "deduct_from_cash");
    const Json* type = strictjson::find(o, "type");
    // Every value other than the exact string "chiqim", a missing one included, is taken as kirim.
    t.type = type && type->is_string() && type->get<std::string>() == "chiqim" ? EmployeeTransactionType::chiqim
                                                                               : EmployeeTransactionType::kirim;
    t.amount = amountOf(o, "amount");
    t.description = strictjson::text(o, "description");
    t.userName = strictjson::text(o, "user_name");
    t.createdAt = dateOf(o, "created_at");
    return t;
}

EmployeeTransactionHistory EmployeeTransactionHistory::fromJson(const Json& o) {
    strictjson::requireObject(o, "a transaction history");
    EmployeeTransactionHistory h;
    h.totalEarned = amountOf(o, "total_earned");
    h.totalPaid = amountOf(o, "total_paid");
    h.balance = amountOf(o, "balance");
    h.currencyCode = strictjson::text(o, "currency_code").value_or(QString());
    h.canDeductFromCash = exactlyTrue(o, "can_deduct_from_cash");
    h.transactions = objectsOf(o, "transactions", &EmployeeTransactionItem::fromJson);
    return h;
}

// Has no object check of its own: objectsOf passes only objects. A new caller must make sure of
// that first.
ShopCurrencyOption ShopCurrencyOption::fromJson(const Json& o) {
    ShopCurrencyOption c;
    c.id = requiredNumber(o, "id");
    c.code = strictjson::text(o, "code").value_or(QString());
    c.name = strictjson::text(o, "name").value_or(QString());
    c.enabled = exactlyTrue(o, "enabled");
    c.main = exactlyTrue(o, "is_main");
    return c;
}

ShopCurrencies ShopCurrencies::fromJson(const Json& body) {
    const Json& data = dataObject(body);
    ShopCurrencies s;
    if (const Json* ids = strictjson::find(data, "enabled_currency_ids")) {
        const std::optional<QList<qint64>> list = currencyIdsFromJson(*ids);
        // An empty or unreadable list leaves enabledIds unset, which makes enabled() turn to the
        // options' own flags. Storing an empty set instead would leave only the main currency
        // enabled.
        if (list && !list->isEmpty()) s.enabledIds = QSet<qint64>(list->begin(), list->end());
    }
    s.currencies = objectsOf(data, "currencies", &ShopCurrencyOption::fromJson);
    return s;
}

// The first option flagged main wins if several are; with none flagged there is no id.
std::optional<qint64> ShopCurrencies::mainId() const {
    for (const ShopCurrencyOption& c : currencies)
        if (c.main) return c.id;
    return std::nullopt;
}

// When enabledIds is set it overrides the flags completely. With ids {2}, main currency 1 and
// currency 3 flagged enabled, the result is 1 and 2.
QList<ShopCurrencyOption> ShopCurrencies::enabled() const {
    QList<ShopCurrencyOption> out;
    for (const ShopCurrencyOption& c : currencies)
        if (c.main || (enabledIds ? enabledIds->contains(c.id) : c.enabled)) out.push_back(c);
    return out;
}

// Both branches pick from the shop's list, so an id the shop lacks is never offered, even when
// selected. Given shop currencies 1, 2, 3, a party with [3] and selected 1 gets 1, 3 in shop
// order. A party without ids, where the shop enables 1 and 3 and 2 is selected, gets 1, 3, 2. The
// main currency is not added for a party that has its own ids.
QList<ShopCurrencyOption> ShopCurrencies::forParty(const std::optional<QList<qint64>>& partyIds,
                                                   qint64 selectedId) const {
    QList<ShopCurrencyOption> out;
    if (partyIds && !partyIds->isEmpty()) {
        for (const ShopCurrencyOption& c : currencies)
            if (partyIds->contains(c.id) || c.id == selectedId) out.push_back(c);
        return out;
    }
    out = enabled();
    const bool hasSelected = std::any_of(out.begin(), out.end(), [&](const auto& c) { return c.id == selectedId; });
    if (!hasSelected)
        for (const ShopCurrencyOption& c : currencies)
            if (c.id == selectedId) out.push_back(c);
    return out;
}

PartyCurrencies PartyCurrencies::fromJson(const Json& body) {
    const Json& data = dataObject(body);
    PartyCurrencies p;
    // Missing and unreadable ids both end as an empty list, which forParty treats like no list at
    // all, falling back to the shop's enabled currencies.
    if (const Json* ids = strictjson::find(data, "enabled_currency_ids"))
        p.enabledCurrencyIds = currencyIdsFromJson(*ids).value_or(QList<qint64>());
    return p;
}

// Here "data" is the list of rows itself, with "pagination" beside it, so dataObject, which
// expects an object there, doesn't fit. Without a pagination block the result reads as page 1 of 1
// with total 0, even when rows are present.
Paged<Employee> employeesPageFromJson(const Json& body) {
    strictjson::requireObject(body, "the answer");
    Paged<Employee> page;
    page.data = objectsOf(body, "data", &Employee::fromJson);
    static const Json empty = Json::object();
    const Json* block = strictjson::object(body, "pagination");
    const Json& p = block ? *block : empty;
    page.paginator.currentPage = intOf(p, "current_page").value_or(1);
    page.paginator.lastPage = intOf(p, "last_page").value_or(1);
    page.paginator.perPage = intOf(p, "per_page").value_or(10);
    page.paginator.total = intOf(p, "total").value_or(0);
    return page;
}

}  // namespace employees
