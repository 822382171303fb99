#include "devserver/demo/returns.h"

#include "shared/models/json_io.h"

#include "devserver/demo/returns_parts.h"

using namespace Qt::StringLiterals;

namespace devserver {

DemoReturnsReads installDemoReturns(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse,
                                    std::shared_ptr<DemoSupplierBook> suppliers, DemoKirimReceipts receipts) {
    auto book = std::make_shared<returns::ReturnsBook>();
    const auto deps = std::make_shared<returns::ReturnsDeps>(
        returns::ReturnsDeps{book, std::move(warehouse), std::move(suppliers), std::move(receipts)});
    {
        returns::ReturnsContext c = deps->in(kit.world());
        returns::returnsSeed(c);
        returns::returnsSeedProposals(c);
    }
    kit.world().keepPart(
        u"returns"_s, [book] { return returns::returnsBookJson(*book); },
        [book](const Json& j) { *book = returns::returnsBookFrom(j); });
    const QString base = u"api/mobile/shops/{shopId}/returns"_s;
    const DemoKit::ShopHandler list = returns::returnsDocumentRoutes(kit, deps, base);
    returns::returnsLinkedRoutes(kit, deps, base);

    kit.open("POST", QString::fromLatin1(demoReturnsHoldPath), [deps](DemoWorld&, const Request& r) {
        const QString ms = r.queryValue(u"ms"_s);
        const std::optional<qint64> delay = ms.isEmpty() ? std::optional<qint64>(demoReturnsHoldMs) : demoId(ms);
        if (!delay) return demoInvalid(r, "ms", "Задержка в миллисекундах", "Kechikish millisekundlarda");
        deps->book->holdNextMs = *delay;
        return Reply::json(200, Json{{"data", {{"held", true}, {"delay_ms", *delay}}}});
    });

    DemoReturnsReads reads;
    reads.list = list;
    reads.documents = [deps](qint64 shopId, const QString& kind) {
        QList<Json> out;
        for (auto it = deps->book->docs.rbegin(); it != deps->book->docs.rend(); ++it)
            if (it->second.shopId == shopId && it->second.kind == kind) out << returns::returnsDocJson(it->second);
        return out;
    };
    return reads;
}

}  // namespace devserver
