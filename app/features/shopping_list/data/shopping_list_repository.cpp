/*
 * Turns calls about a shop's lists, items, units, shares and price quotes into HTTP requests, and
 * the replies into typed values or a failure. A call builds its path with the small helpers, fills
 * a JSON body if it needs one, starts the request on the client and awaits it. The response then
 * goes to resultOf with a reader for the reply, or to doneOf when only success matters, so a reply
 * that can't be read comes back as a failure value and not as an exception. Calls whose records
 * may lack a date take the clock's time before the await. Arguments arrive by value, so the
 * coroutine keeps its own copies while it is suspended.
 */
#include "features/shopping_list/data/shopping_list_repository.h"

#include "core/network/api_client.h"
#include "core/network/parse_error.h"
#include "core/network/path_segment.h"
#include "core/network/request_client.h"
#include "core/time/clock.h"
#include "shared/models/json_read.h"

#include <QtCore/QUrl>

#include <exception>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace shoppinglist {
namespace {

// Root of the paths bound to a shop. The units hang directly from it, the rest from base() one
// level below.
QString shopPath(qint64 shopId) { return u"api/mobile/shops/"_s + QString::number(shopId); }
QString base(qint64 shopId) { return shopPath(shopId) + u"/shopping-lists"_s; }
QString listPath(qint64 shopId, qint64 listId) { return base(shopId) + u'/' + QString::number(listId); }
// Built on listPath, so an item is addressed only together with its list; a change to the list's
// path carries over to items, quotes and shares.
QString itemPath(qint64 shopId, qint64 listId, qint64 itemId) {
    return listPath(shopId, listId) + u"/items/"_s + QString::number(itemId);
}
QString quotePath(qint64 shopId, qint64 listId, qint64 quoteId) {
    return listPath(shopId, listId) + u"/quotes/"_s + QString::number(quoteId);
}
// A pending share sits beside the lists and not under one, so the share's id is enough to reach
// it.
QString pendingPath(qint64 shopId, qint64 shareId) {
    return base(shopId) + u"/pending-shares/"_s + QString::number(shareId);
}
// The same list prefix as quotePath, one level deeper for a share; a supplier's quotes are reached
// through here, the list owner's through quotePath.
QString sharePath(qint64 shopId, qint64 listId, qint64 shareId) {
    return listPath(shopId, listId) + u"/shares/"_s + QString::number(shareId);
}
// One path segment, whatever the uuid holds.
QString publicPath(const QString& uuid) { return u"api/mobile/shares/"_s + pathSegment(uuid); }

// No value becomes an explicit null, so the key stays in the body. Calls that should leave a key
// out test the optional themselves instead, as updateItem does with "unit_id".
Json optionalJson(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }
Json optionalJson(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }

// The object reply: "data" must be an object.
const Json& dataObject(const Json& body) {
    // Checked first so that the error tells a reply of the wrong shape from an object whose "data"
    // is wrong.
    if (!body.is_object()) throw ParseError("the reply is not an object");
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) throw ParseError("\"data\" of the reply is not an object");
    // The reference points into body, so it may be used only while that reply is alive. The
    // readers here finish with it, or copy it, before they return.
    return *data;
}

// The list reply: "data" a list of objects, or absent or null for none.
template <class T, class Read>
QList<T> dataList(const Json& body, Read read) {
    // Even an empty result has to come in an object: a bare array at the top fails, while {} gives
    // an empty list.
    if (!body.is_object()) throw ParseError("the reply is not an object");
    QList<T> out;
    const auto data = body.find("data");
    if (data == body.end() || data->is_null()) return out;
    if (!data->is_array()) throw ParseError("\"data\" of the reply is not a list");
    for (const Json& e : *data) {
        // One bad element fails the whole reply: {"data":[{"id":1},"x"]} gives no list at all. The
        // arrays nested inside a record are looser and skip such an element.
        if (!e.is_object()) throw ParseError("an element of \"data\" is not an object");
        out.push_back(read(e));
    }
    return out;
}

