/*
 * Turns the JSON of a product's catalog into units, prices and currencies, and picks from them the
 * sale unit, currency, price and cost of a product. The price and cost lookups first settle the
 * unit through saleUnitFor, then search the stored prices, and only then derive a value. The free
 * functions work on texts: a pattern checks the text, GMP computes on whole numbers scaled by a
 * power of ten, and the result is written back as text. The pattern check has to come before
 * bigOf, because the GMP constructor throws on text it cannot read.
 */
#include "features/sklad/data/trade_catalog.h"

#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include <gmpxx.h>
#include "shared/models/json_io.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Digits are [0-9] only: \d would also take the digits of other scripts.
const QRegularExpression& unitDecimalPattern() {
    // Both a comma and a point may start the fraction, so "1,5" and "1.5" pass, while ".5", "5."
    // and a signed number do not.
    static const QRegularExpression re(u"^([0-9]{1,14})(?:[.,]([0-9]{1,6}))?$"_s);
    return re;
}
const QRegularExpression& priceDecimalPattern() {
    // Takes the point only; unitPriceFromBase turns commas into points before matching.
    static const QRegularExpression re(u"^([0-9]{1,14})(?:\\.([0-9]{1,6}))?$"_s);
    return re;
}

// Base 10 is given outright because the GMP default of 0 would read a leading zero as octal.
mpz_class bigOf(const QString& digits) { return mpz_class(digits.toStdString(), 10); }
QString textOf(const mpz_class& v) { return QString::fromStdString(v.get_str(10)); }

// The value is digits / 10^scale: "2,50" is held as 250 with scale 2, so nothing is rounded.
struct ScaledDecimal {
    mpz_class digits;
    unsigned scale = 0;
};

std::optional<ScaledDecimal> readUnitDecimal(QStringView text) {
    const QRegularExpressionMatch m = unitDecimalPattern().match(text.trimmed().toString());
    if (!m.hasMatch()) return std::nullopt;
    const QString fraction = m.captured(2);
    ScaledDecimal d{bigOf(m.captured(1) + fraction), unsigned(fraction.size())};
    // The pattern lets "0" and "0,0" through, so zero is refused here; unitRatioFromDecimals
    // relies on this to have no zero denominator.
    if (d.digits <= 0) return std::nullopt;
    return d;
}

// A positive integer, blanks around ignored.
std::optional<mpz_class> ratioPart(QStringView text) {
    const QString t = text.trimmed().toString();
    static const QRegularExpression re(u"^[+]?[0-9]+$"_s);
    if (!re.match(t).hasMatch()) return std::nullopt;
    // GMP does not read a leading plus, so it is cut before the conversion.
    mpz_class v = bigOf(t.startsWith(u'+') ? t.mid(1) : t);
    if (v <= 0) return std::nullopt;
    return v;
}

mpz_class pow10(unsigned n) {
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, n);
    return r;
}

// Only for the digits after the point, where "50" and "5" mean the same; an all-zero fraction
// becomes empty.
QString stripZeros(QString fraction) {
    while (fraction.endsWith(u'0')) fraction.chop(1);
    return fraction;
}

// integer part and fraction of q / 10^digits, with trailing fraction zeros cut.
QString fixedText(const mpz_class& q, unsigned digits) {
    const mpz_class base = pow10(digits);
    const mpz_class whole = q / base;
    const mpz_class rest = q % base;
    // The remainder loses its leading zeros as a number and must be padded again: 1205 with 2
    // digits gives 12 and 5, which has to read "12.05" and not "12.5".
    QString fraction = textOf(rest).rightJustified(int(digits), u'0');
    fraction = stripZeros(fraction);
    return fraction.isEmpty() ? textOf(whole) : textOf(whole) + u'.' + fraction;
}

QString lowerTrimmed(QStringView s) { return s.trimmed().toString().toLower(); }

std::optional<double> catalogDouble(const QString& t) {
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Always a point, whatever the C locale says.
QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

}  // namespace

