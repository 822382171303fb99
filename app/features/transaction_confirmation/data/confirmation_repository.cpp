/*
 * Sends the requests about confirmations and turns the answers into models. Each method wraps its
 * request in a lambda, hands it to api_.call together with a reader for the body, and passes the
 * awaited ApiResult on unchanged. The lambdas capture paths, queries and bodies by value, so they
 * do not depend on references to the method's locals.
 */
#include "features/transaction_confirmation/data/confirmation_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
const QString confirmationsPath = u"api/mobile/transaction-confirmations"_s;
// For id 17 and "accept" this gives "api/mobile/transaction-confirmations/17/accept".
QString confirmationPath(qint64 id, QStringView action) {
    return confirmationsPath + u'/' + QString::number(id) + u'/' + action.toString();
}
// A reader that hands the body back as it is, for accept and reject, whose callers get the raw
// JSON.
Json confirmationAnswer(const Json& body) { return body; }
}  // namespace

QCoro::Task<ApiResult<ConfirmationsPageData>> ConfirmationRepository::pending() {
    auto call = [](RequestClient& c) { return c.get(confirmationsPath + u"/pending"_s); };
    ApiResult<ConfirmationsPageData> result = co_await api_.call(call, &ConfirmationsPageData::fromJson);
    co_return result;
}

// An answer without a readable count comes out of the reader as 0, not as an error.
QCoro::Task<ApiResult<qint64>> ConfirmationRepository::pendingCount() {
    auto call = [](RequestClient& c) { return c.get(confirmationsPath + u"/pending/count"_s); };
    ApiResult<qint64> result = co_await api_.call(call, &confirmationCountOf);
    co_return result;
}

// Uses the same address as pending(), narrowed by status and page. The status is taken by value,
// so the coroutine owns its copy.
QCoro::Task<ApiResult<ConfirmationsPageData>> ConfirmationRepository::byStatus(int page, QString status) {
    const Query query{{u"status"_s, status}, {u"page"_s, QString::number(page)}};
    auto call = [query](RequestClient& c) { return c.get(confirmationsPath + u"/pending"_s, query); };
    ApiResult<ConfirmationsPageData> result = co_await api_.call(call, &ConfirmationsPageData::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<ConfirmationDetails>> ConfirmationRepository::details(qint64 id, qint64 shopId) {
    // This address goes through the shop and has "shop" in the singular, so it is not built from
    // confirmationsPath.
    const QString path =
        u"api/mobile/shop/"_s + QString::number(shopId) + u"/transaction-confirmations/"_s + QString::number(id);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<ConfirmationDetails> result = co_await api_.call(call, &ConfirmationDetails::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ConfirmationRepository::accept(qint64 id) {
    const QString path = confirmationPath(id, u"accept");
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(call, &confirmationAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ConfirmationRepository::reject(qint64 id, QString reason) {
    const QString path = confirmationPath(id, u"reject");
    // The reason is sent even when it is empty; toStdString turns it into the UTF-8 that the JSON
    // type holds.
    const Json body{{"reason", reason.toStdString()}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &confirmationAnswer);
    co_return result;
}

// Sends one request and does not loop; the remaining count in the result tells the caller what is
// left.
QCoro::Task<ApiResult<RejectAllResult>> ConfirmationRepository::rejectAll(qint64 clientShopId) {
    const Json body{{"client_shop_id", clientShopId}};
    auto call = [body](RequestClient& c) { return c.post(confirmationsPath + u"/reject-all"_s, body); };
    ApiResult<RejectAllResult> result = co_await api_.call(call, &RejectAllResult::fromJson);
    co_return result;
}
