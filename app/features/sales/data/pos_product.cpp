/*
 * Turns the product service's JSON into the sales types and works out which unit, currency and
 * price a product sells at. Reading goes from the page down: the page reads its meta once and
 * passes the catalog part to the products it holds, and a product reads its own units and prices.
 * ProductTradeCatalog then joins a product's units and prices with the page's currencies, and its
 * lookups return nothing when the choice is missing or ambiguous. Lists skip entries that are not
 * objects, but a required number that is absent throws ParseError and ends the whole read.
 */
#include "features/sales/data/pos_product.h"

#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <string>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

// Gives messages such as "product_units" must be a list. Because it never returns, callers can use
// the checked value right after the call.
[[noreturn]] void posFail(const char* key, const char* expected) {
    throw ParseError(std::string("\"") + key + "\" must be " + expected);
}

// Any value written as text; none for absent, null, objects and lists.
std::optional<QString> posText(const Json& o, const char* key) {
    // A JSON null counts as absent here, so both end up as no value.
    const Json* v = strictjson::find(o, key);
    return v ? jsonread::toText(*v) : std::nullopt;
}

// A number, or a value whose text reads as one.
std::optional<double> posNumber(const Json& o, const char* key) {
    const std::optional<QString> text = posText(o, key);
    if (!text) return std::nullopt;
    // The text "12.50" and the number 12.5 both give 12.5.
    return format::parseNumberLiteral(*text);
}

// A number truncated, or a value whose text reads as an integer.
std::optional<qint64> posInteger(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    if (!v) return std::nullopt;
    // Numbers and text follow different rules: a JSON number goes through numberToInt, while text
    // has to be a whole integer once trimmed, so "7" gives 7 and "7.5" gives nothing.
    if (v->is_number()) return jsonread::numberToInt(*v);
    const std::optional<QString> text = jsonread::toText(*v);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Stricter than posInteger: truncated throws by itself on a value of the wrong kind, such as the
// text "4", and an absent key fails in the check below.
qint64 posRequiredNumber(const Json& o, const char* key) {
    const std::optional<qint64> v = strictjson::truncated(o, key);
    if (!v) posFail(key, "present");
    return *v;
}

// The list under key: absent gives nothing, another kind fails.
const Json* posList(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    // Absent passes through as a null pointer, which callers must treat as an empty list.
    if (v && !v->is_array()) posFail(key, "a list");
    return v;
}

// A null list gives an empty result. An exception from T::fromJson is not caught, so one object
// without its required numbers fails the product or catalog that holds it.
template <class T>
QList<T> posObjects(const Json* list) {
    QList<T> out;
    if (list)
        for (const Json& e : *list)
            if (e.is_object()) out << T::fromJson(e);
    return out;
}

// Keyed by id, so a repeated id keeps the last code. Ids must be JSON numbers: 2.0 becomes key 2,
// while an entry with the id "3" as text is skipped. A missing code is stored as an empty string.
QMap<qint64, QString> posCurrencies(const Json& o) {
    QMap<qint64, QString> out;
    if (const Json* list = posList(o, "currencies"))
        for (const Json& c : *list) {
            if (!c.is_object()) continue;
            const Json* id = strictjson::find(c, "id");
            if (!id || !id->is_number()) continue;
            const std::optional<qint64> n = jsonread::numberToInt(*id);
            if (!n) continue;
            out.insert(*n, posText(c, "code").value_or(QString()));
        }
    return out;
}

// Only a JSON true switches the capability on; an absent flag, a number or a text reads as off.
bool posUnitsV1(const Json& o) {
    const Json* caps = strictjson::object(o, "capabilities");
    if (!caps) return false;
    const Json* flag = strictjson::find(*caps, "product_units_currencies_v1");
    return flag && flag->is_boolean() && flag->get<bool>();
}

bool blank(const std::optional<QString>& s) { return !s || s->trimmed().isEmpty(); }

}  // namespace

