#pragma once
// What the returns' files share: the book's records, the context a route works in and the
// functions one area offers the others. Only the returns' own .cpp files include it, each after
// shared/models/json_io.h: the requests between businesses keep JSON as they were sent.
#include "devserver/demo/kirim.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/returns.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>

#include "shared/models/json.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace devserver::returns {

using namespace Qt::StringLiterals;

struct ReturnsSourceLine {
    qint64 id = 0;
    qint64 productId = 0;  // 0: no warehouse product, so no stock moves
    QString productName;
    QString unitName;
    QString baseUnitName;
    double quantity = 0;
    double baseQuantity = 0;
    DemoCents unitPrice = 0;
    double discount = 0;
    double factor() const { return quantity > 0 ? baseQuantity / quantity : 1; }
};

struct ReturnsSource {
    QString kind;
    qint64 id = 0;
    qint64 at = 0;
    qint64 currencyId = demoSumId;
    QString partyType;  // "client", "supplier"
    qint64 partyId = 0;
    QString partyName;
    bool cancelled = false;
    qint64 linkedShopId = 0;  // the other business of the service, when it keeps its books here too
    QList<ReturnsSourceLine> lines;
    const ReturnsSourceLine* line(qint64 id) const {
        for (const ReturnsSourceLine& l : lines)
            if (l.id == id) return &l;
        return nullptr;
    }
};

struct ReturnsLine {
    qint64 sourceItemId = 0;
    qint64 productId = 0;
    QString productName;
    QString unitName;
    QString baseUnitName;
    QString unitMode = u"original"_s;
    QString condition = u"sellable"_s;
    double quantity = 0;
    double baseQuantity = 0;
    qint64 currencyId = demoSumId;
    std::optional<DemoCents> amount;
    std::optional<DemoCents> cost;
    std::optional<double> stockBefore;
    std::optional<double> stockAfter;
    double stockChange = 0;  // what the posting adds to the product's stock (below 0: takes)
};

struct ReturnsTotal {
    qint64 currencyId = demoSumId;
    DemoCents amount = 0;
    std::optional<DemoCents> balanceBefore;  // what the shop's counterpart owes; below 0: a credit
    std::optional<DemoCents> balanceAfter;
};

struct ReturnsRefund {
    qint64 id = 0;
    qint64 currencyId = demoSumId;
    DemoCents amount = 0;
    QString method;
    qint64 creditCurrencyId = demoSumId;
    DemoCents creditAmount = 0;
    QString rate;  // empty: paid in the return's own currency
    qint64 at = 0;
    bool cancelled = false;
    qint64 cancelledAt = 0;
    QString cancelReason;
    qint64 ledgerEntry = 0;  // a client's refund: the debt entry that takes the credit back
};

struct ReturnsDoc {
    qint64 id = 0;
    qint64 shopId = 0;
    QString kind;
    qint64 sourceId = 0;
    qint64 sourceAt = 0;
    QString partyType;
    qint64 partyId = 0;
    QString partyName;
    QString reason;
    QString status = u"posted"_s;
    qint64 at = 0;
    qint64 cancelledAt = 0;
    QString cancelReason;
    QString createdBy;
    QList<ReturnsLine> lines;
    QList<ReturnsTotal> totals;
    QList<ReturnsRefund> refunds;
    QHash<qint64, qint64> creditEntries;  // a client's return: currency -> its repayment entry
    qint64 linkedProposalId = 0;

    DemoCents refunded(qint64 currencyId) const {
        DemoCents sum = 0;
        for (const ReturnsRefund& f : refunds)
            if (!f.cancelled && f.creditCurrencyId == currencyId) sum += f.creditAmount;
        return sum;
    }
    bool hasLiveRefund() const {
        return std::any_of(refunds.begin(), refunds.end(), [](const ReturnsRefund& f) { return !f.cancelled; });
    }
};

struct ReturnsAnswer {
    QString path;
    Reply reply;
};

