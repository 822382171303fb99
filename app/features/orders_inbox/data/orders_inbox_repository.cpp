/*
 * Turns each inbox operation into one HTTP request and its answer into a typed result. A method
 * builds the path from the shop id, packs it with the query or body into a lambda that sends the
 * request, and hands that lambda and a parse function to ApiClient::call. The parse functions put
 * defaults in place of unreadable numbers and throw ParseError for an answer of the wrong shape,
 * which the caller gets as a failed result. The sheet differs: its answer is a file, and its
 * failures are read once more for a message.
 */
#include "features/orders_inbox/data/orders_inbox_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "shared/models/json_parse.h"
#include "shared/models/json_read.h"

#include <QtCore/QStringDecoder>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// The repository keeps only a reference to the client, so the client must outlive it.
const ServiceProvider<OrdersInboxRepository> ordersInboxRepositoryProvider([](Ref ref) {
    return std::make_unique<OrdersInboxRepository>(ref.read(apiClientProvider));
});

namespace {

// The tail must begin with "/": shop 3 and "/user-orders/incoming" give
// api/mobile/shops/3/user-orders/incoming.
QString inboxShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + tail.toString();
}

// A number may also come as text: "7" gives 7. A missing key, a word, a value too large for int or
// a parent that is not an object gives the fallback.
int inboxIntOr(const Json& o, const char* key, int fallback) {
    if (!o.is_object()) return fallback;
    const auto it = o.find(key);
    if (it == o.end()) return fallback;
    return jsonread::fitting<int>(jsonread::toIntLiteralText(*it)).value_or(fallback);
}

IncomingOrdersBadge inboxBadgeFromJson(const Json& body) { return {inboxIntOr(body, "count", 0)}; }

// Without "data" an empty object is parsed, so the result is a success holding an order without
// id, not a failure.
UserOrder inboxOrderFromJson(const Json& body) {
    const Json* data = body.is_object() ? jsonread::field(body, "data") : nullptr;
    return UserOrder::fromJson(data ? *data : Json::object());
}

// A file comes as its bytes: a body that is not JSON reaches the parse step as one string; a
// list of byte values is copied.
QByteArray inboxSheetBytes(const Json& answer) {
    QByteArray bytes;
    if (answer.is_string()) {
        const std::string& text = answer.get_ref<const std::string&>();
        // The size is passed along because a file may contain zero bytes, where a plain C string
        // would end.
        bytes = QByteArray(text.data(), qsizetype(text.size()));
    } else if (answer.is_array()) {
        bytes.reserve(qsizetype(answer.size()));
        for (const Json& b : answer) {
            const std::optional<qint64> v = b.is_number_integer() ? jsonread::numberToInt(b) : std::nullopt;
            // One bad element, such as 256 or a text, rejects the whole file, so a damaged one is
            // not handed on in part.
            if (!v || *v < 0 || *v > 255) throw ParseError("empty file");
            bytes.append(char(*v));
        }
    }
    // Also catches answers of other JSON types, such as an object or null, which leave the bytes
    // empty.
    if (bytes.isEmpty()) throw ParseError("empty file");
    return bytes;
}

// An error answer of the sheet that came as bytes (not typed as JSON) holds JSON all the same:
// its message is read from it. Bytes that are not UTF-8 JSON leave the failure as it came.
ApiFailure inboxSheetFailure(ApiFailure failure) {
    if (!failure.raw || !failure.raw->is_string()) return failure;
    const std::string& raw = failure.raw->get_ref<const std::string&>();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is converted to QString, so this assignment must come
    // before hasError(). Being stateless, it also counts a sequence cut off at the end as an
    // error.
    const QString text = utf8(QByteArrayView(raw.data(), qsizetype(raw.size())));
    if (utf8.hasError()) return failure;
    const std::optional<Json> decoded = parseJson(std::string_view(raw));
    if (!decoded) return failure;
    // Kind and status code stay, so a 404 is still notFound; only the message and the raw body are
    // replaced, the latter by the decoded JSON.
    return ApiFailure{failure.kind, ApiClient::errorMessage(*decoded), failure.statusCode,
                      std::make_shared<const Json>(*decoded)};
}

}  // namespace

