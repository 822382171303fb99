#pragma once
// The demo service's returns: customer returns from the shops' sales, supplier returns from
// their goods receipts and write-offs of warehouse stock, each worked out in a preview before it
// is posted; refunds and cancellations on a posted document; returns between the two demo shops
// that the other side accepts, rejects or maps onto its own sales. A posted return moves the
// warehouse's stock (a damaged customer return does not add to it) and the client's debt or the
// supplier's balance; a refund or a cancellation moves them back.
//
// Every write carries "idempotency_key": a key seen before answers its first answer again and
// does nothing. "/operations/reconcile" answers "completed" for a key whose write took effect and
// "abandoned" for one that was refused or never seen; "/linked/reconcile" carries the write
// itself, so for a key never seen it performs that write as a resend would, and answers
// "completed" when it took effect, "abandoned" when it was refused.
//
// Demo control, the next write's answer lost to the client's receive time-out:
//   curl -X POST 'http://127.0.0.1:8765/demo/returns/hold-next-write'
// The next returns write (any POST with an idempotency key) is carried out and recorded at once,
// but answered only demoReturnsHoldMs later ("ms" in the query sets another delay), long after
// the program gave up waiting; its status check then finds it completed.
//
// Sources: a customer return's are the shop's sales (a till's sale names its products and units
// in its receipt; an older one is matched to a warehouse product of the same name and unit), a
// supplier return's its goods receipts. A cancelled one, or one returned in full, is not
// available; a sale to a client that is another business of the service, and the owned shop's
// newest sale of a warehouse product (the served shop bought it), go back only through a request
// to that business. Write-offs cost what the product last cost; a product without a known cost
// states none.
//
// The book is kept with the shared world ("returns"): its documents, requests, the answers given
// to keys and the counters outlive a restart. What its postings wrote into the ledger, the
// warehouse and the suppliers' balances stays where those are kept.
#include "devserver/demo/kirim.h"
#include "devserver/demo/kit.h"
#include "shared/models/json.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

namespace devserver {

class DemoSupplierBook;
struct DemoWarehouse;

// The program's REST client gives up after 60 s without a byte.
inline constexpr qint64 demoReturnsHoldMs = 65'000;
inline constexpr const char* demoReturnsHoldPath = "demo/returns/hold-next-write";

// The seeded book, as the tests name it.
inline constexpr qint64 demoReturnsSeededWriteOff = 1;  // a posted write-off of the owned shop
// Linked requests between the two demo shops, both sent by the served shop to the owned one.
inline constexpr qint64 demoReturnsPendingRequest = 1;  // the owned shop may accept or reject it
inline constexpr qint64 demoReturnsMappingRequest = 2;  // waits for the owned shop's line mapping

// What the operation reports read of the book: its documents of one kind with their items,
// newest first, and the list route as the returns page asks it.
struct DemoReturnsReads {
    std::function<QList<Json>(qint64 shopId, const QString& kind)> documents;
    DemoKit::ShopHandler list;
};

DemoReturnsReads installDemoReturns(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse,
                                    std::shared_ptr<DemoSupplierBook> suppliers, DemoKirimReceipts receipts);

}  // namespace devserver
