/*
 * Turns products, scanned lines and saved drafts into editable receipt lines, and reads the shop's
 * flags, dollar rate and unit options. The line factories fill a KirimLineFields and pass it to
 * the KirimLine constructor, which settles the key and remembers the first cost. Quantities,
 * prices and discounts stay as text while edited; the getters parse them on demand and
 * toDraftJson() normalises the quantity and prices when saving. The JSON readers answer missing or
 * unusable values with defaults or an empty optional, so callers have to check the optionals.
 */
#include "features/kirim/data/kirim_line.h"

#include "shared/format/number_text.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace kirimread;

namespace {

std::string lineUtf8(const QString& s) { return s.toStdString(); }

const Json* lineField(const Json& o, const char* k) { return at(o, k); }

// A field that is no number counts as 0, never as what stripping it would leave.
double lineNumber(const QString& text) {
    // "1 234,5" reads as 1234.5, while "abc" and "1,234.5" read as 0.
    return format::readTypedAmount(text, format::tradeAmount).value.value_or(0.0);
}

}  // namespace

// ---- A draft into the form ----

KirimFormArgs kirimFormArgsOfDraft(qint64 draftId, const Json& data, const QString& fallbackSource) {
    const Json& payload = mapOf(lineField(data, "payload"));
    const std::optional<QString> source = text(lineField(data, "source"));
    const std::optional<QString> supplierName = text(lineField(data, "supplier_name"));
    const std::optional<QString> supplierPhone = text(lineField(data, "supplier_phone"));
    KirimFormArgs args;
    if (const Json* products = lineField(payload, "products"))
        for (const Json* o : jsonread::objectElements(*products)) args.lines << KirimLine::fromDraftJson(*o);
    // A supplier is set when the draft has an id; a name or phone without an id reaches the form
    // through the scan header alone.
    if (const std::optional<qint64> id = integer(lineField(data, "supplier_id"))) {
        MatchedSupplier s;
        s.id = *id;
        s.name = supplierName.value_or(QString());
        s.phoneNumber = supplierPhone;
        args.supplier = s;
    }
    // The header is filled for every draft, so args.scan is set even when the draft did not come
    // from a scan.
    ScanResult header;
    header.supplierName = supplierName.value_or(QString());
    header.supplierPhone = supplierPhone;
    header.deliveryDate = text(lineField(data, "delivery_date"));
    // This tests the draft's own source, before the fallback is applied: a fallbackSource of
    // "qr_import" does not make it a service receipt.
    header.isServiceReceipt = source == u"qr_import";
    header.nakladnoyToken = text(lineField(payload, "nakladnoy_token"));
    header.orderSettlement = text(lineField(payload, "order_settlement"));
    args.scan = header;
    args.draftId = draftId;
    args.revisionGroupId = integer(lineField(payload, "revision_group_id"));
    args.paymentMethod = text(lineField(payload, "payment_method"));
    args.source = source.value_or(fallbackSource);
    args.openingStock = flag(lineField(payload, "opening_stock"));
    return args;
}

// ---- KirimLine ----

KirimLine::KirimLine(KirimLineFields fields) : KirimLineFields(std::move(fields)), initialCost_(cost) {
    // The base is initialised before initialCost_, so the first cost is copied from the cost
    // already moved into the line. Later edits of cost leave it alone, which is what
    // soldCostChanged() relies on.
    if (lineKey.isEmpty()) lineKey = uuidV4();
}

// KirimLineFields has no comparison of its own, so a field added there must be added here too.
// Texts compare as typed, so "100" and "100.0" differ, and two lines made from the same data
// differ when each was given a new key.
bool KirimLine::operator==(const KirimLine& o) const {
    const KirimLineFields& a = *this;
    const KirimLineFields& b = o;
    return a.product == b.product && a.name == b.name && a.quantity == b.quantity && a.cost == b.cost &&
           a.salePrice == b.salePrice && a.code == b.code && a.discountPercent == b.discountPercent &&
           a.unitId == b.unitId && a.unitLabel == b.unitLabel && a.currencyId == b.currencyId &&
           a.currencyCode == b.currencyCode && a.saleCurrencyId == b.saleCurrencyId &&
           a.saleCurrencyCode == b.saleCurrencyCode && a.packaging == b.packaging && a.asPacks == b.asPacks &&
           a.productUnitId == b.productUnitId && a.unitVersion == b.unitVersion && a.costLocked == b.costLocked &&
           a.soldQuantity == b.soldQuantity && a.lineKey == b.lineKey && initialCost_ == o.initialCost_;
}

