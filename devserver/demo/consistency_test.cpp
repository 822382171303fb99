// The demo service as one world: whatever view the program opens, its figures are the same
// records seen from there. Each check reads only what the program reads, over the wire, in the
// seeded demo and in a shop of many clients (seeded once per class: the seeding dominates).
#include "core/time/clock.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/service.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"
#include "testkit/test_registry.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

#include <cmath>
#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;

namespace {

// Hundredths of any amount the service writes, as a number or as text.
qint64 cents(const Json& v) {
    if (v.is_string()) return std::llround(std::stod(v.get<std::string>()) * 100);
    if (v.is_number()) return std::llround(v.get<double>() * 100);
    return 0;
}

QString day(const QDate& d) { return d.toString(Qt::ISODate); }

struct Period {
    const char* name;
    QDate first, last;  // invalid: all time
    QString chartType;  // the chart that covers the period; empty: none
};

struct ChatBook {
    QString chat, type;                    // the chat's name; "client" or "supplier"
    qint64 id;                             // of the client or supplier
    std::map<qint64, qint64> shown, book;  // currency id -> hundredths the partner owes
};

// The demo as bexlora-devserver serves it, signed in as the demo account.
struct DemoWorldRun {
    explicit DemoWorldRun(int clients) {
        day_ = demo.pinToday();
        if (clients > 0) demo.seedClients(clients);
        if (!server.listen()) qFatal("consistency test: cannot listen");
        demo.install(server);
        http = std::make_unique<demotest::DemoHttp>(server.baseUrl());
        token = demo.tokenFor(devserver::demoUserId);
    }

    DemoAnswer send(const QByteArray& verb, const QString& path, const Json& body = nullptr) {
        return http->send(verb, path, body, token);
    }
    DemoAnswer get(const QString& path) { return send("GET", path); }

    // The world's day, held for the run.
    static QDate today() { return day_; }
    static inline QDate day_;

    static QList<Period> periods() {
        const QDate d = today();
        const QDate month(d.year(), d.month(), 1);
        return {{"all time", {}, {}, {}},
                {"this month", month, month.addMonths(1).addDays(-1), u"monthly"_s},
                {"last month", month.addMonths(-1), month.addDays(-1), u"monthly"_s},
                {"the year", QDate(d.year(), 1, 1), QDate(d.year(), 12, 31), u"yearly"_s}};
    }
    static QString range(const Period& p, const char* from = "start_date", const char* to = "end_date") {
        if (!p.first.isValid()) return {};
        return u"&%1=%2&%3=%4"_s.arg(QLatin1StringView(from), day(p.first), QLatin1StringView(to), day(p.last));
    }

    // The shop's so'm debts and repayments of the period, as each view gives them.
    std::pair<qint64, qint64> feedTotals(const Period& p) {
        const Json b = get(u"api/mobile/monitoring/1/transactions/summary?currency_id=1"_s + range(p)).body;
        return {cents(b["chiqim"]), cents(b["kirim"])};
    }
    std::pair<qint64, qint64> statisticsTotals(const Period& p) {
        const Json b =
            get(u"api/mobile/monitoring/1/shop-transactions?per_page=1&with_summary=1&currency_id=1"_s + range(p))
                .body["summary"];
        return {cents(b["debts_given"]), cents(b["repayments"])};
    }
    std::pair<qint64, qint64> chartTotals(const Period& p) {
        const Json b =
            get(u"api/mobile/monitoring/1/chart?currency_id=1&type="_s + p.chartType + range(p, "start", "end")).body;
        qint64 debts = 0, repayments = 0;
        for (const Json& point : b["charts"]) {
            debts += cents(point["debt"]);
            repayments += cents(point["payment"]);
        }
        return {debts, repayments};
    }
    // The debt and repayment cards: all time as the statistics page asks them, else the days asked.
    std::pair<qint64, qint64> statisticsCards(const Period& p) {
        const Json b = get(u"api/mobile/monitoring/1/get-sum-debit-and-credit?currency_id=1"_s + range(p)).body["data"];
        return {cents(b["debt"]), cents(b["repayment"])};
    }

