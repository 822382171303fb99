/*
 * Turns the service's JSON about products into plain records and formats their prices for display
 * and typing. A page reader takes the trade catalog from "meta" first, then builds each product
 * with a copy of it, and the product reader in turn builds its units, prices and last supplier.
 * Required ids and the kinds of lists and nested objects are enforced with ParseError, which
 * passes up through these readers, so one bad nested id fails the whole page. Most other fields
 * fall back to none or a default. A product also keeps the object it was read from, which later
 * tells a key left out from one sent empty.
 */
#include "features/sklad/data/sklad_models.h"

#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/format/amount_input.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace skladjson {

std::optional<double> decimal(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    std::optional<double> value;
    if (v->is_number())
        value = v->get<double>();
    else if (v->is_string())
        value = format::parseNumberLiteral(QString::fromStdString(v->get<std::string>()));
    // "nan" and "inf" never reach a sort or a sum.
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<QString> text(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v ? jsonread::toText(*v) : std::nullopt;
}

bool flag(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

}  // namespace skladjson

namespace {

// Being noreturn, it lets callers use a value straight after their check. For "id" and "a number"
// the message reads: "id" must be a number.
[[noreturn]] void skladFail(const char* key, const char* expected) {
    throw ParseError(std::string("\"") + key + "\" must be " + expected);
}

// The list under key: absent or null is empty, another kind fails.
const Json* skladList(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (v && !v->is_array()) skladFail(key, "a list");
    return v;
}

// An absent or null key fails here. A value of the wrong kind, such as the text "5", already
// throws inside truncated().
qint64 skladRequiredNumber(const Json& o, const char* key) {
    const std::optional<qint64> n = strictjson::truncated(o, key);
    if (!n) skladFail(key, "a number");
    return *n;
}

// Passes a null object through as none, so callers can read fields of an optional nested object
// without checking it first.
std::optional<QString> objectText(const Json* object, const char* key) {
    return object ? skladjson::text(*object, key) : std::nullopt;
}

// A ratio part as the service sent it; the text "null" when absent, which no decimal rule takes.
QString ratioText(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return u"null"_s;
    return jsonread::toText(*v).value_or(u"null"_s);
}

std::optional<QDateTime> isoDate(const Json& o, const char* key) {
    const std::optional<QString> t = skladjson::text(o, key);
    if (!t) return std::nullopt;
    // The form with milliseconds is tried first, then the plain ISO form. A text that fits neither
    // gives none and does not fail the record.
    QDateTime d = QDateTime::fromString(*t, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(*t, Qt::ISODate);
    return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
}

// None and a text of spaces both come out empty, so callers need a single isEmpty() test for their
// fallback.
QString trimmedOr(const std::optional<QString>& t) { return t ? t->trimmed() : QString(); }

}  // namespace

QString ProductUnitOption::label() const {
    const QString s = trimmedOr(shortName);
    return s.isEmpty() ? name : s;
}

ProductUnitOption ProductUnitOption::fromJson(const Json& o) {
    strictjson::requireObject(o, "product unit");
    ProductUnitOption u;
    u.id = skladRequiredNumber(o, "id");
    u.unitId = skladRequiredNumber(o, "unit_id");
    // A unit sent without a version counts as version 1, the same as the field's own default.
    u.version = strictjson::truncated(o, "version").value_or(1);
    // The ratio stays text from end to end, so its digits are not rounded through a double.
    u.baseUnitsNumerator = ratioText(o, "base_units_numerator");
    u.baseUnitsDenominator = ratioText(o, "base_units_denominator");
    const Json* unit = strictjson::object(o, "unit");
    u.name = objectText(unit, "name").value_or(QString());
    u.shortName = objectText(unit, "short_name");
    // Active unless the service clearly says otherwise: only false or the number 0 turns it off.
    // An absent key or the text "0" leaves the unit active, which is the opposite lean to
    // skladjson::flag().
    if (const Json* active = strictjson::find(o, "is_active"))
        u.isActive =
            !((active->is_boolean() && !active->get<bool>()) || (active->is_number() && active->get<double>() == 0));
    // The reverse rule applies here: only true or the number 1 marks a system unit. The key is
    // read from the nested "unit", not from the product unit itself.
    if (unit)
        if (const Json* system = strictjson::find(*unit, "is_system"))
            u.isSystem =
                (system->is_boolean() && system->get<bool>()) || (system->is_number() && system->get<double>() == 1);
    return u;
}

ProductPriceOption ProductPriceOption::fromJson(const Json& o) {
    strictjson::requireObject(o, "product price");
    ProductPriceOption p;
    // Both ids are required, since a price means nothing without its unit and currency. The type
    // and amount may be missing and then read as empty text.
    p.productUnitId = skladRequiredNumber(o, "product_unit_id");
    p.currencyId = skladRequiredNumber(o, "currency_id");
    p.priceType = skladjson::text(o, "price_type").value_or(QString());
    p.amount = skladjson::text(o, "amount").value_or(QString());
    return p;
}

ProductLastSupplier ProductLastSupplier::fromJson(const Json& o) {
    // The id is checked but not kept: a supplier object without a numeric id throws, and the
    // product being read fails with it.
    skladRequiredNumber(o, "id");
    return {skladjson::text(o, "name").value_or(QString())};
}

// Lenient where the product readers are strict: a part of the wrong kind is passed over, so a
// malformed catalog does not cost the page its products.
std::optional<TradeCatalogMeta> TradeCatalogMeta::fromJson(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    TradeCatalogMeta meta;
    if (const Json* caps = strictjson::find(v, "capabilities"); caps && caps->is_object())
        meta.unitsCurrenciesV1 = skladjson::flag(*caps, "product_units_currencies_v1");
    if (const Json* list = strictjson::find(v, "currencies"); list && list->is_array())
        for (const Json& c : *list) {
            if (!c.is_object()) continue;
            const auto id = c.find("id");
            // Needs a JSON integer, so an id sent as "2" or as 1.0 is skipped along with its code.
            if (id == c.end() || !id->is_number_integer()) continue;
            const std::optional<qint64> n = jsonread::toInt(*id);
            // Inserting replaces, so when an id appears twice the later code stays. A currency
            // without a code is kept with an empty one.
            if (n) meta.currencies.insert(*n, skladjson::text(c, "code").value_or(QString()));
        }
    return meta;
}

// Absent lists read as empty, and list entries that are not objects are skipped. An entry that is
// an object must be readable, or its error ends the whole product.
SkladProduct SkladProduct::fromJson(const Json& o, std::optional<TradeCatalogMeta> tradeCatalog) {
    strictjson::requireObject(o, "product");
    SkladProduct p;
    p.id = skladRequiredNumber(o, "id");
    if (const Json* units = skladList(o, "product_units"))
        for (const Json& u : *units)
            if (u.is_object()) p.units << ProductUnitOption::fromJson(u);
    if (const Json* prices = skladList(o, "product_prices"))
        for (const Json& e : *prices)
            if (e.is_object()) p.prices << ProductPriceOption::fromJson(e);
    p.code = skladjson::text(o, "code");
    p.barcode = skladjson::text(o, "barcode");
    p.name = skladjson::text(o, "name");
    p.price = skladjson::decimal(o, "price");
    p.creditPrice = skladjson::decimal(o, "credit_price");
    p.effectiveCreditPrice = skladjson::decimal(o, "effective_credit_price");
    p.quantity = skladjson::decimal(o, "quantity").value_or(0);
    // Tells a real zero from no figure: "quantity": 0 gives 0 and true, while null or no key gives
    // 0 and false.
    p.hasQuantity = strictjson::find(o, "quantity") != nullptr;
    p.unitId = strictjson::truncated(o, "unit_id");
    const Json* unit = strictjson::object(o, "unit");
    p.unitName = objectText(unit, "name");
    p.unitShortName = objectText(unit, "short_name");
    p.currencyId = strictjson::truncated(o, "currency_id");
    p.currencyCode = objectText(strictjson::object(o, "currency"), "code");
    p.supplierId = strictjson::truncated(o, "supplier_id");
    // Each image must be an object, null or absent; a bare text such as "a.png" throws.
    const Json* rawImage = strictjson::object(o, "raw_image");
    const Json* enhanced = strictjson::object(o, "enhanced_image");
    p.rawImageUrl = objectText(rawImage, "url");
    p.enhancedImageUrl = objectText(enhanced, "url");
    p.rawThumbnailUrl = objectText(rawImage, "thumbnail_url");
    p.enhancedThumbnailUrl = objectText(enhanced, "thumbnail_url");
    // The parameter is this call's own copy and is not used again, so it can be moved from.
    p.tradeCatalog = std::move(tradeCatalog);
    p.lastEnhancedAt = isoDate(o, "last_enhanced_at");
    p.isVisibleToClients = skladjson::flag(o, "is_visible_to_clients");
    p.title = skladjson::text(o, "title");
    p.description = skladjson::text(o, "description");
    p.lastPurchasePrice = skladjson::decimal(o, "last_purchase_price");
    // Unlike "unit" and "currency", a last supplier that is not an object reads as none and does
    // not throw.
    if (const Json* supplier = strictjson::find(o, "last_supplier"); supplier && supplier->is_object())
        p.lastSupplier = ProductLastSupplier::fromJson(*supplier);
    // Ids sent as text are dropped and fractions are cut off: [3, "4", 5.7] becomes 3 and 5.
    if (const Json* folders = skladList(o, "folder_ids"))
        for (const Json& f : *folders)
            if (f.is_number())
                if (const std::optional<qint64> id = jsonread::numberToInt(f)) p.folderIds << *id;
    p.wholesalePrice = skladjson::decimal(o, "wholesale_price");
    p.showQuantityToClients = skladjson::flag(o, "show_quantity_to_clients");
    p.showWholesaleToClients = skladjson::flag(o, "show_wholesale_to_clients");
    p.clientWholesaleMinQuantity = skladjson::decimal(o, "client_wholesale_min_quantity");
    // Copies the whole object once; copies of the product then share it through the pointer.
    // keepingLocalFrom() depends on it through rawHas().
    p.raw = std::make_shared<const Json>(o);
    return p;
}

QString SkladProduct::displayName() const {
    const QString t = trimmedOr(title);
    if (!t.isEmpty()) return t;
    // The name is returned as sent, even when empty, so the dash appears only when there is no
    // name at all.
    if (name) return *name;
    return u"—"_s;
}

std::optional<QString> SkladProduct::imageUrl() const { return enhancedImageUrl ? enhancedImageUrl : rawImageUrl; }

// Stays with the picture imageUrl() picks. An enhanced picture without a thumbnail falls back to
// its own full image, never to the raw thumbnail, so a list does not show a different picture.
std::optional<QString> SkladProduct::thumbnailUrl() const {
    if (enhancedImageUrl) return enhancedThumbnailUrl ? enhancedThumbnailUrl : enhancedImageUrl;
    return rawThumbnailUrl ? rawThumbnailUrl : rawImageUrl;
}

QString SkladProduct::unitLabel() const {
    if (unitShortName && !unitShortName->isEmpty()) return *unitShortName;
    return unitName.value_or(QString());
}

// True for a key sent as null as well, unlike strictjson::find(). A record that was not read from
// JSON has no raw object and gives false.
bool SkladProduct::rawHas(const char* key) const { return raw && raw->is_object() && raw->contains(key); }

// An unset change leaves its field alone. The copy still shares raw, so rawHas() goes on answering
// for the object first read, not for the changed values.
SkladProduct SkladProduct::copyWith(const Changes& c) const {
    SkladProduct p = *this;
    if (c.folderIds) p.folderIds = *c.folderIds;
    if (c.isVisibleToClients) p.isVisibleToClients = *c.isVisibleToClients;
    // Two levels of optional: an empty outer one means no change, while a set outer one with an
    // empty inner one clears the price.
    if (c.lastPurchasePrice) p.lastPurchasePrice = *c.lastPurchasePrice;
    if (c.showQuantityToClients) p.showQuantityToClients = *c.showQuantityToClients;
    if (c.showWholesaleToClients) p.showWholesaleToClients = *c.showWholesaleToClients;
    // The function is tested before the call because calling an empty std::function throws. One
    // that returns none clears the minimum.
    if (c.clientWholesaleMinQuantity) p.clientWholesaleMinQuantity = c.clientWholesaleMinQuantity();
    return p;
}

// Folders go by whether the key was sent, so a reply with "folder_ids": [] really empties them.
// The price goes by its value, so a null or unreadable one also keeps the older price.
SkladProduct SkladProduct::keepingLocalFrom(const SkladProduct& older) const {
    SkladProduct p = *this;
    if (!rawHas("folder_ids")) p.folderIds = older.folderIds;
    if (!p.lastPurchasePrice) p.lastPurchasePrice = older.lastPurchasePrice;
    return p;
}

// Written out because a defaulted comparison would compare the raw pointers, making two equal
// reads differ. A new field must be added here by hand, or changes to it go unnoticed.
bool SkladProduct::operator==(const SkladProduct& o) const {
    return id == o.id && units == o.units && prices == o.prices && code == o.code && barcode == o.barcode &&
           name == o.name && price == o.price && creditPrice == o.creditPrice &&
           effectiveCreditPrice == o.effectiveCreditPrice && quantity == o.quantity && hasQuantity == o.hasQuantity &&
           unitId == o.unitId && unitName == o.unitName && unitShortName == o.unitShortName &&
           currencyId == o.currencyId && currencyCode == o.currencyCode && supplierId == o.supplierId &&
           rawImageUrl == o.rawImageUrl && enhancedImageUrl == o.enhancedImageUrl &&
           rawThumbnailUrl == o.rawThumbnailUrl && enhancedThumbnailUrl == o.enhancedThumbnailUrl &&
           tradeCatalog == o.tradeCatalog && lastEnhancedAt == o.lastEnhancedAt &&
           isVisibleToClients == o.isVisibleToClients && title == o.title && description == o.description &&
           lastPurchasePrice == o.lastPurchasePrice && lastSupplier == o.lastSupplier && folderIds == o.folderIds &&
           wholesalePrice == o.wholesalePrice && showQuantityToClients == o.showQuantityToClients &&
           showWholesaleToClients == o.showWholesaleToClients &&
           clientWholesaleMinQuantity == o.clientWholesaleMinQuantity;
}

SkladProductPage SkladProductPage::fromJson(const Json& body, int requestedPage) {
    strictjson::requireObject(body, "answer");
    SkladProductPage page;
    const Json* metaValue = strictjson::find(body, "meta");
    // Stands in for a "meta" that is absent or not an object, so the reads below need no null
    // checks and fall to their defaults.
    static const Json emptyMeta = Json::object();
    const Json& meta = metaValue && metaValue->is_object() ? *metaValue : emptyMeta;
    // Must come before the items, since each product receives a copy of the catalog.
    if (const Json* catalog = strictjson::find(meta, "trade_catalog"))
        page.tradeCatalog = TradeCatalogMeta::fromJson(*catalog);
    if (const Json* data = skladList(body, "data"))
        for (const Json& item : *data)
            if (item.is_object()) page.items << SkladProduct::fromJson(item, page.tradeCatalog);
    // Without "meta" both page numbers become the requested one: asking for page 4 gives page 4 of
    // 4.
    page.currentPage = int(strictjson::truncated(meta, "current_page").value_or(requestedPage));
    page.lastPage = int(strictjson::truncated(meta, "last_page").value_or(requestedPage));
    // Falls back to the products kept on this page, after non-object entries were skipped.
    page.total = strictjson::truncated(meta, "total").value_or(page.items.size());
    return page;
}

QString skladCostText(std::optional<double> lastPurchasePrice) {
    // Written as a negated comparison so that NaN, which is not greater than 0, also gives the
    // empty text.
    if (!lastPurchasePrice || !(*lastPurchasePrice > 0)) return {};
    const double v = *lastPurchasePrice;
    // The limit keeps the cast within qint64 and within the range where a double holds whole
    // numbers exactly. Larger or fractional values take the general form.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return format::integerText(qint64(v));
    return format::doubleText(v);
}

SkladKirimItem SkladKirimItem::of(const SkladProduct& product, double quantity) {
    return {product, quantity, skladCostText(product.lastPurchasePrice)};
}

QString skladMoney(std::optional<double> amount, const std::optional<QString>& currencyCode) {
    if (!amount) return u"—"_s;
    const QString code = currencyCode.value_or(QString());
    // The code goes to the formatter as well as after the amount. Trimming removes the space left
    // when there is none: 12.5 without a code gives "12.50".
    return (format::formatTradeMoney(format::TradeValue(*amount), code) + u' ' + code).trimmed();
}

std::optional<double> parseSkladDecimal(QStringView text) {
    // Rejected and empty input both end as none, so a caller cannot tell them apart from this
    // result.
    return format::readTypedAmount(text, format::tradeAmount).value;
}