// The exchange judged, then the reply read; a read that throws is a read failure.
template <class T, class Read>
ShoppingListResult<T> resultOf(const HttpResponse& response, Read read) {
    // A failed exchange returns before the reader runs. The reply's body goes along in the
    // failure, because shoppingListErrorText may take the user's message from it.
    if (!response.isSuccess())
        return ShoppingListFailure{response.error, response.status, response.body, response.errorText};
    // Holds a copy of the message, since the exception and the text it points to are gone once the
    // catch block ends.
    std::string what;
    try {
        // Parsing the body and reading the record both happen inside the try, so a standard
        // exception from either one ends as a read failure.
        return ShoppingListResult<T>(read(response.json()));
    } catch (const std::exception& e) {
        what = e.what();
    }
    (void)apidetail::parseFailure(what.c_str());  // the debug line
    // The caller gets the exception's own message, for instance that "data" of the reply is not an
    // object.
    return ShoppingListFailure::readFailure(QString::fromStdString(what));
}

// The reply's content is ignored, but resultOf still calls json() to pass it on. A successful
// status whose json() throws is therefore reported as a failure.
ShoppingListResult<Done> doneOf(const HttpResponse& response) {
    return resultOf<Done>(response, [](const Json&) { return Done{}; });
}

}  // namespace

// Picks the text to show from the kind of failure: the three timeouts share one message, a lost
// connection has its own, and kinds not named here depend on the reply's body.
QString shoppingListErrorText(const ShoppingListFailure& failure) {
    switch (failure.kind) {
    // There is no request error to put into words here, so the failure's own description is shown
    // as it is.
    case RequestErrorKind::none: return failure.description;
    case RequestErrorKind::connectionTimeout:
    case RequestErrorKind::sendTimeout:
    case RequestErrorKind::receiveTimeout: return u"Server javob bermadi. Internetni tekshiring"_s;
    case RequestErrorKind::connectionError: return u"Internetga ulanib bo'lmadi"_s;
    // A failure may carry no body; a null JSON value then takes its place, so the optional is
    // never read while empty.
    default: return ApiClient::errorMessage(failure.body ? *failure.body : Json());
    }
}

// After its await a call touches only its locals, not the repository: a container may go while
// a request is on the wire.

QCoro::Task<ShoppingListResult<QList<ShoppingList>>> ShoppingListRepository::getShoppingLists(qint64 shopId) {
    // Read before the answer: the container, its clock with it, may be gone by then.
    const QDateTime now = clock_.now();
    // The client belongs to the repository, so it is used before the coroutine suspends; the lines
    // after the await need only the response and the captured time.
    QCoro::Task<HttpResponse> sending = client_.get(base(shopId));
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<QList<ShoppingList>>(response, [now](const Json& body) {
        // The lists of one reply share a single moment of reading, so two lists that both lack
        // "created_at" get the same date and not two slightly different ones.
        return dataList<ShoppingList>(body, [now](const Json& e) { return ShoppingList::fromJson(e, now); });
    });
}

// Returns the list as the service describes it, including the id and uuid that later calls need,
// and not one assembled from the arguments.
QCoro::Task<ShoppingListResult<ShoppingList>> ShoppingListRepository::createShoppingList(qint64 shopId, QString name) {
    Json body = Json::object();
    body["name"] = name.toStdString();
    // The colour is sent empty. If the reply repeats it, ShoppingList::fromJson reads it as
    // "6938EF", so the caller still receives six hex digits.
    body["color"] = "";
    // Read before the answer: the container, its clock with it, may be gone by then.
    const QDateTime now = clock_.now();
    QCoro::Task<HttpResponse> sending = client_.post(base(shopId), body);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<ShoppingList>(response,
                                     [now](const Json& b) { return ShoppingList::fromJson(dataObject(b), now); });
}

// A single list must be there: a reply without "data" fails here, while in getShoppingLists it
// means no lists.
QCoro::Task<ShoppingListResult<ShoppingList>> ShoppingListRepository::getShoppingList(qint64 shopId, qint64 listId) {
    // Read before the answer: the container, its clock with it, may be gone by then.
    const QDateTime now = clock_.now();
    QCoro::Task<HttpResponse> sending = client_.get(listPath(shopId, listId));
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<ShoppingList>(response,
                                     [now](const Json& b) { return ShoppingList::fromJson(dataObject(b), now); });
}

QCoro::Task<ShoppingListResult<Done>> ShoppingListRepository::updateShoppingList(qint64 shopId, qint64 listId,
                                                                                 QString name, QString color,
                                                                                 QString notes) {
    // The three fields go out on each call, an empty one as "". A caller that changes just the
    // name passes the current colour and notes as well.
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["color"] = color.toStdString();
    body["notes"] = notes.toStdString();
    QCoro::Task<HttpResponse> sending = client_.put(listPath(shopId, listId), body);
    // No list comes back, so a caller that wants the stored result has to fetch it.
    co_return doneOf(co_await std::move(sending));
}