IncomingOrdersPage incomingOrdersPageFromJson(const Json& answer) {
    // A bare list counts as an empty object and so gives an empty page with last page 1.
    const Json body = answer.is_object() ? answer : Json::object();
    IncomingOrdersPage page;
    if (const auto data = body.find("data"); data != body.end() && !data->is_null()) {
        if (!data->is_array()) throw ParseError("\"data\" is not a list");
        for (const Json* o : jsonread::objectElements(*data)) page.items.push_back(UserOrder::fromJson(*o));
    }
    if (const auto meta = body.find("meta"); meta != body.end()) page.lastPage = inboxIntOr(*meta, "last_page", 1);
    return page;
}

QCoro::Task<ApiResult<IncomingOrdersPage>> OrdersInboxRepository::incoming(int page, qint64 shopId,
                                                                           std::optional<QString> status) {
    const QString path = inboxShopPath(shopId, u"/user-orders/incoming");
    Query query;
    if (status && !status->isEmpty()) query.append({u"status"_s, *status});
    query.append({u"page"_s, QString::number(page)});
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<IncomingOrdersPage> result = co_await api_.call(call, &incomingOrdersPageFromJson);
    co_return result;
}

QCoro::Task<ApiResult<IncomingOrdersBadge>> OrdersInboxRepository::badge(qint64 shopId) {
    const QString path = inboxShopPath(shopId, u"/user-orders/incoming/count");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<IncomingOrdersBadge> result = co_await api_.call(call, &inboxBadgeFromJson);
    co_return result;
}

// An empty payment type or comment is still sent, as an empty string; only an absent one is left
// out.
QCoro::Task<ApiResult<UserOrder>> OrdersInboxRepository::updateStatus(qint64 shopId, qint64 orderId, QString status,
                                                                      std::optional<QString> paymentType,
                                                                      std::optional<QString> comment) {
    const QString path = inboxShopPath(shopId, u"/user-orders/") + QString::number(orderId) + u"/status"_s;
    Json body = Json::object();
    body["status"] = status.toStdString();
    if (paymentType) body["payment_type"] = paymentType->toStdString();
    if (comment) body["comment"] = comment->toStdString();
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<UserOrder> result = co_await api_.call(call, &inboxOrderFromJson);
    co_return result;
}

QCoro::Task<ApiResult<QByteArray>> OrdersInboxRepository::sheet(QString format, QString lang, QList<qint64> ids,
                                                                qint64 shopId) {
    const QString path = inboxShopPath(shopId, u"/user-orders/incoming/sheet");
    QStringList idTexts;
    for (qint64 id : ids) idTexts << QString::number(id);
    const Query query{{u"ids"_s, idTexts.join(u',')}, {u"format"_s, format}, {u"lang"_s, lang}};
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<QByteArray> result = co_await api_.call(call, &inboxSheetBytes);
    // The failure passes through here because an error body that came as bytes would otherwise
    // keep its JSON unread.
    if (result.isFailure()) co_return inboxSheetFailure(result.failure());
    co_return result;
}

QCoro::Task<ApiResult<CatalogOrderSettings>> OrdersInboxRepository::catalogOrderSettings(qint64 shopId) {
    const QString path = inboxShopPath(shopId, u"/catalog-order-settings");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<CatalogOrderSettings> result = co_await api_.call(call, &CatalogOrderSettings::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<CatalogOrderSettings>> OrdersInboxRepository::updateCatalogOrderSettings(
    std::optional<QString> outOfStockDisplay, std::optional<bool> requireStock, qint64 shopId) {
    const QString path = inboxShopPath(shopId, u"/catalog-order-settings");
    Json body = Json::object();
    // Tests whether a value is given, not what it is: false is sent too.
    if (requireStock) body["require_stock"] = *requireStock;
    if (outOfStockDisplay) body["out_of_stock_display"] = outOfStockDisplay->toStdString();
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<CatalogOrderSettings> result = co_await api_.call(call, &CatalogOrderSettings::fromJson);
    co_return result;
}
