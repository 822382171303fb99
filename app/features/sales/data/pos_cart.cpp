/*
 * Works out keys, prices, discounts and totals for a cart. A line's key decides which entry it
 * replaces, and unitPrice feeds the subtotal, the totals per currency and the grand total, with
 * rounding to cents along the way. Cart totals are recomputed from the lines on each call, so
 * nothing has to be refreshed after a change. atTier, withQuantityDecimal and copyWith return a
 * changed copy, which the caller must put back under its key.
 */
#include "features/sales/data/pos_cart.h"

#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace sales {

// Scales up, rounds to a whole number and scales back: 0.125 becomes 12.5, then 13, then 0.13.
double roundTo(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

// to_chars ignores the locale, so the separator is a point. At 6 decimals 12 is written as
// "12.000000", cut to "12." and given one zero back.
QString fixedPriceText(double value, int decimals) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buf, r.ptr - buf);
    // Zeros may be cut only behind a point; otherwise 100 at zero decimals would shrink to 1.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text += u'0';
    } else {
        text += u".0"_s;
    }
    return text;
}

// Empty for a structured key, although its text begins with the product id.
std::optional<qint64> PosLineKey::productId() const {
    if (const qint64* id = std::get_if<qint64>(&v_)) return *id;
    return std::nullopt;
}

QString PosLineKey::toString() const {
    if (const qint64* id = std::get_if<qint64>(&v_)) return QString::number(*id);
    return std::get<QString>(v_);
}

// Product 15, unit 7 and currency 1 give "15:7:1", with 0 in the last place when no currency is
// known. A change of unit or currency therefore changes the key, and the entry under the old one
// has to be removed.
PosLineKey PosCartLine::lineKey() const {
    if (!unitOption) return PosLineKey(product.id);
    const qint64 currency = effectiveCurrencyId().value_or(0);
    return PosLineKey(QString::number(product.id) + u':' + QString::number(unitOption->id) + u':' +
                      QString::number(currency));
}

std::optional<qint64> PosCartLine::effectiveCurrencyId() const { return currencyId ? currencyId : product.currencyId; }

double PosCartLine::unitPrice() const {
    // A text wins even over priceOverride and is not rounded. One that yields no number counts as
    // 0.
    if (unitPriceText) return format::parseNumberLiteral(*unitPriceText).value_or(0);
    std::optional<double> price = priceOverride;
    // Presence is tested, not value, so an override of 0 stands as a price of 0.
    if (!price) price = wholesale && product.wholesalePrice ? product.wholesalePrice : product.price;
    return round2(price.value_or(0));
}

// Rounds after multiplying: 3.333 × 3 = 9.999 gives 10.0.
double PosCartLine::subtotal() const { return round2(unitPrice() * quantity); }

QString PosCartLine::unitName() const {
    if (unitOption) return unitOption->shortName ? *unitOption->shortName : unitOption->name;
    return product.unitLabel();
}

std::optional<double> PosCartLine::tierPrice() const {
    if (wholesale && product.wholesalePrice) return product.wholesalePrice;
    return product.price;
}

// Measures priceOverride against the tier price and does not look at unitPriceText. The test for a
// tier of 0 or less keeps the division defined, and the clamp holds a negative override at 100. 2
// on a tier of 3 gives 33.33.
double PosCartLine::discountPercent() const {
    const std::optional<double> tier = tierPrice();
    if (!priceOverride || !tier || *tier <= 0 || *priceOverride > *tier) return 0;
    return round2(std::clamp((*tier - *priceOverride) / *tier * 100, 0.0, 100.0));
}

// Drops the override, which would otherwise outlive the switch. A structured line at wholesale
// takes the wholesale text, then the sale text, then the text it has.
PosCartLine PosCartLine::atTier(bool wholesaleTier) const {
    PosCartLine line = *this;
    line.wholesale = wholesaleTier;
    line.priceOverride.reset();
    if (unitOption) {
        if (wholesaleTier)
            line.unitPriceText = wholesalePriceText ? wholesalePriceText
                                 : salePriceText    ? salePriceText
                                                    : unitPriceText;
        else
            line.unitPriceText = salePriceText ? salePriceText : unitPriceText;
    } else {
        // unitPrice reads the text first, so a text left by copyWith would hide the product's tier
        // price.
        line.unitPriceText.reset();
    }
    return line;
}