    // Each chat's directions: what the chat shows the partner owes, and what the linked record's
    // own page gives (a client's summary, the suppliers' list), currency by currency.
    QList<ChatBook> chatBooks() {
        QList<ChatBook> out;
        const Json chats = get(u"api/mobile/shops/1/chats"_s).body["data"];
        const Json suppliers = get(u"api/mobile/shops/1/suppliers?include_balances=1&per_page=100"_s).body["data"];
        for (const Json& chat : chats)
            for (const Json& d : chat["directions"]) {
                ChatBook b{QString::fromStdString(chat["name"].get<std::string>()),
                           QString::fromStdString(d["counterparty"]["type"].get<std::string>()),
                           d["counterparty"]["id"].get<qint64>(),
                           {},
                           {}};
                for (const Json& owed : d["balances"])
                    b.shown[owed["currency_id"].get<qint64>()] = cents(owed["partner_owes_me"]);
                if (b.type == u"client") {
                    for (const qint64 currency : {devserver::demoSumId, devserver::demoDollarId}) {
                        const Json s =
                            get(u"api/mobile/clients/%1/summary?currency_id=%2"_s.arg(b.id).arg(currency)).body["data"];
                        if (cents(s["total_debts"]) != 0 || cents(s["total_repayments"]) != 0)
                            b.book[currency] = -cents(s["left_balance"]);
                    }
                } else {
                    for (const Json& s : suppliers)
                        if (s["id"] == b.id)
                            for (const Json& owed : s["balances"])
                                b.book[owed["currency_id"].get<qint64>()] = cents(owed["balance"]);
                }
                for (auto it = b.shown.begin(); it != b.shown.end();)  // a currency with nothing in it
                    it = it->second == 0 && !b.book.count(it->first) ? b.shown.erase(it) : std::next(it);
                out << b;
            }
        return out;
    }
    // The first client a chat is linked to.
    qint64 chatClient() {
        for (const ChatBook& b : chatBooks())
            if (b.type == u"client") return b.id;
        qFatal("consistency test: no chat with a client");
    }

    // Every sale of the sales report in these days, by the debt that opens it.
    std::map<qint64, Json> salesReport(const QDate& first, const QDate& last) {
        std::map<qint64, Json> out;
        for (int page = 1;; ++page) {
            const Json data = get(u"api/mobile/monitoring/1/product-statistics/sales?currency_option=mixed"
                                  u"&per_page=100&start_date=%1&end_date=%2&page=%3"_s.arg(day(first), day(last))
                                      .arg(page))
                                  .body["data"];
            for (const Json& row : data["items"]) out[row["id"].get<qint64>()] = row;
            if (data["items"].size() < 100) break;
        }
        return out;
    }

    // The register's incomes of today in so'm, every payment type or the cash ones.
    qint64 registerIncome(const QString& group = {}) {
        qint64 sum = 0;
        for (int page = 1;; ++page) {
            const Json b =
                get(u"api/mobile/shops/1/incomes?currency_id=1&period=today&per_page=100&page=%1"_s.arg(page) +
                    (group.isEmpty() ? QString() : u"&payment_group="_s + group))
                    .body;
            for (const Json& row : b["data"]) sum += cents(row["amount"]);
            if (b["data"].size() < 100) break;
        }
        return sum;
    }

    // A copy of a sheet of one free line, what the point of sale records a sale against.
    qint64 sheetOf(double amount) {
        const qint64 live = send("POST", u"api/mobile/shops/1/sales-calc-lists"_s, Json{{"name", nullptr}})
                                .body["data"]["id"]
                                .get<qint64>();
        const QString path = u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(live);
        const Json line{{"expression", "1*" + std::to_string(qint64(amount))},
                        {"label", "Xizmat"},
                        {"result", amount},
                        {"position", 1}};
        send("PUT", path + u"/items/batch"_s, Json{{"items", Json::array({line})}, {"structured_units_aware", true}});
        return send("POST", path + u"/clone"_s).body["data"]["id"].get<qint64>();
    }