// Cost and currency are chosen as a pair. With a last receipt currency the cost is that receipt's
// price, and stays empty if the price is missing; the purchase price is not used then, as it would
// be shown in the wrong currency. A product priced 15000 in currency 1 and last received at 1.2 in
// currency 2 gives cost "1.2" in currency 2 and sale price "15000" in currency 1.
KirimLine KirimLine::fromProduct(const KirimProduct& p, double qty) {
    const std::optional<qint64> costCurrency = p.lastKirimCurrencyId ? p.lastKirimCurrencyId : p.currencyId;
    const bool differ = p.lastKirimCurrencyId && p.currencyId && *p.lastKirimCurrencyId != *p.currencyId;
    const std::optional<double> cost = p.lastKirimCurrencyId ? p.lastKirimPrice : p.lastPurchasePrice;
    KirimLineFields f;
    f.product = p;
    f.name = p.displayName();
    f.quantity = numText(qty);
    // A cost of zero or below becomes an empty field, not "0"; the sale price follows the same
    // rule.
    f.cost = cost && *cost > 0 ? numText(*cost) : QString();
    f.salePrice = p.price && *p.price > 0 ? numText(*p.price) : QString();
    f.code = p.code.value_or(QString());
    f.unitId = p.unitId;
    f.unitLabel = p.unitLabel;
    f.currencyId = costCurrency;
    if (differ) {
        // The sale price stays in the product's own currency.
        f.saleCurrencyId = p.currencyId;
        // The code belongs to the product's own currency, so here it goes with the sale price and
        // the cost's currencyCode stays unset.
        f.saleCurrencyCode = p.currencyCode;
    } else {
        f.currencyCode = p.currencyCode;
    }
    return KirimLine(std::move(f));
}

// Sets no product, unit id or sale price: a scanned line has to be matched to a product later.
KirimLine KirimLine::fromScan(const ScanResultLine& s) {
    KirimLineFields f;
    f.name = s.name;
    f.code = s.productCode.value_or(QString());
    // The text as sent is preferred to the parsed number, so its digits do not pass through a
    // double; "12.500" becomes "12.5".
    f.quantity = s.quantityText ? trimDecimal(*s.quantityText) : numText(s.quantity);
    f.cost = s.unitPriceText ? trimDecimal(*s.unitPriceText) : numText(s.unitPrice);
    f.discountPercent = s.discountPercent;
    f.unitLabel = s.unitLabel ? s.unitLabel : s.unitNameSnapshot;
    f.currencyId = s.currencyId;
    f.currencyCode = s.currencyCode;
    f.packaging = s.packaging;
    return KirimLine(std::move(f));
}

// Rebuilds a line from what toDraftJson() wrote. The embedded product is read first because the
// name and unit fall back to it. The constructor then takes the draft's cost as the first cost, so
// edits made before saving no longer count as changes.
KirimLine KirimLine::fromDraftJson(const Json& o) {
    KirimLineFields f;
    if (const Json* product = lineField(o, "product"); product && product->is_object())
        f.product = KirimProduct::fromJson(*product);
    const std::optional<QString> name = text(lineField(o, "name"));
    f.name = name ? *name : f.product ? f.product->displayName() : QString();
    f.code = text(lineField(o, "product_code")).value_or(QString());
    f.quantity = trimDecimal(lineField(o, "quantity"));
    // Either key is accepted for the cost, so a line with just "price" still loads.
    f.cost = trimDecimal(at(o, {"unit_price", "price"}));
    f.salePrice = trimDecimal(lineField(o, "sale_price"));
    f.discountPercent = text(lineField(o, "discount_percent")).value_or(u"0"_s);
    f.unitId = integer(lineField(o, "unit_id"));
    if (!f.unitId && f.product) f.unitId = f.product->unitId;
    // The label is taken from the product, so a draft line without one has a unit id at most.
    if (f.product) f.unitLabel = f.product->unitLabel;
    f.currencyId = integer(lineField(o, "currency_id"));
    if (!f.currencyId && f.product) f.currencyId = f.product->currencyId;
    f.currencyCode = text(lineField(o, "currency_code"));
    if (!f.currencyCode && f.product) f.currencyCode = f.product->currencyCode;
    f.saleCurrencyId = integer(lineField(o, "sale_currency_id"));
    f.saleCurrencyCode = text(lineField(o, "sale_currency_code"));
    f.productUnitId = integer(lineField(o, "product_unit_id"));
    f.unitVersion = integer(lineField(o, "unit_version"));
    // An empty key makes the constructor create a new one; a saved key keeps the line's identity
    // across a reload.
    f.lineKey = text(lineField(o, "line_key")).value_or(QString());
    return KirimLine(std::move(f));
}

