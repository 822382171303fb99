#include "devserver/demo/operation_reports.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct ReportSwitches {
    int fails = 0;
    QList<Json> ownDocuments;  // the reports' own, beside the returns book's
    qint64 nextDocument = 9001;
};

QDate reportDayOf(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(5 * 3600)).date(); }

QDate reportDayOf(const Json& time) {
    if (!time.is_string()) return {};
    return QDateTime::fromString(QString::fromStdString(time.get<std::string>()), Qt::ISODateWithMs)
        .toTimeZone(QTimeZone(5 * 3600))
        .date();
}

struct ReportDays {
    QDate from;
    QDate to;
    bool holds(const QDate& day) const {
        return day.isValid() && (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
    }
};

ReportDays reportDays(const Request& r) {
    return {QDate::fromString(r.queryValue(u"start_date"_s), u"yyyy-MM-dd"_s),
            QDate::fromString(r.queryValue(u"end_date"_s), u"yyyy-MM-dd"_s)};
}

// How a sale was paid, from its id: whole in one way, or split, the rest on credit.
struct SalePaid {
    DemoCents cash = 0, card = 0, terminal = 0, bank = 0, credit = 0, unknown = 0;
};

SalePaid salePaid(qint64 id, DemoCents total) {
    SalePaid p;
    switch (id % 6) {
    case 0: p.cash = total; break;
    case 1: p.card = total; break;
    case 2:
        p.cash = total / 2;
        p.credit = total - p.cash;
        break;
    case 3:
        p.terminal = total / 3;
        p.bank = total - p.terminal;
        break;
    case 4: p.credit = total; break;
    default:
        p.card = total / 4;
        p.unknown = total - p.card;
        break;
    }
    return p;
}

bool salePaidBy(const SalePaid& p, const QString& method) {
    if (method == u"cash") return p.cash > 0;
    if (method == u"card") return p.card > 0;
    if (method == u"terminal") return p.terminal > 0;
    if (method == u"bank_account") return p.bank > 0;
    if (method == u"credit") return p.credit > 0;
    if (method == u"unknown") return p.unknown > 0;
    return true;
}

Json breakdownJson(const SalePaid& p, DemoCents total) {
    return Json{{"total", demoMoney(total)},         {"cash", demoMoney(p.cash)},
                {"card", demoMoney(p.card)},         {"terminal", demoMoney(p.terminal)},
                {"bank_account", demoMoney(p.bank)}, {"credit", demoMoney(p.credit)},
                {"unknown", demoMoney(p.unknown)}};
}

// Every fifth sale sold at a loss.
DemoCents saleProfit(qint64 id, DemoCents total) { return id % 5 == 0 ? -total / 10 : total * (id % 4 + 1) / 20; }

struct SaleRow {
    const DemoEntry* entry;
    SalePaid paid;
};

Json saleJson(const DemoWorld& w, const SaleRow& s, bool perCurrency) {
    const DemoEntry& e = *s.entry;
    const DemoClient* client = w.ledger.client(e.clientId);
    Json row{{"id", e.id},
             {"client_name", client ? Json(client->name.toStdString()) : Json(nullptr)},
             {"date", demoTime(e.at)},
             {"total", demoMoney(e.amount)},
             {"profit", demoMoney(saleProfit(e.id, e.amount))},
             {"cash", demoMoney(s.paid.cash)},
             {"card", demoMoney(s.paid.card)},
             {"terminal", demoMoney(s.paid.terminal)},
             {"bank_account", demoMoney(s.paid.bank)},
             {"credit", demoMoney(s.paid.credit)},
             {"unknown", demoMoney(s.paid.unknown)}};
    if (e.cancelled) row["status"] = "cancelled";
    if (perCurrency)
        row["amounts"] = Json::array({Json{{"amount", demoMoney(e.amount)},
                                           {"currency_code", demoCurrencyCode(e.currencyId)},
                                           {"profit", demoMoney(saleProfit(e.id, e.amount))},
                                           {"payment_breakdown", breakdownJson(s.paid, e.amount)}}});
    return row;
}

Json salesSummaryJson(const QList<SaleRow>& rows, qint64 currencyId) {
    SalePaid sum;
    DemoCents total = 0;
    int count = 0;
    for (const SaleRow& s : rows) {
        if (s.entry->cancelled || s.entry->currencyId != currencyId) continue;
        ++count;
        total += s.entry->amount;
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
    QList<SaleRow> all;
    QSet<qint64> currencies;
    for (auto it = w.ledger.data().entries.rbegin(); it != w.ledger.data().entries.rend(); ++it) {
        const DemoEntry& e = it->second;
        if (e.shopId != shop.id || !e.debt || !days.holds(reportDayOf(e.at))) continue;
        currencies.insert(e.currencyId);
        all << SaleRow{&e, salePaid(e.id, e.amount)};
    }
    // Newest first.
    std::stable_sort(all.begin(), all.end(),
                     [](const SaleRow& a, const SaleRow& b) { return a.entry->at > b.entry->at; });
    QList<SaleRow> shown;
    for (const SaleRow& s : all)
        if ((mixed || s.entry->currencyId == currencyId) && (method.isEmpty() || salePaidBy(s.paid, method)))
            shown << s;
    const DemoPage page = demoPage(r, 20, 100);
    Json data = salesSummaryJson(shown, currencyId);
    data["items"] = page.items(shown.size(), [&](qsizetype at) { return saleJson(w, shown[at], mixed); });
    data["meta"] = page.meta(shown.size());
    Json options = Json::array();
    QList<qint64> ids(currencies.begin(), currencies.end());
    std::sort(ids.begin(), ids.end());
    Json mixedIds = Json::array();
    for (qint64 id : ids) {
        options.push_back(Json{{"key", demoCurrencyCode(id)},
                               {"label", std::string(demoCurrencyCode(id))},
                               {"currency_ids", Json::array({id})}});
        mixedIds.push_back(id);
    }
    if (ids.size() > 1) options.push_back(Json{{"key", "mixed"}, {"label", "Aralash"}, {"currency_ids", mixedIds}});
    data["currency_options"] = options;
    Json summaries = Json::array();
    if (mixed)
        for (qint64 id : ids) summaries.push_back(salesSummaryJson(shown, id));
    data["currency_summaries"] = summaries;
    return Reply::json(200, Json{{"data", data}});
}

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
    QList<Json> docs = returns.documents(shop.id, kind);
    for (const Json& d : own.ownDocuments)
        if (d.value("shop_id", 0) == shop.id && d.value("kind", std::string()) == kind.toStdString()) docs << d;
    for (const Json& d : docs)
        if (days.holds(reportDayOf(d.value("created_at", Json())))) out << d;
    std::sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
        return a.value("created_at", std::string()) > b.value("created_at", std::string());
    });
    return out;
}

