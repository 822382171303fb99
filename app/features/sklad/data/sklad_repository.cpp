/*
 * Builds requests for a shop's warehouse API and turns the replies into typed values. A call first
 * assembles its path, query or JSON body, captures these by value in a request lambda, and gives
 * that lambda to the client together with a reader. Readers start from the reply's envelope:
 * product and trade catalog replies go through skladData, while history pages also look at "meta"
 * and "facets" beside "data". A reply of the wrong shape makes the reader throw ParseError, which
 * reaches the caller as a failed ApiResult. Nothing is cached between calls, so a caller keeps the
 * returned product or catalog itself.
 */
#include "features/sklad/data/sklad_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "core/state/container.h"
#include "core/uploads/upload_repository.h"
#include "shared/format/amount_input.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include <QtCore/QFile>

#include "shared/models/json_io.h"

#include <string>

using namespace Qt::StringLiterals;

// The repository borrows the container's client by reference and does not own it.
const ServiceProvider<SkladRepository> skladRepositoryProvider([](Ref ref) {
    return std::make_unique<SkladRepository>(ref.read(apiClientProvider));
});

namespace {

// The tail brings its own leading slash: shop 3 with "/products" gives
// "api/mobile/shops/3/products".
QString skladShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + tail.toString();
}
// These paths carry no shop id: product 41 with "/visibility" gives
// "api/mobile/shops/products/41/visibility", and the default empty tail addresses the product
// itself.
QString skladProductPath(qint64 productId, QStringView tail = {}) {
    return u"api/mobile/shops/products/"_s + QString::number(productId) + tail.toString();
}

// The reply's "data" object.
const Json& skladData(const Json& body) {
    // Throws when the body itself is no object. The returned reference points into body, so it
    // must not outlive the reply.
    strictjson::requireObject(body, "answer");
    const Json* data = strictjson::find(body, "data");
    if (!data || !data->is_object()) throw ParseError("\"data\" must be an object");
    return *data;
}

// Both readers have the plain signature that call expects, so they are passed as function pointers
// wherever the reply is a single product or catalog.
SkladProduct productOfData(const Json& body) { return SkladProduct::fromJson(skladData(body)); }
ProductTradeCatalog catalogOfData(const Json& body) { return ProductTradeCatalog::fromJson(skladData(body)); }

// A lenient list reader: a missing or non-array list gives an empty result, and entries that are
// not objects are skipped. The entries are copied into shared pointers, so they stay valid after
// the reply body is gone.
SkladJsonEntries skladEntries(const Json* list) {
    SkladJsonEntries out;
    if (list && list->is_array())
        for (const Json& e : *list)
            if (e.is_object()) out << std::make_shared<const Json>(e);
    return out;
}

// Falls back to a static empty object, so callers can look up keys without a null check and the
// returned reference stays valid even when "meta" is missing.
const Json& metaOf(const Json& body) {
    static const Json empty = Json::object();
    const Json* meta = strictjson::find(body, "meta");
    return meta && meta->is_object() ? *meta : empty;
}

Json amountJson(double v) { return format::amountJson(v); }

}  // namespace

// Accepts the fields either under "data" or at the top level of the reply. The default price comes
// from the caller because the two preview endpoints use different ones.
AiChargePreview AiChargePreview::fromJson(const Json& body, qint64 defaultPrice) {
    strictjson::requireObject(body, "answer");
    const Json* data = strictjson::find(body, "data");
    // A missing "data" means the body is read directly, but a "data" that is present and no object
    // throws instead of falling back.
    const Json& o = data ? strictjson::requireObject(*data, "data") : body;
    AiChargePreview p;
    // With a default of 1000, a reply without "price_uzs" gives 1000, while a sent price replaces
    // it.
    p.priceUzs = strictjson::truncated(o, "price_uzs").value_or(defaultPrice);
    p.hasBalance = skladjson::flag(o, "has_balance");
    if (const Json* w = strictjson::find(o, "wallet_balance")) {
        // A balance of another kind, such as text, fails the whole preview; a missing one leaves
        // the field at 0.
        if (!w->is_number()) throw ParseError("\"wallet_balance\" must be a number");
        p.walletBalance = w->get<double>();
    }
    return p;
}

