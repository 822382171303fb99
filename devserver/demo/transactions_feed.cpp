/*
 * Lists the money movements of a shop and their totals, for clients, suppliers and employees
 * alike. A request becomes a query of currency, period and direction; matching records from the
 * ledger or the supplier book become rows of one common shape. The history path sorts the rows,
 * cuts them to a window, filters them by direction and returns a page. The summary path skips the
 * window and adds up both directions. A shared switch, set through its own route, makes the later
 * history pages fail on demand.
 */
#include "devserver/demo/transactions_feed.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/statistics.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// One instance is shared by the client, supplier and employee histories, so turning it on affects
// the three together.
struct FeedSwitches {
    bool furtherPagesFail = false;
};

// One movement as the feed lists it.
struct FeedRow {
    qint64 id = 0;
    // In whole currency units, not cents; client entries are converted on the way in.
    double amount = 0;
    qint64 at = 0;
    qint64 counterpartyId = 0;
    QString counterpartyName;
    bool deleted = false;
    QString createdBy;
    QString description;
    // Filled only for a client's debt whose sale is found in the ledger; otherwise the reply
    // carries null.
    std::optional<double> profit;
    bool income = true;
};

struct FeedQuery {
    qint64 currency = 0;
    QDate first;
    QDate last;
    std::optional<bool> income;  // none: both directions
};

// Lenient by design of its defaults: a date that can't be read leaves that end of the period open,
// and an unknown direction lists both.
FeedQuery feedQuery(const Request& r, const DemoShop& shop) {
    FeedQuery q;
    // A missing or unreadable currency falls back to the shop's main one, so rows of different
    // currencies are never mixed in one answer.
    q.currency = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
    q.first = QDate::fromString(r.queryValue(u"start_date"_s), u"yyyy-MM-dd"_s);
    q.last = QDate::fromString(r.queryValue(u"end_date"_s), u"yyyy-MM-dd"_s);
    const QString direction = r.queryValue(u"direction"_s);
    if (direction == u"kirim") q.income = true;
    if (direction == u"chiqim") q.income = false;
    return q;
}

bool feedInPeriod(const FeedQuery& q, qint64 at) {
    // The day is taken in the machine's local time zone, as is the date shown in a row. Both ends
    // count: a period from 2 March to 2 March covers that whole day.
    const QDate day = QDateTime::fromSecsSinceEpoch(at).date();
    return (!q.first.isValid() || day >= q.first) && (!q.last.isValid() || day <= q.last);
}

double feedCentsValue(DemoCents cents) { return double(cents) / 100; }

QList<FeedRow> feedClientRows(const DemoWorld& w, const DemoShop& shop, const FeedQuery& q) {
    QList<FeedRow> rows;
    for (const auto& [id, e] : w.ledger.data().entries) {
        if (e.shopId != shop.id || e.cancelled || e.currencyId != q.currency || !feedInPeriod(q, e.at)) continue;
        // A client no longer found still leaves the movement in the feed, with an empty name and
        // the deleted mark.
        const DemoClient* c = w.ledger.client(e.clientId);
        FeedRow row{.id = e.id,
                    .amount = feedCentsValue(e.amount),
                    .at = e.at,
                    .counterpartyId = e.clientId,
                    .counterpartyName = c ? c->name : QString(),
                    .deleted = c == nullptr,
                    .createdBy = e.sellerName,
                    .description = e.note,
                    .income = !e.debt};
        // A sale's debt carries what the sale earned.
        if (e.debt && e.saleId != 0)
            if (const auto sale = w.ledger.data().sales.find(e.saleId); sale != w.ledger.data().sales.end())
                row.profit = feedCentsValue(sale->second.profit());
        rows << row;
    }
    return rows;
}

QList<FeedRow> feedSupplierRows(const DemoSupplierBook& book, const DemoShop& shop, const FeedQuery& q) {
    QList<FeedRow> rows;
    for (const auto& [id, rec] : book.records) {
        if (rec.cancelled || rec.currencyId != q.currency || !feedInPeriod(q, rec.at)) continue;
        // The shop is known only through the supplier, so a record whose supplier is gone is left
        // out, unlike a client's entry. The deleted mark therefore stays false here.
        const auto it = book.suppliers.find(rec.supplierId);
        if (it == book.suppliers.end() || it->second.shopId != shop.id) continue;
        rows << FeedRow{.id = rec.id,
                        .amount = rec.amount,
                        .at = rec.at,
                        .counterpartyId = rec.supplierId,
                        .counterpartyName = it->second.name,
                        .createdBy = rec.userName,
                        .description = rec.description,
                        // Goods received come in; a payment to the supplier goes out.
                        .income = rec.income};
    }
    return rows;
}

// Newest first, at most the feed's window.
QList<FeedRow> feedWindow(QList<FeedRow> rows) {
    // Equal times are settled by the higher id, which keeps the order steady from one page request
    // to the next.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FeedRow& a, const FeedRow& b) { return a.at != b.at ? a.at > b.at : a.id > b.id; });
    // Cut after sorting, so it is the oldest rows that drop out.
    if (rows.size() > demoFeedMostRows) rows.resize(demoFeedMostRows);
    return rows;
}

Json feedNumber(double value) {
    const double whole = std::round(value);
    if (std::fabs(value - whole) < 1e-9 && std::fabs(whole) < 9e15) return Json(qint64(whole));
    return Json(std::round(value * 100) / 100);
}