QCoro::Task<ShoppingListResult<Done>> ShoppingListRepository::deleteShoppingList(qint64 shopId, qint64 listId) {
    // Success means the service accepted the removal; copies of the list held elsewhere are for
    // the caller to drop.
    QCoro::Task<HttpResponse> sending = client_.del(listPath(shopId, listId));
    co_return doneOf(co_await std::move(sending));
}

QCoro::Task<ShoppingListResult<ShoppingListItem>> ShoppingListRepository::addItem(qint64 shopId, qint64 listId,
                                                                                  QString name, double quantity,
                                                                                  std::optional<qint64> unitId,
                                                                                  std::optional<QString> notes) {
    Json body = Json::object();
    // The list's id travels twice, in the path and in the body; both come from the same argument
    // and so agree.
    body["shopping_list_id"] = listId;
    body["name"] = name.toStdString();
    body["quantity"] = jsonread::wholeOrFractionJson(quantity);
    // An item without a unit sends "unit_id" as null, not as a missing key.
    body["unit_id"] = optionalJson(unitId);
    // The notes go out as "comment" here but as "notes" in updateItem. The reader looks for
    // "notes" and then "note", so a reply that only repeats "comment" gives an item without notes.
    body["comment"] = optionalJson(notes);
    QCoro::Task<HttpResponse> sending = client_.post(listPath(shopId, listId) + u"/items"_s, body);
    const HttpResponse response = co_await std::move(sending);
    // The item's id comes from the reply. If the reply lacks it the id reads as 0, with no
    // failure.
    co_return resultOf<ShoppingListItem>(response,
                                         [](const Json& b) { return ShoppingListItem::fromJson(dataObject(b)); });
}

QCoro::Task<ShoppingListResult<ShoppingListItem>> ShoppingListRepository::updateItem(qint64 shopId, qint64 listId,
                                                                                     qint64 itemId, QString name,
                                                                                     double quantity,
                                                                                     std::optional<qint64> unitId,
                                                                                     QString notes) {
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["quantity"] = jsonread::wholeOrFractionJson(quantity);
    // Without a unit the key is left out, and null is never sent, so this call can't ask for an
    // item's unit to be removed.
    if (unitId) body["unit_id"] = *unitId;
    // The notes are a plain text here, so clearing them sends "" where addItem would send null for
    // none.
    body["notes"] = notes.toStdString();
    QCoro::Task<HttpResponse> sending = client_.put(itemPath(shopId, listId, itemId), body);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<ShoppingListItem>(response,
                                         [](const Json& b) { return ShoppingListItem::fromJson(dataObject(b)); });
}

QCoro::Task<ShoppingListResult<ShoppingListItem>> ShoppingListRepository::toggleItemPurchased(qint64 shopId,
                                                                                              qint64 listId,
                                                                                              qint64 itemId,
                                                                                              bool purchased) {
    // The wanted state is sent, not a request to flip it, so repeating the call with the same
    // value asks for the same result.
    Json body = Json::object();
    body["is_purchased"] = purchased;
    QCoro::Task<HttpResponse> sending = client_.patch(itemPath(shopId, listId, itemId) + u"/purchased"_s, body);
    const HttpResponse response = co_await std::move(sending);
    // The tick in the result is the reply's, not the argument. A reply without "is_purchased"
    // reads as not purchased even when true was sent.
    co_return resultOf<ShoppingListItem>(response,
                                         [](const Json& b) { return ShoppingListItem::fromJson(dataObject(b)); });
}

// The item is named by its list and its own id in the path, so nothing is sent in a body.
QCoro::Task<ShoppingListResult<Done>> ShoppingListRepository::deleteItem(qint64 shopId, qint64 listId, qint64 itemId) {
    QCoro::Task<HttpResponse> sending = client_.del(itemPath(shopId, listId, itemId));
    co_return doneOf(co_await std::move(sending));
}