    // A product as the warehouse lists it.
    Json product(qint64 id) {
        return get(u"api/mobile/shops/1/inventory/products?per_page=1&ids="_s + QString::number(id)).body["data"][0];
    }
    // Every movement of a product's card, of one tab or of both, and the stock the page states.
    std::pair<QList<Json>, Json> movements(qint64 id, const QString& type = {}) {
        QList<Json> out;
        Json stock;
        for (int page = 1;; ++page) {
            const Json b =
                get(u"api/mobile/shops/1/products/%1/stock-movements?page=%2&per_page=30"_s.arg(id).arg(page) +
                    (type.isEmpty() ? QString() : u"&type="_s + type))
                    .body;
            for (const Json& m : b["data"]) out << m;
            stock = b["meta"]["current_stock"];
            if (page >= b["meta"]["last_page"].get<int>()) break;
        }
        return {out, stock};
    }
    // Whether the product's stock, as listed and as its card states it, is what its movements
    // add up to, and its two tabs split them.
    bool agrees(qint64 id) {
        const auto [all, stock] = movements(id);
        const Json listed = product(id)["quantity"];
        double sum = 0;
        for (const Json& m : all)
            if (!m.value("is_cancelled", false)) sum += m["quantity"].get<double>();
        return stock == listed && (listed.is_null() || std::abs(sum - listed.get<double>()) < 1e-6) &&
               movements(id, u"purchase"_s).first.size() + movements(id, u"sale"_s).first.size() == all.size();
    }
    // The newest of a product's movements.
    Json newestMovement(qint64 id) { return movements(id).first.value(0); }
    // The newest change of a product's price of this type.
    Json newestPrice(qint64 id, const char* type) {
        return get(u"api/mobile/shops/products/%1/price-history?page=1&per_page=30&type=%2"_s.arg(id).arg(
                       QLatin1StringView(type)))
            .body["data"][0];
    }

    // The first client of the debtors' list.
    qint64 someClient() {
        return get(u"api/mobile/shops/1/shop-clients?per_page=1"_s).body["data"][0]["id"].get<qint64>();
    }

    ManualClock clock;
    devserver::DemoService demo;
    devserver::FakeServer server{clock};
    std::unique_ptr<demotest::DemoHttp> http;
    QString token;
};

// A sale as the point of sale posts it: what is sold, and what is paid now and how.
struct SaleCase {
    const char* name;
    bool walkIn;
    qint64 total;                                // so'm
    QList<std::pair<const char*, qint64>> paid;  // payment type, so'm
};

const QList<SaleCase> saleCases = {
    {"cash and card", false, 90000, {{"cash", 50000}, {"card", 30000}}},
    {"terminal and transfer", false, 70000, {{"terminal", 20000}, {"bank_account", 50000}}},
    {"on credit", false, 40000, {}},
    {"walk-in, cash", true, 25000, {{"cash", 25000}}},
};

}  // namespace

// The checks, over one world; the two classes below give it theirs.
class ConsistencyChecks : public QObject {
    Q_OBJECT
public:
    explicit ConsistencyChecks(int clients) : clients_(clients) {}

private slots:
    void initTestCase() { run_ = std::make_unique<DemoWorldRun>(clients_); }
    void cleanupTestCase() { run_.reset(); }

    // The feed, the statistics' settlement, its chart and its cards give every period the same
    // sums, and the sums move with the period as the records do.
    void everyViewSumsThePeriodAlike() {
        DemoWorldRun& run = *run_;
        QSet<std::pair<qint64, qint64>> seen;
        for (const Period& p : DemoWorldRun::periods()) {
            const auto feed = run.feedTotals(p);
            QCOMPARE(run.statisticsTotals(p), feed);
            if (!p.chartType.isEmpty()) QCOMPARE(run.chartTotals(p), feed);
            QCOMPARE(run.statisticsCards(p), feed);
            seen.insert(feed);
        }
        QCOMPARE(seen.size(), DemoWorldRun::periods().size());
    }