// Returning nothing rather than throwing lets the page still load, with products that have no
// trade catalog.
std::optional<TradeCatalogMeta> TradeCatalogMeta::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    return TradeCatalogMeta{posUnitsV1(value), posCurrencies(value)};
}

QString ProductUnitOption::label() const { return blank(shortName) ? name : *shortName; }

ProductUnitOption ProductUnitOption::fromJson(const Json& o) {
    ProductUnitOption u;
    u.id = posRequiredNumber(o, "id");
    u.unitId = posRequiredNumber(o, "unit_id");
    u.version = posRequiredNumber(o, "version");
    // The ratio stays as text instead of passing through a double, and a missing part becomes an
    // empty string instead of failing the unit.
    u.baseUnitsNumerator = posText(o, "base_units_numerator").value_or(QString());
    u.baseUnitsDenominator = posText(o, "base_units_denominator").value_or(QString());
    if (const Json* unit = strictjson::object(o, "unit")) {
        u.name = posText(*unit, "name").value_or(QString());
        u.shortName = posText(*unit, "short_name");
        const Json* system = strictjson::find(*unit, "is_system");
        // Both true and the number 1 mean a system unit; without a "unit" object the flag keeps
        // its default of false.
        u.isSystem = system && ((system->is_boolean() && system->get<bool>()) ||
                                (system->is_number() && system->get<double>() == 1));
    }
    // The default is reversed here: a missing flag leaves the unit active, and only false or the
    // number 0 turns it off.
    const Json* active = strictjson::find(o, "is_active");
    u.isActive = !(active && ((active->is_boolean() && !active->get<bool>()) ||
                              (active->is_number() && active->get<double>() == 0)));
    return u;
}

ProductPriceOption ProductPriceOption::fromJson(const Json& o) {
    ProductPriceOption p;
    // Both ids are needed to match a price in priceFor, so their absence is an error, while a
    // missing type or amount only reads as empty.
    p.productUnitId = posRequiredNumber(o, "product_unit_id");
    p.currencyId = posRequiredNumber(o, "currency_id");
    p.priceType = posText(o, "price_type").value_or(QString());
    p.amount = posText(o, "amount").value_or(QString());
    return p;
}

QString PosProduct::label() const {
    // Trimming comes before the empty test, so a title of two spaces with the name " Cola " gives
    // "Cola".
    const QString t = title.value_or(QString()).trimmed();
    return t.isEmpty() ? name.value_or(QString()).trimmed() : t;
}

QString PosProduct::unitLabel() const {
    if (!blank(unitShortName)) return *unitShortName;
    return unitName.value_or(QString());
}

PosProduct PosProduct::fromJson(const Json& o, std::optional<TradeCatalogMeta> meta) {
    strictjson::requireObject(o, "product");
    PosProduct p;
    p.id = posRequiredNumber(o, "id");
    // Unlike the texts below, these lists can throw: on a value that is not a list, or on an entry
    // without its required numbers.
    p.units = posObjects<ProductUnitOption>(posList(o, "product_units"));
    p.prices = posObjects<ProductPriceOption>(posList(o, "product_prices"));
    p.code = posText(o, "code");
    p.barcode = posText(o, "barcode");
    p.name = posText(o, "name");
    p.title = posText(o, "title");
    p.price = posNumber(o, "price");
    p.wholesalePrice = posNumber(o, "wholesale_price");
    // An unreadable quantity reads as 0 here, and the next line keeps it apart from a missing one:
    // "many" gives stock 0 but is tracked, while null gives stock 0 and is not.
    p.stock = posNumber(o, "quantity").value_or(0);
    p.tracksStock = strictjson::find(o, "quantity") != nullptr;
    // Read leniently, so "7" is accepted as text, unlike the product's own id.
    p.unitId = posInteger(o, "unit_id");
    if (const Json* unit = strictjson::object(o, "unit")) {
        p.unitName = posText(*unit, "name");
        p.unitShortName = posText(*unit, "short_name");
    }
    p.currencyId = posInteger(o, "currency_id");
    if (const Json* currency = strictjson::object(o, "currency")) p.currencyCode = posText(*currency, "code");
    const Json* enhanced = strictjson::object(o, "enhanced_image");
    const Json* raw = strictjson::object(o, "raw_image");
    // Listed in order of preference: the enhanced image before the raw one, and within each the
    // thumbnail before the full url. The loop must stop at the first hit, or a raw url would
    // replace an enhanced one.
    for (const auto& [image, key] : {std::pair{enhanced, "thumbnail_url"}, std::pair{enhanced, "url"},
                                     std::pair{raw, "thumbnail_url"}, std::pair{raw, "url"}}) {
        if (!image) continue;
        if (std::optional<QString> url = posText(*image, key)) {
            p.imageUrl = std::move(url);
            break;
        }
    }
    p.tradeCatalog = std::move(meta);
    return p;
}

