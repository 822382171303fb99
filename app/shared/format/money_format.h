#pragma once
// Amounts for display. These work on binary doubles on purpose: their results, such as 1.005
// showing as "1", follow from binary rounding. Exact trade decimals have their own helpers.
#include "shared/models/json.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <concepts>

namespace format {

// The amount of a service value: a number as it is, any other value through its text with every
// space removed ("1 234.5"). 0 when there is nothing to read (null, "12,5", "12.5 UZS", true).
// (Json only, so that a u"…" literal goes to the text overload.)
template <class J>
requires std::same_as<J, Json>
double parseAmount(const J& value);
double parseAmount(QStringView text);
inline double parseAmount(double value) { return value; }

// "1 234 567.5": at most two fraction digits, halves away from zero, no trailing zeros, groups
// of three split by a plain space. "-" for an amount below zero (decided before rounding, so
// -0.004 gives "-0"); "+" for one above zero when withSign. A non-empty currency follows after
// one space, exactly as given. A value that is not finite shows as 0.
QString formatMoney(double value, QStringView currency = {}, bool withSign = false);
template <class J>
requires std::same_as<J, Json> QString formatMoney(const J& value, QStringView currency = {}, bool withSign = false);
QString formatMoney(QStringView text, QStringView currency = {}, bool withSign = false);

}  // namespace format
