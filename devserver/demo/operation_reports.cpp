/*
 * Answers a shop's sales report and its returns, supplier returns and write-offs reports, as lists
 * and totals. Sales are rebuilt from the ledger on each request: a sale is joined to its debt
 * entry and its payments, then filtered, sorted, summed and cut into pages. Return documents come
 * from the returns book through DemoReturnsReads and are merged with a few seeded here. The
 * handlers share one ReportSwitches object, which holds those seeded documents and the forced
 * failure status. Days are counted at a fixed offset of five hours ahead of UTC throughout.
 */
#include "devserver/demo/operation_reports.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// One instance is shared by all the handlers through a shared pointer. It lives beside the world
// rather than in it, and is filled anew at each install.
struct ReportSwitches {
    // Zero means no forced failure. The value is stored as posted, but switched() acts only on 403
    // and on 500 or above.
    int fails = 0;
    QList<Json> ownDocuments;  // the reports' own, beside the returns book's
    qint64 nextDocument = 9001;
};

// The fixed offset decides which day a late sale belongs to: one made at 20:00 UTC is 01:00 of the
// next day here. Seeding and date filtering use the same offset, so change them together.
QDate reportDayOf(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(5 * 3600)).date(); }

// Anything that is not a readable ISO time gives an invalid day, which ReportDays::holds refuses,
// so such a document drops out of the reports instead of raising an error.
QDate reportDayOf(const Json& time) {
    if (!time.is_string()) return {};
    return QDateTime::fromString(QString::fromStdString(time.get<std::string>()), Qt::ISODateWithMs)
        .toTimeZone(QTimeZone(5 * 3600))
        .date();
}