QCoro::Task<ShoppingListResult<QList<Unit>>> ShoppingListRepository::getUnits(qint64 shopId) {
    // Asks for as many as 200 units in one page. No further page is requested, so units beyond
    // what that reply holds are not in the result.
    const Query query{{u"per_page"_s, u"200"_s}};
    QCoro::Task<HttpResponse> sending = client_.get(shopPath(shopId) + u"/units"_s, query);
    const HttpResponse response = co_await std::move(sending);
    // Unit::fromJson throws when "short_name" is neither text nor null, and the exception leaves
    // dataList, so one such unit costs the caller the whole list.
    co_return resultOf<QList<Unit>>(response, [](const Json& b) { return dataList<Unit>(b, &Unit::fromJson); });
}

// An empty short name is sent as "" and not left out. The reader keeps such a text, so a reply
// repeating it gives a unit whose short name is present but empty.
QCoro::Task<ShoppingListResult<Unit>> ShoppingListRepository::createUnit(qint64 shopId, QString name, QString shortName,
                                                                         bool isDefault) {
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["short_name"] = shortName.toStdString();
    body["is_default"] = isDefault;
    QCoro::Task<HttpResponse> sending = client_.post(shopPath(shopId) + u"/units"_s, body);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<Unit>(response, [](const Json& b) { return Unit::fromJson(dataObject(b)); });
}

QCoro::Task<ShoppingListResult<Share>> ShoppingListRepository::createShare(qint64 shopId, qint64 listId, ShareType type,
                                                                           QList<qint64> itemIds, qint64 targetShopId,
                                                                           std::optional<qint64> supplierId) {
    Json body = Json::object();
    // The wire name comes from shareTypeWire, so the enum's names and order don't matter to the
    // service.
    body["type"] = shareTypeWire(type).toStdString();
    // Starts as an array, because a default JSON value is null: with no item ids the body then
    // holds [] and not null.
    Json ids = Json::array();
    for (qint64 id : itemIds) ids.push_back(id);
    body["item_ids"] = std::move(ids);
    // Sent for both types of share, whatever its value, while "supplier_id" just below appears
    // only when there is one.
    body["target_shop_id"] = targetShopId;
    if (supplierId) body["supplier_id"] = *supplierId;
    QCoro::Task<HttpResponse> sending = client_.post(listPath(shopId, listId) + u"/shares"_s, body);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<Share>(response, [](const Json& b) {
        // A copy, because the reply is const and the message has to be put into the share before
        // it is read. dataObject has also proved that the reply is an object.
        Json data = dataObject(b);
        // The message to send the recipient comes beside the share, not inside it.
        if (const auto sms = b.find("sms_text"); sms != b.end() && !sms->is_null()) data["sms_text"] = *sms;
        // {"data":{"id":1},"sms_text":"Salom"} gives share 1 with "Salom" as its message. A null
        // or missing outer text leaves the one inside "data", if there is one. A message that is
        // not a text fails the share, as a direct field would.
        return Share::fromJson(data);
    });
}

// A list without quotes yields an empty result and not a failure, whether "data" is empty, null or
// absent.
QCoro::Task<ShoppingListResult<QList<Quote>>> ShoppingListRepository::getQuotes(qint64 shopId, qint64 listId) {
    QCoro::Task<HttpResponse> sending = client_.get(listPath(shopId, listId) + u"/quotes"_s);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<QList<Quote>>(response, [](const Json& b) { return dataList<Quote>(b, &Quote::fromJson); });
}

// Addresses the quote through the list it was made for; getSupplierQuote reads the same kind of
// record through the share.
QCoro::Task<ShoppingListResult<Quote>> ShoppingListRepository::getQuote(qint64 shopId, qint64 listId, qint64 quoteId) {
    QCoro::Task<HttpResponse> sending = client_.get(quotePath(shopId, listId, quoteId));
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<Quote>(response, [](const Json& b) { return Quote::fromJson(dataObject(b)); });
}

QCoro::Task<ShoppingListResult<Quote>> ShoppingListRepository::acceptQuote(qint64 shopId, qint64 listId,
                                                                           qint64 quoteId) {
    // The decision is in the path, so no body is passed.
    QCoro::Task<HttpResponse> sending = client_.post(quotePath(shopId, listId, quoteId) + u"/accept"_s);
    const HttpResponse response = co_await std::move(sending);
    // The quote's new status is taken from the reply. A reply that omits it reads as "pending", so
    // isPending() would still hold after a successful call.
    co_return resultOf<Quote>(response, [](const Json& b) { return Quote::fromJson(dataObject(b)); });
}