    // A chat shows the book of the client or supplier it is linked to, currency by currency, and
    // follows it when a debt is written from the chat.
    void eachChatShowsItsRecordsBook() {
        DemoWorldRun& run = *run_;
        const QList<ChatBook> books = run.chatBooks();
        QSet<QString> kinds;
        for (const ChatBook& b : books) {
            kinds.insert(b.type);
            QVERIFY2(b.shown == b.book, qPrintable(b.chat + u" / "_s + b.type));
        }
        QCOMPARE(kinds, (QSet<QString>{u"client"_s, u"supplier"_s}));

        const qint64 client = run.chatClient();
        const DemoAnswer debt = run.send("POST", u"api/mobile/debts/store/1"_s,
                                         Json{{"base_amount", 15000.0}, {"client_id", client}, {"currency_id", 1}});
        QCOMPARE(debt.status, 200);
        const auto sums = [](const ChatBook& b) {
            const auto it = b.shown.find(devserver::demoSumId);
            return it == b.shown.end() ? 0 : it->second;
        };
        bool followed = false;
        for (const ChatBook& b : run.chatBooks()) {
            QVERIFY2(b.shown == b.book, qPrintable(b.chat + u" / "_s + b.type));
            if (b.type != u"client" || b.id != client) continue;
            for (const ChatBook& was : books)
                if (was.chat == b.chat && was.type == b.type && was.id == client) {
                    QCOMPARE(sums(b), sums(was) + 1'500'000);
                    followed = true;
                }
        }
        QVERIFY(followed);
    }

    // The sales report lists exactly the sales made, paid as they were paid; a debt written from
    // a chat (the client's debt form) is no sale.
    void theSalesReportListsTheSalesMade() {
        DemoWorldRun& run = *run_;
        const QDate today = DemoWorldRun::today();
        const std::map<qint64, Json> before = run.salesReport(today, today);
        const qint64 client = run.someClient();
        std::map<qint64, const SaleCase*> made;
        for (const SaleCase& c : saleCases) {
            Json sale{{"base_amount", double(c.total)},
                      {"currency_id", 1},
                      {"sales_calc_list_id", run.sheetOf(double(c.total))}};
            if (!c.walkIn) sale["client_id"] = client;
            if (c.paid.size() == 1) {
                sale["payment_type"] = c.paid[0].first;
                sale["paid_amount"] = double(c.paid[0].second);
            } else if (!c.paid.isEmpty()) {
                sale.erase("base_amount");
                sale["amounts"] = Json::array({Json{{"currency_id", 1}, {"amount", double(c.total)}}});
                sale["payments"] = Json::array();
                for (const auto& [type, amount] : c.paid)
                    sale["payments"].push_back(
                        Json{{"currency_id", 1}, {"amount", double(amount)}, {"payment_type", type}});
            }
            const DemoAnswer a = run.send("POST", u"api/mobile/debts/store/1"_s, sale);
            QVERIFY2(a.status == 200, c.name);
            made[a.body["data"]["debt_id"].get<qint64>()] = &c;
        }
        const DemoAnswer debt =
            run.send("POST", u"api/mobile/debts/store/1"_s,
                     Json{{"base_amount", 15000.0}, {"client_id", run.chatClient()}, {"currency_id", 1}});
        QCOMPARE(debt.status, 200);

        std::map<qint64, Json> added = run.salesReport(today, today);
        for (const auto& [id, row] : before) added.erase(id);
        QCOMPARE(added.size(), made.size());
        for (const auto& [id, c] : made) {
            QVERIFY2(added.count(id), c->name);
            const Json& row = added[id];
            QCOMPARE(cents(row["total"]), c->total * 100);
            qint64 paid = 0;
            for (const auto& [type, amount] : c->paid) {
                QCOMPARE(cents(row[type]), amount * 100);
                paid += amount;
            }
            QCOMPARE(cents(row["credit"]), (c->total - paid) * 100);
            QCOMPARE(row["client_name"].is_null(), c->walkIn);
        }
    }

