#pragma once
// Text helpers of amount fields: reading what the user typed, writing an amount back into a
// field, and grouping an amount text in threes. The field itself is formatted while typing by
// MoneyInputFormatter (shared/widgets/money_input.h).
#include "shared/models/json.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace format {

// What a "," is in an amount field: its decimal point, or a thousands mark that is dropped.
enum class AmountComma { point, grouping };

// What the service's decimal column of an amount holds: money has 2 fraction digits and fewer
// than 16 whole ones; a catalog price or quantity up to 6 fraction and 14 whole digits. The
// comma's meaning is the field's own.
struct AmountShape {
    int decimals = 2;
    int wholeDigits = 15;
    AmountComma comma = AmountComma::point;
};
inline constexpr AmountShape moneyAmount{};
inline constexpr AmountShape tradeAmount{6, 14};
// The fields read by parseInputAmount (debt and repayment, debt limit): "1,500" is 1500 there.
inline constexpr AmountShape groupedMoneyAmount{2, 15, AmountComma::grouping};

enum class AmountRefusal { empty, notANumber, tooLarge, tooManyDecimals };

// What an amount field holds: the value, or why it is refused.
struct TypedAmount {
    std::optional<double> value;
    AmountRefusal refusal = AmountRefusal::empty;  // only when there is no value
    bool isOk() const { return value.has_value(); }
};

// The one reader of every amount field. A number as typed: ASCII digits grouped by spaces
// (also no-break and thin ones), at most one decimal point, nothing else; spaces at the ends
// are ignored. The point is "." or, where the shape says so, ","; otherwise a "," groups the
// whole part's digits as a space does. No sign, no exponent, no control characters: a text that is
// not such a number is refused rather than stripped down to a different one. A number the
// shape's column cannot hold (more whole or fraction digits) is refused too.
TypedAmount readTypedAmount(QStringView text, AmountShape shape = moneyAmount);
// A number being typed: what readTypedAmount takes with any number of fraction digits and of
// any size, the empty text or a lone point. MoneyInputFormatter formats only these; any other
// text stays as typed, for the form to refuse.
bool isAmountDraft(QStringView text);
// "Refused" in the user's language, for an error line under the field; empty for `empty`.
QString amountRefusalText(AmountRefusal refusal, AmountShape shape = moneyAmount);
// The error line of an amount field holding text: why it is refused, or empty for a number,
// the empty text and a lone point (for which the form says "enter an amount" its own way).
// The shape is parseInputAmount's unless the field reads its amount another way.
QString typedAmountError(QStringView text, AmountShape shape = groupedMoneyAmount);

// readTypedAmount's value: none for an empty text and for any refused one. A "," is dropped
// here unless the shape makes it the point, so the formatter's "1,500" reads back as 1500.
std::optional<double> parseInputAmount(const QString& text, AmountShape shape = groupedMoneyAmount);
// An amount for a request body, never in exponent form (a JSON double of 1e39 is written
// "1.1e+39", which the service does not read as that number): a double where it prints in
// plain digits, a whole number as an integer, and anything else as its fixed-point text.
Json amountJson(double value);
// An amount for an amount field: its absolute value, whole numbers without a fraction and any
// other value with two decimals, grouped ("1 500", "1 234.50").
QString formatInputAmount(double value);
// Digits with an optional "." fraction (a "," counts as the point, spaces are ignored) grouped
// in threes; the fraction is kept as it is. Any other text comes back unchanged.
QString groupAmountText(const QString& text);

}  // namespace format