// The other party goes under "client" for suppliers too, so the feeds share one row shape. An
// empty author or description becomes null rather than empty text.
Json feedRowJson(const FeedRow& row) {
    Json client{{"id", row.counterpartyId}, {"name", row.counterpartyName.toStdString()}, {"deleted", row.deleted}};
    return Json{{"id", row.id},
                {"amount", feedNumber(row.amount)},
                {"date", QDateTime::fromSecsSinceEpoch(row.at).toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString()},
                {"client", client},
                {"created_by", row.createdBy.isEmpty() ? Json(nullptr) : Json{{"name", row.createdBy.toStdString()}}},
                {"description", row.description.isEmpty() ? Json(nullptr) : Json(row.description.toStdString())},
                {"profit", row.profit ? feedNumber(*row.profit) : Json(nullptr)},
                {"direction", row.income ? "kirim" : "chiqim"}};
}

Reply feedHistory(const QList<FeedRow>& all, const FeedQuery& q, const Request& r, const FeedSwitches& switches) {
    const DemoPage page = demoPage(r, 20, 100);
    // The first page still loads with the switch on, so a list can be shown before its
    // continuation fails.
    if (page.page > 1 && switches.furtherPagesFail)
        return demoMessage(r, 500, "Не удалось загрузить операции", "Amallarni yuklab bo'lmadi");
    // The filter runs before paging, so the paginator counts only rows of the requested direction.
    QList<FeedRow> rows;
    for (const FeedRow& row : all)
        if (!q.income || row.income == *q.income) rows << row;
    return Reply::json(200, Json{{"data", page.items(rows.size(), [&](qsizetype at) { return feedRowJson(rows[at]); })},
                                 {"paginator", page.meta(rows.size())}});
}

Reply feedSummaryReply(double kirim, double chiqim, const FeedQuery& q) {
    return Reply::json(200, Json{{"kirim", feedNumber(kirim)},
                                 {"chiqim", feedNumber(chiqim)},
                                 {"currency_code", demoCurrencyCode(q.currency)}});
}

// The totals are of every movement of the period, not only of the rows the window lists.
Reply feedSummary(const QList<FeedRow>& rows, const FeedQuery& q) {
    double kirim = 0;
    double chiqim = 0;
    // The condition picks which total to add to. The query's direction is not consulted, so both
    // totals are filled whatever it says.
    for (const FeedRow& row : rows) (row.income ? kirim : chiqim) += row.amount;
    return feedSummaryReply(kirim, chiqim, q);
}

// The clients' totals are the statistics' own sums of the ledger.
Reply feedClientSummary(const DemoWorld& w, const DemoShop& shop, const FeedQuery& q) {
    // The sums come in cents. Repayments are money in and debts money out, matching the direction
    // given to the ledger's rows.
    const DemoLedgerSums sums = demoLedgerSums(w, shop.id, q.currency, q.first, q.last);
    return feedSummaryReply(feedCentsValue(sums.repayments), feedCentsValue(sums.debts), q);
}

}  // namespace

// The handlers keep the shared supplier book and read it at each request, so later changes to it
// show up in the feed.
void installDemoTransactionsFeed(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers) {
    auto switches = std::make_shared<FeedSwitches>();
    const QString monitoring = u"api/mobile/monitoring/{shopId}/"_s;
    // Registers the history and summary routes in two passes. The flag is captured by value, so a
    // handler keeps the one of its own pass.
    for (const bool summary : {false, true}) {
        const QString end = summary ? u"/summary"_s : u"/history"_s;
        kit.inShop("GET", monitoring + u"transactions"_s + end,
                   [switches, summary](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       // The permission is checked before the query is read or a row is built, so
                       // a refused user gets no figures.
                       if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
                       const FeedQuery q = feedQuery(r, shop);
                       if (summary) return feedClientSummary(w, shop, q);
                       return feedHistory(feedWindow(feedClientRows(w, shop, q)), q, r, *switches);
                   });
        kit.inShop("GET", monitoring + u"supplier-transactions"_s + end,
                   [switches, suppliers, summary](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                       if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
                       const FeedQuery q = feedQuery(r, shop);
                       // Both answers start from the same full rows; only the history passes them
                       // through the window, so a summary can include movements the list has
                       // dropped.
                       const QList<FeedRow> rows = feedSupplierRows(*suppliers, shop, q);
                       return summary ? feedSummary(rows, q) : feedHistory(feedWindow(rows), q, r, *switches);
                   });
        // Employees keep no money records here yet.
        kit.inShop("GET", monitoring + u"employee-transactions"_s + end,
                   [switches, summary](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                       if (auto denied = demoDenied(r, shop, "view-employees")) return *denied;
                       const FeedQuery q = feedQuery(r, shop);
                       // With no rows the summary gives zeros with the currency's code, and the
                       // history an empty page; the failing switch still applies to later pages.
                       return summary ? feedSummary({}, q) : feedHistory({}, q, r, *switches);
                   });
    }
    kit.signedIn("POST", demoFeedSwitchRoute, [switches](DemoWorld&, const Request& r, qint64) {
        const Json body = r.json();
        // A body without a boolean under this key changes nothing, and the reply reports the
        // current state, so an empty object serves to read the switch.
        if (body.is_object() && body.contains("further_pages_fail") && body["further_pages_fail"].is_boolean())
            switches->furtherPagesFail = body["further_pages_fail"].get<bool>();
        return Reply::json(200, Json{{"further_pages_fail", switches->furtherPagesFail}});
    });
}

}  // namespace devserver