    // With client payments coming into the register, what a sale is paid with at the till is in
    // it at once, each part under its own payment type; what is left on credit is not.
    void theRegisterTakesWhatTheSalesWerePaid() {
        DemoWorldRun& run = *run_;
        QCOMPARE(run.send("PATCH", u"api/mobile/shops/1/kassa-sync"_s, Json{{"repayments_enabled", true}}).status, 200);
        const qint64 allBefore = run.registerIncome();
        const qint64 cashBefore = run.registerIncome(u"cash"_s);
        const qint64 client = run.someClient();
        qint64 paid = 0, cash = 0;
        for (const SaleCase& c : saleCases) {
            Json sale{{"amounts", Json::array({Json{{"currency_id", 1}, {"amount", double(c.total)}}})},
                      {"payments", Json::array()},
                      {"currency_id", 1},
                      {"sales_calc_list_id", run.sheetOf(double(c.total))}};
            if (!c.walkIn) sale["client_id"] = client;
            for (const auto& [type, amount] : c.paid) {
                sale["payments"].push_back(
                    Json{{"currency_id", 1}, {"amount", double(amount)}, {"payment_type", type}});
                paid += amount;
                if (QByteArrayView(type) == "cash") cash += amount;
            }
            QVERIFY2(run.send("POST", u"api/mobile/debts/store/1"_s, sale).status == 200, c.name);
        }
        QCOMPARE(run.registerIncome() - allBefore, paid * 100);
        QCOMPARE(run.registerIncome(u"cash"_s) - cashBefore, cash * 100);
    }

    // A product's stock is what its movements add up to, as its card lists them on its two
    // tabs: the seeded products' history included, and whatever a receipt, a sale at the till,
    // the sale's cancellation and a write-off moved since.
    void aProductsStockIsItsMovements() {
        DemoWorldRun& run = *run_;
        const Json products = run.get(u"api/mobile/shops/1/inventory/products?per_page=40"_s).body["data"];
        QVERIFY(products.size() == 40);
        int received = 0;
        Json chosen;
        for (const Json& p : products) {
            const qint64 id = p["id"].get<qint64>();
            QVERIFY2(run.agrees(id), qPrintable(u"product "_s + QString::number(id)));
            for (const Json& m : run.movements(id, u"purchase"_s).first)
                if (m["source_type"] == "supplier_delivery" && !m.value("is_cancelled", false)) ++received;
            if (chosen.is_null() && p["quantity"].is_number() && p["quantity"].get<double>() >= 5 &&
                p["currency_id"] == devserver::demoSumId && p["unit_id"] == devserver::demoPieceUnitId)
                chosen = p;
        }
        QVERIFY(received > 0);
        QVERIFY(!chosen.is_null());
        const qint64 id = chosen["id"].get<qint64>();
        const qint64 unitRow = chosen["product_units"][0]["id"].get<qint64>();
        const double stock = chosen["quantity"].get<double>();
        const auto stockNow = [&] { return run.product(id)["quantity"].get<double>(); };

        const Json item{{"product_id", id},
                        {"product_unit_id", unitRow},
                        {"quantity", 4},
                        {"unit_price", "5000"},
                        {"currency_id", 1}};
        const DemoAnswer receipt = run.send("POST", u"api/mobile/shops/1/supplier-delivery-groups"_s,
                                            Json{{"idempotency_key", "stock-" + std::to_string(id)},
                                                 {"supplier_id", 1},
                                                 {"payment_method", "naqd"},
                                                 {"items", Json::array({item})}});
        QCOMPARE(receipt.status, 201);
        QCOMPARE(stockNow(), stock + 4);
        QVERIFY(run.agrees(id));
        QCOMPARE(run.newestMovement(id)["quantity"].get<double>(), 4.0);
        QCOMPARE(run.newestMovement(id)["unit_price"].get<double>(), 5000.0);

        const qint64 client = run.someClient();
        const qint64 live = run.send("POST", u"api/mobile/shops/1/sales-calc-lists"_s, Json{{"name", nullptr}})
                                .body["data"]["id"]
                                .get<qint64>();
        const QString sheet = u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(live);
        const Json line{{"expression", "2*9000"}, {"label", "Mahsulot"},        {"result", 18000},
                        {"position", 1},          {"product_id", id},           {"quantity", "2"},
                        {"currency_id", 1},       {"product_unit_id", unitRow}, {"unit_price", "9000"}};
        run.send("PUT", sheet + u"/items/batch"_s, Json{{"items", {line}}, {"structured_units_aware", true}});
        const qint64 copy = run.send("POST", sheet + u"/clone"_s).body["data"]["id"].get<qint64>();
        const DemoAnswer sale = run.send("POST", u"api/mobile/debts/store/1"_s,
                                         Json{{"amounts", {{{"currency_id", 1}, {"amount", "18000.00"}}}},
                                              {"client_id", client},
                                              {"currency_id", 1},
                                              {"sales_calc_list_id", copy}});
        QCOMPARE(sale.status, 200);
        QCOMPARE(stockNow(), stock + 2);
        QVERIFY(run.agrees(id));
        const Json sold = run.newestMovement(id);
        QVERIFY(sold["type"] == "sale");
        QCOMPARE(sold["quantity"].get<double>(), -2.0);
        QCOMPARE(sold["unit_price"].get<double>(), 9000.0);
        QVERIFY(sold["client_name"].is_string());

        const qint64 debt = sale.body["data"]["debt_id"].get<qint64>();
        QCOMPARE(run.send("POST", u"api/mobile/debts/cancel/1/%1"_s.arg(debt)).status, 200);
        QCOMPARE(stockNow(), stock + 4);
        QVERIFY(run.agrees(id));
        QVERIFY(run.newestMovement(id)["is_cancelled"] == true);

        const DemoAnswer writeOff = run.send(
            "POST", u"api/mobile/shops/1/returns"_s,
            Json{{"kind", "write_off"},
                 {"reason", "Singan"},
                 {"idempotency_key", "off-" + std::to_string(id)},
                 {"items",
                  {{{"product_id", id}, {"quantity", "1"}, {"cost_amount", nullptr}, {"currency_id", nullptr}}}}});
        QCOMPARE(writeOff.status, 201);
        QCOMPARE(stockNow(), stock + 3);
        QVERIFY(run.agrees(id));
        QCOMPARE(run.newestMovement(id)["quantity"].get<double>(), -1.0);
    }