double itemMoney(const Json& item) {
    for (const char* key : {"amount", "cost_amount"})
        if (const auto it = item.find(key); it != item.end() && !it->is_null())
            return it->is_string() ? QString::fromStdString(it->get<std::string>()).toDouble() : it->get<double>();
    return 0;
}

Json returnsSummary(const QList<Json>& docs, qint64 currencyId) {
    double amount = 0;
    double quantity = 0;
    for (const Json& d : docs) {
        if (d.value("status", std::string()) == "cancelled") continue;
        for (const Json& item : d.value("items", Json::array())) {
            if (item.value("currency_id", qint64(0)) != currencyId) continue;
            amount += itemMoney(item);
            const Json q = item.value("base_quantity", Json(0));
            quantity += q.is_string() ? QString::fromStdString(q.get<std::string>()).toDouble()
                                      : (q.is_number() ? q.get<double>() : 0);
        }
    }
    return Json{{"data",
                 {{"currency_id", currencyId},
                  {"documents_count", docs.size()},
                  {"amount", demoMoney(std::llround(amount * 100))},
                  {"base_quantity", quantity}}}};
}

Json ownDocument(ReportSwitches& own, qint64 shopId, const char* kind, qint64 at, const char* status, Json items) {
    return Json{{"id", own.nextDocument++}, {"shop_id", shopId},          {"kind", kind},
                {"status", status},         {"created_at", demoTime(at)}, {"created_by", "Demo Egasi"},
                {"items", std::move(items)}};
}

void seedOwnDocuments(ReportSwitches& own, const QDate& today) {
    const auto at = [&](int daysAgo, int hour) {
        return QDateTime(today.addDays(-daysAgo), QTime(hour, 15), QTimeZone(5 * 3600)).toSecsSinceEpoch();
    };
    const auto item = [](const char* name, qint64 currency, double qty, const char* amount, bool cost = false) {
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
    auto own = std::make_shared<ReportSwitches>();
    seedOwnDocuments(*own, kit.world().ledger.today());

    kit.inShop("GET", u"api/mobile/monitoring/{shopId}/product-statistics/sales"_s,
               [own](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   if (auto failed = switched(*own, r)) return *failed;
                   if (auto denied = demoDenied(r, shop, "view-product-statistics")) return *denied;
                   return salesReport(w, shop, r);
               });
    const QString base = u"api/mobile/shops/{shopId}/returns"_s;
    // The reports ask the list for a period; the returns page asks without one.
    kit.inShop("GET", base, [own, returns](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
        if (!r.query.hasQueryItem(u"start_date"_s)) return returns.list(w, shop, r, user);
        if (auto failed = switched(*own, r)) return *failed;
        if (auto denied = demoDenied(r, shop, rightOfKind(r.queryValue(u"kind"_s)))) return *denied;
        const QList<Json> docs = reportDocuments(returns, *own, shop, r);
        const DemoPage page = demoPage(r, 20, 100);
        return Reply::json(200, Json{{"data", page.items(docs.size(), [&](qsizetype at) { return docs[at]; })},
                                     {"meta", page.meta(docs.size())}});
    });
    kit.inShop("GET", base + u"/summary"_s, [own, returns](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto failed = switched(*own, r)) return *failed;
        if (auto denied = demoDenied(r, shop, rightOfKind(r.queryValue(u"kind"_s)))) return *denied;
        const qint64 currencyId = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
        return Reply::json(200, returnsSummary(reportDocuments(returns, *own, shop, r), currencyId));
    });
    kit.signedIn("POST", demoOperationReportsSwitchRoute, [own](DemoWorld&, const Request& r, qint64) {
        const Json body = r.json();
        if (body.is_object() && body.contains("fails") && body["fails"].is_number_integer())
            own->fails = body["fails"].get<int>();
        return Reply::json(200, Json{{"fails", own->fails}});
    });
}

}  // namespace devserver
