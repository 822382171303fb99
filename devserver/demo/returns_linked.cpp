// Returns between two businesses of the service: requests, their follow-ups and decisions.
#include "shared/models/json_io.h"

#include "devserver/demo/returns_parts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace devserver::returns {
namespace {

// One side's customer return is the other side's supplier return. Whatever is not a customer
// return maps to one.
QString returnsMirror(const QString& kind) {
    return kind == u"customer_return" ? u"supplier_return"_s : u"customer_return"_s;
}

QString returnsShopName(const DemoWorld& w, qint64 shopId) {
    const DemoShop* s = w.shop(shopId);
    return s ? s->name : QString();
}

// The return kind the request is for this shop.
QString returnsOwnKind(const ReturnsProposal& p, qint64 shopId) {
    // The snapshot is written from the initiator's side, so its kind holds as it stands for that
    // shop and must be turned round for the other.
    const QString kind = demoField(p.snapshot, "kind");
    return shopId == p.initiatingShopId ? kind : returnsMirror(kind);
}

// Finds a child of the proposal by operation and status. The result points into the book and is
// null when there is none, so callers can also use it as a yes or no.
const ReturnsProposal* returnsFollowUp(const ReturnsBook& book, const ReturnsProposal& p, const QString& operation,
                                       const QStringList& statuses) {
    for (const auto& [id, f] : book.proposals)
        if (f.parentId == p.id && f.operation == operation && statuses.contains(f.status)) return &f;
    return nullptr;
}

// What of an accepted return is left to refund, per currency, in hundredths.
QMap<qint64, DemoCents> returnsProposalRefundable(const ReturnsBook& book, const ReturnsProposal& p) {
    // Starts from the snapshot's totals and takes off the refunds asked for so far. A total of
    // 100.00 with 30.00 accepted and 20.00 pending leaves 10000 - 3000 - 2000 = 5000.
    QMap<qint64, DemoCents> left;
    for (const Json& t : p.snapshot.value("totals", Json::array()))
        if (const std::optional<qint64> cur = demoIdField(t, "currency_id"))
            left[*cur] += demoCents(t.value("amount", Json())).value_or(0);
    // Pending refunds count as well, otherwise two open requests could together ask for more than
    // the return is worth. Rejected, withdrawn and cancelled ones free their amount again.
    for (const auto& [id, f] : book.proposals) {
        if (f.parentId != p.id || f.operation != u"refund" || (f.status != u"accepted" && f.status != u"pending"))
            continue;
        // The credit side is what counts against the return: a refund paid in one currency but
        // credited in another reduces the credited one. Without credit fields the paid currency
        // and amount are used.
        const qint64 cur =
            demoIdField(f.refund, "credit_currency_id").value_or(demoIdField(f.refund, "currency_id").value_or(0));
        const Json credit =
            f.refund.contains("credit_amount") ? f.refund["credit_amount"] : f.refund.value("amount", Json());
        // This may go below zero or add a currency the snapshot lacks, so callers test for more
        // than zero or clamp the result.
        left[cur] -= demoCents(credit).value_or(0);
    }
    return left;
}

// The one place that decides what a shop may do with a proposal. The JSON shows this list, and
// returnsDecide and returnsPropose check against it, so a change here alters both what is offered
// and what is accepted.
QStringList returnsActions(const ReturnsBook& book, const ReturnsProposal& p, qint64 shopId) {
    const bool initiator = shopId == p.initiatingShopId;
    QStringList actions;
    if (p.status == u"pending")
        actions << (initiator ? QStringList{u"withdraw"_s} : QStringList{u"accept"_s, u"reject"_s});
    // As for a pending request, except that the receiving shop must map the lines before it can
    // accept.
    if (p.status == u"needs_mapping")
        actions << (initiator ? QStringList{u"withdraw"_s} : QStringList{u"mapping"_s, u"reject"_s});
    // The follow-ups below build on posted documents, which exist only after acceptance.
    if (p.status != u"accepted") return actions;
    const QStringList open{u"pending"_s, u"needs_mapping"_s};
    if (p.operation == u"return") {
        // An accepted refund bars undoing the return. When that refund is reversed its status
        // turns to "cancelled", it no longer matches here, and the reversal is offered again.
        const bool refunded = returnsFollowUp(book, p, u"refund"_s, {u"accepted"_s});
        if (!refunded && !returnsFollowUp(book, p, u"reversal"_s, open)) actions << u"propose_reversal"_s;
        const QMap<qint64, DemoCents> left = returnsProposalRefundable(book, p);
        if (std::any_of(left.begin(), left.end(), [](DemoCents c) { return c > 0; })) actions << u"propose_refund"_s;
    } else if (p.operation == u"refund" && !returnsFollowUp(book, p, u"refund_reversal"_s, open)) {
        // One open reversal at a time; once it is accepted the refund itself is cancelled and no
        // longer gets this far.
        actions << u"propose_refund_reversal"_s;
    }
    return actions;
}

// Offers the shop's ten newest documents that are not cancelled, sales for a customer return and
// receipts otherwise, as candidates for mapping.
Json returnsCounterpartSources(ReturnsContext& c, qint64 shopId, const QString& kind, const Request& r) {
    QList<ReturnsSource> all = kind == u"customer_return" ? returnsSales(c, shopId) : returnsReceipts(c, shopId);
    // Newest first; the order matters because the loop stops at ten.
    std::stable_sort(all.begin(), all.end(),
                     [](const ReturnsSource& a, const ReturnsSource& b) { return a.at > b.at; });
    Json out = Json::array();
    for (const ReturnsSource& s : all) {
        if (s.cancelled) continue;
        out.push_back(returnsSourceJson(c.book, c.world, shopId, s, r));
        if (out.size() == 10) break;
    }
    return out;
}

Reply returnsNotNow(const Request& r) {
    return demoMessage(r, 422, "Это действие сейчас недоступно", "Bu amal hozir mavjud emas");
}

// The initiator's view of a worked-out return: what it proposes, without the stock and balances
// that only its own books know.
Json returnsSnapshotOf(const ReturnsDoc& d) {
    Json j = returnsPreviewJson(d);
    for (Json& item : j["items"]) {
        item.erase("current_stock");
        item.erase("stock_after");
        item["product_id"] = nullptr;  // the initiator's own products mean nothing to the other side
    }
    for (Json& t : j["totals"]) {
        t.erase("balance_before");
        t.erase("balance_after");
    }
    return j;
}

// The other side says yes: only now stock, balances and money move, on both sides.
std::optional<Reply> returnsAccept(ReturnsContext& c, ReturnsProposal& p, const Request& r, const QString& seller) {
    if (p.operation == u"return") {
        // Every document is worked out before the first one is posted. If the second shop's
        // document fails, the first shop's books have not moved and the proposal keeps its status.
        QList<ReturnsDoc> worked;
        for (auto it = p.documents.constBegin(); it != p.documents.constEnd(); ++it) {
            const DemoShop* shop = c.world.shop(it.key());
            if (!shop) continue;
            for (const Json& body : *it) {
                // The initiator's side was allowed when it was proposed.
                ReturnsWorked w = returnsWork(c, *shop, r, body, true, false);
                if (w.error) return *w.error;
                // Set before posting, so that the stored document already refuses direct refunds
                // and cancellation.
                w.doc.linkedProposalId = p.id;
                worked << w.doc;
            }
        }
        // The ids are kept because a later refund or reversal finds its documents through this
        // list.
        for (const ReturnsDoc& d : worked) p.postedDocs << returnsPost(c, d, seller).id;
    } else {
        auto parent = c.book.proposals.find(p.parentId);
        if (parent == c.book.proposals.end()) return returnsNoProposal(r);
        ReturnsProposal& of = parent->second;
        if (p.operation == u"refund") {
            const QList<qint64> docs = of.postedDocs;
            for (qint64 id : docs) {
                ReturnsDoc& d = c.book.docs[id];
                ReturnsRefund f;
                // These values come from the refund as returnsPropose stored it, already worked
                // out. Missing fields fall back: the credit currency to the paid one, the credit
                // amount to the amount.
                f.currencyId = demoIdField(p.refund, "currency_id").value_or(demoSumId);
                f.amount = demoCents(p.refund.value("amount", Json())).value_or(0);
                f.method = demoField(p.refund, "payment_method");
                f.creditCurrencyId = demoIdField(p.refund, "credit_currency_id").value_or(f.currencyId);
                f.creditAmount = demoCents(p.refund.value("credit_amount", Json())).value_or(f.amount);
                // The stored refund has a rate of "1" even within one currency. Leaving it off
                // here keeps returnsRefundJson from printing needless credit fields.
                if (f.creditCurrencyId != f.currencyId) f.rate = demoField(p.refund, "exchange_rate");
                // Document and refund ids are kept as a pair, since a refund reversal needs the
                // document to reach the refund inside it.
                p.postedRefunds << QPair<qint64, qint64>{d.id, returnsAddRefund(c, d, f, seller).id};
            }
        } else if (p.operation == u"reversal") {
            for (qint64 id : of.postedDocs) returnsUnpost(c, c.book.docs[id], demoField(p.payload, "reason").trimmed());
            // The parent is closed too: an accepted status would keep offering follow-ups on
            // documents that have just been unposted.
            of.status = u"cancelled"_s;
            of.updatedAt = returnsNow(c.world);
        } else if (p.operation == u"refund_reversal") {
            for (const auto& [docId, refundId] : of.postedRefunds) {
                ReturnsDoc& d = c.book.docs[docId];
                // A refund that is already cancelled is passed over, so its money is not moved
                // back twice.
                for (ReturnsRefund& f : d.refunds)
                    if (f.id == refundId && !f.cancelled)
                        returnsCancelRefund(c, d, f, demoField(p.payload, "reason").trimmed());
            }
            // Besides closing the refund proposal, this takes it out of returnsProposalRefundable,
            // so its amount can be asked for again.
            of.status = u"cancelled"_s;
            of.updatedAt = returnsNow(c.world);
        }
    }
    // Refusals return before this point, so the status changes only after the work is done.
    p.status = u"accepted"_s;
    p.updatedAt = returnsNow(c.world);
    return std::nullopt;
}

}  // namespace