    // The price history is the product's price changes, newest first: the first prices, then
    // each edit with what it replaced and who made it; its newest sale price is the price.
    void thePriceHistoryIsTheEdits() {
        DemoWorldRun& run = *run_;
        const Json p = run.get(u"api/mobile/shops/1/inventory/products?per_page=1&page=7"_s).body["data"][0];
        const qint64 id = p["id"].get<qint64>();
        QCOMPARE(run.newestPrice(id, "sale")["new_price"].get<double>(), p["price"].get<double>());
        const double price = p["price"].get<double>() + 500;
        QCOMPARE(run.send("PATCH", u"api/mobile/shops/products/%1"_s.arg(id), Json{{"price", price}}).status, 200);
        const Json changed = run.newestPrice(id, "sale");
        QCOMPARE(changed["old_price"].get<double>(), p["price"].get<double>());
        QCOMPARE(changed["new_price"].get<double>(), price);
        QVERIFY(!changed["changed_by"].get<std::string>().empty());
        QCOMPARE(run.product(id)["price"].get<double>(), price);

        const Json row = p["product_units"][0];
        const Json cost{{"product_unit_id", row["id"]},
                        {"currency_id", p["currency_id"]},
                        {"price_type", "cost"},
                        {"amount", "7777"}};
        QCOMPARE(run.send("PUT", u"api/mobile/shops/1/products/%1/prices"_s.arg(id), cost).status, 200);
        QVERIFY(run.newestPrice(id, "cost")["new_price_exact"] == "7777");
        QCOMPARE(run.newestPrice(id, "sale")["new_price"].get<double>(), price);
        const Json facets =
            run.get(u"api/mobile/shops/products/%1/price-history?page=1&per_page=30"_s.arg(id)).body["facets"];
        QVERIFY(facets["currencies"][0]["id"] == p["currency_id"]);
    }

private:
    int clients_;
    std::unique_ptr<DemoWorldRun> run_;
};

class DemoConsistencySeededTest : public ConsistencyChecks {
    Q_OBJECT
public:
    DemoConsistencySeededTest() : ConsistencyChecks(0) {}
};

class DemoConsistencyManyClientsTest : public ConsistencyChecks {
    Q_OBJECT
public:
    DemoConsistencyManyClientsTest() : ConsistencyChecks(10'000) {}
};

BEXLORA_TEST(DemoConsistencySeededTest)
BEXLORA_TEST(DemoConsistencyManyClientsTest)
#include "consistency_test.moc"