PriceHistoryPage PriceHistoryPage::fromJson(const Json& body, int requestedPage) {
    strictjson::requireObject(body, "answer");
    PriceHistoryPage page;
    page.items = skladEntries(strictjson::find(body, "data"));
    // Without "last_page" the requested page counts as the last one: a request for page 3 then
    // gives lastPage 3, so paging stops there rather than asking on.
    page.lastPage = int(strictjson::truncated(metaOf(body), "last_page").value_or(requestedPage));
    const Json* facets = strictjson::find(body, "facets");
    // The pointer is set in both cases, to a copy of the facets or to an empty object, so readers
    // of the page need no null check.
    page.facets = std::make_shared<const Json>(facets && facets->is_object() ? *facets : Json::object());
    return page;
}

// Reads entries and last page as the price history does, including the fallback to the requested
// page.
StockMovementPage StockMovementPage::fromJson(const Json& body, int requestedPage) {
    strictjson::requireObject(body, "answer");
    StockMovementPage page;
    page.items = skladEntries(strictjson::find(body, "data"));
    page.lastPage = int(strictjson::truncated(metaOf(body), "last_page").value_or(requestedPage));
    // The stock figure belongs to the reply's "meta", not to the movements listed on this page.
    page.currentStock = skladjson::decimal(metaOf(body), "current_stock");
    return page;
}

// Takes the unwrapped "data" object, unlike the page readers above, which take the whole reply;
// changeBaseUnit unwraps it first. Missing parts fall back to the struct's defaults, so an empty
// object reads as a default ProductBaseUnitChange.
ProductBaseUnitChange ProductBaseUnitChange::fromJson(const Json& data) {
    static const Json empty = Json::object();
    // Chains lookups through missing levels: without "change", the ratio and both units are looked
    // up in the empty object and end at their defaults. The explicit reference return type avoids
    // copying, and the static object keeps the fallback reference valid.
    const auto objectOr = [](const Json& o, const char* key) -> const Json& {
        const Json* v = strictjson::object(o, key);
        return v ? *v : empty;
    };
    ProductBaseUnitChange c;
    const Json& change = objectOr(data, "change");
    const Json& ratio = objectOr(change, "ratio");
    c.fromUnit = skladjson::text(objectOr(change, "from_unit"), "name").value_or(QString());
    c.toUnit = skladjson::text(objectOr(change, "to_unit"), "name").value_or(QString());
    // The ratio stays text, so it does not pass through a floating-point number. A missing side
    // becomes "1", which gives 1/1 when both are absent.
    c.numerator = skladjson::text(ratio, "numerator").value_or(u"1"_s);
    c.denominator = skladjson::text(ratio, "denominator").value_or(u"1"_s);
    // The quantities stay optional, so a missing quantity can be told apart from a quantity of
    // zero.
    c.quantityBefore = skladjson::text(change, "quantity_before");
    c.quantityAfter = skladjson::text(change, "quantity_after");
    if (const Json* prices = strictjson::find(change, "prices"); prices && prices->is_array())
        for (const Json& p : *prices) {
            // A price entry that is no object is dropped, and the remaining prices are still read.
            if (!p.is_object()) continue;
            // Kept is true just for an "action" equal to "kept". A missing action is an empty
            // optional, which compares unequal and so gives false.
            c.prices << BaseUnitChangePrice{skladjson::text(p, "price_type").value_or(QString()),
                                            skladjson::text(p, "currency_code"), skladjson::text(p, "before"),
                                            skladjson::text(p, "after"),
                                            skladjson::text(p, "action") == std::optional<QString>(u"kept"_s)};
        }
    // The catalog is read from "unit_prices" beside "change", not inside it; unitPrices stays
    // empty when that object is missing.
    if (const Json* unitPrices = strictjson::find(data, "unit_prices"); unitPrices && unitPrices->is_object())
        c.unitPrices = ProductTradeCatalog::fromJson(*unitPrices);
    return c;
}

