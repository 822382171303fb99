/*
 * Turns quick transactions and client look-ups into REST requests and their answers into values.
 * Each call builds its path and its body or query first, hands the API client a small function
 * that sends them, and names the reader for the answer. Debts go through the request type shared
 * with the client page, while repayments are put together here. A reader reports a bad answer by
 * throwing ParseError, which reaches the caller as a failed result.
 */
#include "features/quick_transaction/data/quick_transaction_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "core/state/container.h"
#include "features/client_profile/client_profile_controller.h"
#include "shared/format/amount_input.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The tail has no leading slash: shop 3 with "clients/recent" gives
// "api/mobile/shops/3/clients/recent".
QString quickShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u'/' + tail.toString();
}

// The reader for calls whose answer is passed on as it came; it checks nothing, so JSON of any
// shape counts as read.
Json quickAnswer(const Json& body) { return body; }

// What is not set is left out of the body, not sent as null. An id counts as set whenever the
// optional holds one, even 0.
void addQuickExtras(Json& body, const QuickTxRecord& r) {
    if (r.description && !r.description->isEmpty()) body["description"] = r.description->toStdString();
    if (r.imageId) body["image_id"] = *r.imageId;
    if (r.voiceId) body["voice_id"] = *r.voiceId;
}

}  // namespace

// The repository keeps only a reference to the API client, so the client must outlive it.
const ServiceProvider<QuickTransactionRepository> quickTransactionRepositoryProvider([](Ref ref) {
    return std::make_unique<QuickTransactionRepository>(ref.read(apiClientProvider));
});

// Here the shop is named in the body as well as in the path, unlike a debt. The amount is not
// checked.
Json QuickTransactionRepository::repaymentBody(const QuickTxRecord& r) {
    Json body = Json::object();
    body["shop_id"] = r.shopId;
    body["amount"] = format::amountJson(r.amount);
    body["client_id"] = r.clientId;
    body["currency_id"] = r.currencyId;
    addQuickExtras(body, r);
    return body;
}

// The client page's endpoint, in the quick form.
Json QuickTransactionRepository::debtBody(const QuickTxRecord& r) {
    DebtStoreRequest debt;
    debt.shopId = r.shopId;
    debt.baseAmount = r.amount;
    debt.clientId = r.clientId;
    debt.currencyId = r.currencyId;
    // No description and an empty one become the same here; neither reaches the body.
    debt.description = r.description.value_or(QString());
    // The shared request takes a list of images; a quick debt has one at most, and it still goes
    // out as "image_id".
    if (r.imageId) debt.imageIds = {*r.imageId};
    debt.voiceId = r.voiceId;
    return debtStoreBody(debt);
}

qint64 QuickTransactionRepository::createdIdFromJson(const Json& body) {
    strictjson::requireObject(body, "answer");
    // Pointers into the body in order of preference, null where the place is missing. "data" and
    // "client" are looked into only when they are objects, so a list under "data" is passed over.
    const Json* candidates[3] = {nullptr, nullptr, nullptr};
    if (const Json* data = jsonread::field(body, "data"); data && data->is_object())
        candidates[0] = jsonread::field(*data, "id");
    if (const Json* client = jsonread::field(body, "client"); client && client->is_object())
        candidates[1] = jsonread::field(*client, "id");
    candidates[2] = jsonread::field(body, "id");
    // A candidate that is no number, or doesn't convert to a whole one, gives way to the next:
    // with {"client":{"id":"5"},"id":78} the text is skipped and 78 returned.
    for (const Json* c : candidates)
        if (c && c->is_number())
            if (const std::optional<qint64> id = jsonread::numberToInt(*c)) return *id;
    throw ParseError("client id");
}

// The record is taken by value, so it lives in the coroutine while the call is awaited and the
// caller's own may go.
QCoro::Task<ApiResult<Json>> QuickTransactionRepository::addRepayment(QuickTxRecord record) {
    const Json body = repaymentBody(record);
    const QString path = u"api/mobile/repayments/store/"_s + QString::number(record.shopId);
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(request, &quickAnswer);
}

QCoro::Task<ApiResult<Json>> QuickTransactionRepository::addDebt(QuickTxRecord record) {
    const Json body = debtBody(record);
    const QString path = debtStoreEndpoint(record.shopId);
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(request, &quickAnswer);
}

// The query is passed unescaped and untrimmed; escaping is left to the request. Only the first
// page is asked for.
QCoro::Task<ApiResult<QList<RecentClient>>> QuickTransactionRepository::searchClients(QString query, qint64 shopId) {
    // Balances in every currency, as the debtors list asks them: without them a client who owes
    // only dollars reads "0 UZS".
    const Query params{
        {u"page"_s, u"1"_s}, {u"per_page"_s, u"20"_s}, {u"search"_s, query}, {u"include_balances"_s, u"true"_s}};
    auto request = [shopId, params](RequestClient& c) { return c.get(quickShopPath(shopId, u"shop-clients"), params); };
    co_return co_await api_.call(request, &shopClientsFromJson);
}

// An answer without a usable id comes back as a failure, never as id 0.
QCoro::Task<ApiResult<qint64>> QuickTransactionRepository::createClient(QString name, QString phone, qint64 shopId) {
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["name"] = name.toStdString();
    body["phone_number"] = phone.toStdString();
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/clients"_s, body); };
    co_return co_await api_.call(request, &QuickTransactionRepository::createdIdFromJson);
}

// These rows have their own reader, since they name the last activity differently and carry debt
// amounts instead of balances per currency.
QCoro::Task<ApiResult<QList<RecentClient>>> QuickTransactionRepository::recentClients(qint64 shopId) {
    const Query params{{u"limit"_s, u"10"_s}};
    auto request = [shopId, params](RequestClient& c) {
        return c.get(quickShopPath(shopId, u"clients/recent"), params);
    };
    co_return co_await api_.call(request, &recentClientsFromJson);
}

// The same endpoint as the search, without the "search" key and with a longer page.
QCoro::Task<ApiResult<QList<RecentClient>>> QuickTransactionRepository::shopClientsPage(qint64 shopId) {
    const Query params{{u"page"_s, u"1"_s}, {u"per_page"_s, u"50"_s}, {u"include_balances"_s, u"true"_s}};
    auto request = [shopId, params](RequestClient& c) { return c.get(quickShopPath(shopId, u"shop-clients"), params); };
    co_return co_await api_.call(request, &shopClientsFromJson);
}
