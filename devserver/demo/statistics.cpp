/*
 * Answers a shop's statistics routes by working the figures out afresh on each request from the
 * ledger, the instalment book and the supplier book. Handlers check the permission and pick a
 * currency, then statsEntries or statsClients gathers the live data and the other helpers filter,
 * sum, sort and page it. Client and supplier balances share one sign: below zero is owed, by the
 * client or to the supplier, and above zero is paid ahead. Amounts from the ledger are hundredths,
 * those of the supplier book are doubles. The handlers share one set of switches, and
 * recalculating rewrites the supplier balances that the balance route reads.
 */
#include "devserver/demo/statistics.h"

#include "devserver/demo/instalments.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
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

// One instance is shared by the chart, summary and switch handlers, so a posted change holds from
// the next request on. The defaults are a service that has everything and fails nothing.
struct StatsSwitches {
    bool clientSummary = true;
    bool installmentClients = true;
    bool chartFails = false;
};

// Stands in front of the instalments' own route while they are switched off; a pattern of its
// own text, so that taking it away leaves theirs.
const QString statsInstalmentsStandIn = u"api/mobile/shops/{statsShop}/installment-clients"_s;

// A request for which demoId gives no id falls back to the shop's main currency. Every figure here
// is in one currency, and sums of different currencies are not mixed.
qint64 statsCurrency(const Request& r, const DemoShop& shop) {
    return demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
}

// The day is taken in the machine's local time zone, so an entry made shortly after local midnight
// belongs to the new day even where UTC is still on the old one.
QDate statsDayOf(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).date(); }

// Missing or unreadable text gives an invalid date and no error. The chart then falls back to its
// default month, while the totals and the settlements leave that side of the period open.
QDate statsQueryDay(const Request& r, const QString& key) {
    return QDate::fromString(r.queryValue(key), u"yyyy-MM-dd"_s);
}

// The shop's live entries in one currency, oldest first.
QList<const DemoEntry*> statsEntries(const DemoWorld& w, qint64 shopId, qint64 currency) {
    QList<const DemoEntry*> out;
    // The list holds pointers to the ledger's own entries, so it is only good while those entries
    // stay in place. Use it within the request and don't store it.
    for (const auto& [id, e] : w.ledger.data().entries)
        if (e.shopId == shopId && !e.cancelled && e.currencyId == currency) out << &e;
    // The sort is stable, so entries made in the same second keep the ledger's order.
    std::stable_sort(out.begin(), out.end(), [](const DemoEntry* a, const DemoEntry* b) { return a->at < b->at; });
    return out;
}

// Whole amounts of the ledger's hundredths, as a number.
Json statsNumber(DemoCents cents) { return cents % 100 == 0 ? Json(cents / 100) : Json(double(cents) / 100); }

// Lays out empty buckets for the period first and then drops each entry into its bucket by
// arithmetic, so days or months without entries still appear in the chart, with zeros.
Json statsChart(const DemoWorld& w, const DemoShop& shop, const Request& r) {
    const QString type = r.queryValue(u"type"_s);
    const qint64 currency = statsCurrency(r, shop);
    const QDate today = w.ledger.today();
    QDate start = statsQueryDay(r, u"start"_s);
    QDate end = statsQueryDay(r, u"end"_s);
    // Both ends are replaced together if either is unreadable or they are reversed. The end is the
    // first of the next month less one day, which fits any month length: for February 2024 it is 1
    // March less a day, the 29th.
    if (!start.isValid() || !end.isValid() || end < start) {
        start = QDate(today.year(), today.month(), 1);
        end = start.addMonths(1).addDays(-1);
    }
    // Any type other than "yearly" gets one bucket per day; "weekly" changes only how the day is
    // written.
    const bool yearly = type == u"yearly";
    const bool weekly = type == u"weekly";
    // One bucket per month (a year) or per day.
    QList<QDate> buckets;
    // Yearly steps begin at the first of the month so that the last month is not lost. From 15
    // March to 2 May the steps are 1 March, 1 April and 1 May; stepping from the 15th would reach
    // 15 May, past the end, and drop May.
    for (QDate d = yearly ? QDate(start.year(), start.month(), 1) : start; d <= end;
         d = yearly ? d.addMonths(1) : d.addDays(1))
        buckets << d;
    // Both lists run parallel to the buckets: position i in each belongs to bucket i.
    QList<DemoCents> debts(buckets.size(), 0);
    QList<DemoCents> payments(buckets.size(), 0);
    for (const DemoEntry* e : statsEntries(w, shop.id, currency)) {
        const QDate day = statsDayOf(e->at);
        // The bucket of a yearly chart's first month covers the whole month, but entries before
        // the start day are still left out.
        if (day < start || day > end) continue;
        // Months are counted across years: with a first bucket of November 2023, February 2024
        // gives 12 + 2 - 11 = 3, the fourth bucket. Calling first() needs a bucket to exist, which
        // holds because the start is not after the end.
        const qsizetype at =
            yearly ? qsizetype((day.year() - buckets.first().year()) * 12 + day.month() - buckets.first().month())
                   : qsizetype(buckets.first().daysTo(day));
        if (at < 0 || at >= buckets.size()) continue;
        (e->debt ? debts : payments)[at] += e->amount;
    }
    Json charts = Json::array();
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        const QString date = yearly   ? buckets[i].toString(u"MM-yyyy"_s)
                             : weekly ? buckets[i].toString(u"yyyy-MM-dd"_s)
                                      : buckets[i].toString(u"dd-MM"_s);
        charts.push_back(
            Json{{"date", date.toStdString()}, {"debt", statsNumber(debts[i])}, {"payment", statsNumber(payments[i])}});
    }
    return Json{{"charts", charts}, {"currency", demoCurrencyCode(currency)}, {"type", type.toStdString()}};
}