// A request between two businesses of the service: a return, or a refund, a reversal or a
// refund reversal that follows an accepted return. Nothing moves until the other side accepts.
struct ReturnsProposal {
    qint64 id = 0;
    QString operation = u"return"_s;
    QString status = u"pending"_s;
    qint64 initiatingShopId = 0;
    qint64 destinationShopId = 0;
    qint64 parentId = 0;
    Json payload = Json::object();   // what was proposed, without its key
    Json snapshot = Json::object();  // the return concerned, as the initiator sees it
    Json refund;                     // a refund's money, with its currencies' codes
    QString decisionReason;
    QMap<qint64, Json> documents;  // shop -> the return documents it posts on acceptance
    Json mappingPreviews = Json::array();
    QList<qint64> postedDocs;                    // what the acceptance posted, on both sides
    QList<QPair<qint64, qint64>> postedRefunds;  // a refund's acceptance: document, refund
    qint64 at = 0;
    qint64 updatedAt = 0;
};

struct ReturnsBook {
    std::map<qint64, ReturnsDoc> docs;
    std::map<qint64, ReturnsProposal> proposals;
    QHash<qint64, qint64> linkedSales;  // sale -> the business of the service that bought it
    qint64 nextProposal = 1;
    QHash<QString, ReturnsAnswer> answered;  // "shop:idempotency key" -> the first answer
    qint64 nextDoc = 1;
    qint64 nextRefund = 1;
    std::optional<qint64> holdNextMs;
};

struct ReturnsContext {
    ReturnsBook& book;
    DemoWorld& world;
    DemoWarehouse& warehouse;
    DemoSupplierBook& suppliers;
    const DemoKirimReceipts& receipts;
};

using ReturnsProductInfo = DemoStockItem;

struct ReturnsWorked {
    std::optional<Reply> error;
    ReturnsDoc doc;
};

struct ReturnsRefundAsk {
    std::optional<Reply> error;
    ReturnsRefund refund;
};

// What the routes hold: the book and the books its postings move.
struct ReturnsDeps {
    std::shared_ptr<ReturnsBook> book;
    std::shared_ptr<DemoWarehouse> warehouse;
    std::shared_ptr<DemoSupplierBook> suppliers;
    DemoKirimReceipts receipts;
    ReturnsContext in(DemoWorld& w) const { return ReturnsContext{*book, w, *warehouse, *suppliers, receipts}; }
};

// ---- returns_common.cpp ----
qint64 returnsNow(const DemoWorld& w);
std::string returnsU8(const QString& s);
// Quantities keep six decimals on the wire, without trailing zeros ("2", "0.5").
std::string returnsQty(double v);
Reply returnsInvalid(const Request& r, const std::string& field, const char* ru, const char* uz);
const char* returnsRightOf(const QString& kind);
Reply returnsDeniedReply(const Request& r);
std::optional<Reply> returnsDenied(const Request& r, const DemoShop& shop, const QString& right);
// A write under its "idempotency_key": a key seen before answers its first answer again and does
// nothing; a held answer goes out late.
Reply returnsOnce(ReturnsBook& book, const DemoShop& shop, const Request& r,
                  const std::function<Reply(const Json&)>& perform);
bool returnsDone(const Reply& reply);
ReturnsDoc* returnsDocOf(ReturnsBook& book, const DemoShop& shop, const Request& r, const char* param = "docId");
Reply returnsNoDoc(const Request& r);

// ---- returns_sources.cpp ----
std::optional<ReturnsProductInfo> returnsProduct(ReturnsContext& c, qint64 shopId, qint64 productId);
QList<ReturnsProductInfo> returnsProducts(ReturnsContext& c, qint64 shopId);
QList<ReturnsSource> returnsSales(ReturnsContext& c, qint64 shopId);
QList<ReturnsSource> returnsReceipts(ReturnsContext& c, qint64 shopId);
std::optional<ReturnsSource> returnsSource(ReturnsContext& c, qint64 shopId, const QString& kind, qint64 id);
double returnsRemaining(const ReturnsBook& book, qint64 shopId, const ReturnsSource& s, const ReturnsSourceLine& l);
Json returnsSourceJson(const ReturnsBook& book, const DemoWorld& w, qint64 shopId, const ReturnsSource& s,
                       const Request& r);