struct ReportDays {
    QDate from;
    QDate to;
    // Both ends are inclusive, and an invalid end leaves that side open. An invalid day is refused
    // even when both sides are open.
    bool holds(const QDate& day) const {
        return day.isValid() && (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
    }
};

// A date that does not parse as yyyy-MM-dd becomes an invalid QDate and so an open side, not an
// error.
ReportDays reportDays(const Request& r) {
    return {QDate::fromString(r.queryValue(u"start_date"_s), u"yyyy-MM-dd"_s),
            QDate::fromString(r.queryValue(u"end_date"_s), u"yyyy-MM-dd"_s)};
}

// How a sale was paid: the payments recorded with it, by method, the rest on credit.
struct SalePaid {
    DemoCents cash = 0, card = 0, terminal = 0, bank = 0, credit = 0, unknown = 0;
};

// A sale paid in several ways matches each of them: 30 000 in cash with 15 200 on credit is found
// under both "cash" and "credit". A method name not listed here matches every sale, so it acts as
// no filter.
bool salePaidBy(const SalePaid& p, const QString& method) {
    if (method == u"cash") return p.cash > 0;
    if (method == u"card") return p.card > 0;
    if (method == u"terminal") return p.terminal > 0;
    if (method == u"bank_account") return p.bank > 0;
    if (method == u"credit") return p.credit > 0;
    if (method == u"unknown") return p.unknown > 0;
    return true;
}

// The total is passed in rather than added up from the parts, because they can differ: credit
// never goes below zero, so a sale of 100 with 120 paid has parts of 120.
Json breakdownJson(const SalePaid& p, DemoCents total) {
    return Json{{"total", demoMoney(total)},         {"cash", demoMoney(p.cash)},
                {"card", demoMoney(p.card)},         {"terminal", demoMoney(p.terminal)},
                {"bank_account", demoMoney(p.bank)}, {"credit", demoMoney(p.credit)},
                {"unknown", demoMoney(p.unknown)}};
}

// A sale as the report lists it: the sale, the debt it was recorded as (whose id opens its
// receipt), and how it was paid.
struct SaleRow {
    // Both pointers refer to records inside the ledger's data, so a row must not be kept past the
    // request or across a change of the ledger. total() and cancelled() read through debt, which
    // is null until shopSales has matched it.
    const DemoSale* sale;
    const DemoEntry* debt;
    SalePaid paid;
    DemoCents total() const { return debt->amount; }
    bool cancelled() const { return debt->cancelled; }
};

// The sales of the shop between the days, each with its debt and the payments made with it
// (entries of the sale that are no debt; a cancelled sale keeps what it was paid with).
QList<SaleRow> shopSales(const DemoWorld& w, const DemoShop& shop, const ReportDays& days) {
    // Built in three passes whose order matters: pick the sales, attach their debts, then add the
    // payments. The payment pass needs the debt already in place, as it must know whether the
    // whole sale was cancelled.
    QHash<qint64, SaleRow> bySale;
    for (const auto& [id, sale] : w.ledger.data().sales)
        if (sale.shopId == shop.id && days.holds(reportDayOf(sale.at))) bySale.insert(id, SaleRow{&sale, nullptr, {}});
    for (const auto& [id, e] : w.ledger.data().entries) {
        if (!e.debt || e.saleId == 0) continue;
        // The first debt entry found for a sale wins; later ones with the same saleId are ignored.
        if (const auto it = bySale.find(e.saleId); it != bySale.end() && !it->debt) it->debt = &e;
    }
    for (const auto& [id, e] : w.ledger.data().entries) {
        if (e.debt || e.saleId == 0) continue;
        const auto it = bySale.find(e.saleId);
        // A cancelled payment is left out while its sale stands, but counted when the sale's debt
        // is cancelled too, so that a cancelled sale still shows how it had been paid.
        if (it == bySale.end() || !it->debt || (e.cancelled && !it->debt->cancelled)) continue;
        SalePaid& p = it->paid;
        if (e.paymentType == u"cash")
            p.cash += e.amount;
        else if (e.paymentType == u"card")
            p.card += e.amount;
        else if (e.paymentType == u"terminal")
            p.terminal += e.amount;
        else if (e.paymentType == u"bank_account")
            p.bank += e.amount;
        else
            p.unknown += e.amount;
    }
    QList<SaleRow> out;
    for (SaleRow& row : bySale) {
        // A sale without a debt entry is dropped here, which is what lets the rest of the code
        // read row.debt without a test.
        if (!row.debt) continue;
        SalePaid& p = row.paid;
        // Credit is what the payments leave open: 45 200 less 30 000 in cash gives 15 200. The
        // floor of zero keeps an overpaid sale from showing negative credit.
        p.credit = std::max<DemoCents>(0, row.total() - (p.cash + p.card + p.terminal + p.bank + p.unknown));
        out << row;
    }
    // The rows come out of a hash, so their order is arbitrary until salesReport sorts them.
    return out;
}

Json saleJson(const DemoWorld& w, const SaleRow& s, bool perCurrency) {
    const DemoEntry& e = *s.debt;
    const DemoClient* client = w.ledger.client(e.clientId);
    // The id is the debt's, not the sale's, because the receipt is opened by it. The client name
    // is null when the ledger has no such client.
    Json row{{"id", e.id},
             {"client_name", client ? Json(client->name.toStdString()) : Json(nullptr)},
             {"date", demoTime(s.sale->at)},
             {"total", demoMoney(s.total())},
             {"profit", demoMoney(s.sale->profit())},
             {"cash", demoMoney(s.paid.cash)},
             {"card", demoMoney(s.paid.card)},
             {"terminal", demoMoney(s.paid.terminal)},
             {"bank_account", demoMoney(s.paid.bank)},
             {"credit", demoMoney(s.paid.credit)},
             {"unknown", demoMoney(s.paid.unknown)}};
    // The status key is present only on cancelled rows; their amounts are still shown.
    if (s.cancelled()) row["status"] = "cancelled";
    if (perCurrency)
        row["amounts"] = Json::array({Json{{"amount", demoMoney(s.total())},
                                           {"currency_code", demoCurrencyCode(e.currencyId)},
                                           {"profit", demoMoney(s.sale->profit())},
                                           {"payment_breakdown", breakdownJson(s.paid, s.total())}}});
    return row;
}

Json salesSummaryJson(const QList<SaleRow>& rows, qint64 currencyId) {
    SalePaid sum;
    DemoCents total = 0;
    int count = 0;
    for (const SaleRow& s : rows) {
        // Cancelled sales stay in the item list but count in no total, so sales_count can be lower
        // than the number of rows. Amounts of different currencies are never added together.
        if (s.cancelled() || s.debt->currencyId != currencyId) continue;
        ++count;
        total += s.total();
        sum.cash += s.paid.cash;
        sum.card += s.paid.card;
        sum.terminal += s.paid.terminal;
        sum.bank += s.paid.bank;
        sum.credit += s.paid.credit;
        sum.unknown += s.paid.unknown;
    }
    return Json{{"currency_id", currencyId},
                {"currency_code", demoCurrencyCode(currencyId)},
                {"sales_count", count},
                {"payment_breakdown", breakdownJson(sum, total)}};
}

Reply salesReport(const DemoWorld& w, const DemoShop& shop, const Request& r) {
    const ReportDays days = reportDays(r);
    const QString option = r.queryValue(u"currency_option"_s);
    const bool mixed = option == u"mixed";
    const qint64 currencyId = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
    const QString method = r.queryValue(u"payment_method"_s);
    QList<SaleRow> all = shopSales(w, shop, days);
    QSet<qint64> currencies;
    // Collected before the currency and method filters, so the choices offered depend on the
    // period alone and do not shrink once a filter is picked.
    for (const SaleRow& s : all) currencies.insert(s.debt->currencyId);
    // Newest first.
    std::sort(all.begin(), all.end(), [](const SaleRow& a, const SaleRow& b) {
        // Sales of the same second are ordered by debt id. Without that tie-break the arbitrary
        // hash order would show through, and a row could move between pages from one request to
        // the next.
        return a.sale->at != b.sale->at ? a.sale->at > b.sale->at : a.debt->id > b.debt->id;
    });
    QList<SaleRow> shown;
    for (const SaleRow& s : all)
        if ((mixed || s.debt->currencyId == currencyId) && (method.isEmpty() || salePaidBy(s.paid, method))) shown << s;
    const DemoPage page = demoPage(r, 20, 100);
    // The totals cover all the filtered rows, not just the current page. In mixed mode the list
    // holds every currency, yet these top-level totals are still for currencyId alone; the others
    // are in currency_summaries.
    Json data = salesSummaryJson(shown, currencyId);
    data["items"] = page.items(shown.size(), [&](qsizetype at) { return saleJson(w, shown[at], mixed); });
    data["meta"] = page.meta(shown.size());
    Json options = Json::array();
    QList<qint64> ids(currencies.begin(), currencies.end());
    // A QSet has no fixed order, so the ids are sorted to keep the options and summaries in the
    // same sequence on each request.
    std::sort(ids.begin(), ids.end());
    Json mixedIds = Json::array();
    for (qint64 id : ids) {
        options.push_back(Json{{"key", demoCurrencyCode(id)},
                               {"label", std::string(demoCurrencyCode(id))},
                               {"currency_ids", Json::array({id})}});
        mixedIds.push_back(id);
    }
    // With sales in currencies 1 and 2 the options are 1, 2 and a mixed one holding both ids. With
    // a single currency there is nothing to mix, so the last is left out.
    if (ids.size() > 1) options.push_back(Json{{"key", "mixed"}, {"label", "Aralash"}, {"currency_ids", mixedIds}});
    data["currency_options"] = options;
    Json summaries = Json::array();
    if (mixed)
        for (qint64 id : ids) summaries.push_back(salesSummaryJson(shown, id));
    data["currency_summaries"] = summaries;
    return Reply::json(200, Json{{"data", data}});
}

// Any kind other than the two return kinds, an empty one included, asks for the write-offs right.
const char* rightOfKind(const QString& kind) {
    if (kind == u"customer_return") return "manage-customer-returns";
    if (kind == u"supplier_return") return "manage-supplier-returns";
    return "manage-write-offs";
}

QList<Json> reportDocuments(const DemoReturnsReads& returns, const ReportSwitches& own, const DemoShop& shop,
                            const Request& r) {
    const QString kind = r.queryValue(u"kind"_s);
    const ReportDays days = reportDays(r);
    QList<Json> out;
    // The book is asked by shop and kind but not by period, so the day filter below is applied to
    // its documents and the seeded ones alike.
    QList<Json> docs = returns.documents(shop.id, kind);
    for (const Json& d : own.ownDocuments)
        if (d.value("shop_id", 0) == shop.id && d.value("kind", std::string()) == kind.toStdString()) docs << d;
    for (const Json& d : docs)
        if (days.holds(reportDayOf(d.value("created_at", Json())))) out << d;
    // Times are compared as text, newest first. That matches time order only while all documents
    // write created_at in one format and with one offset.
    std::sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
        return a.value("created_at", std::string()) > b.value("created_at", std::string());
    });
    return out;
}