using StatsPeriodTotals = DemoLedgerSums;

// Both days are included. The amount has no sign of its own here, the entry's debt flag picks the
// side it is added to, and the order of the entries does not matter.
StatsPeriodTotals statsTotals(const QList<const DemoEntry*>& entries, QDate first, QDate last) {
    StatsPeriodTotals t;
    for (const DemoEntry* e : entries) {
        const QDate day = statsDayOf(e->at);
        if ((first.isValid() && day < first) || (last.isValid() && day > last)) continue;
        (e->debt ? t.debts : t.repayments) += e->amount;
    }
    return t;
}

// The net is seen from the shop's till: with 300 given as debts and 200 repaid it is -100.
Json statsTotalsJson(const StatsPeriodTotals& t) {
    return Json{{"debts_given", demoMoney(t.debts)},
                {"repayments", demoMoney(t.repayments)},
                {"net", demoMoney(t.repayments - t.debts)}};
}

Reply statsTransactions(const DemoWorld& w, const DemoShop& shop, const Request& r) {
    const qint64 currency = statsCurrency(r, shop);
    const QDate first = statsQueryDay(r, u"start_date"_s);
    const QDate last = statsQueryDay(r, u"end_date"_s);
    // The unfiltered list is kept beside the rows because the summary's previous period lies
    // outside the requested days.
    const QList<const DemoEntry*> all = statsEntries(w, shop.id, currency);
    QList<const DemoEntry*> rows;
    for (const DemoEntry* e : all) {
        const QDate day = statsDayOf(e->at);
        if ((first.isValid() && day < first) || (last.isValid() && day > last)) continue;
        rows << e;
    }
    std::reverse(rows.begin(), rows.end());  // newest first
    const DemoPage page = demoPage(r, 20, 100);
    const char* code = demoCurrencyCode(currency);
    Json body{{"data", page.items(rows.size(),
                                  [&](qsizetype at) {
                                      const DemoEntry& e = *rows[at];
                                      const DemoClient* c = w.ledger.client(e.clientId);
                                      // The client stays null when the ledger has no client for
                                      // the entry's id, so the row is still listed.
                                      Json client = nullptr;
                                      if (c)
                                          client = Json{{"id", c->id},
                                                        {"name", c->name.toStdString()},
                                                        {"phone_number", c->phone.toStdString()}};
                                      const std::string seller = e.sellerName.toStdString();
                                      // The amount is negative for a debt and positive for a
                                      // repayment. The seller's name goes under the key for that
                                      // kind, and the other key is null.
                                      return Json{{"id", e.id},
                                                  {"amount", demoMoney(e.debt ? -e.amount : e.amount)},
                                                  {"client", client},
                                                  {"debt_user_name", e.debt ? Json(seller) : Json(nullptr)},
                                                  {"repayment_user_name", e.debt ? Json(nullptr) : Json(seller)},
                                                  {"date", demoTime(e.at)},
                                                  {"currency_code", code}};
                                  })},
              {"paginator", page.meta(rows.size())}};
    // The summary adds up the whole period, not just the page being sent.
    if (r.queryValue(u"with_summary"_s) == u"1") {
        Json summary = statsTotalsJson(statsTotals(all, first, last));
        // The period of the same length just before, when the period has days.
        if (first.isValid() && last.isValid()) {
            // Both ends count, hence the + 1: 8 to 14 March is 7 days, so the previous period runs
            // from 8 - 7 = 1 March to 7 March and the two neither overlap nor leave a gap.
            const qint64 days = first.daysTo(last) + 1;
            summary["previous"] = statsTotalsJson(statsTotals(all, first.addDays(-days), first.addDays(-1)));
        }
        body["summary"] = summary;
    }
    return Reply::json(200, body);
}

