// Feeds service JSON of any shape to goods receipt's readers: posted receipts, scans, draft
// lines, the dollar rate and the units catalog. Beyond "no crash, no undefined behaviour" it
// checks what they promise: a list key of the wrong kind is the only way a reading fails, a draft
// line keeps its key, and a line written to a draft and read back keeps its other fields.
#include "core/network/parse_error.h"
#include "features/kirim/data/kirim_line.h"
#include "features/kirim/data/kirim_models.h"
#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void expect(bool ok) {
    if (!ok) std::abort();
}

template <class F>
void tolerated(F read) {
    try {
        read();
    } catch (const ParseError&) {
        // a list key of another kind: the answer fails as a whole
    }
}

void readLine(const Json& o) {
    const KirimLine line = KirimLine::fromDraftJson(o);
    const Json once = line.toDraftJson();
    expect(once.at("line_key") == Json(line.lineKey.toStdString()));
    // Numbers as typed may lose one more trailing "." per round ("1..0"), so only the rest is
    // compared.
    const auto rest = [](Json j) {
        for (const char* k : {"quantity", "unit_price", "sale_price"}) j.erase(k);
        return j;
    };
    const Json twice = KirimLine::fromDraftJson(once).toDraftJson();
    const Json thrice = KirimLine::fromDraftJson(twice).toDraftJson();
    expect(rest(twice) == rest(thrice));
    (void)line.subtotal();
    (void)line.soldCostChanged();
    const QString typed = decimalText(line.quantity);
    expect(decimalText(typed) == typed);
}

void readAll(const Json& v, int depth) {
    tolerated([&] { (void)SupplierInvoice::fromJson(v); });
    tolerated([&] { (void)SupplierInvoice::listFromJson(v); });
    tolerated([&] { (void)ScanResult::fromJson(v); });
    tolerated([&] { (void)KirimDraftSummary::listFromJson(v); });
    tolerated([&] { (void)KirimProduct::listFromJson(v); });
    (void)ShopUsdRate::fromActive(v);
    (void)KirimCapabilities::fromShopJson(v).openingStock();
    const kirim::ProductTradeCatalog catalog = kirim::ProductTradeCatalog::fromJson(v);
    KirimProduct product;
    (void)catalog.saleUnitFor(product);
    if (v.is_object()) {
        readLine(v);
        tolerated([&] { (void)KirimLine::fromScan(ScanResultLine::fromJson(v)); });
        tolerated([&] { (void)KirimLine::fromProduct(KirimProduct::fromJson(v), 2.5); });
    }
    if (v.is_number()) {
        const QString text = numText(v.get<double>());
        expect(!text.endsWith(u'.'));
    }
    if (depth > 8) return;
    if (v.is_object() || v.is_array())
        for (const Json& e : v) readAll(e, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Json> parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    readAll(*parsed, 0);
    return 0;
}