// Both "refund" and "refund_reversal" contain the word and need the refund right. A return or its
// reversal needs the right for the kind it has on this shop's side.
QString returnsProposalRight(const ReturnsProposal& p, qint64 shopId) {
    return p.operation.contains(u"refund"_s) ? u"refund"_s : returnsOwnKind(p, shopId);
}

Json returnsProposalRow(const DemoWorld& w, const ReturnsProposal& p) {
    return Json{{"id", p.id},
                {"operation", returnsU8(p.operation)},
                {"status", returnsU8(p.status)},
                {"parent_proposal_id", p.parentId ? Json(p.parentId) : Json()},
                {"initiating_shop_id", p.initiatingShopId},
                {"initiating_shop_name", returnsU8(returnsShopName(w, p.initiatingShopId))},
                {"destination_shop_id", p.destinationShopId},
                {"destination_shop_name", returnsU8(returnsShopName(w, p.destinationShopId))},
                {"created_at", demoTime(p.at)},
                {"updated_at", demoTime(p.updatedAt)}};
}

// The same proposal reads differently for its two shops: own kind, actions, mapping sources and
// document ids all depend on shopId.
Json returnsProposalJson(ReturnsContext& c, const ReturnsProposal& p, qint64 shopId, const Request& r) {
    Json j = returnsProposalRow(c.world, p);
    j["own_kind"] = returnsU8(returnsOwnKind(p, shopId));
    j["snapshot"] = p.snapshot;
    j["payload"] = p.payload;
    if (p.refund.is_object()) j["refund_snapshot"] = p.refund;
    j["mapping_previews"] = p.mappingPreviews;
    Json actions = Json::array();
    for (const QString& a : returnsActions(c.book, p, shopId)) actions.push_back(returnsU8(a));
    j["available_actions"] = actions;
    j["needs_mapping"] = p.status == u"needs_mapping" && shopId == p.destinationShopId;
    // Sources are read only for the shop that has to map, as the initiator has no use for them and
    // they show the other shop's documents.
    if (p.status == u"needs_mapping" && shopId == p.destinationShopId)
        j["counterpart_sources"] = returnsCounterpartSources(c, shopId, returnsOwnKind(p, shopId), r);
    if (!p.decisionReason.isEmpty()) j["decision_reason"] = returnsU8(p.decisionReason);
    Json docs = Json::array();
    // Lists only this shop's documents; ids belonging to the other side are left out.
    for (qint64 id : p.postedDocs)
        if (auto it = c.book.docs.find(id); it != c.book.docs.end() && it->second.shopId == shopId) docs.push_back(id);
    j["document_ids"] = docs;
    return j;
}