// ---- returns_documents.cpp ----
// A preview, or the common part of a posted document.
Json returnsPreviewJson(const ReturnsDoc& d);
Json returnsDocJson(const ReturnsDoc& d);
Json returnsHistoryRow(const ReturnsDoc& d);

// ---- returns_posting.cpp ----
// The document a body asks for, with every amount, stock and balance worked out; nothing is
// changed. `linked`: the body goes to another business for its consent.
ReturnsWorked returnsWork(ReturnsContext& c, const DemoShop& shop, const Request& r, const Json& body, bool linked,
                          bool checkRights = true);
// Posts a worked-out document: its stock and the counterpart's balance move.
ReturnsDoc& returnsPost(ReturnsContext& c, ReturnsDoc d, const QString& seller);
// The document cancelled: its stock and balance moved back.
void returnsUnpost(ReturnsContext& c, ReturnsDoc& d, const QString& reason);
// A refund as its form sends it: paid out in "currency_id", settling "credit_amount" of the
// return's "credit_currency_id" at "exchange_rate" when the two currencies differ.
ReturnsRefundAsk returnsRefundOf(const Request& r, const Json& body, const ReturnsDoc& d);
ReturnsRefund& returnsAddRefund(ReturnsContext& c, ReturnsDoc& d, ReturnsRefund f, const QString& seller);
void returnsCancelRefund(ReturnsContext& c, ReturnsDoc& d, ReturnsRefund& f, const QString& reason);
// The seeded book: one write-off posted before the service started, its stock already taken.
void returnsSeed(ReturnsContext& c);

// ---- returns_linked.cpp ----
// The right a shop's seller needs to act on the request.
QString returnsProposalRight(const ReturnsProposal& p, qint64 shopId);
Json returnsProposalRow(const DemoWorld& w, const ReturnsProposal& p);
Json returnsProposalJson(ReturnsContext& c, const ReturnsProposal& p, qint64 shopId, const Request& r);
ReturnsProposal* returnsProposalOf(ReturnsBook& book, const DemoShop& shop, const Request& r);
Reply returnsNoProposal(const Request& r);
// A linked return as the return form sends it: {"operation": "return", "invoice_id", "return"}.
ReturnsWorked returnsLinkedWork(ReturnsContext& c, const DemoShop& shop, const Request& r, const Json& body,
                                qint64* destination);
// POST "/linked": a linked return, or a follow-up of an accepted one.
Reply returnsPropose(ReturnsContext& c, DemoShop& shop, const Request& r, const Json& body);
// POST /linked/{id}/accept|reject|withdraw|mapping.
Reply returnsDecide(ReturnsContext& c, DemoShop& shop, const Request& r, const Json& body, const QString& action,
                    const QString& seller);
// The seeded requests from the served shop, which bought goods of the owned shop: one the owned
// shop may accept or reject, one whose lines it first maps onto its own sales.
void returnsSeedProposals(ReturnsContext& c);

// ---- returns_book.cpp ----
// The records and their counters; the held answer is a switch of the moment and starts unset.
Json returnsBookJson(const ReturnsBook& book);
// Throws on JSON that is not a saved book.
ReturnsBook returnsBookFrom(const Json& j);

// ---- returns_routes.cpp ----
// The routes, in the order they must be added: the documents' (whose list the operation reports
// read too), then those between two businesses.
DemoKit::ShopHandler returnsDocumentRoutes(DemoKit& kit, const std::shared_ptr<ReturnsDeps>& deps, const QString& base);
void returnsLinkedRoutes(DemoKit& kit, const std::shared_ptr<ReturnsDeps>& deps, const QString& base);

}  // namespace devserver::returns
