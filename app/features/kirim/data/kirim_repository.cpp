/*
 * Talks to the shop service's REST endpoints for receiving goods: receipts, delivery groups,
 * drafts, suppliers, products, rates and scans. A typical method builds a path under the shop,
 * captures it with its query or body in a request lambda, and hands that lambda to api_ together
 * with a parser that turns the JSON answer into a value. The repository holds no state besides the
 * client reference, so calls depend on each other only through the ids, tokens and keys their
 * callers pass on. Posting bodies and paths are built by free functions outside the class, and the
 * typed-line overloads convert their lines and then go through the JSON ones.
 */
#include "features/kirim/data/kirim_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/network/path_segment.h"
#include "core/state/container.h"
#include "core/uploads/upload_repository.h"
#include "shared/format/amount_input.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace kirimread;

// The repository keeps only a reference to the client read here, so the client has to outlive it.
const ServiceProvider<KirimRepository> kirimRepositoryProvider([](Ref ref) {
    return std::make_unique<KirimRepository>(ref.read(apiClientProvider));
});

namespace {

std::string repoUtf8(const QString& s) { return s.toStdString(); }

// Text may hold characters such as '/' that would split or end the path, so it is encoded; a
// number is only digits and perhaps a minus sign, and goes in as it is.
QString kirimSegment(const QString& value) { return pathSegment(value); }
QString kirimSegment(qint64 id) { return QString::number(id); }

// The tail is appended unencoded, so it must bring its own leading slash and hold nothing that
// needs encoding. Shop 7 with "/supplier-invoices" gives "api/mobile/shops/7/supplier-invoices";
// with no tail the path is the shop itself, which capabilities() reads.
QString kirimShopPath(qint64 shopId, QStringView tail = {}) {
    return u"api/mobile/shops/"_s + kirimSegment(shopId) + tail.toString();
}
QString kirimInvoicesPath(qint64 shopId) { return kirimShopPath(shopId, u"/supplier-invoices"); }
QString kirimGroupsPath(qint64 shopId) { return kirimShopPath(shopId, u"/supplier-delivery-groups"); }
QString kirimDraftsPath(qint64 shopId) { return kirimInvoicesPath(shopId) + u"/drafts"_s; }

// The answer's data object; an empty one when it has none.
Json kirimDataObject(const Json& body) { return mapOf(at(mapOf(&body), "data")); }
// For endpoints whose answer callers get whole, with any "data" wrapper still around it.
Json kirimRawAnswer(const Json& body) { return body; }

SupplierInvoice kirimInvoiceOf(const Json& body) { return SupplierInvoice::fromJson(body); }

// Throws when "data" is missing, null or not an object, so that an answer without a product
// becomes an error and is not read as a product with nothing in it.
KirimProduct kirimLookedUp(const Json& body) {
    const Json* data = at(mapOf(&body), "data");
    if (!data || !data->is_object()) throw ParseError("empty lookup payload");
    return KirimProduct::fromJson(*data);
}

// Takes both answer shapes: {"data": {...}} is read from inside, and anything else is read as the
// product itself. Unlike kirimLookedUp, a missing "data" is no error here.
KirimProduct kirimCreatedProduct(const Json& body) {
    const Json* data = at(mapOf(&body), "data");
    return KirimProduct::fromJson(data && data->is_object() ? *data : body);
}

// Reads the top level of the answer, not a "data" object. The two fields are read independently,
// so exists can be true while supplier stays empty; callers must test supplier before using it.
SupplierPhoneLookup kirimPhoneLookupOf(const Json& body) {
    const Json& o = mapOf(&body);
    SupplierPhoneLookup out;
    out.exists = flag(at(o, "exists"));
    if (const Json* s = at(o, "supplier"); s && s->is_object()) out.supplier = MatchedSupplier::fromJson(*s);
    return out;
}

// A failure made locally, without a status code from the service, in the same form as a failed
// request so that scanInvoice's callers handle one kind of error.
ApiFailure kirimUnopenableScan() {
    return ApiFailure::unknownFailure(l10n::tr(u"Не удалось открыть файл", u"Faylni ochib bo'lmadi"));
}

// A draft that was accepted, expired or removed meanwhile: the body goes to a new one.
// Expired or deleted. A 409 (received already) is not: its goods are in stock, and a new draft of
// them could be received again.
bool kirimDraftIsGone(const ApiFailure& failure) {
    // A failure that carries no status counts as 0 and so as "not gone". Treating it as gone would
    // make saveDraft create a second draft while the first may still exist.
    const int status = failure.statusCode.value_or(0);
    return status == 404 || status == 410;
}

}  // namespace

