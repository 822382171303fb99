#pragma once
// The demo service's goods receipt: posted receipts and their delivery groups, drafts, the
// shop's dollar rate, invoice scans and the import of another shop's waybill (or of an order
// fulfilled by a supplier shop). A posting raises the warehouse's stock and what the shop owes
// its supplier; the book is kept with the world (part "goods_receipts").
// Demo control, the phone finishing a scan: curl -X POST 'http://127.0.0.1:8765/demo/kirim/phone-draft?lines=3&shop=1'
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace devserver {

class DemoKit;
class DemoSupplierBook;
struct DemoWarehouse;

// The seeded owned shop's suppliers and receipts, as the tests name them.
inline constexpr qint64 demoKirimSupplierWithBalances = 1;
inline constexpr qint64 demoKirimSharedGroup = 1;  // two receipts in one delivery
inline constexpr qint64 demoKirimCancelledInvoice = 5;
inline constexpr qint64 demoKirimOwingInvoice = 3;
inline constexpr qint64 demoKirimSoldInvoice = 4;  // sold lines, cost locked
// A draft of a shop that no demo account has: "/kirim/drafts/4?shop=9" is refused.
inline constexpr qint64 demoKirimForeignShopId = 9;
inline constexpr qint64 demoKirimForeignDraft = 4;
// How long a scan "thinks".
inline constexpr qint64 demoKirimScanMs = 3000;
// The demo control above: a scanned draft as the phone saves it, announced on the user's
// notification channel. For the bearer token's user, else the demo account; "shop" defaults to
// the owned shop, "lines" (1 to 20) to 3. Answers 201 with the draft's summary.
inline constexpr const char* demoKirimPhoneDraftPath = "demo/kirim/phone-draft";

// The waybill token of a demo sale, letters and digits only: its receipt's QR link ends in it,
// and any shop but the one that sold imports the sale with it.
QString demoNakladnoyToken(qint64 shopId, qint64 saleId);

// A posted goods receipt as another demo reads it (the returns' sources): each line with what
// went into stock, in the product's base unit.
struct DemoKirimReceiptLine {
    qint64 id = 0;
    qint64 productId = 0;  // 0: a line without a warehouse product
    QString name;
    QString unitName;
    double quantity = 0;
    double baseQuantity = 0;
    double price = 0;
    QString discount;
};
struct DemoKirimReceipt {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 currencyId = 0;
    std::optional<qint64> supplierId;
    QString supplierName;
    bool cancelled = false;
    qint64 at = 0;
    QList<DemoKirimReceiptLine> lines;
};
// A shop's receipts, oldest first, as they stand when asked.
using DemoKirimReceipts = std::function<QList<DemoKirimReceipt>(qint64 shopId)>;

// Its postings move the balances of the suppliers' book, which it shares with the suppliers demo.
// Answers the reader of its receipts.
DemoKirimReceipts installDemoKirim(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse,
                                   std::shared_ptr<DemoSupplierBook> suppliers);

}  // namespace devserver
