#pragma once
// Money, quantity and currency-code texts shared by the statistics tabs.
#include "core/currency/currency_models.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class Ref;

namespace stats {

// The amount as trade money for the trimmed code, then a blank and that code; without a code
// the money text alone.
QString statsMoney(const std::optional<QString>& currencyCode, double amount);
// A quantity with blanks between digit groups and no decimals for a whole number.
QString statsQty(double quantity);
// Whole units, halves away from zero: the summaries round before they format.
double roundWhole(double amount);
// "+" above 0, the minus sign U+2212 below, nothing at 0, then statsMoney of the absolute value,
// rounded to whole units.
QString signedStatsMoney(const std::optional<QString>& currencyCode, double amount);

// The code of a currency: among the shop's currencies first, then the catalogue (also when the
// shop's entry has no code); none when neither has one.
std::optional<QString> currencyCodeIn(const QList<CurrencyInfo>& shopCurrencies,
                                      const QList<CurrencyInfo>& allCurrencies, qint64 currencyId);
// The same over the loaded lists, watching both so that a build runs again when they arrive.
std::optional<QString> code(const Ref& ref, qint64 currencyId);

}  // namespace stats