// ---- Receipts and delivery groups ----

QCoro::Task<ApiResult<QList<SupplierInvoice>>> KirimRepository::invoices(qint64 shopId) {
    const QString path = kirimInvoicesPath(shopId);
    // Asks for 50 entries and for no further page, so a longer history is cut off at what the
    // service puts first. The lambda holds its own copy of the path, as the others here do.
    auto request = [path](RequestClient& c) { return c.get(path, Query{{u"per_page"_s, u"50"_s}}); };
    ApiResult<QList<SupplierInvoice>> result = co_await api_.callOffThread(request, &SupplierInvoice::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<SupplierInvoice>> KirimRepository::getInvoice(qint64 shopId, qint64 invoiceId) {
    const QString path = kirimInvoicesPath(shopId) + u'/' + kirimSegment(invoiceId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<SupplierInvoice> result = co_await api_.call(request, &kirimInvoiceOf);
    co_return result;
}

QCoro::Task<ApiResult<SupplierInvoice>> KirimRepository::updateInvoice(qint64 shopId, qint64 invoiceId,
                                                                       bool confirmSoldEdit, qint64 currencyId,
                                                                       Json products) {
    const QString path = kirimInvoicesPath(shopId) + u'/' + kirimSegment(invoiceId);
    Json body = Json::object();
    // Set on every edit; callers have no say in it.
    body["sync_supplier_transaction"] = true;
    // Sent even when false, whereas deliveryGroupBody sends this key only for a revision.
    body["confirm_sold_edit"] = confirmSoldEdit;
    body["currency_id"] = currencyId;
    body["products"] = std::move(products);
    auto request = [path, body = RequestBody(body)](RequestClient& c) { return c.patch(path, body); };
    ApiResult<SupplierInvoice> result = co_await api_.call(request, &kirimInvoiceOf);
    co_return result;
}

// An answer without a data object still counts as a success and holds an empty object, so callers
// must check for the fields they need.
QCoro::Task<ApiResult<Json>> KirimRepository::deliveryGroup(qint64 shopId, qint64 groupId) {
    const QString path = kirimGroupsPath(shopId) + u'/' + kirimSegment(groupId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<Json> result = co_await api_.call(request, &kirimDataObject);
    co_return result;
}

QCoro::Task<ApiResult<Json>> KirimRepository::cancelDeliveryGroup(qint64 shopId, qint64 groupId) {
    const QString path = kirimGroupsPath(shopId) + u'/' + kirimSegment(groupId) + u"/cancel"_s;
    // The nested braces make an object with one key, {"sold_lock_aware": true}, not a list.
    auto request = [path](RequestClient& c) { return c.post(path, Json{{"sold_lock_aware", true}}); };
    ApiResult<Json> result = co_await api_.call(request, &kirimRawAnswer);
    co_return result;
}

// Unset optionals are left out rather than sent as null. Nothing is generated in here, neither a
// key nor a date, so equal arguments give an equal body; the form's request key relies on that.
Json deliveryGroupBody(const DeliveryGroupPosting& p, Json items, Json paidAmounts) {
    Json body = Json::object();
    body["idempotency_key"] = repoUtf8(p.idempotencyKey);
    // The group's id is not in the body: deliveryGroupPath puts it in the path. Here it only
    // decides whether the confirmation is sent at all, and a first posting never carries it.
    if (p.revisionGroupId) body["confirm_sold_edit"] = p.confirmSoldEdit;
    if (p.paymentMethod) body["payment_method"] = repoUtf8(*p.paymentMethod);
    // Null means "nothing said about payment" and drops the key, while an empty list is still sent
    // as [].
    if (!paidAmounts.is_null()) body["paid_amounts"] = std::move(paidAmounts);
    // The branches exclude each other, in this order. With openingStock set, a supplierId of 12 is
    // ignored; without it, 12 goes out alone and the name and phone are dropped; only with neither
    // are the name and phone sent.
    if (p.openingStock) {
        // Opening stock comes from no supplier.
        body["opening_stock"] = true;
    } else if (p.supplierId) {
        body["supplier_id"] = *p.supplierId;
    } else {
        // Sent even when empty, and so is a phone that is set but empty; deliveryBody leaves both
        // out.
        body["supplier_name"] = repoUtf8(p.supplierName);
        if (p.supplierPhone) body["supplier_phone"] = repoUtf8(*p.supplierPhone);
    }
    if (p.deliveryDate) body["delivery_date"] = repoUtf8(*p.deliveryDate);
    body["items"] = std::move(items);
    if (p.draftId) body["draft_id"] = *p.draftId;
    if (p.nakladnoyToken) body["nakladnoy_token"] = repoUtf8(*p.nakladnoyToken);
    return body;
}

// Both forms are sent with POST. For shop 7, no revision gives
// ".../shops/7/supplier-delivery-groups", and revising group 31 gives
// ".../shops/7/supplier-delivery-groups/31/revise".
QString deliveryGroupPath(qint64 shopId, std::optional<qint64> revisionGroupId) {
    return revisionGroupId ? kirimGroupsPath(shopId) + u'/' + kirimSegment(*revisionGroupId) + u"/revise"_s
                           : kirimGroupsPath(shopId);
}

// One currency holds for the total and all lines, so the lines carry none of their own. The total
// is the caller's figure: it is neither summed from the products nor compared with them.
Json deliveryBody(const DeliveryPosting& p, Json products) {
    Json body = Json::object();
    body["currency_id"] = p.currencyId;
    body["total_amount"] = format::amountJson(p.totalAmount);
    if (p.paymentMethod) body["payment_method"] = repoUtf8(*p.paymentMethod);
    body["idempotency_key"] = repoUtf8(p.idempotencyKey);
    if (p.draftId) body["draft_id"] = *p.draftId;
    if (p.nakladnoyToken) body["nakladnoy_token"] = repoUtf8(*p.nakladnoyToken);
    // An id again wins over name and phone, but here a posting may end up with no supplier field
    // at all: no id, an empty name and an empty phone send none of the three.
    if (p.supplierId) body["supplier_id"] = *p.supplierId;
    // The older form leaves empty supplier fields out.
    if (!p.supplierId && !p.supplierName.isEmpty()) body["supplier_name"] = repoUtf8(p.supplierName);
    if (!p.supplierId && p.supplierPhone && !p.supplierPhone->isEmpty())
        body["supplier_phone"] = repoUtf8(*p.supplierPhone);
    if (p.deliveryDate) body["delivery_date"] = repoUtf8(*p.deliveryDate);
    body["products"] = std::move(products);
    return body;
}

QString deliveryPath(qint64 shopId) { return kirimInvoicesPath(shopId) + u"/delivery"_s; }

// Quantities, prices and discounts stay texts all the way, so "2.5" goes out as "2.5" and never
// passes through a double. Lines keep their order, and an empty list gives [], not null.
Json deliveryLinesJson(const QList<DeliveryLine>& lines) {
    Json items = Json::array();
    for (const DeliveryLine& l : lines) {
        Json item = Json::object();
        item["line_key"] = repoUtf8(l.lineKey);
        item["product_id"] = l.productId;
        item["product_unit_id"] = l.productUnitId;
        item["unit_version"] = l.unitVersion;
        item["currency_id"] = l.currencyId;
        item["quantity"] = repoUtf8(l.quantity);
        item["unit_price"] = repoUtf8(l.unitPrice);
        item["discount_percent"] = repoUtf8(l.discountPercent);
        // The sale currency is nested under the sale price on purpose: a currency without a price
        // says nothing, so it is dropped.
        if (l.salePrice) {
            item["sale_price"] = repoUtf8(*l.salePrice);
            if (l.saleCurrencyId) item["sale_currency_id"] = *l.saleCurrencyId;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// These lines name a product by text and unit instead of by product id, and their numbers are
// doubles put through amountJson. Optional fields are left out when unset; a sale price of 0 is
// set and therefore sent.
Json legacyLinesJson(const QList<LegacyDeliveryLine>& lines) {
    Json products = Json::array();
    for (const LegacyDeliveryLine& l : lines) {
        Json p = Json::object();
        p["name"] = repoUtf8(l.name);
        p["quantity"] = format::amountJson(l.quantity);
        p["unit_id"] = l.unitId;
        p["price"] = format::amountJson(l.price);
        if (l.salePrice) p["sale_price"] = format::amountJson(*l.salePrice);
        if (l.productCode) p["product_code"] = repoUtf8(*l.productCode);
        products.push_back(std::move(p));
    }
    return products;
}

// Keeps "not given" apart from "given but empty": no list yields null, which deliveryGroupBody
// turns into a missing key, and an empty list yields []. One entry of currency 2 and "100" becomes
// [{"currency_id": 2, "amount": "100"}].
Json paidAmountsJson(const std::optional<QList<PaidAmount>>& paid) {
    if (!paid) return Json();
    Json out = Json::array();
    for (const PaidAmount& a : *paid) out.push_back(Json{{"currency_id", a.currencyId}, {"amount", repoUtf8(a.amount)}});
    return out;
}

// Uses the same converters as the typed createDeliveryGroup, so the body a caller computes
// beforehand matches the one sent. Change a converter, not one of the two callers, or they drift
// apart.
Json deliveryGroupBody(const DeliveryGroupPosting& posting, const QList<DeliveryLine>& lines,
                       const std::optional<QList<PaidAmount>>& paid) {
    return deliveryGroupBody(posting, deliveryLinesJson(lines), paidAmountsJson(paid));
}

// The same pairing for the older posting: it matches what the typed submitDelivery sends.
Json deliveryBody(const DeliveryPosting& posting, const QList<LegacyDeliveryLine>& lines) {
    return deliveryBody(posting, legacyLinesJson(lines));
}

QCoro::Task<ApiResult<Json>> KirimRepository::createDeliveryGroup(qint64 shopId, DeliveryGroupPosting p, Json items,
                                                                  Json paidAmounts) {
    // One method serves new groups and revisions; only revisionGroupId tells them apart, in the
    // path here and through confirm_sold_edit in the body.
    const QString path = deliveryGroupPath(shopId, p.revisionGroupId);
    const Json body = deliveryGroupBody(p, std::move(items), std::move(paidAmounts));
    auto request = [path, body = RequestBody(body)](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &kirimDataObject);
    co_return result;
}

// Gives back the whole answer, while createDeliveryGroup unwraps its data object; callers can't
// read the two results alike.
QCoro::Task<ApiResult<Json>> KirimRepository::submitDelivery(qint64 shopId, DeliveryPosting p, Json products) {
    const QString path = deliveryPath(shopId);
    const Json body = deliveryBody(p, std::move(products));
    auto request = [path, body = RequestBody(body)](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &kirimRawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> KirimRepository::createDeliveryGroup(qint64 shopId, DeliveryGroupPosting p,
                                                                  QList<DeliveryLine> lines,
                                                                  std::optional<QList<PaidAmount>> paid) {
    // The converted arguments are of type Json, which selects the JSON overload; passing the lines
    // on unconverted would call this same method again without end.
    auto sending = createDeliveryGroup(shopId, std::move(p), deliveryLinesJson(lines), paidAmountsJson(paid));
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<Json>> KirimRepository::submitDelivery(qint64 shopId, DeliveryPosting p,
                                                             QList<LegacyDeliveryLine> lines) {
    // Converting the lines first selects the JSON overload here too.
    auto sending = submitDelivery(shopId, std::move(p), legacyLinesJson(lines));
    co_return co_await std::move(sending);
}

// ---- Drafts ----

QCoro::Task<ApiResult<QList<KirimDraftSummary>>> KirimRepository::drafts(qint64 shopId) {
    const QString path = kirimDraftsPath(shopId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<KirimDraftSummary>> result = co_await api_.callOffThread(request, &KirimDraftSummary::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> KirimRepository::draft(qint64 shopId, qint64 draftId) {
    const QString path = kirimDraftsPath(shopId) + u'/' + kirimSegment(draftId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<Json> result = co_await api_.call(request, &kirimDataObject);
    co_return result;
}

QCoro::Task<ApiResult<Json>> KirimRepository::saveDraft(qint64 shopId, Json body, std::optional<qint64> draftId) {
    const QString collection = kirimDraftsPath(shopId);
    // Both lambdas carry this one body, so a draft created in place of a lost one has exactly the
    // content the PUT tried to save.
    const RequestBody sent(body);
    auto create = [collection, sent](RequestClient& c) { return c.post(collection, sent); };
    // Without an id there is nothing to update, so the POST is the whole job and its failure is
    // final.
    if (!draftId) {
        ApiResult<Json> created = co_await api_.call(create, &kirimDataObject);
        co_return created;
    }
    const QString path = collection + u'/' + kirimSegment(*draftId);
    auto update = [path, sent](RequestClient& c) { return c.put(path, sent); };
    ApiResult<Json> updated = co_await api_.call(update, &kirimDataObject);
    // Success is tested first because failure() has meaning only on a failed result. A 409, a 500
    // or a lost connection returns here, with no new draft made.
    if (updated.isSuccess() || !kirimDraftIsGone(updated.failure())) co_return updated;
    // If the PUT to draft 15 answers 410, this POST makes a draft with another id, so the caller
    // must take the id from the answer and stop using 15. Whatever this second call returns is
    // final.
    ApiResult<Json> created = co_await api_.call(create, &kirimDataObject);
    co_return created;
}

// A draft that is already gone gets no special treatment: a 404 comes back as a failure, and a
// caller that only wants it gone has to accept that itself.
QCoro::Task<ApiResult<Json>> KirimRepository::deleteDraft(qint64 shopId, qint64 draftId) {
    const QString path = kirimDraftsPath(shopId) + u'/' + kirimSegment(draftId);
    auto request = [path](RequestClient& c) { return c.del(path); };
    ApiResult<Json> result = co_await api_.call(request, &kirimRawAnswer);
    co_return result;
}

// ---- Suppliers ----

QCoro::Task<ApiResult<SupplierPhoneLookup>> KirimRepository::supplierPhoneLookup(qint64 shopId, QString phone) {
    const QString path = kirimShopPath(shopId, u"/supplier-invite-requests/lookup");
    // The phone goes out as given, neither trimmed nor checked, so its format is up to the caller.
    auto request = [path, phone](RequestClient& c) { return c.get(path, Query{{u"phone"_s, phone}}); };
    ApiResult<SupplierPhoneLookup> result = co_await api_.call(request, &kirimPhoneLookupOf);
    co_return result;
}

// Posts to the parent of the lookup path. The key is "phone_number" here but "phone" in the lookup
// query.
QCoro::Task<ApiResult<Json>> KirimRepository::inviteSupplier(qint64 shopId, QString name, QString phoneNumber) {
    const QString path = kirimShopPath(shopId, u"/supplier-invite-requests");
    Json body = Json::object();
    body["name"] = repoUtf8(name);
    body["phone_number"] = repoUtf8(phoneNumber);
    auto request = [path, body = RequestBody(body)](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &kirimRawAnswer);
    co_return result;
}

// ---- Products ----

QCoro::Task<ApiResult<QList<KirimProduct>>> KirimRepository::products(QString search, qint64 shopId, int perPage) {
    const QString path = kirimShopPath(shopId, u"/inventory/products");
    // Always the first page: matches beyond perPage can be reached only by a narrower search or a
    // larger perPage.
    Query query{{u"per_page"_s, QString::number(perPage)}, {u"page"_s, u"1"_s}};
    // " milk " is sent as "milk"; a search of blanks alone sends no parameter, which asks for the
    // unfiltered list.
    if (const QString s = search.trimmed(); !s.isEmpty()) query.append({u"search"_s, s});
    auto request = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<QList<KirimProduct>> result = co_await api_.callOffThread(request, &KirimProduct::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<KirimProduct>> KirimRepository::lookup(QString code, qint64 shopId) {
    const QString path = kirimShopPath(shopId, u"/inventory/products/lookup");
    // Trims blanks around the code, but a code that is empty after that is still sent. An answer
    // without a product then fails in kirimLookedUp.
    auto request = [path, code = code.trimmed()](RequestClient& c) { return c.get(path, Query{{u"code"_s, code}}); };
    ApiResult<KirimProduct> result = co_await api_.call(request, &kirimLookedUp);
    co_return result;
}

QCoro::Task<ApiResult<kirim::ProductTradeCatalog>> KirimRepository::catalog(qint64 shopId, qint64 productId) {
    // The id is joined outside the tail, hence the slash at the end of "/products/": shop 7 and
    // product 55 give ".../shops/7/products/55/unit-prices".
    const QString path = kirimShopPath(shopId, u"/products/") + kirimSegment(productId) + u"/unit-prices"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    // The catalog sits under "data"; when that is absent, the catalog is read from an empty object
    // instead of failing here.
    auto parse = [](const Json& body) { return kirim::ProductTradeCatalog::fromJson(kirimDataObject(body)); };
    ApiResult<kirim::ProductTradeCatalog> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<KirimProduct>> KirimRepository::createProduct(qint64 shopId, QString name,
                                                                    std::optional<double> price, qint64 currencyId,
                                                                    std::optional<qint64> unitId,
                                                                    std::optional<QString> code) {
    const QString path = kirimShopPath(shopId, u"/products");
    Json body = Json::object();
    body["name"] = repoUtf8(name);
    // No price and a price of 0 differ: the first leaves the key out, the second sends it.
    if (price) body["price"] = format::amountJson(*price);
    body["currency_id"] = currencyId;
    if (unitId) body["unit_id"] = *unitId;
    // An empty code counts as none, so a blank form field isn't sent as the product's code.
    if (code && !code->isEmpty()) body["code"] = repoUtf8(*code);
    auto request = [path, body = RequestBody(body)](RequestClient& c) { return c.post(path, body); };
    ApiResult<KirimProduct> result = co_await api_.call(request, &kirimCreatedProduct);
    co_return result;
}

// ---- Shop settings ----

QCoro::Task<ApiResult<KirimCapabilities>> KirimRepository::capabilities(qint64 shopId) {
    // Capabilities have no endpoint of their own; they are read out of the shop's record.
    const QString path = kirimShopPath(shopId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<KirimCapabilities> result = co_await api_.call(request, &KirimCapabilities::fromShopJson);
    co_return result;
}

// The optional sits inside the result so that callers can tell "the shop has no active rate" from
// "the request failed".
QCoro::Task<ApiResult<std::optional<ShopUsdRate>>> KirimRepository::usdRate(qint64 shopId) {
    const QString path = kirimShopPath(shopId, u"/currency-rates/active");
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<std::optional<ShopUsdRate>> result = co_await api_.call(request, &ShopUsdRate::fromActive);
    co_return result;
}

QCoro::Task<ApiResult<Json>> KirimRepository::setUsdRate(qint64 shopId, qint64 fromCurrencyId, qint64 toCurrencyId,
                                                         double rate) {
    const QString path = kirimShopPath(shopId, u"/currency-rates");
    Json body = Json::object();
    body["from_currency_id"] = fromCurrencyId;
    body["to_currency_id"] = toCurrencyId;
    // One figure serves as both rates, so there is no spread: a rate of 12500 is stored as 12500
    // for selling and for buying. Changing only one of these two lines would introduce a spread.
    body["sell_rate"] = format::amountJson(rate);
    body["buy_rate"] = format::amountJson(rate);
    body["notes"] = "desktop kirim";
    auto request = [path, body = RequestBody(body)](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &kirimRawAnswer);
    co_return result;
}

// ---- Scans and waybills ----

QCoro::Task<ApiResult<ScanResult>> KirimRepository::scanInvoice(QString path, qint64 shopId) {
    QFile file(path);
    // Returns before any request is built, so a missing or locked file costs no network call.
    if (!file.open(QIODevice::ReadOnly)) co_return kirimUnopenableScan();
    // The whole file is held in memory, and the form keeps the bytes until the upload ends. The
    // file is closed before the wait, so it is not kept open for minutes.
    const QByteArray bytes = file.readAll();
    file.close();
    MultipartForm form;
    form.add(u"product_units_version"_s, u"1"_s);
    form.addFile(u"image"_s, fileNameOf(path), bytes);
    const QString url = kirimInvoicesPath(shopId) + u"/scan"_s;
    auto request = [url, form](RequestClient& c) {
        // With retry off, a failed or timed-out scan is reported rather than uploaded again. The
        // limit of 180000 ms is three minutes, and repeats would multiply that wait.
        return c.post(url, form, {}, RequestOptions{.retry = false, .receiveTimeoutMs = scanReceiveTimeoutMs});
    };
    ApiResult<ScanResult> result = co_await api_.call(request, &ScanResult::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<ScanResult>> KirimRepository::importNakladnoy(qint64 shopId, QString token) {
    // The token is text, so it takes the encoding overload of kirimSegment; a '/' in it can't turn
    // into a further path level.
    const QString path = kirimInvoicesPath(shopId) + u"/nakladnoy/"_s + kirimSegment(token);
    auto request = [path](RequestClient& c) { return c.get(path, Query{{u"product_units_version"_s, u"1"_s}}); };
    // The token is captured by value because the parser runs only after the answer has arrived.
    // Carried in the result, it can be copied into a posting's nakladnoyToken, which both body
    // builders send as "nakladnoy_token".
    auto parse = [token](const Json& body) { return ScanResult::fromJson(body).withNakladnoyToken(token); };
    ApiResult<ScanResult> result = co_await api_.call(request, parse);
    co_return result;
}