double itemMoney(const Json& item) {
    // Customer returns carry "amount" and the other seeded kinds "cost_amount". The first key that
    // is present and not null is used, as text or as a number; with neither, the item counts as 0.
    for (const char* key : {"amount", "cost_amount"})
        if (const auto it = item.find(key); it != item.end() && !it->is_null())
            return it->is_string() ? QString::fromStdString(it->get<std::string>()).toDouble() : it->get<double>();
    return 0;
}

Json returnsSummary(const QList<Json>& docs, qint64 currencyId) {
    double amount = 0;
    double quantity = 0;
    for (const Json& d : docs) {
        // Cancelled documents add no money or quantity, while documents_count is the length of the
        // list passed in. For the seeded customer returns in sum, the two posted ones give 43 000
        // and 15 000, so the amount is 58 000 with quantity 10, and the count is 3.
        if (d.value("status", std::string()) == "cancelled") continue;
        for (const Json& item : d.value("items", Json::array())) {
            if (item.value("currency_id", qint64(0)) != currencyId) continue;
            amount += itemMoney(item);
            const Json q = item.value("base_quantity", Json(0));
            quantity += q.is_string() ? QString::fromStdString(q.get<std::string>()).toDouble()
                                      : (q.is_number() ? q.get<double>() : 0);
        }
    }
    // The amount is summed in whole units and turned into hundredths once, at the end: 4.50
    // becomes 450 before demoMoney formats it.
    return Json{{"data",
                 {{"currency_id", currencyId},
                  {"documents_count", docs.size()},
                  {"amount", demoMoney(std::llround(amount * 100))},
                  {"base_quantity", quantity}}}};
}