// The packaging, cost lock and sold quantity are not written, so a reloaded line has their
// defaults. The keys appear in the order they are assigned, and the draft test compares the whole
// dump, so moving an assignment changes that text.
Json KirimLine::toDraftJson() const {
    Json j = Json::object();
    j["line_key"] = lineUtf8(lineKey);
    j["name"] = lineUtf8(name.trimmed());
    // The typed text is normalised without dropping zeros: a cost of " 12 000,50 " is written as
    // "12000.50". The discount below goes out as typed, so "5,5" stays "5,5".
    j["quantity"] = lineUtf8(decimalText(quantity));
    j["unit_price"] = lineUtf8(decimalText(cost));
    j["discount_percent"] = lineUtf8(discountPercent);
    if (unitId) j["unit_id"] = *unitId;
    if (currencyId) j["currency_id"] = *currencyId;
    if (currencyCode) j["currency_code"] = lineUtf8(*currencyCode);
    if (saleCurrencyId) j["sale_currency_id"] = *saleCurrencyId;
    if (saleCurrencyCode) j["sale_currency_code"] = lineUtf8(*saleCurrencyCode);
    // A blank sale price is left out rather than sent as an empty text or 0.
    if (!salePrice.trimmed().isEmpty()) j["sale_price"] = lineUtf8(decimalText(salePrice));
    if (const QString c = code.trimmed(); !c.isEmpty()) j["product_code"] = lineUtf8(c);
    if (product) j["product_id"] = product->id;
    if (productUnitId) j["product_unit_id"] = *productUnitId;
    if (unitVersion) j["unit_version"] = *unitVersion;
    // fromDraftJson() restores the product from this object and does not look at product_id.
    if (product) j["product"] = product->toDraftJson();
    return j;
}

double KirimLine::qty() const { return lineNumber(quantity); }
double KirimLine::price() const { return lineNumber(cost); }
double KirimLine::discount() const { return lineNumber(discountPercent); }
// Quantity 2 at cost 100 with 10 percent off gives 2 * 100 * 0.9 = 180. The result is not rounded,
// and an unreadable quantity or cost makes it 0.
double KirimLine::subtotal() const { return qty() * price() * (1 - discount() / 100); }

// Compares normalised texts, not numbers: " 100" equals "100", but "100.0" counts as a change.
bool KirimLine::soldCostChanged() const { return costLocked && decimalText(cost) != decimalText(initialCost_); }

// ---- Flags and the dollar rate ----

KirimCapabilities::KirimCapabilities() : map_(std::make_shared<const Json>(Json::object())) {}

// Anything but an object is replaced by an empty one, so on() can look keys up directly. Copies
// share the same constant map.
KirimCapabilities::KirimCapabilities(const Json& map)
    : map_(std::make_shared<const Json>(map.is_object() ? map : Json::object())) {}

KirimCapabilities KirimCapabilities::fromShopJson(const Json& body) {
    return KirimCapabilities(mapOf(lineField(mapOf(lineField(mapOf(&body), "data")), "capabilities")));
}

// The number 1 and the text "true" leave a flag off.
bool KirimCapabilities::on(const char* k) const {
    const auto it = map_->find(k);
    return it != map_->end() && it->is_boolean() && it->get<bool>();
}

