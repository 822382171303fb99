/*
 * Talks to the service about a shop's incomes, expenses, categories, statistics and cash-register
 * settings. The helpers at the top build paths, queries and bodies and pick values out of answers;
 * each method then pairs a request with a function that reads the answer, hands both to the API
 * client and returns its result. Failures travel inside ApiResult, so an empty optional, object or
 * count in a successful result means the answer lacked that value, not that the call failed.
 * Income and expense share most methods, and a bool chooses the path, the body keys and the
 * reader.
 */
#include "features/cash_register/data/kassa_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/path_segment.h"
#include "core/state/container.h"
#include "shared/models/json_read.h"

#include <QtCore/QUrl>

#include "shared/models/json_io.h"

#include <cmath>

using namespace Qt::StringLiterals;

// The repository keeps a reference to the client, not a copy, so the client must outlive it.
const ServiceProvider<KassaRepository> kassaRepositoryProvider([](Ref ref) {
    return std::make_unique<KassaRepository>(ref.read(apiClientProvider));
});

namespace {

// Shop 7 with "/expenses" gives "api/mobile/shops/7/expenses". The tail brings its own leading
// slash; an empty tail addresses the shop itself.
QString kassaShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + tail.toString();
}

QStringView kassaKindSegment(bool incomes) { return incomes ? u"/incomes" : u"/expenses"; }
QStringView kassaCategorySegment(bool income) { return income ? u"/income-categories" : u"/expense-categories"; }

// Shop 7, income, record 12 gives "api/mobile/shops/7/incomes/12".
QString kassaRecordPath(qint64 shopId, bool income, qint64 id) {
    return kassaShopPath(shopId, kassaKindSegment(income)) + u'/' + QString::number(id);
}

QString kassaCategoryPath(qint64 shopId, bool income, qint64 id) {
    return kassaShopPath(shopId, kassaCategorySegment(income)) + u'/' + QString::number(id);
}

// Looks a key up without throwing: a body that is no object, or lacks the key, gives a shared
// null. Otherwise the reference points into the object passed in, so it must not be kept longer
// than that object.
const Json& kassaRepoAt(const Json& o, const char* key) {
    static const Json null;
    if (!o.is_object()) return null;
    const auto it = o.find(key);
    return it == o.end() ? null : *it;
}

// Returns a copy, with an array, text or null replaced by an empty object, so the readers behind
// it are handed an object whatever the service sent.
Json kassaRepoObject(const Json& v) { return v.is_object() ? v : Json::object(); }

// For calls where only success or failure matters; the body is ignored.
Unit kassaNothing(const Json&) { return {}; }

// The record under "income" or "expense", when the answer holds one.
std::optional<KassaDetail> kassaDetailOf(const Json& body, bool income) {
    // Only the key of the requested kind is looked at: an answer to an income request that holds
    // just "expense" gives none.
    const Json& record = kassaRepoAt(body, income ? "income" : "expense");
    if (!record.is_object()) return std::nullopt;
    return KassaDetail::fromJson(record, income);
}

// The period entries come ready made and may be empty, as for all time; the request then names no
// period. Currency 2, "cash" and this month give currency_id=2, payment_group=cash,
// period=this_month.
Query kassaBalanceQuery(qint64 currencyId, const std::optional<QString>& paymentGroup, const Query& periodQuery) {
    Query query{{u"currency_id"_s, QString::number(currencyId)}};
    if (paymentGroup) query.append({u"payment_group"_s, *paymentGroup});
    query.append(periodQuery);
    return query;
}

// Unlike the balance query, this one always names a period and an anchor date. The days are added
// one by one, relying on KassaStatsQuery::of to set both or neither.
Query kassaStatsQuery(qint64 currencyId, bool incomes, const KassaStatsQuery& q) {
    Query query{{u"currency_id"_s, QString::number(currencyId)}, {u"period"_s, q.period}, {u"date"_s, q.date}};
    if (q.from) query.append({u"from"_s, *q.from});
    if (q.to) query.append({u"to"_s, *q.to});
    // Only expenses carry a type; an income request is told apart by its path alone.
    if (!incomes) query.append({u"type"_s, u"expence"_s});
    return query;
}