ProductTradeCatalog ProductTradeCatalog::fromJson(const Json& data) {
    strictjson::requireObject(data, "catalog");
    ProductTradeCatalog c;
    if (const Json* caps = strictjson::object(data, "capabilities"))
        c.unitsCurrenciesV1 = skladjson::flag(*caps, "product_units_currencies_v1");
    // A key without a value leaves its list empty, but a value of another type throws and ends the
    // whole read.
    const auto list = [&data](const char* key) -> const Json* {
        const Json* v = strictjson::find(data, key);
        if (v && !v->is_array()) throw ParseError(std::string("\"") + key + "\" must be a list");
        return v;
    };
    // Here and in the prices, an entry that is not an object is skipped and the others are kept.
    if (const Json* units = list("product_units"))
        for (const Json& u : *units)
            if (u.is_object()) c.units << ProductUnitOption::fromJson(u);
    if (const Json* prices = list("product_prices"))
        for (const Json& p : *prices)
            if (p.is_object()) c.prices << ProductPriceOption::fromJson(p);
    // The currencies are wrapped in an object of their own so that the TradeCatalogMeta reader can
    // parse them; if it gives nothing, the map stays empty.
    if (std::optional<TradeCatalogMeta> meta =
            TradeCatalogMeta::fromJson(Json{{"currencies", data.value("currencies", Json())}}))
        c.currencies = meta->currencies;
    return c;
}

// The first matching row wins, and its amount is returned as the stored text.
std::optional<QString> ProductTradeCatalog::priceFor(qint64 productUnitId, qint64 currencyId,
                                                     QStringView priceType) const {
    for (const ProductPriceOption& p : prices)
        if (p.productUnitId == productUnitId && p.currencyId == currencyId && p.priceType == priceType) return p.amount;
    return std::nullopt;
}

std::optional<ProductUnitOption> ProductTradeCatalog::defaultSaleUnit() const {
    std::optional<ProductUnitOption> found;
    for (const ProductUnitOption& u : units) {
        if (!u.isActive || !u.isSystem) continue;
        // A blank name falls back to the short name, so a unit that carries only the latter can
        // still match.
        const QString name = u.name.trimmed().isEmpty() ? u.shortName.value_or(QString()) : u.name;
        if (lowerTrimmed(name) != u"dona") continue;
        // Two matches are ambiguous, and none is returned rather than whichever comes first.
        if (found) return std::nullopt;
        found = u;
    }
    return found;
}

// A product that names a unit never falls back to the default one: no active row, or more than
// one, gives none.
std::optional<ProductUnitOption> ProductTradeCatalog::saleUnitFor(const SkladProduct& product) const {
    if (!product.unitId) return defaultSaleUnit();
    std::optional<ProductUnitOption> found;
    for (const ProductUnitOption& u : units) {
        if (!u.isActive || u.unitId != *product.unitId) continue;
        if (found) return std::nullopt;
        found = u;
    }
    return found;
}

std::optional<qint64> ProductTradeCatalog::defaultSaleCurrencyId() const {
    std::optional<qint64> found;
    for (auto it = currencies.cbegin(); it != currencies.cend(); ++it) {
        // The code is compared in upper case, so "UZS" and "uzs" under two ids count as two
        // matches and give none.
        if (it.value().toUpper() != u"UZS") continue;
        if (found) return std::nullopt;
        found = it.key();
    }
    return found;
}

std::optional<qint64> ProductTradeCatalog::saleCurrencyFor(const SkladProduct& product) const {
    if (!product.currencyId) return defaultSaleCurrencyId();
    // A currency of the product's own that the catalog does not list gives none, not the default
    // currency.
    return currencies.contains(*product.currencyId) ? product.currencyId : std::nullopt;
}

std::optional<QString> ProductTradeCatalog::salePriceFor(const SkladProduct& product) const {
    const std::optional<ProductUnitOption> unit = saleUnitFor(product);
    const std::optional<qint64> currency = saleCurrencyFor(product);
    if (!unit || !currency) return std::nullopt;
    if (std::optional<QString> stored = priceFor(unit->id, *currency, u"sale")) return stored;
    // The product's own price holds only for its own unit and currency. An unset currency id
    // compares unequal to the resolved one, so a defaulted currency gets no price from here.
    if (product.unitId == unit->unitId && product.currencyId == currency && product.price)
        return fixed(*product.price, 6);
    return std::nullopt;
}