// One client's standing in the asked currency. The balance is for that currency alone, while the
// totals are the client's whole record, including the overdue mark and the last action. Both
// pointers are set by statsClients, and the code after it uses them without a null check.
struct StatsClientRow {
    const DemoClient* client = nullptr;
    DemoCents balance = 0;
    const DemoClientTotals* totals = nullptr;
};

QList<StatsClientRow> statsClients(const DemoWorld& w, const DemoShop& shop, qint64 currency) {
    QList<StatsClientRow> rows;
    for (const auto& [id, c] : w.ledger.data().clients) {
        if (c.shopId != shop.id) continue;
        const DemoClientTotals& t = w.ledger.totals(id);
        const auto it = t.byCurrency.constFind(currency);
        // A client with nothing recorded in this currency gets no row at all. One whose balance
        // came back to zero does get a row, and the sign checks of the callers drop it.
        if (it == t.byCurrency.constEnd()) continue;
        rows << StatsClientRow{&c, it->balance(), &t};
    }
    return rows;
}

// A filter's amount in hundredths; none when absent, empty or unreadable.
std::optional<DemoCents> statsFilterCents(const Request& r, const QString& key) {
    const QString text = r.queryValue(key).trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    // Rounding matters because 0.29 * 100 comes out slightly under 29 in a double; cutting it off
    // would give 28.
    return DemoCents(std::llround(value * 100));
}

// Serves both lists: the creditors flag and the "overpayment" parameter only choose which sign of
// balance is kept. Filtering and sorting come before paging, so the page count matches the
// filtered list.
Reply statsClientList(const DemoWorld& w, const DemoShop& shop, const Request& r, bool creditors) {
    const qint64 currency = statsCurrency(r, shop);
    const bool overpaid = r.queryValue(u"overpayment"_s) == u"1";
    const bool due = r.queryValue(u"due_debts"_s) == u"1";
    const std::optional<DemoCents> from = statsFilterCents(r, u"from_amount"_s);
    const std::optional<DemoCents> to = statsFilterCents(r, u"to_amount"_s);
    QList<StatsClientRow> rows;
    for (const StatsClientRow& row : statsClients(w, shop, currency)) {
        // Debtors owe; creditors, and debtors asked with "overpayment", have paid ahead.
        const bool ahead = creditors || overpaid;
        if (ahead ? row.balance <= 0 : row.balance >= 0) continue;
        const DemoCents size = std::abs(row.balance);
        // The limits are inclusive and compare the size without its sign, so from 100 to 200 keeps
        // a debtor at -150, as 15000 lies between 10000 and 20000.
        if ((from && size < *from) || (to && size > *to)) continue;
        if (due && !row.totals->overdue) continue;
        rows << row;
    }
    const QString sort = r.queryValue(u"sort"_s);
    // Equal rows keep the order statsClients gave them, so that clients with the same debt don't
    // change places between two pages. Each comparison must stay strict, since the sort requires
    // that an element is not less than its equal.
    std::stable_sort(rows.begin(), rows.end(), [&](const StatsClientRow& a, const StatsClientRow& b) {
        if (sort == u"oldest") return a.totals->lastActionAt < b.totals->lastActionAt;
        if (sort == u"highest_debt") return std::abs(a.balance) > std::abs(b.balance);
        if (sort == u"lowest_debt") return std::abs(a.balance) < std::abs(b.balance);
        return a.totals->lastActionAt > b.totals->lastActionAt;  // newest, and no sort
    });
    const DemoPage page = demoPage(r, 20, 100);
    const char* code = demoCurrencyCode(currency);
    const Json data = page.items(rows.size(), [&](qsizetype at) {
        const StatsClientRow& row = rows[at];
        const DemoClientTotals& t = *row.totals;
        // Each match overwrites the one before, so the name left is that of the last live entry,
        // in entriesOf order, that names a seller. Entries in other currencies count too.
        QString seller;
        for (const qint64 id : w.ledger.entriesOf(row.client->id))
            if (const DemoEntry* e = w.ledger.entry(id); e && !e->cancelled && !e->sellerName.isEmpty())
                seller = e->sellerName;
        return Json{
            {"id", row.client->id},
            {"client_id", row.client->id},
            {"name", row.client->name.toStdString()},
            {"phone_number", row.client->phone.toStdString()},
            {"balance", demoMoney(row.balance)},
            {"currency_code", code},
            // The day of the client's last debt or repayment, the one "end_action_type" names.
            {"end_action_date",
             t.lastActionAt > 0
                 ? Json(QDateTime::fromSecsSinceEpoch(t.lastActionAt).date().toString(u"yyyy-MM-dd"_s).toStdString())
                 : Json(nullptr)},
            {"end_action_type", t.lastActionDebt ? "debt" : "repayment"},
            {"date", demoTime(t.lastActionAt)},
            {"created_by", seller.isEmpty() ? Json(nullptr) : Json{{"name", seller.toStdString()}}},
            {"has_overdue_debt", t.overdue}};
    });
    return Reply::json(200, Json{{"data", data}, {"paginator", page.meta(rows.size())}});
}

