#pragma once
// Exact decimal arithmetic on number texts (an optional "-", digits, at most one "."), so that
// 0.1 + 0.2 gives exactly 0.3. Every operation gives a new number text or a failure: a divisor of
// zero fails with "Division by zero", a text that is no number with "Invalid number".
#include "shared/format/trade_decimal.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

class CalculatorArithmetic {
public:
    using Result = format::DecimalResult;

    static Result add(QStringView a, QStringView b);
    static Result subtract(QStringView a, QStringView b);
    static Result multiply(QStringView a, QStringView b);
    // The quotient cut (not rounded) after maxDecimalPlaces fraction digits.
    static Result divide(QStringView a, QStringView b, int maxDecimalPlaces = 9);
    // a ÷ 100, with 20 places.
    static Result percentage(QStringView a);
    // base × (p ÷ 100).
    static Result percentageOf(QStringView base, QStringView p);
};