// The text is kept as given even when it cannot be read; the quantity is then 0.
PosCartLine PosCartLine::withQuantityDecimal(const QString& text) const {
    PosCartLine line = *this;
    line.quantityText = text;
    line.quantity = format::parseNumberLiteral(text).value_or(0);
    return line;
}

// Both fields are needed: unitPrice reads the text, discountPercent the override. Both come from
// the rounded value, so 2.3456 on a simple line gives 2.35 and "2.35".
PosCartLine PosCartLine::copyWith(double price) const {
    PosCartLine line = *this;
    const double rounded = roundTo(price, priceDecimals());
    line.priceOverride = rounded;
    line.unitPriceText = fixedPriceText(rounded, priceDecimals());
    return line;
}

// The pointer leads into the list and is good only until the next put or remove.
const PosCartLine* PosCartLines::find(const PosLineKey& key) const {
    const qsizetype i = indexOf(key);
    return i < 0 ? nullptr : &entries_.at(i).second;
}

qsizetype PosCartLines::indexOf(const PosLineKey& key) const {
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_.at(i).first == key) return i;
    return -1;
}

void PosCartLines::put(const PosLineKey& key, PosCartLine line) {
    const qsizetype i = indexOf(key);
    if (i >= 0)
        entries_[i].second = std::move(line);
    else
        entries_.push_back({key, std::move(line)});
}

void PosCartLines::remove(const PosLineKey& key) {
    const qsizetype i = indexOf(key);
    if (i >= 0) entries_.remove(i);
}

QList<PosLineKey> PosCartLines::keys() const {
    QList<PosLineKey> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out << e.first;
    return out;
}

// Looks up the simple line only; structured lines of the same product are not counted.
double PosCartState::qtyFor(qint64 productId) const {
    const PosCartLine* line = lines.find(PosLineKey(productId));
    return line ? line->quantity : 0;
}

CurrencyTotals PosCartState::totalsByCurrency() const {
    CurrencyTotals totals;
    for (const auto& [key, line] : lines) {
        const std::optional<qint64> currency = line.effectiveCurrencyId();
        if (!currency) continue;
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == *currency; });
        if (it == totals.end())
            totals.push_back({*currency, line.subtotal()});
        else
            it->second = round2(it->second + round2(line.unitPrice() * line.quantity));
    }
    return totals;
}

// Gives 0 for two or more currencies, so hasMixedCurrencies is needed to tell that from an empty
// cart.
double PosCartState::total() const {
    if (totalsByCurrency().size() >= 2) return 0;
    double sum = 0;
    for (const auto& [key, line] : lines) sum += round2(line.unitPrice() * line.quantity);
    return round2(sum);
}

// insert replaces, so the last line of a currency decides its code. With no code the id is shown
// as digits.
QMap<qint64, QString> PosCartState::currencyCodes() const {
    QMap<qint64, QString> codes;
    for (const auto& [key, line] : lines) {
        const std::optional<qint64> currency = line.effectiveCurrencyId();
        if (!currency) continue;
        codes.insert(*currency, line.currencyCode           ? *line.currencyCode
                                : line.product.currencyCode ? *line.product.currencyCode
                                                            : QString::number(*currency));
    }
    return codes;
}

std::optional<QString> PosCartState::currencyCode() const {
    if (lines.isEmpty() || hasMixedCurrencies()) return std::nullopt;
    const PosCartLine& first = lines.at(0).second;
    return first.currencyCode ? first.currencyCode : first.product.currencyCode;
}

bool PosCartState::hasMixedCurrencies() const { return totalsByCurrency().size() > 1; }

bool PosCartState::hasStructuredLines() const {
    return std::any_of(lines.begin(), lines.end(), [](const auto& e) { return e.second.isStructured(); });
}

bool PosCartState::hasNegativeForecast() const {
    // Strictly less: stock 2 covers a quantity of 2, not 2.5.
    return std::any_of(lines.begin(), lines.end(), [](const auto& e) {
        return e.second.product.tracksStock && e.second.product.stock < e.second.quantity;
    });
}

QString cartMoney(const QString& amount, const std::optional<QString>& currencyCode) {
    const QString code = currencyCode.value_or(QString());
    return (format::formatTradeMoney(amount, code) + u' ' + code).trimmed();
}

QString cartMoney(double amount, const std::optional<QString>& currencyCode) {
    const QString code = currencyCode.value_or(QString());
    return (format::formatTradeMoney(amount, code) + u' ' + code).trimmed();
}

}  // namespace sales