// The parameters are taken by value, as a coroutine must not rely on a caller's temporaries once
// it is suspended. Filters are appended in a fixed order, which the tests compare exactly.
QCoro::Task<ApiResult<SkladProductPage>> SkladRepository::listProducts(int perPage, qint64 shopId,
                                                                       SkladListOptions options) {
    Query query{{u"per_page"_s, QString::number(perPage)}, {u"page"_s, QString::number(options.page)}};
    // Blank input is dropped after trimming, so "   " sends no search parameter and " cola " sends
    // "cola".
    const QString search = options.search.trimmed();
    if (!search.isEmpty()) query.push_back({u"search"_s, search});
    // The two stock flags are independent here: setting both sends both, and flags left false are
    // not sent at all.
    if (options.inStockOnly) query.push_back({u"in_stock"_s, u"true"_s});
    if (options.outOfStock) query.push_back({u"out_of_stock"_s, u"true"_s});
    if (options.folderId) query.push_back({u"folder_id"_s, QString::number(*options.folderId)});
    if (options.includeTradeCatalog) query.push_back({u"include"_s, u"trade_catalog"_s});
    if (!options.ids.isEmpty()) {
        QStringList ids;
        for (qint64 id : options.ids) ids << QString::number(id);
        // Ids travel as one comma-separated value, so 7 and 9 become "7,9".
        query.push_back({u"ids"_s, ids.join(u',')});
    }
    auto request = [shopId, query](RequestClient& c) {
        return c.get(skladShopPath(shopId, u"/inventory/products"), query);
    };
    // The page number is copied into the reader, which then needs nothing from the coroutine's
    // options while it runs on another thread. It serves as the current page when the reply does
    // not name one.
    const int requested = options.page;
    auto parse = [requested](const Json& body) { return SkladProductPage::fromJson(body, requested); };
    // A warehouse page may list many thousand products: read where the window does not wait.
    co_return co_await api_.callOffThread(request, parse);
}

// Asks the list endpoint for a single id with the trade catalog included, then searches the
// returned page for that product.
QCoro::Task<ApiResult<SkladProduct>> SkladRepository::getProduct(qint64 productId, qint64 shopId) {
    SkladListOptions options;
    options.ids = {productId};
    options.includeTradeCatalog = true;
    ApiResult<SkladProductPage> page = co_await listProducts(50, shopId, std::move(options));
    // A failed list request is passed on unchanged, so a network or parse failure is not mistaken
    // for a missing product.
    if (page.isFailure()) co_return page.failure();
    // The id is checked again because the first item need not be the asked one: a reply holding
    // products 8 and 7 must give 7.
    for (const SkladProduct& p : page.data().items)
        if (p.id == productId) co_return SkladProduct(p);
    // A successful page without the product becomes a notFound failure with status 404, so callers
    // can handle it by its kind like any other failure.
    co_return ApiFailure{ApiFailureKind::notFound, u"Mahsulot topilmadi"_s, 404, {}};
}

QCoro::Task<ApiResult<SkladProduct>> SkladRepository::lookupProductByCode(QString code, qint64 shopId) {
    // Trimming lets a scanned or typed code with surrounding blanks match.
    const Query query{{u"code"_s, code.trimmed()}};
    auto request = [shopId, query](RequestClient& c) {
        return c.get(skladShopPath(shopId, u"/inventory/products/lookup"), query);
    };
    co_return co_await api_.call(request, &productOfData);
}

// Success has two forms: a product, or an empty optional when the reply carries no usable one.
// Callers must check both the result and the optional.
QCoro::Task<ApiResult<std::optional<SkladProduct>>> SkladRepository::createProduct(
    QString code, std::optional<qint64> currencyId, QString name, std::optional<double> price, qint64 shopId,
    std::optional<qint64> unitId) {
    Json body = Json::object();
    body["name"] = name.toStdString();
    // The test is for presence, not for a positive value, so a price of 0 is sent.
    if (price) body["price"] = amountJson(*price);
    if (currencyId) body["currency_id"] = *currencyId;
    if (unitId) body["unit_id"] = *unitId;
    // An empty code is left out of the body instead of being sent as an empty string.
    if (!code.isEmpty()) body["code"] = code.toStdString();
    auto request = [shopId, body](RequestClient& c) { return c.post(skladShopPath(shopId, u"/products"), body); };
    // A reply without a usable product is no error: the caller looks the product up.
    auto parse = [](const Json& reply) -> std::optional<SkladProduct> {
        if (!reply.is_object()) return std::nullopt;
        const auto data = reply.find("data");
        if (data == reply.end() || !data->is_object()) return std::nullopt;
        const auto id = data->find("id");
        // The id must be a JSON integer: "41" as text gives an empty optional. Checking it here
        // keeps the strict product reader from turning such a reply into a failure.
        if (id == data->end() || !id->is_number_integer()) return std::nullopt;
        return SkladProduct::fromJson(*data);
    };
    co_return co_await api_.call(request, parse);
}

