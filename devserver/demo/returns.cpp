/*
 * Sets up the demo's returns on a DemoKit: it creates one book, seeds it, and connects it to the
 * stock history, the world's kept state, the routes and the reads given back to the caller. All of
 * these share the same book through shared pointers, so a document changed by a route shows at
 * once in the stock history and the reads. Seeding comes before the book is registered to be kept.
 */
#include "devserver/demo/returns.h"

#include "shared/models/json_io.h"

#include <cmath>

#include "devserver/demo/returns_parts.h"

using namespace Qt::StringLiterals;

namespace devserver {

DemoReturnsReads installDemoReturns(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse,
                                    std::shared_ptr<DemoSupplierBook> suppliers, DemoKirimReceipts receipts) {
    auto book = std::make_shared<returns::ReturnsBook>();
    // The arguments are moved in here, so from now on the warehouse, suppliers and receipts are
    // reached only through deps.
    const auto deps = std::make_shared<returns::ReturnsDeps>(
        returns::ReturnsDeps{book, std::move(warehouse), std::move(suppliers), std::move(receipts)});
    {
        returns::ReturnsContext c = deps->in(kit.world());
        returns::returnsSeed(c);
        returns::returnsSeedProposals(c);
    }
    // A posted return's lines of a product move its stock; a cancelled one is shown undone.
    demoAddStockSource(*deps->warehouse,
                       [book](qint64 shopId, qint64 productId, const QString& language, QList<DemoStockMovement>& out) {
                           for (const auto& [id, d] : book->docs) {
                               if (d.shopId != shopId) continue;
                               for (qsizetype i = 0; i < d.lines.size(); ++i) {
                                   const returns::ReturnsLine& l = d.lines[i];
                                   if (l.productId != productId || l.stockChange == 0) continue;
                                   DemoStockMovement m;
                                   // Built from document and line position, so it stays the same
                                   // between calls: the third line of document 12 gives
                                   // 4000012003. Ids stay distinct up to 1000 lines a document.
                                   m.id = 4'000'000'000 + d.id * 1000 + i + 1;
                                   m.tab = d.kind == u"customer_return" ? u"sale"_s : u"purchase"_s;
                                   m.sourceType = d.kind;
                                   m.quantity = l.stockChange;
                                   m.cancelled = d.status == u"cancelled";
                                   m.at = d.at;
                                   // The cost covers the whole line in hundredths: 100000 over 3
                                   // base units rounds to 33333, a price of 333.33. Without a
                                   // known cost or a positive quantity the price is left unset.
                                   if (l.baseQuantity > 0 && l.cost)
                                       m.unitPrice = std::round(double(*l.cost) / l.baseQuantity) / 100;
                                   const char* ru = d.kind == u"customer_return" ? "Возврат от клиента"
                                                    : d.kind == u"supplier_return" ? "Возврат поставщику"
                                                                                   : "Списание";
                                   const char* uz = d.kind == u"customer_return"   ? "Mijozdan qaytarish"
                                                    : d.kind == u"supplier_return" ? "Ta'minotchiga qaytarish"
                                                                                   : "Hisobdan chiqarish";
                                   m.note = QString::fromStdString(demoText(language, ru, uz));
                                   if (!d.reason.isEmpty()) m.note += u": "_s + d.reason;
                                   if (d.partyType == u"client") m.clientName = d.partyName;
                                   out << m;
                               }
                           }
                       });
    // Loading assigns into the existing book instead of replacing the pointer, because the stock
    // source and the routes' deps already hold that pointer.
    kit.world().keepPart(
        u"returns"_s, [book] { return returns::returnsBookJson(*book); },
        [book](const Json& j) { *book = returns::returnsBookFrom(j); });
    const QString base = u"api/mobile/shops/{shopId}/returns"_s;
    const DemoKit::ShopHandler list = returns::returnsDocumentRoutes(kit, deps, base);
    returns::returnsLinkedRoutes(kit, deps, base);

    kit.open("POST", QString::fromLatin1(demoReturnsHoldPath), [deps](DemoWorld&, const Request& r) {
        const QString ms = r.queryValue(u"ms"_s);
        // No "ms" means the default delay; a value demoId cannot read is refused and leaves the
        // hold as it was.
        const std::optional<qint64> delay = ms.isEmpty() ? std::optional<qint64>(demoReturnsHoldMs) : demoId(ms);
        if (!delay) return demoInvalid(r, "ms", "Задержка в миллисекундах", "Kechikish millisekundlarda");
        deps->book->holdNextMs = *delay;
        return Reply::json(200, Json{{"data", {{"held", true}, {"delay_ms", *delay}}}});
    });

    DemoReturnsReads reads;
    reads.list = list;
    // Walks the ordered map backwards, so the highest document id comes first. Cancelled documents
    // are included, and the captured deps keep the book alive for the caller.
    reads.documents = [deps](qint64 shopId, const QString& kind) {
        QList<Json> out;
        for (auto it = deps->book->docs.rbegin(); it != deps->book->docs.rend(); ++it)
            if (it->second.shopId == shopId && it->second.kind == kind) out << returns::returnsDocJson(it->second);
        return out;
    };
    return reads;
}

}  // namespace devserver
