// The returns book as the world keeps it across a restart.
#include "shared/models/json_io.h"

#include "devserver/demo/returns_parts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace devserver::returns {
namespace {

// An absent value becomes an explicit null under its key, so an unknown cost (null) stays distinct
// from a cost of 0.
template <class T>
Json returnsKeptOptional(const std::optional<T>& v) {
    return v ? Json(*v) : Json();
}

// The counterpart of returnsKeptOptional: null gives nullopt, anything else must convert to T. A
// missing key is not the same as null; at() throws for it.
template <class T>
std::optional<T> returnsOptionalFrom(const Json& j, const char* key) {
    const Json& v = j.at(key);
    return v.is_null() ? std::nullopt : std::optional<T>(v.get<T>());
}

// The JSON string holds UTF-8, which fromStdString decodes, so Cyrillic names and reasons survive.
// A null or a number under the key throws rather than becoming an empty text.
QString returnsTextFrom(const Json& j, const char* key) { return QString::fromStdString(j.at(key).get<std::string>()); }

// Hash keys in order, so that the same book is always written the same way.
template <class K, class V>
QList<K> returnsSortedKeys(const QHash<K, V>& hash) {
    // Qt seeds its hashes per process, so keys() alone could give another order after each
    // restart.
    QList<K> keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// returnsLineFrom reads these same keys, and each of them with at(), so the two functions must
// change together. A field added to both also makes a book saved without it fail to load, unless
// the reader allows for the missing key.
Json returnsKeptLine(const ReturnsLine& l) {
    return Json{{"source_item_id", l.sourceItemId},
                {"product_id", l.productId},
                {"product_name", returnsU8(l.productName)},
                {"unit_name", returnsU8(l.unitName)},
                {"base_unit_name", returnsU8(l.baseUnitName)},
                {"unit_mode", returnsU8(l.unitMode)},
                {"condition", returnsU8(l.condition)},
                {"quantity", l.quantity},
                {"base_quantity", l.baseQuantity},
                {"currency_id", l.currencyId},
                {"amount", returnsKeptOptional(l.amount)},
                {"cost", returnsKeptOptional(l.cost)},
                {"stock_before", returnsKeptOptional(l.stockBefore)},
                {"stock_after", returnsKeptOptional(l.stockAfter)},
                {"stock_change", l.stockChange}};
}

// Restores the line as it was posted, with its stock figures taken from the saved values and not
// worked out again from today's warehouse.
ReturnsLine returnsLineFrom(const Json& j) {
    ReturnsLine l;
    l.sourceItemId = j.at("source_item_id").get<qint64>();
    l.productId = j.at("product_id").get<qint64>();
    l.productName = returnsTextFrom(j, "product_name");
    l.unitName = returnsTextFrom(j, "unit_name");
    l.baseUnitName = returnsTextFrom(j, "base_unit_name");
    l.unitMode = returnsTextFrom(j, "unit_mode");
    l.condition = returnsTextFrom(j, "condition");
    l.quantity = j.at("quantity").get<double>();
    l.baseQuantity = j.at("base_quantity").get<double>();
    l.currencyId = j.at("currency_id").get<qint64>();
    l.amount = returnsOptionalFrom<DemoCents>(j, "amount");
    l.cost = returnsOptionalFrom<DemoCents>(j, "cost");
    l.stockBefore = returnsOptionalFrom<double>(j, "stock_before");
    l.stockAfter = returnsOptionalFrom<double>(j, "stock_after");
    l.stockChange = j.at("stock_change").get<double>();
    return l;
}

// A refund carries two amounts, each with its own currency id: what was refunded and what was
// credited. The rate between them is kept as text, so it comes back digit for digit with no
// rounding through a double.
Json returnsKeptRefund(const ReturnsRefund& f) {
    return Json{{"id", f.id},
                {"currency_id", f.currencyId},
                {"amount", f.amount},
                {"method", returnsU8(f.method)},
                {"credit_currency_id", f.creditCurrencyId},
                {"credit_amount", f.creditAmount},
                {"rate", returnsU8(f.rate)},
                {"at", f.at},
                {"cancelled", f.cancelled},
                {"cancelled_at", f.cancelledAt},
                {"cancel_reason", returnsU8(f.cancelReason)},
                {"ledger_entry", f.ledgerEntry}};
}

// The cancelled flag and its time are read separately; neither is derived from the other. The
// ledger entry id is only a reference, so loading a refund posts nothing.
ReturnsRefund returnsRefundFrom(const Json& j) {
    ReturnsRefund f;
    f.id = j.at("id").get<qint64>();
    f.currencyId = j.at("currency_id").get<qint64>();
    f.amount = j.at("amount").get<DemoCents>();
    f.method = returnsTextFrom(j, "method");
    f.creditCurrencyId = j.at("credit_currency_id").get<qint64>();
    f.creditAmount = j.at("credit_amount").get<DemoCents>();
    f.rate = returnsTextFrom(j, "rate");
    f.at = j.at("at").get<qint64>();
    f.cancelled = j.at("cancelled").get<bool>();
    f.cancelledAt = j.at("cancelled_at").get<qint64>();
    f.cancelReason = returnsTextFrom(j, "cancel_reason");
    f.ledgerEntry = j.at("ledger_entry").get<qint64>();
    return f;
}

// Nests everything that belongs to the document inside it, so lines, totals and refunds need no
// back reference. The lists start as explicit arrays, so a document without refunds writes [] and
// not null.
Json returnsKeptDoc(const ReturnsDoc& d) {
    Json lines = Json::array();
    for (const ReturnsLine& l : d.lines) lines.push_back(returnsKeptLine(l));
    Json totals = Json::array();
    for (const ReturnsTotal& t : d.totals)
        totals.push_back(Json{{"currency_id", t.currencyId},
                              {"amount", t.amount},
                              {"balance_before", returnsKeptOptional(t.balanceBefore)},
                              {"balance_after", returnsKeptOptional(t.balanceAfter)}});
    Json refunds = Json::array();
    for (const ReturnsRefund& f : d.refunds) refunds.push_back(returnsKeptRefund(f));
    // The hash maps a currency to its ledger entry. JSON object keys can only be strings, so each
    // pair becomes a small object and both ids stay numbers: currency 2 with entry 31 is written
    // as currency_id 2, entry_id 31.
    Json credits = Json::array();
    for (qint64 currency : returnsSortedKeys(d.creditEntries))
        credits.push_back(Json{{"currency_id", currency}, {"entry_id", d.creditEntries.value(currency)}});
    return Json{{"id", d.id},
                {"shop_id", d.shopId},
                {"kind", returnsU8(d.kind)},
                {"source_id", d.sourceId},
                {"source_at", d.sourceAt},
                {"party_type", returnsU8(d.partyType)},
                {"party_id", d.partyId},
                {"party_name", returnsU8(d.partyName)},
                {"reason", returnsU8(d.reason)},
                {"status", returnsU8(d.status)},
                {"at", d.at},
                {"cancelled_at", d.cancelledAt},
                {"cancel_reason", returnsU8(d.cancelReason)},
                {"created_by", returnsU8(d.createdBy)},
                {"lines", lines},
                {"totals", totals},
                {"refunds", refunds},
                {"credit_entries", credits},
                {"linked_proposal_id", d.linkedProposalId}};
}

// Lists are refilled in their saved order. That matters for the lines: installDemoReturns builds
// the ids of stock movements from a line's position, so a changed order would give old movements
// other ids.
ReturnsDoc returnsDocFrom(const Json& j) {
    ReturnsDoc d;
    d.id = j.at("id").get<qint64>();
    d.shopId = j.at("shop_id").get<qint64>();
    d.kind = returnsTextFrom(j, "kind");
    d.sourceId = j.at("source_id").get<qint64>();
    d.sourceAt = j.at("source_at").get<qint64>();
    d.partyType = returnsTextFrom(j, "party_type");
    d.partyId = j.at("party_id").get<qint64>();
    d.partyName = returnsTextFrom(j, "party_name");
    d.reason = returnsTextFrom(j, "reason");
    d.status = returnsTextFrom(j, "status");
    d.at = j.at("at").get<qint64>();
    d.cancelledAt = j.at("cancelled_at").get<qint64>();
    d.cancelReason = returnsTextFrom(j, "cancel_reason");
    d.createdBy = returnsTextFrom(j, "created_by");
    for (const Json& l : j.at("lines")) d.lines << returnsLineFrom(l);
    // The values are matched to ReturnsTotal by position, not by name. Reordering its fields would
    // swap the balances before and after without a compile error, as both have the same type.
    for (const Json& t : j.at("totals"))
        d.totals << ReturnsTotal{t.at("currency_id").get<qint64>(), t.at("amount").get<DemoCents>(),
                                 returnsOptionalFrom<DemoCents>(t, "balance_before"),
                                 returnsOptionalFrom<DemoCents>(t, "balance_after")};
    for (const Json& f : j.at("refunds")) d.refunds << returnsRefundFrom(f);
    for (const Json& e : j.at("credit_entries"))
        d.creditEntries.insert(e.at("currency_id").get<qint64>(), e.at("entry_id").get<qint64>());
    d.linkedProposalId = j.at("linked_proposal_id").get<qint64>();
    return d;
}

// Payload, snapshot, refund, the document bodies and the mapping previews are already JSON and go
// in unchanged, whatever their shape. Only the fields around them are converted.
Json returnsKeptProposal(const ReturnsProposal& p) {
    Json documents = Json::array();
    for (auto it = p.documents.constBegin(); it != p.documents.constEnd(); ++it)
        documents.push_back(Json{{"shop_id", it.key()}, {"bodies", *it}});
    Json refunds = Json::array();
    // Each posted refund is saved with its document id, as the refunds themselves are stored
    // inside their documents.
    for (const auto& [doc, refund] : p.postedRefunds) refunds.push_back(Json{{"doc_id", doc}, {"refund_id", refund}});
    return Json{{"id", p.id},
                {"operation", returnsU8(p.operation)},
                {"status", returnsU8(p.status)},
                {"initiating_shop_id", p.initiatingShopId},
                {"destination_shop_id", p.destinationShopId},
                {"parent_id", p.parentId},
                {"payload", p.payload},
                {"snapshot", p.snapshot},
                {"refund", p.refund},
                {"decision_reason", returnsU8(p.decisionReason)},
                {"documents", documents},
                {"mapping_previews", p.mappingPreviews},
                {"posted_docs", Json(std::vector<qint64>(p.postedDocs.begin(), p.postedDocs.end()))},
                {"posted_refunds", refunds},
                {"at", p.at},
                {"updated_at", p.updatedAt}};
}

// The embedded JSON values are copied as they stand, so a null refund stays null; their keys must
// still be present. Their contents are not checked here, and a wrong shape would show only where
// they are used.
ReturnsProposal returnsProposalFrom(const Json& j) {
    ReturnsProposal p;
    p.id = j.at("id").get<qint64>();
    p.operation = returnsTextFrom(j, "operation");
    p.status = returnsTextFrom(j, "status");
    p.initiatingShopId = j.at("initiating_shop_id").get<qint64>();
    p.destinationShopId = j.at("destination_shop_id").get<qint64>();
    p.parentId = j.at("parent_id").get<qint64>();
    p.payload = j.at("payload");
    p.snapshot = j.at("snapshot");
    p.refund = j.at("refund");
    p.decisionReason = returnsTextFrom(j, "decision_reason");
    for (const Json& d : j.at("documents")) p.documents.insert(d.at("shop_id").get<qint64>(), d.at("bodies"));
    p.mappingPreviews = j.at("mapping_previews");
    for (const Json& id : j.at("posted_docs")) p.postedDocs << id.get<qint64>();
    for (const Json& f : j.at("posted_refunds"))
        p.postedRefunds << QPair<qint64, qint64>{f.at("doc_id").get<qint64>(), f.at("refund_id").get<qint64>()};
    p.at = j.at("at").get<qint64>();
    p.updatedAt = j.at("updated_at").get<qint64>();
    return p;
}

}  // namespace

// Gathers the book into one JSON value without changing it. Documents and proposals go out as
// plain arrays, since each carries the id that returnsBookFrom uses as its map key. A pending
// holdNextMs is not written, so a requested delay does not survive a restart.
Json returnsBookJson(const ReturnsBook& book) {
    Json docs = Json::array();
    for (const auto& [id, d] : book.docs) docs.push_back(returnsKeptDoc(d));
    Json proposals = Json::array();
    for (const auto& [id, p] : book.proposals) proposals.push_back(returnsKeptProposal(p));
    Json linkedSales = Json::array();
    for (qint64 sale : returnsSortedKeys(book.linkedSales))
        linkedSales.push_back(Json{{"sale_id", sale}, {"shop_id", book.linkedSales.value(sale)}});
    // The first answer to every key: a write resent after a restart must not be done twice.
    Json answered = Json::array();
    for (const QString& key : returnsSortedKeys(book.answered)) {
        const ReturnsAnswer& a = book.answered[key];
        // With exceptions turned off, a body that is not JSON, an empty one included, gives a
        // discarded value instead of a throw. Only that one answer is then left out and the rest
        // of the book is still saved.
        const Json body = Json::parse(a.reply.body.begin(), a.reply.body.end(), nullptr, false);
        if (body.is_discarded()) continue;
        answered.push_back(
            Json{{"key", returnsU8(key)}, {"path", returnsU8(a.path)}, {"status", a.reply.status}, {"body", body}});
    }
    // The counters are saved rather than worked out from the highest id. A counter that fell
    // behind could hand out an id already in use, and the new document would then replace the old
    // one in the map.
    return Json{{"docs", docs},
                {"proposals", proposals},
                {"linked_sales", linkedSales},
                {"answered", answered},
                {"next_doc", book.nextDoc},
                {"next_refund", book.nextRefund},
                {"next_proposal", book.nextProposal}};
}

// Fills a fresh book and returns it only when complete. A missing key or a wrong type throws on
// the way, before the loader in installDemoReturns assigns the result, so the running book is
// never left half loaded.
ReturnsBook returnsBookFrom(const Json& j) {
    ReturnsBook book;
    for (const Json& d : j.at("docs")) {
        ReturnsDoc doc = returnsDocFrom(d);
        // std::move is only a cast here, so doc.id is still readable as the key; the contents move
        // at the assignment. If an id occurred twice, the later document would win.
        book.docs[doc.id] = std::move(doc);
    }
    for (const Json& p : j.at("proposals")) {
        ReturnsProposal proposal = returnsProposalFrom(p);
        book.proposals[proposal.id] = std::move(proposal);
    }
    for (const Json& s : j.at("linked_sales"))
        book.linkedSales.insert(s.at("sale_id").get<qint64>(), s.at("shop_id").get<qint64>());
    // The reply is rebuilt from its status and body. Each answer goes back under its own key with
    // the path it was given for, so a resent write can find it.
    for (const Json& a : j.at("answered"))
        book.answered.insert(
            returnsTextFrom(a, "key"),
            ReturnsAnswer{returnsTextFrom(a, "path"), Reply::json(a.at("status").get<int>(), a.at("body"))});
    book.nextDoc = j.at("next_doc").get<qint64>();
    book.nextRefund = j.at("next_refund").get<qint64>();
    book.nextProposal = j.at("next_proposal").get<qint64>();
    return book;
}

}  // namespace devserver::returns