PosProductPage PosProductPage::fromJson(const Json& body, int requestedPage) {
    strictjson::requireObject(body, "answer");
    const Json* meta = strictjson::object(body, "meta");
    // Stands in for a missing meta, so the reads below find nothing and take their fallbacks. It
    // is static because m only refers to it.
    static const Json emptyMeta = Json::object();
    const Json& m = meta ? *meta : emptyMeta;
    std::optional<TradeCatalogMeta> catalogMeta;
    // Uses find and not object, so a trade catalog of another kind is ignored instead of failing
    // the page.
    if (const Json* tc = strictjson::find(m, "trade_catalog")) catalogMeta = TradeCatalogMeta::fromJson(*tc);
    PosProductPage page;
    if (const Json* data = posList(body, "data"))
        for (const Json& e : *data)
            if (e.is_object()) page.items << PosProduct::fromJson(e, catalogMeta);
    // Without meta the requested page serves as both current and last page: asking for page 3
    // gives 3 of 3.
    page.page = int(strictjson::truncated(m, "current_page").value_or(requestedPage));
    page.lastPage = int(strictjson::truncated(m, "last_page").value_or(requestedPage));
    // Falls back to the number of products kept, so a list of two objects and a stray 7 gives 2.
    // It has to run after the items are filled.
    page.total = int(strictjson::truncated(m, "total").value_or(page.items.size()));
    return page;
}

// productUnitId is the id of the product-unit link, not its unitId. The first matching price wins,
// and the type is compared with case.
std::optional<QString> ProductTradeCatalog::priceFor(qint64 productUnitId, qint64 currencyId,
                                                     QStringView priceType) const {
    for (const ProductPriceOption& p : prices)
        if (p.productUnitId == productUnitId && p.currencyId == currencyId && p.priceType == priceType) return p.amount;
    return std::nullopt;
}

namespace {
// Returns the match only if it is the only one; a second match ends the search with nothing, so
// list order never decides which unit is sold.
template <class Pred>
std::optional<ProductUnitOption> posSingleUnit(const QList<ProductUnitOption>& units, Pred pred) {
    std::optional<ProductUnitOption> found;
    for (const ProductUnitOption& u : units) {
        if (!pred(u)) continue;
        if (found) return std::nullopt;
        found = u;
    }
    return found;
}
}  // namespace

std::optional<ProductUnitOption> ProductTradeCatalog::defaultSaleUnit() const {
    return posSingleUnit(units, [](const ProductUnitOption& u) {
        return u.isActive && u.isSystem &&
               (u.name.trimmed().toLower() == u"dona" ||
                u.shortName.value_or(QString()).trimmed().toLower() == u"dona");
    });
}