// Compares the maps' contents, as two separately read answers hold different pointers.
bool KirimCapabilities::operator==(const KirimCapabilities& o) const { return *map_ == *o.map_; }

std::optional<ShopUsdRate> ShopUsdRate::fromActive(const Json& body) {
    // Takes either an object with the list under "data" or the bare list.
    const Json* entries = body.is_object() ? lineField(body, "data") : &body;
    if (!entries || !entries->is_array()) return std::nullopt;
    const auto upper = [](const Json* v) { return text(v).value_or(QString()).toUpper(); };
    for (const Json& e : *entries) {
        if (!e.is_object()) continue;
        if (upper(lineField(e, "from_currency")) != u"USD" || upper(lineField(e, "to_currency")) != u"UZS") continue;
        const double rate =
            format::parseNumberLiteral(text(lineField(e, "sell_rate")).value_or(QString())).value_or(0.0);
        // Stops here instead of trying the next entry: with sell rates "0" and then "12700" for
        // the same pair, the shop has no rate. A missing or unreadable rate counts as 0 and ends
        // the search too.
        if (!(rate > 0)) return std::nullopt;
        ShopUsdRate r;
        r.rate = rate;
        // An unreadable date leaves this unset but does not discard the rate.
        r.effectiveFrom = date(lineField(e, "effective_from"));
        r.isDefault = text(lineField(e, "notes")).value_or(QString()).startsWith(u"Default USD/UZS exchange rate");
        return r;
    }
    return std::nullopt;
}

// ---- Units catalog ----

namespace kirim {

namespace {

// The shop's piece: exactly one active system option named "dona".
std::optional<ProductUnitOption> defaultSaleUnit(const QList<ProductUnitOption>& units) {
    // Counts every match instead of returning the first, because two matches are ambiguous and
    // must give none.
    std::optional<ProductUnitOption> found;
    int matches = 0;
    for (const ProductUnitOption& u : units) {
        const bool dona =
            u.name.trimmed().toLower() == u"dona" || (u.shortName && u.shortName->trimmed().toLower() == u"dona");
        if (!u.isActive || !u.isSystem || !dona) continue;
        if (++matches == 1) found = u;
    }
    return matches == 1 ? found : std::nullopt;
}

// Tells whether the field explicitly holds the asked value, as a boolean or as 1 or 0. Missing
// fields and other types answer false whichever value is asked for.
bool looseFlag(const Json* v, bool truthy) {
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>() == truthy;
    if (v->is_number()) return v->get<double>() == (truthy ? 1.0 : 0.0);
    return false;
}

}  // namespace

ProductTradeCatalog ProductTradeCatalog::fromJson(const Json& data) {
    ProductTradeCatalog c;
    const Json* units = lineField(data, "product_units");
    if (!units || !units->is_array()) return c;
    for (const Json& e : *units) {
        const Json& o = mapOf(&e);
        const Json& unit = mapOf(lineField(o, "unit"));
        ProductUnitOption u;
        u.id = integer(lineField(o, "id")).value_or(0);
        u.unitId = integer(lineField(o, "unit_id")).value_or(0);
        u.version = integer(lineField(o, "version")).value_or(0);
        u.name = text(lineField(unit, "name")).value_or(QString());
        u.shortName = text(lineField(unit, "short_name"));
        // Asking for an explicit false makes a missing flag mean active, while the next line needs
        // an explicit true or 1 before a unit counts as a system one.
        u.isActive = !looseFlag(lineField(o, "is_active"), false);
        u.isSystem = looseFlag(lineField(unit, "is_system"), true);
        c.units << u;
    }
    return c;
}

std::optional<ProductUnitOption> ProductTradeCatalog::saleUnitFor(const KirimProduct& product) const {
    // The "dona" rule serves products without a unit; a product whose unit has no active option
    // gets none, not the piece.
    if (!product.unitId) return defaultSaleUnit(units);
    for (const ProductUnitOption& u : units)
        if (u.isActive && u.unitId == *product.unitId) return u;
    return std::nullopt;
}

}  // namespace kirim
