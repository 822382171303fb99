/*
 * Turns the service's currency answers into value types and narrows currency lists to what a shop
 * or party uses. Entries are read through strictjson, and a ParseError from one entry ends the
 * reading of its whole list. Only after a full list has parsed do the catalogue and settings
 * readers pass its codes, ids and minor units to format::CurrencyDecimals, state that outlives the
 * returned list. The narrowing functions work on parsed lists alone and keep catalogue order.
 */
#include "core/currency/currency_models.h"

#include "core/shop/strict_json.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
std::optional<int> minorUnitOf(const Json& o) {
    // None and 0 are different answers: 0 is a unit the service gave, so a missing value must not
    // turn into it.
    const std::optional<qint64> v = strictjson::truncated(o, "minor_unit");
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

qint64 numericId(const Json& o) {
    const std::optional<qint64> id = strictjson::truncated(o, "id");
    // Entries are matched by id alone, so one without an id fails instead of passing as 0.
    if (!id) throw ParseError("\"id\" must be a number");
    return *id;
}
}  // namespace

CurrencyInfo CurrencyInfo::fromJson(const Json& object) {
    strictjson::requireObject(object, "currency");
    CurrencyInfo c;
    c.id = numericId(object);
    c.name = strictjson::text(object, "name");
    c.code = strictjson::text(object, "code");
    c.minorUnit = minorUnitOf(object);
    c.countryCode = strictjson::text(object, "country_code");
    // Read for the type check and not kept: "flag": 1 or "sort": "a" fails the entry although no
    // field stores them.
    strictjson::text(object, "flag");
    strictjson::text(object, "currency_sign");
    strictjson::number(object, "sort");
    return c;
}

QString currencyFlagEmoji(const std::optional<QString>& countryCode) {
    if (!countryCode) return {};
    const QString code = countryCode->trimmed().toUpper();
    if (code.size() != 2) return {};
    QString out;
    for (QChar ch : code) {
        // Drops what is built so far, so "U1" gives no flag rather than half of one.
        if (ch < u'A' || ch > u'Z') return {};
        // 127397 is U+1F1E6 minus 'A' (127462 - 65), so 'U', 85, becomes 127482, U+1F1FA. That is
        // beyond 16 bits, hence fromUcs4 and a surrogate pair instead of one QChar.
        const char32_t symbol = char32_t(ch.unicode()) + 127397;
        out += QString::fromUcs4(&symbol, 1);
    }
    return out;
}

QString CurrencyInfo::label() const {
    const QString text = code ? *code : name ? *name : u"#"_s + QString::number(id);
    const QString flag = currencyFlagEmoji(countryCode);
    return flag.isEmpty() ? text : flag + u' ' + text;
}

ShopCurrencyOption ShopCurrencyOption::fromJson(const Json& object) {
    strictjson::requireObject(object, "currency");
    ShopCurrencyOption o;
    o.id = numericId(object);
    o.code = strictjson::text(object, "code").value_or(QString());
    o.name = strictjson::text(object, "name").value_or(QString());
    // Only a JSON true counts: 1 and "true" read as false and do not fail the entry.
    const auto literalTrue = [&](const char* key) {
        const auto it = object.find(key);
        return it != object.end() && it->is_boolean() && it->get<bool>();
    };
    o.enabled = literalTrue("enabled");
    o.isMain = literalTrue("is_main");
    o.countryCode = strictjson::text(object, "country_code");
    o.minorUnit = minorUnitOf(object);
    return o;
}

// The first option marked as main, or null. The pointer leads into currencies, so it holds only
// while that list lives unchanged.
const ShopCurrencyOption* ShopCurrencySettings::main() const {
    for (const ShopCurrencyOption& o : currencies)
        if (o.isMain) return &o;
    return nullptr;
}

QList<qint64> ShopCurrencySettings::enabledIds() const {
    QList<qint64> ids;
    for (const ShopCurrencyOption& o : currencies)
        if (o.enabled) ids.push_back(o.id);
    return ids;
}

ShopCurrencySettings ShopCurrencySettings::fromJson(const Json& body) {
    const Json* data = strictjson::find(body, "data");
    if (!data || !data->is_object()) throw ParseError("\"data\" must be an object");
    ShopCurrencySettings s;
    if (const Json* list = strictjson::find(*data, "currencies")) {
        if (!list->is_array()) throw ParseError("\"currencies\" must be a list");
        for (const Json& item : *list) s.currencies.push_back(ShopCurrencyOption::fromJson(item));
    }
    for (const ShopCurrencyOption& o : s.currencies) format::CurrencyDecimals::remember(o.code, int(o.id), o.minorUnit);
    return s;
}

PartyCurrencies PartyCurrencies::fromJson(const Json& body) {
    const Json* data = strictjson::find(body, "data");
    if (!data || !data->is_object()) throw ParseError("\"data\" must be an object");
    PartyCurrencies p;
    // Looser than the shop's settings: a value that is not a list gives no ids instead of a
    // failure, and forParty takes an empty list as no choice of the party's own.
    if (const Json* ids = strictjson::find(*data, "enabled_currency_ids"))
        p.enabledCurrencyIds = currencyIdsFromJson(*ids).value_or(QList<qint64>());
    return p;
}

QList<CurrencyInfo> currencyCatalogueFromJson(const Json& body) {
    const Json* list = &body;
    if (body.is_object()) {
        list = strictjson::find(body, "data");
        if (!list) return {};
    }
    if (!list->is_array()) throw ParseError("the currency catalogue must be a list");
    QList<CurrencyInfo> out;
    for (const Json& item : *list) out.push_back(CurrencyInfo::fromJson(item));
    for (const CurrencyInfo& c : out)
        format::CurrencyDecimals::remember(c.code.value_or(QString()), int(c.id), c.minorUnit);
    return out;
}

std::optional<QList<qint64>> currencyIdsFromJson(const Json& value) {
    if (!value.is_array()) return std::nullopt;
    QList<qint64> ids;
    for (const Json& v : value)
        if (v.is_number())
            if (const std::optional<qint64> id = jsonread::toInt(v)) ids.push_back(*id);
    return ids;
}

namespace ShopCurrencies {

QList<CurrencyInfo> filter(const QList<CurrencyInfo>& currencies, const std::optional<QSet<qint64>>& enabled,
                           const QSet<qint64>& alwaysKept) {
    // No set means no narrowing; an empty set still narrows, down to alwaysKept.
    if (!enabled) return currencies;
    QList<CurrencyInfo> out;
    for (const CurrencyInfo& c : currencies)
        if (enabled->contains(c.id) || alwaysKept.contains(c.id)) out.push_back(c);
    return out;
}

QList<CurrencyInfo> forParty(const QList<CurrencyInfo>& catalogue, const std::optional<QSet<qint64>>& shopEnabled,
                             const std::optional<QList<qint64>>& partyIds, std::optional<qint64> selectedId) {
    QSet<qint64> kept;
    if (selectedId) kept.insert(*selectedId);
    // The party's list replaces the shop's: party 3 with 5 selected gives 3 and 5 even where the
    // shop enables 1, 2 and 4. Walking the catalogue drops ids it does not hold.
    if (partyIds && !partyIds->isEmpty()) {
        const QSet<qint64> party(partyIds->begin(), partyIds->end());
        QList<CurrencyInfo> out;
        for (const CurrencyInfo& c : catalogue)
            if (party.contains(c.id) || kept.contains(c.id)) out.push_back(c);
        return out;
    }
    return filter(catalogue, shopEnabled, kept);
}

}  // namespace ShopCurrencies