// The product names a unit, so it is matched against unitId, not the link's id. If it matches no
// active link, or two, the result is nothing; the default is used only when the product names no
// unit.
std::optional<ProductUnitOption> ProductTradeCatalog::saleUnitFor(const PosProduct& product) const {
    if (!product.unitId) return defaultSaleUnit();
    return posSingleUnit(units, [&](const ProductUnitOption& u) { return u.isActive && u.unitId == *product.unitId; });
}

std::optional<qint64> ProductTradeCatalog::defaultSaleCurrencyId() const {
    std::optional<qint64> found;
    for (auto it = currencies.begin(); it != currencies.end(); ++it) {
        // Case is ignored, so "UZS" under id 1 and "uzs" under id 4 are two matches and give no
        // default.
        if (it.value().toUpper() != u"UZS") continue;
        if (found) return std::nullopt;
        found = it.key();
    }
    return found;
}

std::optional<qint64> ProductTradeCatalog::saleCurrencyFor(const PosProduct& product) const {
    if (!product.currencyId) return defaultSaleCurrencyId();
    // A currency the catalog does not know gives nothing instead of falling back to the default.
    if (currencies.contains(*product.currencyId)) return product.currencyId;
    return std::nullopt;
}

std::optional<QString> ProductTradeCatalog::salePriceFor(const PosProduct& product) const {
    const std::optional<ProductUnitOption> unit = saleUnitFor(product);
    const std::optional<qint64> currency = saleCurrencyFor(product);
    if (!unit || !currency) return std::nullopt;
    // A listed "sale" price for this exact link and currency goes before the product's own price.
    if (std::optional<QString> price = priceFor(unit->id, *currency, u"sale")) return price;
    // The product's price is used only if the product itself names this unit and currency. An
    // empty optional never equals a value, so a unit or currency picked by default does not
    // qualify. A price of 12.5 becomes "12.500000".
    if (product.unitId == unit->unitId && product.currencyId == currency && product.price)
        return QString::number(*product.price, 'f', 6);
    return std::nullopt;
}

std::optional<ProductTradeCatalog> ProductTradeCatalog::fromProduct(const PosProduct& product) {
    if (!product.tradeCatalog) return std::nullopt;
    return ProductTradeCatalog{product.tradeCatalog->unitsCurrenciesV1, product.units, product.prices,
                               product.tradeCatalog->currencies};
}

// Unlike fromProduct, the flag, units, prices and currencies all come from one object here.
ProductTradeCatalog ProductTradeCatalog::fromJson(const Json& data) {
    strictjson::requireObject(data, "data");
    ProductTradeCatalog c;
    c.unitsCurrenciesV1 = posUnitsV1(data);
    c.units = posObjects<ProductUnitOption>(posList(data, "product_units"));
    c.prices = posObjects<ProductPriceOption>(posList(data, "product_prices"));
    c.currencies = posCurrencies(data);
    return c;
}

QList<ClientProductStat> clientProductStatsFromJson(const Json& body) {
    // Stays null for a body that is neither a list nor an object with a list under "data", which
    // gives an empty result and no error.
    const Json* list = nullptr;
    if (body.is_array())
        list = &body;
    else if (body.is_object())
        if (const Json* data = strictjson::find(body, "data"); data && data->is_array()) list = data;
    QList<ClientProductStat> out;
    if (!list) return out;
    for (const Json& e : *list) {
        if (!e.is_object()) continue;
        const Json* id = strictjson::find(e, "product_id");
        // An entry without a numeric product id is skipped, but in a kept entry a count or id of
        // the wrong kind throws and the whole list is lost.
        if (!id || !id->is_number()) continue;
        ClientProductStat s;
        s.productId = jsonread::numberToInt(*id).value_or(0);
        s.timesBought = strictjson::truncated(e, "times_bought").value_or(0);
        s.lastUnitPrice = posText(e, "last_unit_price");
        s.lastCurrencyId = strictjson::truncated(e, "last_currency_id");
        s.lastProductUnitId = strictjson::truncated(e, "last_product_unit_id");
        out << s;
    }
    return out;
}

}  // namespace sales