// Unlike the sale price, a cost needs the product's own currency id; no default is tried. Without
// a stored cost for the sale unit, the first active unit with a usable cost and ratio supplies one
// as cost × denominator / numerator: 120000 for a box of 12/1 gives "10000.00".
std::optional<QString> ProductTradeCatalog::costFor(const SkladProduct& product) const {
    const std::optional<ProductUnitOption> unit = saleUnitFor(product);
    if (!product.currencyId || !unit) return std::nullopt;
    if (std::optional<QString> stored = priceFor(unit->id, *product.currencyId, u"cost")) return stored;
    for (const ProductUnitOption& u : units) {
        if (!u.isActive) continue;
        const std::optional<QString> costText = priceFor(u.id, *product.currencyId, u"cost");
        if (!costText) continue;
        const std::optional<double> cost = catalogDouble(*costText);
        const std::optional<double> num = catalogDouble(u.baseUnitsNumerator);
        const std::optional<double> den = catalogDouble(u.baseUnitsDenominator);
        // A numerator of zero or less cannot be divided by, and a unit with equal parts is passed
        // over as a source.
        if (!cost || !num || !den || *num <= 0 || *num == *den) continue;
        return fixed(*cost * *den / *num, 2);
    }
    return std::nullopt;
}

std::optional<ProductUnitOption> ProductTradeCatalog::baseOf(const SkladProduct& product) const {
    for (const ProductUnitOption& u : units) {
        if (!u.isActive) continue;
        // Without a unit id the ratio texts must be exactly "1" and "1". Duplicates do not matter
        // here, as the first active match is returned.
        if (product.unitId ? u.unitId == *product.unitId
                           : (u.baseUnitsNumerator == u"1" && u.baseUnitsDenominator == u"1"))
            return u;
    }
    return std::nullopt;
}

bool isPositiveUnitDecimal(QStringView text) { return readUnitDecimal(text).has_value(); }

std::optional<UnitRatio> unitRatioFromDecimals(QStringView baseAmount, QStringView unitAmount) {
    const std::optional<ScaledDecimal> a = readUnitDecimal(baseAmount);
    const std::optional<ScaledDecimal> b = readUnitDecimal(unitAmount);
    if (!a || !b) return std::nullopt;
    // Each side is multiplied by the other's power of ten to clear both fractions: "1,5" over "2"
    // becomes 15 / 20, and dividing by the gcd 5 leaves 3 / 4.
    mpz_class numerator = a->digits * pow10(b->scale);
    mpz_class denominator = b->digits * pow10(a->scale);
    mpz_class g;
    mpz_gcd(g.get_mpz_t(), numerator.get_mpz_t(), denominator.get_mpz_t());
    numerator /= g;
    denominator /= g;
    static const mpz_class limit("999999999999999", 10);
    // Checked after the reduction, so large terms that cancel out still pass.
    if (numerator > limit || denominator > limit) return std::nullopt;
    return UnitRatio{textOf(numerator), textOf(denominator)};
}

std::optional<QString> unitPriceFromBase(const std::optional<QString>& basePrice, QStringView numerator,
                                         QStringView denominator) {
    QString base = basePrice.value_or(QString()).trimmed();
    base.replace(u',', u'.');
    const QRegularExpressionMatch m = priceDecimalPattern().match(base);
    const std::optional<mpz_class> num = ratioPart(numerator);
    const std::optional<mpz_class> den = ratioPart(denominator);
    if (!m.hasMatch() || !num || !den) return std::nullopt;
    // Padding the fraction to six digits makes the joined digits a count of millionths: "12.5"
    // becomes 12500000.
    const mpz_class millionths = bigOf(m.captured(1) + m.captured(2).leftJustified(6, u'0'));
    if (millionths == 0) return std::nullopt;
    // Adding half the divisor before the truncating division rounds half up. For 10 × 1 / 3 this
    // is (20000000 + 30000) / 60000 = 333, that is 3.33.
    const mpz_class hundredths = (2 * millionths * *num + *den * 10000) / (2 * *den * 10000);
    if (hundredths == 0) return std::nullopt;
    // A price whose whole part has 28 digits or more is refused.
    if (textOf(hundredths / 100).size() >= 28) return std::nullopt;
    return fixedText(hundredths, 2);
}

