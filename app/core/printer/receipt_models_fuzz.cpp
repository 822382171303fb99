// Feeds debt records of any shape to the receipt reader and every rule derived from it. A record
// is read or refused with ParseError, nothing else; a read receipt answers every derived value,
// its tables hold each line exactly once, and its lines lay out within the receipt's columns.
#include "core/printer/receipt_line_composer.h"
#include "core/printer/receipt_models.h"

#include "core/network/parse_error.h"

#include "shared/models/json_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void expectReceipt(bool ok) {
    if (!ok) std::abort();
}

void checkLines(const QStringList& lines, int width) {
    expectReceipt(!lines.isEmpty());
    for (const QString& line : lines) expectReceipt(line.size() <= width);
}

void deriveAll(const ReceiptData& r) {
    const QList<ReceiptCurrencyTotal> totals = r.currencyTotals();
    (void)r.hasStructuredItems();
    (void)r.discountDisplay();
    QList<int> seen(r.items.size(), 0);
    for (const ReceiptItemTable& t : r.itemTables()) {
        expectReceipt(!t.indexes.isEmpty());
        for (const int i : t.indexes) ++seen[i];
        (void)r.discountFor(t.currencyId);
        (void)r.jamiFor(t.currencyId, QString());
    }
    for (const int n : seen) expectReceipt(n == 1);
    for (const ReceiptCurrencyTotal& t : totals) (void)t.display();
    for (int i = 0; i < r.items.size(); ++i) {
        const ReceiptItem& item = r.items[i];
        const ReceiptCells cells = item.columns(r.currencyCode);
        const QString name = item.displayName(i, r.currencyCode);
        expectReceipt(!name.isEmpty());
        (void)item.tableName(i, r.currencyCode);
        (void)item.breakdown(i, r.currencyCode);
        (void)item.formatResult(cells.sum, r.isMultiCurrency());
        checkLines(ReceiptLineComposer::item(name, QStringLiteral(" 1. "), cells.sum, 32), 32);
        checkLines(ReceiptLineComposer::labelValue(name, cells.price, 48), 48);
    }
    if (r.description) checkLines(ReceiptLineComposer::wrap(*r.description, 32, 7), 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Json value = Json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;
    try {
        deriveAll(ReceiptData::fromDebtJson(value));
    } catch (const ParseError&) {}
    return 0;
}
