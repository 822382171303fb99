#pragma once
// Exact trade decimals: prices, costs and quantities as decimal text, shown, checked and cleaned
// without passing their digits through binary floating point.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>
#include <utility>

namespace format {

// A decimal text, or why an operation could not give one. Failures are values, not exceptions.
class DecimalResult {
public:
    static DecimalResult ok(QString value) { return DecimalResult(std::move(value), {}, true); }
    static DecimalResult fail(QString message) { return DecimalResult({}, std::move(message), false); }

    bool isOk() const { return ok_; }
    const QString& value() const { return value_; }
    const QString& error() const { return error_; }
    bool operator==(const DecimalResult&) const = default;

private:
    DecimalResult(QString value, QString error, bool ok)
        : value_(std::move(value)), error_(std::move(error)), ok_(ok) {}
    QString value_;
    QString error_;
    bool ok_ = false;
};

// A value as the service or a feature hands it over, kept as its text form: a string as it is,
// an integer as its digits, a double in its shortest round-trip text ("5.0", "1e-7", "1e+21"),
// none as the empty text.
class TradeValue {
public:
    TradeValue() = default;
    TradeValue(std::nullptr_t) {}                             // NOLINT: implicit on purpose, as are the others
    TradeValue(QString text) : text_(std::move(text)) {}      // NOLINT
    TradeValue(QStringView text) : text_(text.toString()) {}  // NOLINT
    template <qsizetype N>
    TradeValue(const char16_t (&text)[N]) : text_(QStringView(text).toString()) {}  // NOLINT
    TradeValue(const char* text) : text_(QString::fromUtf8(text)) {}                // NOLINT
    TradeValue(double value);                                                       // NOLINT
    TradeValue(int value) : TradeValue(qint64(value)) {}                            // NOLINT
    TradeValue(long value) : TradeValue(qint64(value)) {}                           // NOLINT
    TradeValue(long long value);                                                    // NOLINT
    // A string, an integer or a fraction of a JSON value as above; null as none.
    static TradeValue fromJson(const Json& value);

    const QString& text() const { return text_; }

private:
    QString text_;
};

// Exact display text with two decimals: "1,234.57" (integer groups of three joined by
// separator, halves of the third fraction digit rounded up), "—" for an empty value, and the
// text as typed when it is no decimal. The sign is kept as written ("+5.00") unless the rounded
// value is zero.
QString formatTradeDisplayDecimal(const TradeValue& value, QStringView separator = u",");
// As above with a final ".00" cut: "3", "2.50", "1,234".
QString formatTradeQuantity(const TradeValue& value, QStringView separator = u",");
// Display text with the separator " "; the final ".00" is cut only for a currency without minor
// units (UZS: "1 234", USD: "1 234.00"); without a code always two decimals. No code appended.
QString formatTradeMoney(const TradeValue& value, QStringView currencyCode = {});
// "+" in front of a positive value, then formatTradeMoney.
QString formatTradeBalanceDecimal(QStringView currencyCode, double value);
// "2 × 15000" -> "2 × 15 000": in a product of two or more numbers (joined by "*" or "×") the last
// number is formatted as money, the others as quantities. Any other text is returned unchanged.
QString formatTradeProductExpression(QStringView text, QStringView currencyCode = {});
// The text unchanged when it is 1 to 14 digits, optionally "." and 1 to 6 digits, and not zero
// unless allowZero; otherwise a failure "Positive decimal with at most six places required".
// Callers normalise typed text first (spaces removed, "," made ".").
DecimalResult requireTradeDecimal(QStringView text, bool allowZero = false);
// Trailing fraction zeros and then a bare point removed: "12.500" -> "12.5", "7.000" -> "7".
QString tradeInputDecimal(QStringView text);
// The exact sum of decimal texts ("10.5", "2.25", "-1" -> "11.75"), written with as many
// fraction digits as the longest fraction among them ("-0.5" stays "-0.5", "3" and "4" give
// "7"). A text that is no plain decimal (optional sign, digits, optional point and digits)
// counts as 0.
QString sumTradeDecimals(const QList<QString>& texts);

// The process-wide table of minor-unit digits by currency code (trimmed, upper case). It grows
// as currency lists are read and is never emptied.
class CurrencyDecimals {
public:
    // Records minorUnit for the code, when both are given; a later call for a code wins.
    static void remember(QStringView code, int currencyId, std::optional<int> minorUnit);
    // The recorded minor unit, else currencyDefaultDecimals.
    static int forCode(QStringView code);
};

// 0 for a currency known to have no minor units (UZS, JPY, ...), else 2.
int currencyDefaultDecimals(QStringView code);

class TradeMoneyFormatter {
public:
    explicit TradeMoneyFormatter(std::optional<QString> currencyCode = std::nullopt)
        : currencyCode_(std::move(currencyCode)) {}
    const std::optional<QString>& currencyCode() const { return currencyCode_; }
    QString format(const TradeValue& value) const {
        return formatTradeMoney(value, currencyCode_ ? QStringView(*currencyCode_) : QStringView());
    }

private:
    std::optional<QString> currencyCode_;
};

}  // namespace format
