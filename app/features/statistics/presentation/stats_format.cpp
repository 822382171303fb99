/*
 * Turns amounts, quantities and currency ids into display texts. Most functions work on their
 * arguments alone; code() reads state, passing the loaded currency lists to currencyCodeIn().
 */
#include "features/statistics/presentation/stats_format.h"

#include "core/currency/currency_providers.h"
#include "core/state/ref.h"
#include "shared/format/trade_decimal.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace stats {

QString statsMoney(const std::optional<QString>& currencyCode, double amount) {
    const QString code = currencyCode.value_or(QString()).trimmed();
    // The code also decides the decimals: 1500 gives "1 500" for UZS but "1 500.00" for USD.
    const QString money = format::formatTradeMoney(format::TradeValue(amount), code);
    return code.isEmpty() ? money : money + u' ' + code;
}

QString statsQty(double quantity) { return format::formatTradeQuantity(format::TradeValue(quantity), u" "); }

double roundWhole(double amount) {
    const double r = std::round(amount);  // halves away from zero
    return r == 0 ? 0.0 : r;              // no "-0"
}

QString signedStatsMoney(const std::optional<QString>& currencyCode, double amount) {
    // The sign comes from the rounded amount, so -0.4 gets none.
    const double rounded = roundWhole(amount);
    const QString sign = rounded > 0 ? u"+"_s : rounded < 0 ? u"\u2212"_s : QString();
    return sign + statsMoney(currencyCode, std::abs(rounded));
}

std::optional<QString> currencyCodeIn(const QList<CurrencyInfo>& shopCurrencies,
                                      const QList<CurrencyInfo>& allCurrencies, qint64 currencyId) {
    // A blank code counts as missing and the search goes on; a code found is returned untrimmed.
    for (const QList<CurrencyInfo>* list : {&shopCurrencies, &allCurrencies})
        for (const CurrencyInfo& c : *list)
            if (c.id == currencyId && c.code && !c.code->trimmed().isEmpty()) return c.code;
    return std::nullopt;
}

std::optional<QString> code(const Ref& ref, qint64 currencyId) {
    // Both lists are watched whichever holds the code; one without a value counts as empty.
    const QList<CurrencyInfo> shop = ref.watch(shopCurrenciesProvider).valueOr({});
    const QList<CurrencyInfo> all = ref.watch(allCurrenciesProvider).valueOr({});
    return currencyCodeIn(shop, all, currencyId);
}

}  // namespace stats