QCoro::Task<ShoppingListResult<Quote>> ShoppingListRepository::rejectQuote(qint64 shopId, qint64 listId,
                                                                           qint64 quoteId) {
    // The same exchange as acceptQuote but for the last segment; the two have to stay alike in how
    // they read the reply.
    QCoro::Task<HttpResponse> sending = client_.post(quotePath(shopId, listId, quoteId) + u"/reject"_s);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<Quote>(response, [](const Json& b) { return Quote::fromJson(dataObject(b)); });
}

// These suppliers belong to the shop and not to one list, so no list id is needed and one result
// can serve a choice for different lists.
QCoro::Task<ShoppingListResult<QList<Supplier>>> ShoppingListRepository::getBexloraSuppliers(qint64 shopId) {
    QCoro::Task<HttpResponse> sending = client_.get(base(shopId) + u"/bexlora-suppliers"_s);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<QList<Supplier>>(response,
                                        [](const Json& b) { return dataList<Supplier>(b, &Supplier::fromJson); });
}

QCoro::Task<ShoppingListResult<QList<LookupShop>>> ShoppingListRepository::lookupSupplier(qint64 shopId,
                                                                                          QString phone) {
    // The number is passed on as the caller wrote it, with no digits or signs changed here. The
    // query carries it, not the path.
    const Query query{{u"phone"_s, phone}};
    QCoro::Task<HttpResponse> sending = client_.get(base(shopId) + u"/bexlora-supplier-lookup"_s, query);
    const HttpResponse response = co_await std::move(sending);
    // No match is a success with an empty list. In a shop that was found, supplierId is set only
    // if the reply gives it as a JSON integer.
    co_return resultOf<QList<LookupShop>>(response,
                                          [](const Json& b) { return dataList<LookupShop>(b, &LookupShop::fromJson); });
}

QCoro::Task<ShoppingListResult<QList<SupplierPendingShare>>> ShoppingListRepository::getSupplierPendingShares(
    qint64 shopId) {
    // Read before the answer: the container, its clock with it, may be gone by then.
    const QDateTime now = clock_.now();
    // The collection's path is the one pendingPath extends with a share's id.
    QCoro::Task<HttpResponse> sending = client_.get(base(shopId) + u"/pending-shares"_s);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<QList<SupplierPendingShare>>(response, [now](const Json& body) {
        // A quote reference of the wrong type, such as "quote_id":"3", makes its share throw, and
        // with it the whole list fails.
        return dataList<SupplierPendingShare>(body,
                                              [now](const Json& e) { return SupplierPendingShare::fromJson(e, now); });
    });
}

QCoro::Task<ShoppingListResult<qint64>> ShoppingListRepository::getSupplierPendingSharesCount(qint64 shopId) {
    QCoro::Task<HttpResponse> sending = client_.get(base(shopId) + u"/pending-shares/count"_s);
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<qint64>(response, [](const Json& b) -> qint64 {
        // The count is a direct field of the reply and not inside "data", so dataObject can't be
        // used and the shape is checked here.
        if (!b.is_object()) throw ParseError("the reply is not an object");
        const auto count = b.find("count");
        // A reply that states no count means nothing is pending, which is a result of 0 and not a
        // failure.
        if (count == b.end() || count->is_null()) return 0;
        // An integer that can't be given as a qint64 also ends as 0.
        if (count->is_number_integer()) return jsonread::numberToInt(*count).value_or(0);
        // What remains is judged by its text form: "3" gives 3, while a fraction such as 2.5 is no
        // decimal integer and gives 0. A flag, an array or an object has no text here and gives 0
        // too.
        const std::optional<QString> text =
            count->is_string() || count->is_number() ? jsonread::toText(*count) : std::nullopt;
        return text ? jsonread::integerTextToInt(*text).value_or(0) : 0;
    });
}

// Reads the same record as the list of pending shares, but a reply without "data" fails here.
QCoro::Task<ShoppingListResult<SupplierPendingShare>> ShoppingListRepository::getSupplierPendingShare(qint64 shopId,
                                                                                                      qint64 shareId) {
    // Read before the answer: the container, its clock with it, may be gone by then.
    const QDateTime now = clock_.now();
    QCoro::Task<HttpResponse> sending = client_.get(pendingPath(shopId, shareId));
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<SupplierPendingShare>(
        response, [now](const Json& b) { return SupplierPendingShare::fromJson(dataObject(b), now); });
}