// The type is written only for a definite true; false and none both leave it out. An empty colour
// is left out as well, so it can't be used to send a blank one.
Json kassaCategoryBody(const QString& name, std::optional<bool> expenseType, const QString& color) {
    Json body{{"name", name.toStdString()}};
    if (expenseType && *expenseType) body["type"] = "expence";
    if (!color.isEmpty()) body["color"] = color.toStdString();
    return body;
}

Json kassaEntryBody(const KassaEntry& e, bool income) {
    Json body{{"amount", e.amount}, {"currency_id", e.currencyId}};
    // The category's key differs by kind, and the expense one has the service's "expence"
    // spelling. Correcting it would send the category under another name.
    body[income ? "shop_income_category_id" : "shop_expence_category_id"] = e.categoryId;
    if (!income) body["type"] = "expence";
    // A description of spaces only becomes an empty text, and the key is still sent.
    body["description"] = e.description.trimmed().toStdString();
    body["payment_type"] = e.paymentType.toStdString();
    return body;
}

}  // namespace

// Parameters are taken by value here and in the other methods because a coroutine can outlive its
// caller's expression; a reference could dangle once the call is suspended at co_await.
QCoro::Task<ApiResult<KassaPage>> KassaRepository::getTransactions(KassaListRequest request) {
    const QString path = kassaShopPath(request.shopId, kassaKindSegment(request.incomes));
    Query query{{u"currency_id"_s, QString::number(request.currencyId)},
                {u"per_page"_s, QString::number(kassaPerPage)},
                {u"page"_s, QString::number(request.page)}};
    // The optional filters are independent: an unset one adds no entry, so the request isn't
    // narrowed by it.
    if (request.categoryId) query.append({u"category_id"_s, QString::number(*request.categoryId)});
    if (request.paymentGroup) query.append({u"payment_group"_s, *request.paymentGroup});
    query.append(request.periodQuery);
    // The lambda holds its own copies of path and query and so doesn't depend on this function's
    // locals.
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    const bool incomes = request.incomes;
    auto parse = [incomes](const Json& body) { return KassaPage::fromJson(body, incomes); };
    ApiResult<KassaPage> result = co_await api_.callOffThread(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<IncomesBalance>> KassaRepository::getIncomesBalance(qint64 currencyId,
                                                                          std::optional<QString> paymentGroup,
                                                                          Query periodQuery, qint64 shopId) {
    const QString path = kassaShopPath(shopId, u"/incomes/balance");
    const Query query = kassaBalanceQuery(currencyId, paymentGroup, periodQuery);
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    // An answer that is no object is read as an empty one instead of reaching the model as it is.
    // The expenses balance, timeline, summary and chart do the same.
    auto parse = [](const Json& body) { return IncomesBalance::fromJson(kassaRepoObject(body)); };
    ApiResult<IncomesBalance> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<ExpensesBalance>> KassaRepository::getExpensesBalance(qint64 currencyId,
                                                                            std::optional<QString> paymentGroup,
                                                                            Query periodQuery, qint64 shopId) {
    const QString path = kassaShopPath(shopId, u"/expenses/balance");
    const Query query = kassaBalanceQuery(currencyId, paymentGroup, periodQuery);
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    auto parse = [](const Json& body) { return ExpensesBalance::fromJson(kassaRepoObject(body)); };
    ApiResult<ExpensesBalance> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<KassaTimeline>> KassaRepository::getTimeline(qint64 currencyId, QString date, QString period,
                                                                   qint64 shopId) {
    // The timeline has one path for the whole cash register, so there is no income or expense
    // choice and no type entry.
    const QString path = kassaShopPath(shopId, u"/cash-register/timeline");
    const Query query{{u"currency_id"_s, QString::number(currencyId)}, {u"period"_s, period}, {u"date"_s, date}};
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    auto parse = [](const Json& body) { return KassaTimeline::fromJson(kassaRepoObject(body)); };
    ApiResult<KassaTimeline> result = co_await api_.callOffThread(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<KassaSummary>> KassaRepository::getCategoriesSummary(qint64 currencyId, bool incomes,
                                                                           KassaStatsQuery q, qint64 shopId) {
    // For shop 7 and expenses this is "api/mobile/shops/7/expenses/categories-summary".
    const QString path = kassaShopPath(shopId, kassaKindSegment(incomes)) + u"/categories-summary"_s;
    const Query query = kassaStatsQuery(currencyId, incomes, q);
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    auto parse = [](const Json& body) { return KassaSummary::fromJson(kassaRepoObject(body)); };
    ApiResult<KassaSummary> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<KassaChart>> KassaRepository::getChart(qint64 currencyId, bool incomes, KassaStatsQuery q,
                                                             qint64 shopId) {
    const QString path = kassaShopPath(shopId, kassaKindSegment(incomes)) + u"/chart"_s;
    // The same arguments build the same query as in getCategoriesSummary; the two calls differ in
    // path and model.
    const Query query = kassaStatsQuery(currencyId, incomes, q);
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    auto parse = [](const Json& body) { return KassaChart::fromJson(kassaRepoObject(body)); };
    ApiResult<KassaChart> result = co_await api_.callOffThread(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<KassaShopInfo>> KassaRepository::getShopInfo(qint64 shopId) {
    const QString path = kassaShopPath(shopId, {});
    auto call = [path](RequestClient& c) { return c.get(path); };
    // Here the model gets the body as it came, without the replacement by an empty object.
    ApiResult<KassaShopInfo> result = co_await api_.call(call, &KassaShopInfo::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> KassaRepository::getPermissions(qint64 shopId) {
    const QString path = kassaShopPath(shopId, u"/permissions");
    auto call = [path](RequestClient& c) { return c.get(path); };
    auto parse = [](const Json& body) {
        // Steps down through "data" to "permissions"; a missing or wrongly typed level gives an
        // empty object, which KassaPermissions::fromJson reads as no rights. The inner call
        // returns a reference into a temporary, which holds only because the outer kassaRepoObject
        // copies it within the same expression.
        return kassaRepoObject(kassaRepoAt(kassaRepoObject(kassaRepoAt(body, "data")), "permissions"));
    };
    ApiResult<Json> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<QList<KassaCategory>>> KassaRepository::getIncomeCategories(qint64 shopId) {
    const QString path = kassaShopPath(shopId, u"/income-categories");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<KassaCategory>> result = co_await api_.callOffThread(call, &KassaCategory::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<QList<KassaCategory>>> KassaRepository::getExpenseCategoriesExpenses(qint64 shopId) {
    // The last segment is spelled "expences" on the wire, and this path is longer than the
    // "/expense-categories" that createCategory posts to.
    const QString path = kassaShopPath(shopId, u"/expense-categories/expences");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<KassaCategory>> result = co_await api_.callOffThread(call, &KassaCategory::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<KassaCategory>>> KassaRepository::createCategory(QString color, bool income,
                                                                                     QString name, qint64 shopId) {
    const QString path = kassaShopPath(shopId, kassaCategorySegment(income));
    // The flag is inverted because the body asks whether this is an expense: a new expense
    // category gets the type, a new income category gets none.
    const Json body = kassaCategoryBody(name, !income, color);
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<std::optional<KassaCategory>> result = co_await api_.call(call, &KassaCategory::fromMutation);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<KassaCategory>>> KassaRepository::updateCategory(qint64 categoryId, QString color,
                                                                                     bool income, QString name,
                                                                                     qint64 shopId) {
    const QString path = kassaCategoryPath(shopId, income, categoryId);
    // No type is sent on a change, for either kind; the path already says which kind the category
    // is.
    const Json body = kassaCategoryBody(name, std::nullopt, color);
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<std::optional<KassaCategory>> result = co_await api_.call(call, &KassaCategory::fromMutation);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> KassaRepository::deleteCategory(qint64 categoryId, bool income, qint64 shopId) {
    const QString path = kassaCategoryPath(shopId, income, categoryId);
    auto call = [path](RequestClient& c) { return c.del(path); };
    ApiResult<Unit> result = co_await api_.call(call, &kassaNothing);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> KassaRepository::create(KassaEntry entry, bool income, qint64 shopId) {
    const QString path = kassaShopPath(shopId, kassaKindSegment(income));
    // Builds the same body as update, but the caller learns only that the entry was accepted. To
    // show the new record it has to load it again.
    const Json body = kassaEntryBody(entry, income);
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Unit> result = co_await api_.call(call, &kassaNothing);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<KassaDetail>>> KassaRepository::update(KassaEntry entry, qint64 recordId,
                                                                           bool income, qint64 shopId) {
    const QString path = kassaRecordPath(shopId, income, recordId);
    // The whole entry is sent, not just what changed. A field the caller leaves at its default
    // goes out as such, for example currency 1 or payment type "cash", so fill the entry from the
    // existing record first.
    const Json body = kassaEntryBody(entry, income);
    auto call = [path, body](RequestClient& c) { return c.put(path, body); };
    auto parse = [income](const Json& answer) { return kassaDetailOf(answer, income); };
    ApiResult<std::optional<KassaDetail>> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<KassaDetail>>> KassaRepository::getDetail(qint64 recordId, bool income,
                                                                              qint64 shopId) {
    const QString path = kassaRecordPath(shopId, income, recordId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    // Reads the answer the same way as update, so both depend on the "income" or "expense" key
    // matching the kind asked for.
    auto parse = [income](const Json& answer) { return kassaDetailOf(answer, income); };
    ApiResult<std::optional<KassaDetail>> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> KassaRepository::remove(qint64 recordId, bool income, qint64 shopId) {
    const QString path = kassaRecordPath(shopId, income, recordId);
    auto call = [path](RequestClient& c) { return c.del(path); };
    // An answer without a message reaches toText as a JSON null.
    auto parse = [](const Json& answer) { return jsonread::toText(kassaRepoAt(answer, "message")); };
    ApiResult<std::optional<QString>> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> KassaRepository::updateKassaSync(std::optional<bool> repaymentsEnabled, qint64 shopId,
                                                              std::optional<bool> supplierChiqimEnabled) {
    const QString path = kassaShopPath(shopId, u"/kassa-sync");
    // Starts as an empty object because a default Json is null; with neither switch given the body
    // is then {}. A switch set to false is still sent, since the test is whether it was given, not
    // its value.
    Json body = Json::object();
    if (repaymentsEnabled) body["repayments_enabled"] = *repaymentsEnabled;
    if (supplierChiqimEnabled) body["supplier_chiqim_enabled"] = *supplierChiqimEnabled;
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<Unit> result = co_await api_.call(call, &kassaNothing);
    co_return result;
}

QCoro::Task<ApiResult<qint64>> KassaRepository::backfillKassaSync(QString kind, qint64 shopId) {
    const QString path = kassaShopPath(shopId, u"/kassa-sync/backfill/") + pathSegment(kind);
    // The request has nothing to say beyond its path, so it posts an empty object.
    const Json body = Json::object();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    // The return type is written out so that the plain 0 and the converted count share one type.
    auto parse = [](const Json& answer) -> qint64 {
        const Json& synced = kassaRepoAt(answer, "synced");
        if (!synced.is_number()) return 0;
        // A number that can't be converted also counts as 0, so 0 can mean that nothing was booked
        // or that the answer gave no usable count.
        return jsonread::numberToInt(synced).value_or(0);
    };
    ApiResult<qint64> result = co_await api_.call(call, parse);
    co_return result;
}