// A shop that is neither initiator nor destination gets null, the same as for an id that does not
// exist.
ReturnsProposal* returnsProposalOf(ReturnsBook& book, const DemoShop& shop, const Request& r) {
    const std::optional<qint64> id = demoId(r.params.value(u"proposalId"_s));
    auto it = id ? book.proposals.find(*id) : book.proposals.end();
    if (it == book.proposals.end()) return nullptr;
    ReturnsProposal& p = it->second;
    return p.initiatingShopId == shop.id || p.destinationShopId == shop.id ? &p : nullptr;
}

Reply returnsNoProposal(const Request& r) { return demoMessage(r, 404, "Запрос не найден", "So\u2018rov topilmadi"); }

// Works out the initiator's document and checks that its source really links to another business.
// The destination may be null when the caller does not need it, and is written only on success.
ReturnsWorked returnsLinkedWork(ReturnsContext& c, const DemoShop& shop, const Request& r, const Json& body,
                                qint64* destination) {
    const Json ret = body.value("return", Json());
    ReturnsWorked worked;
    if (!ret.is_object()) {
        worked.error = returnsInvalid(r, "return", "Неверный запрос", "So\u2018rov noto\u2018g\u2018ri");
        return worked;
    }
    worked = returnsWork(c, shop, r, ret, true);
    if (worked.error) return worked;
    const std::optional<ReturnsSource> source = returnsSource(c, shop.id, worked.doc.kind, worked.doc.sourceId);
    // A linked shop id of 0 means the source has no business on the other side.
    if (!source || !source->linkedShopId) {
        worked.error = returnsInvalid(r, "invoice_id", "Документ не связан с другим бизнесом",
                                      "Hujjat boshqa biznes bilan bog\u2018lanmagan");
        return worked;
    }
    // The invoice named beside the return must be the very source the return was worked out from,
    // or the request would name one document and return goods from another.
    if (demoIdField(body, "invoice_id") != source->id) {
        worked.error =
            returnsInvalid(r, "invoice_id", "Выберите документ другого бизнеса", "Boshqa biznes hujjatini tanlang");
        return worked;
    }
    if (destination) *destination = source->linkedShopId;
    return worked;
}