// Sends a partial update: fields left unset do not appear in the body, and a change with nothing
// set still sends {}. Text that is set but empty is sent, since presence is what counts.
QCoro::Task<ApiResult<SkladProduct>> SkladRepository::updateProductDetails(qint64 productId,
                                                                           ProductDetailsChange change) {
    Json body = Json::object();
    if (change.name) body["name"] = change.name->toStdString();
    if (change.title) body["title"] = change.title->toStdString();
    if (change.description) body["description"] = change.description->toStdString();
    if (change.code) body["code"] = change.code->toStdString();
    if (change.price) body["price"] = amountJson(*change.price);
    // The credit price has three outcomes: a number sets it, null clears it, and an absent key
    // leaves it out of the request. A new price wins when the clear flag is set as well. The
    // wholesale price follows the same order.
    if (change.creditPrice)
        body["credit_price"] = amountJson(*change.creditPrice);
    else if (change.clearCreditPrice)
        body["credit_price"] = nullptr;
    if (change.wholesalePrice)
        body["wholesale_price"] = amountJson(*change.wholesalePrice);
    else if (change.clearWholesalePrice)
        body["wholesale_price"] = nullptr;
    auto request = [productId, body](RequestClient& c) { return c.patch(skladProductPath(productId), body); };
    co_return co_await api_.call(request, &productOfData);
}

QCoro::Task<ApiResult<Unit>> SkladRepository::deleteProduct(qint64 productId) {
    auto request = [productId](RequestClient& c) { return c.del(skladProductPath(productId)); };
    // This reader takes the raw bytes and ignores them, so a reply without a "data" object still
    // counts as a deletion.
    auto parse = [](const QByteArray&) { return Unit{}; };
    co_return co_await api_.call(request, parse);
}

// Patches the same path as updateClientDisplaySettings but sends a different key, so the two do
// not overwrite each other's fields in the body.
QCoro::Task<ApiResult<SkladProduct>> SkladRepository::toggleProductVisibility(bool visible, qint64 productId) {
    const Json body{{"is_visible_to_clients", visible}};
    auto request = [productId, body](RequestClient& c) {
        return c.patch(skladProductPath(productId, u"/visibility"), body);
    };
    co_return co_await api_.call(request, &productOfData);
}

QCoro::Task<ApiResult<SkladProduct>> SkladRepository::updateClientDisplaySettings(qint64 productId,
                                                                                  ClientDisplayChange change) {
    Json body = Json::object();
    if (change.showQuantity) body["show_quantity_to_clients"] = *change.showQuantity;
    if (change.showWholesale) body["show_wholesale_to_clients"] = *change.showWholesale;
    // The outer optional says whether the minimum changed, the inner one whether it has a value.
    // Unset sends no key, a set value of 2.5 sends 2.5, and a set but empty one sends null.
    if (change.wholesaleMinimum)
        body["client_wholesale_min_quantity"] = *change.wholesaleMinimum ? Json(**change.wholesaleMinimum) : Json();
    auto request = [productId, body](RequestClient& c) {
        return c.patch(skladProductPath(productId, u"/visibility"), body);
    };
    co_return co_await api_.call(request, &productOfData);
}

