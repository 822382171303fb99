// Feeds any text (and any JSON value) to the amount readers and formatters, which work on binary
// doubles on purpose. Beyond "no crash, no undefined behaviour" it checks the layout promise:
// at most two fraction digits, groups split by plain spaces, never a comma.
#include "shared/format/money_format.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void expect(bool ok) {
    if (!ok) std::abort();
}

void expectLaidOut(const QString& shown) {
    static const QRegularExpression layout(QStringLiteral("^[+-]?[0-9]{1,3}( [0-9]{3})*(\\.[0-9]{1,2})?$"));
    expect(layout.match(shown).hasMatch());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const double amount = format::parseAmount(QStringView(text));
    expectLaidOut(format::formatMoney(amount));
    expectLaidOut(format::formatMoney(amount, {}, true));
    expectLaidOut(format::formatMoney(QStringView(text), {}, true));
    (void)format::formatMoney(amount, u"UZS");

    const Json value = Json::parse(data, data + size, nullptr, false);
    if (!value.is_discarded()) {
        expectLaidOut(format::formatMoney(format::parseAmount(value)));
        expectLaidOut(format::formatMoney(value));
    }
    return 0;
}