// Builds the proposal in a local copy and puts it in the book at the end, so a refusal on the way
// leaves nothing behind. No stock or money moves here.
Reply returnsPropose(ReturnsContext& c, DemoShop& shop, const Request& r, const Json& body) {
    const QString operation = demoField(body, "operation");
    ReturnsProposal p;
    p.initiatingShopId = shop.id;
    p.operation = operation;
    p.payload = body;
    // The payload is shown to both shops later, and the key concerns only this one write.
    p.payload.erase("idempotency_key");
    p.at = p.updatedAt = returnsNow(c.world);
    if (operation == u"return") {
        const ReturnsWorked worked = returnsLinkedWork(c, shop, r, body, &p.destinationShopId);
        if (worked.error) return *worked.error;
        p.snapshot = returnsSnapshotOf(worked.doc);
        // The body is kept rather than the worked document, because returnsAccept works it out
        // again against the books as they are at that time.
        p.documents[shop.id] = Json::array({body["return"]});
    } else if (operation == u"refund" || operation == u"reversal" || operation == u"refund_reversal") {
        const std::optional<qint64> parentId = demoIdField(body, "parent_proposal_id");
        auto parent = parentId ? c.book.proposals.find(*parentId) : c.book.proposals.end();
        if (parent == c.book.proposals.end() ||
            (parent->second.initiatingShopId != shop.id && parent->second.destinationShopId != shop.id))
            return returnsNoProposal(r);
        const ReturnsProposal& of = parent->second;
        // The right is checked before availability, so a user without it gets 403 and learns
        // nothing about the proposal's state.
        if (auto denied =
                returnsDenied(r, shop, operation.contains(u"refund"_s) ? u"refund"_s : returnsOwnKind(of, shop.id)))
            return *denied;
        // Turns "refund" into "propose_refund", the name returnsActions uses; a new operation must
        // follow the same pattern.
        if (!returnsActions(c.book, of, shop.id).contains(u"propose_"_s + operation)) return returnsNotNow(r);
        p.parentId = of.id;
        // Either shop may start a follow-up, so the destination is whichever of the two is not
        // asking.
        p.destinationShopId = of.initiatingShopId == shop.id ? of.destinationShopId : of.initiatingShopId;
        p.snapshot = of.snapshot;
        if (operation == u"refund") {
            const Json refund = body.value("refund", Json());
            if (!refund.is_object())
                return returnsInvalid(r, "refund", "Неверный запрос", "So\u2018rov noto\u2018g\u2018ri");
            // A throwaway document that only carries what is left per currency as its totals, the
            // form in which returnsRefundOf takes its limits. It is never stored.
            ReturnsDoc limits;
            limits.kind = returnsOwnKind(of, shop.id);
            const QMap<qint64, DemoCents> left = returnsProposalRefundable(c.book, of);
            for (auto it = left.constBegin(); it != left.constEnd(); ++it)
                limits.totals << ReturnsTotal{it.key(), std::max<DemoCents>(0, *it), {}, {}};
            const ReturnsRefundAsk ask = returnsRefundOf(r, refund, limits);
            if (ask.error) return *ask.error;
            p.refund = refund;
            // Overwrites the client's figures with the worked-out ones. returnsProposalRefundable
            // and returnsAccept read them back from here, so the amount held in reserve and the
            // amount booked agree.
            p.refund["currency_code"] = demoCurrencyCode(ask.refund.currencyId);
            p.refund["credit_currency_id"] = ask.refund.creditCurrencyId;
            p.refund["credit_currency_code"] = demoCurrencyCode(ask.refund.creditCurrencyId);
            p.refund["credit_amount"] = demoMoney(ask.refund.creditAmount);
            p.refund["amount"] = demoMoney(ask.refund.amount);
            if (!p.refund.contains("exchange_rate")) p.refund["exchange_rate"] = "1";
        } else if (demoField(body, "reason").trimmed().isEmpty()) {
            return returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
        }
    } else {
        return returnsInvalid(r, "operation", "Неизвестная операция", "Amal noma'lum");
    }
    // The number is taken after the last check, so refused requests leave no gaps.
    p.id = c.book.nextProposal++;
    // Binds to the copy inside the book, so the reply describes what was stored.
    const ReturnsProposal& stored = c.book.proposals[p.id] = p;
    return Reply::json(201, Json{{"message", demoText(r, "Запрос отправлен", "So\u2018rov yuborildi")},
                                 {"data", returnsProposalJson(c, stored, shop.id, r)}});
}