// Totals for one side: debtors when owing is set, creditors otherwise. Only debtors can be
// overdue, so creditors report an overdue count of 0, and a null overdueKey leaves the overdue
// amount out of the answer.
Json statsTabTotals(const QList<StatsClientRow>& rows, bool owing, const DemoWorld& w, qint64 currency,
                    const char* overdueKey, qint64 cutoff) {
    DemoCents total = 0;
    DemoCents overdue = 0;
    DemoCents before = 0;
    int count = 0;
    int overdueCount = 0;
    for (const StatsClientRow& row : rows) {
        if (owing ? row.balance >= 0 : row.balance <= 0) continue;
        total += std::abs(row.balance);
        ++count;
        if (owing && row.totals->overdue) {
            overdue += std::abs(row.balance);
            ++overdueCount;
        }
        // The balance as it stood at the cutoff.
        DemoCents then = 0;
        // The old balance is rebuilt from the live entries before the cutoff. With a debt of 500
        // made forty days ago and 200 repaid ten days ago, a cutoff of thirty days gives -500, so
        // the client adds 300 to the total and 500 to the total before.
        for (const qint64 id : w.ledger.entriesOf(row.client->id))
            if (const DemoEntry* e = w.ledger.entry(id);
                e && !e->cancelled && e->currencyId == currency && e->at < cutoff)
                then += e->debt ? -e->amount : e->amount;
        // A client who owes now but was ahead at the cutoff adds nothing to the debtors' earlier
        // total, and the same goes the other way round for creditors.
        if (owing ? then < 0 : then > 0) before += std::abs(then);
    }
    Json out{{"total", demoMoney(total)},
             {"count", count},
             {"total_before", demoMoney(before)},
             {"overdue_count", overdueCount}};
    if (overdueKey) out[overdueKey] = demoMoney(overdue);
    return out;
}

// The open agreements in one currency: what is left, how many clients, what was left at the
// cutoff (less what was paid since, for agreements made before it), the overdue agreements and
// their unpaid due entries.
Json statsInstalmentTotals(const DemoInstalmentBook* book, qint64 shopId, qint64 currency, QDate today, qint64 cutoff) {
    DemoCents total = 0;
    DemoCents before = 0;
    DemoCents overdue = 0;
    int overdueCount = 0;
    QSet<qint64> clients;
    const QDate cutoffDay = QDateTime::fromSecsSinceEpoch(cutoff).date();
    // A null book acts as an empty one and gives zeros. Because the other branch is a temporary
    // map, the loop runs over a copy of the items, so no pointer to an agreement may be kept past
    // it.
    for (const auto& [id, a] : book ? book->items : std::map<qint64, DemoInstalment>{}) {
        if (a.shopId != shopId || a.currencyId != currency || a.completed) continue;
        total += a.remaining();
        // A set counts a client with two agreements once, whereas the overdue count below is of
        // agreements.
        clients.insert(a.clientId);
        DemoCents unpaidDue = 0;
        DemoCents paidSince = 0;
        for (const DemoInstalmentEntry& e : a.schedule) {
            // An entry due today is not overdue yet, and a partly paid one counts only for the
            // rest.
            if (e.due < today) unpaidDue += e.amount - e.paid;
            if (e.paidOn.isValid() && e.paidOn >= cutoffDay) paidSince += e.paid;
        }
        // Adding back what was paid since restores the older figure: 600 left now and 400 paid
        // since the cutoff make 1000 before.
        if (a.createdAt < cutoff) before += a.remaining() + paidSince;
        if (unpaidDue > 0) {
            overdue += unpaidDue;
            ++overdueCount;
        }
    }
    return Json{{"total", demoMoney(total)},
                {"count", clients.size()},
                {"total_before", demoMoney(before)},
                {"overdue_count", overdueCount},
                {"overdue_amount", demoMoney(overdue)}};
}