QCoro::Task<ShoppingListResult<Done>> ShoppingListRepository::rejectSupplierPendingShare(
    qint64 shopId, qint64 shareId, std::optional<QString> reason) {
    Json body = Json::object();
    // A missing reason is sent as null, so the key is there whether or not one was given; an empty
    // text stays "".
    body["reason"] = optionalJson(reason);
    QCoro::Task<HttpResponse> sending = client_.post(pendingPath(shopId, shareId) + u"/reject"_s, body);
    co_return doneOf(co_await std::move(sending));
}

QCoro::Task<ShoppingListResult<Done>> ShoppingListRepository::submitSupplierQuote(qint64 shopId, qint64 listId,
                                                                                  qint64 shareId,
                                                                                  QList<QuoteLine> items, QString note,
                                                                                  QString supplierName,
                                                                                  QString supplierPhone) {
    // Built as an array from the start, so a quote without lines sends [] and not null.
    Json lines = Json::array();
    for (const QuoteLine& line : items) {
        Json l = Json::object();
        // This is the id of the shared item, as SupplierPendingShareItem holds it; submitQuote
        // names its lines by "item_id" instead, so the two bodies are not interchangeable.
        l["share_item_id"] = line.shareItemId;
        l["price"] = jsonread::wholeOrFractionJson(line.price);
        // The line is moved into the array, so l must not be used after this.
        lines.push_back(std::move(l));
    }
    Json body = Json::object();
    body["items"] = std::move(lines);
    body["note"] = note.toStdString();
    body["supplier_name"] = supplierName.toStdString();
    body["supplier_phone"] = supplierPhone.toStdString();
    QCoro::Task<HttpResponse> sending = client_.post(sharePath(shopId, listId, shareId) + u"/quotes"_s, body);
    // The new quote's id is not returned. It has to come from another call, such as reading the
    // pending share again, before getSupplierQuote can be used.
    co_return doneOf(co_await std::move(sending));
}

QCoro::Task<ShoppingListResult<Quote>> ShoppingListRepository::getSupplierQuote(qint64 shopId, qint64 listId,
                                                                                qint64 shareId, qint64 quoteId) {
    // The quote's id is added to the share's path here, because quotePath leads through the list
    // and leaves out the share.
    QCoro::Task<HttpResponse> sending =
        client_.get(sharePath(shopId, listId, shareId) + u"/quotes/"_s + QString::number(quoteId));
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<Quote>(response, [](const Json& b) { return Quote::fromJson(dataObject(b)); });
}

// Needs no shop id, since the uuid alone names the list. A reply without "is_owner" reads as
// owned, so isOwner doesn't show by itself that the list is another shop's.
QCoro::Task<ShoppingListResult<ShoppingList>> ShoppingListRepository::getSharedList(QString uuid) {
    // Read before the answer: the container, its clock with it, may be gone by then.
    const QDateTime now = clock_.now();
    QCoro::Task<HttpResponse> sending = client_.get(publicPath(uuid));
    const HttpResponse response = co_await std::move(sending);
    co_return resultOf<ShoppingList>(response,
                                     [now](const Json& b) { return ShoppingList::fromJson(dataObject(b), now); });
}

QCoro::Task<ShoppingListResult<Done>> ShoppingListRepository::submitQuote(QString uuid,
                                                                          QList<std::pair<qint64, double>> prices,
                                                                          QString note) {
    Json lines = Json::array();
    // Each pair is an item's id and its price, in that order. Both are numbers that convert into
    // each other, so a swapped pair might compile unnoticed.
    for (const auto& [itemId, price] : prices) {
        Json l = Json::object();
        l["item_id"] = itemId;
        l["price"] = jsonread::wholeOrFractionJson(price);
        lines.push_back(std::move(l));
    }
    Json body = Json::object();
    body["items"] = std::move(lines);
    body["note"] = note.toStdString();
    // Only the uuid is encoded as a segment; the rest is added afterwards, so its slash stays a
    // separator.
    QCoro::Task<HttpResponse> sending = client_.post(publicPath(uuid) + u"/submit-quote"_s, body);
    // As with submitSupplierQuote, the caller learns only whether the prices were accepted, not
    // the quote that came of them.
    co_return doneOf(co_await std::move(sending));
}

}  // namespace shoppinglist