Json ownDocument(ReportSwitches& own, qint64 shopId, const char* kind, qint64 at, const char* status, Json items) {
    // Each call takes the next id, so the seeded documents are numbered from 9001 in the order
    // they are created.
    return Json{{"id", own.nextDocument++}, {"shop_id", shopId},          {"kind", kind},
                {"status", status},         {"created_at", demoTime(at)}, {"created_by", "Demo Egasi"},
                {"items", std::move(items)}};
}

void seedOwnDocuments(ReportSwitches& own, const QDate& today) {
    const auto at = [&](int daysAgo, int hour) {
        // Builds a quarter past the given hour, report time, counted back from the day of the
        // install. The documents keep those dates when the demo clock moves on.
        return QDateTime(today.addDays(-daysAgo), QTime(hour, 15), QTimeZone(5 * 3600)).toSecsSinceEpoch();
    };
    const auto item = [](const char* name, qint64 currency, double qty, const char* amount, bool cost = false) {
        // A null name is turned into JSON null here, as a null char pointer cannot become a JSON
        // string. It differs from the empty name, and the third customer return seeds both.
        Json j{{"product_name", name ? Json(name) : Json(nullptr)},
               {"currency_id", currency},
               {"currency_code", demoCurrencyCode(currency)},
               {"base_quantity", qty}};
        j[cost ? "cost_amount" : "amount"] = amount;
        return j;
    };
    const qint64 shop = demoOwnedShopId;
    own.ownDocuments << ownDocument(
        own, shop, "customer_return", at(1, 11), "posted",
        Json::array({item("Shakar 1 kg", demoSumId, 2, "28000.00"), item("Choy Ahmad", demoDollarId, 1, "4.50"),
                     item("Sovun", demoSumId, 3, "15000.00")}));
    own.ownDocuments << ownDocument(own, shop, "customer_return", at(3, 16), "cancelled",
                                    Json::array({item("Un 5 kg", demoSumId, 1, "52000.00")}));
    own.ownDocuments << ownDocument(
        own, shop, "customer_return", at(6, 10), "posted",
        Json::array({item(nullptr, demoSumId, 4, "12000.00"), item("", demoSumId, 1, "3000.00")}));
    own.ownDocuments << ownDocument(own, shop, "supplier_return", at(2, 9), "posted",
                                    Json::array({item("Guruch Lazer", demoSumId, 25, "375000.00", true),
                                                 item("Yog' 1 l", demoSumId, 6, "96000.00", true)}));
    own.ownDocuments << ownDocument(own, shop, "supplier_return", at(9, 14), "posted",
                                    Json::array({item("Kofe Jacobs", demoDollarId, 10, "60.00", true)}));
    own.ownDocuments << ownDocument(own, shop, "write_off", at(4, 18), "posted",
                                    Json::array({item("Sut 1 l", demoSumId, 5, "40000.00", true)}));
    own.ownDocuments << ownDocument(own, shop, "write_off", at(12, 8), "cancelled",
                                    Json::array({item("Non", demoSumId, 10, "30000.00", true)}));
}

