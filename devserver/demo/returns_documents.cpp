// A return document as the routes show it: its preview, the posted document and its history row.
#include "shared/models/json_io.h"

#include "devserver/demo/returns_parts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace devserver::returns {
namespace {

// Ids of 0 stand for "none" and go out as null.
Json returnsLineJson(const ReturnsLine& l) {
    Json j{{"source_item_id", l.sourceItemId ? Json(l.sourceItemId) : Json()},
           {"product_id", l.productId ? Json(l.productId) : Json()},
           {"product_name", returnsU8(l.productName)},
           {"quantity", returnsQty(l.quantity)},
           {"base_quantity", returnsQty(l.baseQuantity)},
           {"unit_mode", returnsU8(l.unitMode)},
           {"unit_name", returnsU8(l.unitName)},
           {"base_unit_name", returnsU8(l.baseUnitName)},
           {"condition", returnsU8(l.condition)},
           {"currency_id", l.currencyId},
           {"currency_code", demoCurrencyCode(l.currencyId)}};
    // Both ends of the stock move are needed: with one missing, neither field is written.
    if (l.stockBefore && l.stockAfter) {
        j["current_stock"] = returnsQty(*l.stockBefore);
        j["stock_after"] = returnsQty(*l.stockAfter);
    }
    if (l.amount) j["amount"] = demoMoney(*l.amount);
    if (l.cost) j["cost_amount"] = demoMoney(*l.cost);
    return j;
}

// With posted set, each total also tells what was refunded and what still can be. For a total of
// 10000 hundredths with 4000 refunded that is 4000 and 6000; once the document is cancelled the
// second figure is 0. A write-off has no counterparty to pay, so it gets neither field.
Json returnsTotalsJson(const ReturnsDoc& d, bool posted) {
    Json totals = Json::array();
    for (const ReturnsTotal& t : d.totals) {
        Json j{{"currency_id", t.currencyId},
               {"currency_code", demoCurrencyCode(t.currencyId)},
               {"amount", demoMoney(t.amount)}};
        if (t.balanceBefore && t.balanceAfter) {
            j["balance_before"] = demoMoney(*t.balanceBefore);
            j["balance_after"] = demoMoney(*t.balanceAfter);
        }
        if (posted && d.kind != u"write_off") {
            const DemoCents refunded = d.refunded(t.currencyId);
            j["refunded_amount"] = demoMoney(refunded);
            j["refundable_amount"] =
                demoMoney(d.status == u"cancelled" ? 0 : std::max<DemoCents>(0, t.amount - refunded));
        }
        totals.push_back(j);
    }
    return totals;
}

// A refund credited in its own currency at no stated rate leaves the credit fields out, since they
// would only repeat the amount.
Json returnsRefundJson(const ReturnsRefund& f) {
    Json j{{"id", f.id},
           {"amount", demoMoney(f.amount)},
           {"currency_id", f.currencyId},
           {"currency_code", demoCurrencyCode(f.currencyId)},
           {"payment_method", returnsU8(f.method)},
           {"created_at", demoTime(f.at)},
           {"status", f.cancelled ? "cancelled" : "active"}};
    if (f.creditCurrencyId != f.currencyId || !f.rate.isEmpty()) {
        j["credit_currency_id"] = f.creditCurrencyId;
        j["credit_currency_code"] = demoCurrencyCode(f.creditCurrencyId);
        j["credit_amount"] = demoMoney(f.creditAmount);
        // Reached with an empty rate only when the two currencies differ; the client then still
        // gets a rate to show.
        j["exchange_rate"] = returnsU8(f.rate.isEmpty() ? u"1"_s : f.rate);
    }
    if (f.cancelled) {
        j["cancelled_at"] = demoTime(f.cancelledAt);
        j["cancellation_reason"] = returnsU8(f.cancelReason);
    }
    return j;
}

}  // namespace

// Serves a document that is not posted yet as well as a posted one, so it reads nothing that
// posting fills in, such as the id or status. A write-off has neither source nor counterparty, and
// those keys are absent rather than null.
Json returnsPreviewJson(const ReturnsDoc& d) {
    Json items = Json::array();
    for (const ReturnsLine& l : d.lines) items.push_back(returnsLineJson(l));
    Json j{{"kind", returnsU8(d.kind)}};
    if (d.kind != u"write_off") {
        j["source_id"] = d.sourceId;
        j["source"] = Json{{"id", d.sourceId}, {"number", std::to_string(d.sourceId)}, {"date", demoTime(d.sourceAt)}};
        j["counterparty"] = Json{{"type", returnsU8(d.partyType)},
                                 {"id", d.partyId ? Json(d.partyId) : Json()},
                                 {"name", returnsU8(d.partyName)}};
    }
    j["reason"] = returnsU8(d.reason);
    j["items"] = items;
    j["totals"] = returnsTotalsJson(d, false);
    return j;
}

// Starts from the preview and adds what exists only after posting, so a field added to the preview
// appears here and, unless erased there, in the history row too.
Json returnsDocJson(const ReturnsDoc& d) {
    Json j = returnsPreviewJson(d);
    j["id"] = d.id;
    j["status"] = returnsU8(d.status);
    j["created_at"] = demoTime(d.at);
    j["created_by"] = returnsU8(d.createdBy);
    // Replaces the preview's totals, which lack the refund figures.
    j["totals"] = returnsTotalsJson(d, true);
    Json refunds = Json::array();
    for (const ReturnsRefund& f : d.refunds) refunds.push_back(returnsRefundJson(f));
    j["refunds"] = refunds;
    const bool posted = d.status == u"posted";
    // Lists only currencies with something left. With 50.00 of 50.00 refunded in one currency and
    // 20.00 open in another, just the second is listed. It stays empty for cancelled documents and
    // write-offs, which also turns can_refund off.
    Json refundable = Json::array();
    if (posted && d.kind != u"write_off")
        for (const ReturnsTotal& t : d.totals)
            if (const DemoCents left = t.amount - d.refunded(t.currencyId); left > 0)
                refundable.push_back(Json{{"currency_id", t.currencyId},
                                          {"currency_code", demoCurrencyCode(t.currencyId)},
                                          {"amount", demoMoney(left)}});
    j["refundable"] = refundable;
    // A document posted from a proposal takes no refund or cancellation of its own: those run as
    // follow-up proposals, which act on the documents that the parent proposal posted.
    j["can_refund"] = posted && d.linkedProposalId == 0 && !refundable.empty();
    // A live refund must be cancelled first, otherwise money would stay paid out for a return that
    // no longer stands.
    j["can_cancel"] = posted && d.linkedProposalId == 0 && !d.hasLiveRefund();
    j["linked_proposal_id"] = d.linkedProposalId ? Json(d.linkedProposalId) : Json();
    if (!posted) {
        j["cancelled_at"] = demoTime(d.cancelledAt);
        j["cancellation_reason"] = returnsU8(d.cancelReason);
    }
    return j;
}

// Keeps the totals, refundable amounts and can_ flags, so a row can offer the same actions as the
// full document.
Json returnsHistoryRow(const ReturnsDoc& d) {
    Json j = returnsDocJson(d);
    j.erase("items");
    j.erase("refunds");
    return j;
}

}  // namespace devserver::returns