// Checks run from existence through right to availability, giving 404, 403 and 422 in that order.
// A second decision on a settled proposal ends at the last of these.
Reply returnsDecide(ReturnsContext& c, DemoShop& shop, const Request& r, const Json& body, const QString& action,
                    const QString& seller) {
    ReturnsProposal* p = returnsProposalOf(c.book, shop, r);
    if (!p) return returnsNoProposal(r);
    if (auto denied = returnsDenied(r, shop, returnsProposalRight(*p, shop.id))) return *denied;
    if (!returnsActions(c.book, *p, shop.id).contains(action)) return returnsNotNow(r);
    if (action == u"accept") {
        // On refusal the proposal is still pending and can be accepted later, for instance once
        // the stock allows it.
        if (auto refused = returnsAccept(c, *p, r, seller)) return *refused;
    } else if (action == u"reject" || action == u"withdraw") {
        const QString reason = demoField(body, "reason").trimmed();
        if (reason.isEmpty()) return returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
        p->status = action == u"reject" ? u"rejected"_s : u"withdrawn"_s;
        p->decisionReason = reason;
        p->updatedAt = returnsNow(c.world);
    } else {
        // The lines mapped onto this shop's own documents: each is worked out as a preview.
        const Json documents = body.value("documents", Json());
        // An empty mapping is refused, as it would leave this shop with nothing to post on
        // acceptance.
        if (!documents.is_array() || documents.empty())
            return returnsInvalid(r, "documents", "Сопоставьте строки", "Qatorlarni moslang");
        const QString own = returnsOwnKind(*p, shop.id);
        Json previews = Json::array();
        // The bodies are kept to be worked out again on acceptance; the previews are only for
        // showing.
        Json kept = Json::array();
        for (const Json& doc : documents) {
            if (demoField(doc, "kind") != own)
                return returnsInvalid(r, "documents", "Неверный вид документа", "Hujjat turi noto\u2018g\u2018ri");
            // One bad document refuses the whole mapping, and since the proposal is written after
            // the loop, an earlier mapping survives.
            const ReturnsWorked worked = returnsWork(c, shop, r, doc, true);
            if (worked.error) return *worked.error;
            previews.push_back(returnsPreviewJson(worked.doc));
            kept.push_back(doc);
        }
        p->documents[shop.id] = kept;
        p->mappingPreviews = previews;
        // Mapping does not accept: the proposal goes back to pending, and the shop sees the
        // previews before it says yes.
        p->status = u"pending"_s;
        p->updatedAt = returnsNow(c.world);
    }
    return Reply::json(200, Json{{"data", returnsProposalJson(c, *p, shop.id, r)}});
}