Reply statsSupplierBalances(const DemoSupplierBook& book, const DemoShop& shop, const Request& r) {
    const qint64 currency = statsCurrency(r, shop);
    double income = 0;   // owed to suppliers for goods received
    double expense = 0;  // paid to suppliers ahead
    double totalIncome = 0;
    double totalExpense = 0;
    // A record names only its supplier, not the shop, so the ids gathered in the first loop decide
    // which records count in the second.
    QSet<qint64> ours;
    for (const auto& [id, s] : book.suppliers) {
        if (s.shopId != shop.id) continue;
        ours.insert(id);
        // A supplier without a balance in this currency reads as 0 and changes neither sum. With
        // one supplier at -300 and another at 50, income is 300 and expense 50.
        const double balance = s.balances.value(currency);
        (balance < 0 ? income : expense) += std::abs(balance);
    }
    for (const auto& [id, rec] : book.records)
        if (!rec.cancelled && rec.currencyId == currency && ours.contains(rec.supplierId))
            (rec.income ? totalIncome : totalExpense) += rec.amount;
    return Reply::json(200, Json{{"income", income},
                                 {"expense", expense},
                                 {"total_income", totalIncome},
                                 {"total_expense", totalExpense},
                                 {"currency_code", demoCurrencyCode(currency)}});
}

}  // namespace

// Goes through the same two helpers as the sum route, so both give the same figures for the same
// days.
DemoLedgerSums demoLedgerSums(const DemoWorld& w, qint64 shopId, qint64 currency, QDate first, QDate last) {
    return statsTotals(statsEntries(w, shopId, currency), first, last);
}