std::optional<Reply> switched(const ReportSwitches& s, const Request& r) {
    if (s.fails == 403) return demoMessage(r, 403, "Нет доступа", "Ruxsat yo'q");
    if (s.fails >= 500) return demoMessage(r, s.fails, "Сервис временно недоступен", "Xizmat vaqtincha ishlamayapti");
    return std::nullopt;
}

}  // namespace

void installDemoOperationReports(DemoKit& kit, DemoReturnsReads returns) {
    // The handlers capture this pointer by value, so the state outlives this function and a status
    // posted to the switch route is seen by the others at once.
    auto own = std::make_shared<ReportSwitches>();
    seedOwnDocuments(*own, kit.world().ledger.today());

    kit.inShop("GET", u"api/mobile/monitoring/{shopId}/product-statistics/sales"_s,
               [own](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   // The forced failure is tested before the right, so while it is on, even a
                   // seller without the right gets the forced status.
                   if (auto failed = switched(*own, r)) return *failed;
                   if (auto denied = demoDenied(r, shop, "view-product-statistics")) return *denied;
                   return salesReport(w, shop, r);
               });
    const QString base = u"api/mobile/shops/{shopId}/returns"_s;
    // The reports ask the list for a period; the returns page asks without one.
    kit.inShop("GET", base, [own, returns](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
        // A request without start_date is handed to the returns book as it is, before the switch
        // is looked at, so a forced failure does not touch that path.
        if (!r.query.hasQueryItem(u"start_date"_s)) return returns.list(w, shop, r, user);
        if (auto failed = switched(*own, r)) return *failed;
        if (auto denied = demoDenied(r, shop, rightOfKind(r.queryValue(u"kind"_s)))) return *denied;
        const QList<Json> docs = reportDocuments(returns, *own, shop, r);
        const DemoPage page = demoPage(r, 20, 100);
        return Reply::json(200, Json{{"data", page.items(docs.size(), [&](qsizetype at) { return docs[at]; })},
                                     {"meta", page.meta(docs.size())}});
    });
    // Takes the same documents as the list above, but totals the whole period without paging. It
    // has no start_date test: with no dates, both sides are open and every document of the kind
    // counts.
    kit.inShop("GET", base + u"/summary"_s, [own, returns](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto failed = switched(*own, r)) return *failed;
        if (auto denied = demoDenied(r, shop, rightOfKind(r.queryValue(u"kind"_s)))) return *denied;
        const qint64 currencyId = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
        return Reply::json(200, returnsSummary(reportDocuments(returns, *own, shop, r), currencyId));
    });
    // This route does not consult the switch itself, so 0 can still be posted while the reports
    // fail. The setting is not tied to a shop or user. A missing or non-integer "fails" changes
    // nothing, and the answer gives the value in force.
    kit.signedIn("POST", demoOperationReportsSwitchRoute, [own](DemoWorld&, const Request& r, qint64) {
        const Json body = r.json();
        if (body.is_object() && body.contains("fails") && body["fails"].is_number_integer())
            own->fails = body["fails"].get<int>();
        return Reply::json(200, Json{{"fails", own->fails}});
    });
}

}  // namespace devserver