// Seeds up to two requests from the served shop to the owned one, based on the owned shop's newest
// sales: one ready to accept and one still to be mapped. Without both shops or a sale with a known
// product it adds nothing.
void returnsSeedProposals(ReturnsContext& c) {
    const DemoShop* owned = c.world.shop(demoOwnedShopId);
    const DemoShop* served = c.world.shop(demoServedShopId);
    if (!owned || !served) return;
    QList<ReturnsSource> sales = returnsSales(c, owned->id);
    std::stable_sort(sales.begin(), sales.end(),
                     [](const ReturnsSource& a, const ReturnsSource& b) { return a.at > b.at; });
    // Points into the sales list, which must therefore stay unchanged until the end.
    const ReturnsSource* bought = nullptr;
    for (const ReturnsSource& s : sales)
        if (!s.cancelled &&
            std::any_of(s.lines.begin(), s.lines.end(), [](const ReturnsSourceLine& l) { return l.productId; })) {
            bought = &s;
            break;
        }
    if (!bought) return;
    c.book.linkedSales.insert(bought->id, served->id);
    const Request seedRequest;
    const qint64 now = returnsNow(c.world);
    const auto proposal = [&](const ReturnsSource& s, const char* reason, const QString& status) {
        // Goods the warehouse keeps first, so that an acceptance shows its stock move.
        QList<ReturnsSourceLine> lines = s.lines;
        std::stable_sort(lines.begin(), lines.end(), [](const ReturnsSourceLine& a, const ReturnsSourceLine& b) {
            return a.productId && !b.productId;
        });
        Json items = Json::array();
        for (const ReturnsSourceLine& l : lines) {
            // One unit of at most two lines keeps the request small.
            items.push_back(Json{
                {"source_item_id", l.id}, {"quantity", "1"}, {"unit_mode", "original"}, {"condition", "sellable"}});
            if (items.size() == 2) break;
        }
        const Json own{{"kind", "customer_return"}, {"source_id", s.id}, {"reason", reason}, {"items", items}};
        // The figures come from the owned shop's sale through the same path as a real request. If
        // that fails, this seed is skipped without a word.
        ReturnsWorked worked = returnsWork(c, *owned, seedRequest, own, true);
        if (worked.error) return;
        ReturnsProposal p;
        p.id = c.book.nextProposal++;
        p.initiatingShopId = served->id;
        p.destinationShopId = owned->id;
        p.status = status;
        // The served shop's side: its own goods receipt of the sale, lines of its own.
        ReturnsDoc theirs = worked.doc;
        // The worked document is the seller's view, so it is turned into the buyer's before the
        // snapshot is taken. The party id of 0 shows as null.
        theirs.kind = u"supplier_return"_s;
        theirs.partyType = u"supplier"_s;
        theirs.partyId = 0;
        theirs.partyName = owned->name;
        for (ReturnsLine& l : theirs.lines) l.sourceItemId += 500000;
        p.snapshot = returnsSnapshotOf(theirs);
        p.payload = Json{{"operation", "return"},
                         {"invoice_id", s.id},
                         {"return", {{"kind", "supplier_return"}, {"reason", reason}}}};
        if (status == u"pending") {
            // Only the owned shop's document is filed, so accepting this request posts in that
            // shop alone. The other seed gets no document until returnsDecide maps one.
            p.documents[owned->id] = Json::array({own});
        }
        // The pending request is dated one hour back and the unmapped one two.
        p.at = p.updatedAt = now - (status == u"pending" ? 3600 : 7200);
        c.book.proposals[p.id] = p;
    };
    proposal(*bought, "Qadoq shikastlangan", u"pending"_s);
    // Takes the newest other sale that is not cancelled; with a single sale the second request is
    // left out.
    for (const ReturnsSource& s : sales)
        if (s.id != bought->id && !s.cancelled) {
            proposal(s, "Buyurtmadan ortiqcha", u"needs_mapping"_s);
            break;
        }
}

}  // namespace devserver::returns