QCoro::Task<ApiResult<ProductTradeCatalog>> SkladRepository::catalog(qint64 shopId, qint64 productId) {
    const QString path = skladShopPath(shopId, u"/products/"_s + QString::number(productId) + u"/unit-prices"_s);
    auto request = [path](RequestClient& c) { return c.get(path); };
    co_return co_await api_.call(request, &catalogOfData);
}

// Replies with a trade catalog, not just the saved price, so the caller can replace the one it
// holds.
QCoro::Task<ApiResult<ProductTradeCatalog>> SkladRepository::savePrice(qint64 shopId, qint64 productId, QString amount,
                                                                       qint64 currencyId, QString priceType,
                                                                       qint64 productUnitId) {
    // The amount goes out as the text it came in, without passing through a double.
    const Json body{{"product_unit_id", productUnitId},
                    {"currency_id", currencyId},
                    {"price_type", priceType.toStdString()},
                    {"amount", amount.toStdString()}};
    const QString path = skladShopPath(shopId, u"/products/"_s + QString::number(productId) + u"/prices"_s);
    auto request = [path, body](RequestClient& c) { return c.put(path, body); };
    co_return co_await api_.call(request, &catalogOfData);
}

// Numerator and denominator are sent as text under separate keys; note that the denominator comes
// first among the parameters.
QCoro::Task<ApiResult<ProductTradeCatalog>> SkladRepository::saveUnit(qint64 shopId, qint64 productId, qint64 unitId,
                                                                      QString denominator, bool initializeBaseUnit,
                                                                      QString numerator,
                                                                      std::optional<qint64> version) {
    Json body = Json::object();
    // The flag is sent when true and left out otherwise; false is not written to the body.
    if (initializeBaseUnit) body["initialize_base_unit"] = true;
    body["base_units_numerator"] = numerator.toStdString();
    body["base_units_denominator"] = denominator.toStdString();
    // The version is omitted when the caller has none, which differs from sending null.
    if (version) body["version"] = *version;
    const QString path =
        skladShopPath(shopId, u"/products/"_s + QString::number(productId) + u"/units/"_s + QString::number(unitId));
    auto request = [path, body](RequestClient& c) { return c.put(path, body); };
    co_return co_await api_.call(request, &catalogOfData);
}