void installDemoStatistics(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers,
                           std::shared_ptr<const DemoInstalmentBook> instalments) {
    // The handlers outlive this function, so they hold the switches through a shared pointer
    // instead of referring to a local.
    auto switches = std::make_shared<StatsSwitches>();
    const QString monitoring = u"api/mobile/monitoring/{shopId}/"_s;
    const QString shops = u"api/mobile/shops/{shopId}/"_s;

    kit.inShop("GET", monitoring + u"chart"_s, [switches](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-charts")) return *denied;
        if (switches->chartFails)
            return demoMessage(r, 500, "Не удалось построить диаграмму", "Diagrammani tuzib bo'lmadi");
        return Reply::json(200, statsChart(w, shop, r));
    });
    kit.inShop(
        "GET", monitoring + u"get-sum-debit-and-credit"_s, [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
            const qint64 currency = statsCurrency(r, shop);
            // All time unless the request names days, as the settlement's summary reads them.
            const StatsPeriodTotals t = statsTotals(statsEntries(w, shop.id, currency),
                                                    statsQueryDay(r, u"start_date"_s), statsQueryDay(r, u"end_date"_s));
            return Reply::json(200, Json{{"data",
                                          {{"debt", demoMoney(t.debts)},
                                           {"repayment", demoMoney(t.repayments)},
                                           {"currency_code", demoCurrencyCode(currency)}}}});
        });
    kit.inShop("GET", monitoring + u"shop-transactions"_s, [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
        return statsTransactions(w, shop, r);
    });
    kit.inShop("GET", shops + u"balances"_s, [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
        const qint64 currency = statsCurrency(r, shop);
        DemoCents in = 0;
        DemoCents out = 0;
        // The sides are not netted, and the outgoing one keeps its minus sign: balances of -300,
        // -50 and 20 give 20 in and -350 out.
        for (const StatsClientRow& row : statsClients(w, shop, currency)) (row.balance > 0 ? in : out) += row.balance;
        return Reply::json(200, Json{{"in_balance", demoMoney(in)},
                                     {"out_balance", demoMoney(out)},
                                     {"installment_balance", demoMoney(0)},
                                     {"currency_code", demoCurrencyCode(currency)}});
    });
    // The flag is captured by value, so each of the two routes keeps its own.
    for (const bool creditors : {false, true})
        kit.inShop("GET", shops + (creditors ? u"shop-creditors"_s : u"shop-debtors"_s),
                   [creditors](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
                       return statsClientList(w, shop, r, creditors);
                   });
    kit.inShop("GET", shops + u"client-summary"_s,
               [switches, instalments](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   // The switch is checked before the permission, so while it is off a user
                   // without the right also gets 404 and not a denial.
                   if (!switches->clientSummary) return demoMessage(r, 404, "Не найдено", "Topilmadi");
                   if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
                   const qint64 currency = statsCurrency(r, shop);
                   const QList<StatsClientRow> rows = statsClients(w, shop, currency);
                   constexpr int lookback = 30;
                   // The cutoff is local midnight at the start of the day 30 days back: if today
                   // is 31 March, it is 1 March at 00:00, and entries made on 1 March already
                   // count as after it.
                   const qint64 cutoff = QDateTime(w.ledger.today().addDays(-lookback), QTime(0, 0)).toSecsSinceEpoch();
                   return Reply::json(
                       200, Json{{"data",
                                  {{"lookback_days", lookback},
                                   {"debtors", statsTabTotals(rows, true, w, currency, "overdue_balance", cutoff)},
                                   {"creditors", statsTabTotals(rows, false, w, currency, nullptr, cutoff)},
                                   {"installments", statsInstalmentTotals(instalments.get(), shop.id, currency,
                                                                          w.ledger.today(), cutoff)}}}});
               });
    kit.inShop("GET", shops + u"supplier-balances"_s,
               [suppliers](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
                   return statsSupplierBalances(*suppliers, shop, r);
               });
    // This changes the shared supplier book itself. All the shop's balances are cleared before any
    // record is added; otherwise the old sums would be counted again, and currencies left without
    // live records would keep stale values.
    kit.inShop("POST", shops + u"supplier-balances/recalculate"_s,
               [suppliers](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "view-statistics")) return *denied;
                   // The balances are the sums of the live records, worked out afresh.
                   for (auto& [id, s] : suppliers->suppliers)
                       if (s.shopId == shop.id) s.balances.clear();
                   for (const auto& [id, rec] : suppliers->records) {
                       if (rec.cancelled) continue;
                       const auto it = suppliers->suppliers.find(rec.supplierId);
                       // Other shops' balances were not cleared above, so adding their records
                       // here would count them twice.
                       if (it == suppliers->suppliers.end() || it->second.shopId != shop.id) continue;
                       // Goods received lower the balance and payments raise it: 500 received and
                       // 200 paid give -300, which the balance route reports as 300 owed.
                       it->second.balances[rec.currencyId] += rec.income ? -rec.amount : rec.amount;
                   }
                   return demoMessage(r, 200, "Балансы пересчитаны", "Balanslar qayta hisoblandi");
               });

    // The handler refers to the server and not to the kit, because it adds and removes a route
    // long after installing.
    FakeServer& server = kit.server();
    kit.signedIn("POST", demoStatisticsSwitchRoute, [switches, &server](DemoWorld&, const Request& r, qint64) {
        const Json body = r.json();
        const auto flag = [&](const char* key, bool& into) {
            // Only a real boolean changes a switch; an absent key or a value of another type
            // leaves it as it was, and so does a body that is not an object.
            if (body.is_object() && body.contains(key) && body[key].is_boolean()) into = body[key].get<bool>();
        };
        flag("client_summary", switches->clientSummary);
        flag("chart_fails", switches->chartFails);
        const bool instalments = switches->installmentClients;
        flag("installment_clients", switches->installmentClients);
        if (instalments != switches->installmentClients) {
            if (switches->installmentClients)
                server.removeRoute("GET", statsInstalmentsStandIn);
            else
                server.reply("GET", statsInstalmentsStandIn, Reply::json(404, Json{{"message", "Not found"}}));
        }
        return Reply::json(200, Json{{"client_summary", switches->clientSummary},
                                     {"installment_clients", switches->installmentClients},
                                     {"chart_fails", switches->chartFails}});
    });
}

}  // namespace devserver
