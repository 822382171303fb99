// Feeds any text (and any JSON value) to the exact trade-decimal helpers. Beyond "no crash, no
// undefined behaviour" it checks two promises: a text that requireTradeDecimal accepts comes back
// unchanged, and shows as grouped digits with exactly two decimals.
#include "shared/format/trade_decimal.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void expect(bool ok) {
    if (!ok) std::abort();
}

void formatAll(const format::TradeValue& value) {
    static const QRegularExpression twoDecimals(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{2}$"));
    const QString& text = value.text();
    (void)format::formatTradeDisplayDecimal(value);
    (void)format::formatTradeQuantity(value, u" ");
    (void)format::formatTradeMoney(value, u"UZS");
    (void)format::formatTradeMoney(value, u"USD");
    (void)format::formatTradeMoney(value);
    (void)format::formatTradeProductExpression(text, u"UZS");
    (void)format::tradeInputDecimal(text);
    for (const bool allowZero : {false, true}) {
        const format::DecimalResult checked = format::requireTradeDecimal(text, allowZero);
        if (!checked.isOk()) continue;
        expect(checked.value() == text);
        expect(twoDecimals.match(format::formatTradeDisplayDecimal(value)).hasMatch());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    formatAll(format::TradeValue(text));
    const Json value = Json::parse(data, data + size, nullptr, false);
    if (!value.is_discarded()) formatAll(format::TradeValue::fromJson(value));
    return 0;
}