// A dry run and the real change share the path, the body and the reader, so a preview has the same
// form as the final result.
QCoro::Task<ApiResult<ProductBaseUnitChange>> SkladRepository::changeBaseUnit(qint64 shopId, qint64 productId,
                                                                              qint64 unitId, qint64 unitVersion,
                                                                              bool dryRun) {
    Json body{{"unit_id", unitId}, {"unit_version", unitVersion}};
    // Without this key the request is the real change, so a preview depends on dryRun being passed
    // as true.
    if (dryRun) body["dry_run"] = true;
    const QString path = skladShopPath(shopId, u"/products/"_s + QString::number(productId) + u"/base-unit"_s);
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    auto parse = [](const Json& reply) { return ProductBaseUnitChange::fromJson(skladData(reply)); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<SkladProduct>> SkladRepository::generateProductImage(qint64 productId) {
    auto request = [productId](RequestClient& c) { return c.post(skladProductPath(productId, u"/generate-image")); };
    co_return co_await api_.call(request, &productOfData);
}

QCoro::Task<ApiResult<AiChargePreview>> SkladRepository::preCalculateGeneration(qint64 productId) {
    auto request = [productId](RequestClient& c) {
        return c.post(skladProductPath(productId, u"/generate-image/pre-calculate"));
    };
    // 1000 is the price reported when the reply names none; the enhancement preview passes 2000
    // instead.
    auto parse = [](const Json& body) { return AiChargePreview::fromJson(body, 1000); };
    co_return co_await api_.call(request, parse);
}

// Shared by the two picture uploads, which differ only in their path tail. The whole file is read
// into memory before the request starts.
QCoro::Task<SkladUploadResult> SkladRepository::uploadImage(QString filePath, qint64 productId, QString tail) {
    QFile file(filePath);
    // Returning here means no request is built, and the variant holds the file error instead of an
    // ApiResult.
    if (!file.open(QIODevice::ReadOnly)) co_return SkladFileError{file.errorString()};
    MultipartForm form;
    form.addFile(u"image"_s, fileNameOf(filePath), file.readAll());
    const RequestBody body(std::move(form));
    auto request = [productId, tail, body](RequestClient& c) {
        return c.post(skladProductPath(productId, tail), body);
    };
    ApiResult<SkladProduct> result = co_await api_.call(request, &productOfData);
    // An HTTP or parse failure stays inside the ApiResult alternative, so a caller checks the
    // variant first and the result second.
    co_return SkladUploadResult(std::move(result));
}

QCoro::Task<SkladUploadResult> SkladRepository::enhanceProductImage(QString filePath, qint64 productId) {
    co_return co_await uploadImage(std::move(filePath), productId, u"/enhance-image"_s);
}

QCoro::Task<ApiResult<AiChargePreview>> SkladRepository::preCalculateEnhancement(qint64 productId) {
    auto request = [productId](RequestClient& c) {
        return c.post(skladProductPath(productId, u"/enhance-image/pre-calculate"));
    };
    auto parse = [](const Json& body) { return AiChargePreview::fromJson(body, 2000); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<SkladUploadResult> SkladRepository::uploadRawProductImage(QString filePath, qint64 productId) {
    co_return co_await uploadImage(std::move(filePath), productId, u"/raw-image"_s);
}

// Both ids go into the path and no body is sent; enhancement 9 gives the tail
// "/enhancements/9/select".
QCoro::Task<ApiResult<SkladProduct>> SkladRepository::selectEnhancement(qint64 enhancementId, qint64 productId) {
    const QString tail = u"/enhancements/"_s + QString::number(enhancementId) + u"/select"_s;
    auto request = [productId, tail](RequestClient& c) { return c.patch(skladProductPath(productId, tail)); };
    co_return co_await api_.call(request, &productOfData);
}

QCoro::Task<ApiResult<SkladJsonEntries>> SkladRepository::fetchEnhancementHistory(qint64 productId) {
    // The page is fixed, so one call returns at most the first page of 20 entries asked for and no
    // paging data.
    const Query query{{u"page"_s, u"1"_s}, {u"per_page"_s, u"20"_s}};
    auto request = [productId, query](RequestClient& c) {
        return c.get(skladProductPath(productId, u"/enhancements"), query);
    };
    auto parse = [](const Json& body) {
        strictjson::requireObject(body, "answer");
        return skladEntries(strictjson::find(body, "data"));
    };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<PriceHistoryPage>> SkladRepository::fetchPriceHistory(std::optional<qint64> currencyId, int page,
                                                                            qint64 productId,
                                                                            std::optional<QString> type,
                                                                            std::optional<qint64> unitId) {
    // The page is captured again by the reader below, where it stands in for a missing
    // "last_page".
    Query query{{u"page"_s, QString::number(page)}, {u"per_page"_s, u"30"_s}};
    // Tested for presence, so a type that is set but empty is still sent, unlike in
    // listStockMovements.
    if (type) query.push_back({u"type"_s, *type});
    if (currencyId) query.push_back({u"currency_id"_s, QString::number(*currencyId)});
    if (unitId) query.push_back({u"unit_id"_s, QString::number(*unitId)});
    auto request = [productId, query](RequestClient& c) {
        return c.get(skladProductPath(productId, u"/price-history"), query);
    };
    auto parse = [page](const Json& body) { return PriceHistoryPage::fromJson(body, page); };
    co_return co_await api_.call(request, parse);
}

QCoro::Task<ApiResult<StockMovementPage>> SkladRepository::listStockMovements(int page, qint64 productId, qint64 shopId,
                                                                              QString type) {
    Query query{{u"page"_s, QString::number(page)}, {u"per_page"_s, u"30"_s}};
    // Here an empty string means no filter, and the parameter is left out.
    if (!type.isEmpty()) query.push_back({u"type"_s, type});
    const QString path = skladShopPath(shopId, u"/products/"_s + QString::number(productId) + u"/stock-movements"_s);
    auto request = [path, query](RequestClient& c) { return c.get(path, query); };
    auto parse = [page](const Json& body) { return StockMovementPage::fromJson(body, page); };
    co_return co_await api_.call(request, parse);
}
