/*
 * Turns each returns call into a path, a query and a request lambda, and hands them to the API
 * client with a reader for the reply. Lists use the reader that passes the whole reply on, while
 * single records and posts use the one that unwraps "data". Both readers throw ParseError when the
 * reply has the wrong shape.
 */
#include "features/returns/data/returns_repository.h"

#include "core/network/api_client.h"
#include "core/network/parse_error.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// Passed on whole, so members beside the rows stay available to the caller.
Json returnsWholeReply(const Json& reply) {
    if (!reply.is_object()) throw ParseError("returns reply is not an object");
    return reply;
}

// "data" must itself be an object: {"data":[]} and {"data":null} throw just like a reply without
// it.
Json returnsReplyData(const Json& reply) {
    if (!reply.is_object()) throw ParseError("returns reply is not an object");
    const auto it = reply.find("data");
    if (it == reply.end() || !it->is_object()) throw ParseError("returns reply has no data object");
    return *it;
}

}  // namespace

// The suffix brings its own leading slash: for shop 12, "/linked/5" gives
// api/mobile/shops/12/returns/linked/5.
QString ReturnsRepository::path(QStringView suffix) const {
    return u"api/mobile/shops/"_s + QString::number(shopId_) + u"/returns"_s + suffix.toString();
}

// An unset kind or product is left out of the query instead of being sent empty; page and page
// size always go along.
QCoro::Task<ApiResult<Json>> ReturnsRepository::list(std::optional<QString> kind, int page,
                                                     std::optional<qint64> productId, bool sources) {
    Query query;
    if (kind) query.append({u"kind"_s, *kind});
    if (productId) query.append({u"product_id"_s, QString::number(*productId)});
    query.append({u"page"_s, QString::number(page)});
    query.append({u"per_page"_s, QString::number(returnsPerPage)});
    const QString url = path(sources ? u"/sources" : u"");
    // The lambda owns copies of the URL and query, so it does not depend on this coroutine's
    // locals.
    auto call = [url, query](RequestClient& c) { return c.get(url, query); };
    ApiResult<Json> result = co_await api_.call(call, &returnsWholeReply);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ReturnsRepository::writeoffProducts(int page, QString search) {
    // The search is trimmed and stays in the query even when that leaves it empty.
    const Query query{{u"search"_s, search.trimmed()},
                      {u"page"_s, QString::number(page)},
                      {u"per_page"_s, QString::number(returnsPerPage)}};
    const QString url = path(u"/writeoff-products");
    auto call = [url, query](RequestClient& c) { return c.get(url, query); };
    ApiResult<Json> result = co_await api_.call(call, &returnsWholeReply);
    co_return result;
}

// With an id, the page is ignored.
QCoro::Task<ApiResult<Json>> ReturnsRepository::linked(std::optional<qint64> id, int page) {
    if (id) {
        const QString url = path(u"/linked/"_s + QString::number(*id));
        auto call = [url](RequestClient& c) { return c.get(url); };
        ApiResult<Json> result = co_await api_.call(call, &returnsReplyData);
        co_return result;
    }
    const Query query{{u"page"_s, QString::number(page)}, {u"per_page"_s, QString::number(returnsPerPage)}};
    const QString url = path(u"/linked");
    auto call = [url, query](RequestClient& c) { return c.get(url, query); };
    ApiResult<Json> result = co_await api_.call(call, &returnsWholeReply);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ReturnsRepository::detail(qint64 id) {
    const QString url = path(u"/"_s + QString::number(id));
    auto call = [url](RequestClient& c) { return c.get(url); };
    ApiResult<Json> result = co_await api_.call(call, &returnsReplyData);
    co_return result;
}

// The body goes out unchanged, so a caller that needs an idempotency key must have put it in
// already.
QCoro::Task<ApiResult<Json>> ReturnsRepository::post(QString suffix, Json body) {
    const QString url = path(suffix);
    auto call = [url, body](RequestClient& c) { return c.post(url, body); };
    ApiResult<Json> result = co_await api_.call(call, &returnsReplyData);
    co_return result;
}