std::optional<QString> exactUnitRatio(QStringView numerator, QStringView denominator) {
    const std::optional<mpz_class> num = ratioPart(numerator);
    const std::optional<mpz_class> den = ratioPart(denominator);
    if (!num || !den) return std::nullopt;
    // Exact within 6 decimals means that the numerator times a million divides evenly: 1/4 gives
    // 250000 and so "0.25", while 1/3 leaves a remainder.
    const mpz_class scaled = *num * 1000000;
    if (scaled % *den != 0) return std::nullopt;
    return fixedText(scaled / *den, 6);
}

// The denominator comes before the numerator here, unlike in exactUnitRatio, and swapped arguments
// would still compile.
std::optional<QString> unitConversionLabel(QStringView baseLabel, QStringView denominator, QStringView numerator,
                                           QStringView unitLabel) {
    if (const std::optional<QString> r = exactUnitRatio(numerator, denominator))
        return u"1 "_s + unitLabel.toString() + u" = "_s + *r + u' ' + baseLabel.toString();
    const std::optional<mpz_class> num = ratioPart(numerator);
    const std::optional<mpz_class> den = ratioPart(denominator);
    if (!num || !den) return std::nullopt;
    return textOf(*den) + u' ' + unitLabel.toString() + u" = "_s + textOf(*num) + u' ' + baseLabel.toString();
}

bool sameTradeAmount(const std::optional<QString>& a, const std::optional<QString>& b) {
    const auto normal = [](const std::optional<QString>& t) {
        QString s = t.value_or(QString()).trimmed();
        s.remove(u' ');
        s.replace(u',', u'.');
        // Zeros are cut only when there is a point, otherwise "10" would equal "1". The cutting
        // stops at the point, which then goes too: "100.00" becomes "100".
        if (s.contains(u'.')) {
            while (s.endsWith(u'0')) s.chop(1);
            if (s.endsWith(u'.')) s.chop(1);
        }
        return s;
    };
    return normal(a) == normal(b);
}

bool isPieceUnitName(QStringView name) {
    // The whole name has to match, after trimming and lowercasing; a longer name that merely
    // contains one of these does not count.
    static const QStringList names{u"dona"_s, u"dana"_s, u"piece"_s, u"pieces"_s,
                                   u"pcs"_s,  u"шт"_s,   u"штука"_s, u"дана"_s};
    return names.contains(lowerTrimmed(name));
}

bool isBoxUnitName(QStringView name) {
    // The spelling with the dotless i needs its own entry, since lowercasing does not turn it into
    // a plain i.
    static const QStringList names{u"koropka"_s, u"korobka"_s, u"quti"_s, u"qut\u0131"_s,
                                   u"box"_s,     u"коробка"_s, u"қорап"_s};
    return names.contains(lowerTrimmed(name));
}

std::optional<PackagingConversion> PackagingConversion::forUnits(QStringView nameA, std::optional<qint64> idA,
                                                                 QStringView nameB, std::optional<qint64> idB) {
    // Both ids must be known and differ, whatever the names say.
    if (!idA || !idB || *idA == *idB) return std::nullopt;
    if (isPieceUnitName(nameA) && isBoxUnitName(nameB)) return PackagingConversion{true};
    if (isBoxUnitName(nameA) && isPieceUnitName(nameB)) return PackagingConversion{false};
    return std::nullopt;
}

std::optional<QString> PackagingConversion::count(QStringView numerator, QStringView denominator) const {
    static const QRegularExpression re(u"^[+-]?[0-9]+$"_s);
    // The piece's position decides which part counts the pieces: the numerator if it comes first,
    // else the denominator.
    const QString larger = (firstIsPiece ? numerator : denominator).toString();
    const QString smaller = (firstIsPiece ? denominator : numerator).toString();
    if (!re.match(larger).hasMatch() || !re.match(smaller).hasMatch()) return std::nullopt;
    const mpz_class big = bigOf(larger.startsWith(u'+') ? larger.mid(1) : larger);
    const mpz_class small = bigOf(smaller.startsWith(u'+') ? smaller.mid(1) : smaller);
    // Testing small first keeps the remainder from dividing by zero. Signed texts pass the
    // pattern, but negative values end here, as does 12 over 5, which is no whole count.
    if (small <= 0 || big < small || big % small != 0) return std::nullopt;
    return textOf(big / small);
}
