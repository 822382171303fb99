#pragma once
// Text helpers of amount fields: reading what the user typed, writing an amount back into a
// field, and grouping an amount text in threes. The field itself is formatted while typing by
// MoneyInputFormatter (shared/widgets/money_input.h).
#include <QtCore/QString>

#include <optional>

namespace format {

// The typed amount: whitespace and commas dropped ("1 500" and "1,500" are 1500); none for an
// empty text or one that is not a number (a lone ".").
std::optional<double> parseInputAmount(const QString& text);
// An amount for an amount field: its absolute value, whole numbers without a fraction and any
// other value with two decimals, grouped ("1 500", "1 234.50").
QString formatInputAmount(double value);
// Digits with an optional "." fraction (a "," counts as the point, spaces are ignored) grouped
// in threes; the fraction is kept as it is. Any other text comes back unchanged.
QString groupAmountText(const QString& text);

}  // namespace format
