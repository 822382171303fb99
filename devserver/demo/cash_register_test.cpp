/*
 * Drives the register through the demo service's HTTP routes and checks that its answers agree
 * with one another: lists, balances, charts, summaries, timelines and the shop's switches. Each
 * test builds its own world, through KassaRig or in one case a whole DemoService, so nothing
 * written by one test reaches the next and their order does not matter. Requests go out through
 * the rig's get and send; where a count must be known beforehand, the test reads the shared
 * ledger, supplier book or register behind the routes. Figures are compared with other answers or
 * with a reading taken before the change, since the seeded sums depend on the day of the run.
 */
#include "devserver/demo/cash_register.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/service.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// The ids 1 and 2 are written into these paths, while the tests name the same shops
// demoOwnedShopId and demoServedShopId when they look into the ledger or the register. The two
// must stay in step, or the counts taken there would be compared with another shop's answers.
const QString kassaShop = u"api/mobile/shops/1"_s;
const QString kassaServed = u"api/mobile/shops/2"_s;

// JSON values are compared as their text, so a failed QCOMPARE prints both sides and a difference
// in type shows as well: the string "75.00" dumps with its quotes and does not equal the number
// 75.
QString kassaDump(const Json& j) { return QString::fromStdString(j.dump()); }

// Reads an amount told either as text, such as "75.00", or as a number. A null is neither and
// throws, so figures that may be null are tested with is_null first.
double kassaNumber(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()).toDouble() : v.get<double>();
}

// The register with the shops, the ledger and the supplier book it takes records from.
struct KassaRig : LedgerRig {
    // The same book goes to the supplier routes and to the register, so a payment held there is
    // one that the backfill can bring in. The register is installed last, because its answer for
    // the supplier switch has to win over the one the supplier routes registered.
    explicit KassaRig(int daysBack = 0) : LedgerRig(daysBack), book(devserver::makeDemoSupplierBook()) {
        devserver::DemoKit kit(server, world);
        devserver::installDemoShops(kit);
        devserver::installDemoSuppliers(kit, book);
        reg = devserver::installDemoCashRegister(kit, book);
    }
    std::shared_ptr<devserver::DemoSupplierBook> book;
    std::shared_ptr<devserver::DemoCashRegister> reg;

    // The query comes without a leading "?" or "&". Only the body is handed back, so a refused
    // request shows up in the caller as figures that are not there.
    Json balance(const QString& shop, bool income, const QString& query) {
        return get(shop + (income ? u"/incomes/balance?"_s : u"/expenses/balance?"_s) + query).body;
    }
    // Gives the number of records brought in, or the status with a minus sign: an unknown kind
    // gives -404. A 0 therefore always means an accepted backfill that found nothing new.
    int backfill(const char* kind) {
        const DemoAnswer a =
            send("POST", kassaShop + u"/kassa-sync/backfill/"_s + QLatin1StringView(kind), Json::object());
        return a.status == 200 ? a.body["synced"].get<int>() : -a.status;
    }
    // The switches are read from the shop's own answer and not from the reply to the PATCH, so a
    // change has to be visible to a client that loads the shop afterwards.
    Json syncSettings() { return get(kassaShop).body["data"]["kassa_sync_settings"]; }
};

}  // namespace

// QtTest runs each private slot as a test, and a slot with the _data ending supplies the rows for
// the one that shares its name.
class DemoCashRegisterTest : public QObject {
    Q_OBJECT
private slots:
    // The list, the balances and the statistics of one currency and period tell the same sums,
    // and the payment groups split them.
    void theFiguresAgree() {
        KassaRig rig;
        const QString query = u"currency_id=1&period=this_month"_s;
        double listed = 0;
        int rows = 0;
        // Walks the pages until the answer's own last_page is reached. Because the test is "at
        // most this page", a list with nothing in it ends after the first request.
        for (int page = 1;; ++page) {
            const Json answer = rig.get(kassaShop + u"/expenses?per_page=20&page=%1&"_s.arg(page) + query).body;
            for (const Json& row : answer["data"]) {
                QCOMPARE(kassaDump(row["currency"]), kassaDump(Json("UZS")));
                QCOMPARE(kassaDump(row["type"]), kassaDump(Json("expence")));
                listed += kassaNumber(row["amount"]);
                ++rows;
            }
            if (answer["meta"]["last_page"].get<int>() <= page) break;
        }
        // With no rows every sum below would be zero, and the comparisons would agree without
        // proving anything.
        QVERIFY(rows > 0);
        const Json expenses = rig.balance(kassaShop, false, query);
        QCOMPARE(kassaNumber(expenses["period_expense"]), listed);
        // The chart is given the rig's today as its date, while the list and the balance are asked
        // without one. Equal totals show that both ways resolve this_month to the same month.
        const Json chart =
            rig.get(kassaShop + u"/expenses/chart?type=expence&date=%1&"_s.arg(rig.today().toString(Qt::ISODate)) +
                    query)
                .body;
        QCOMPARE(kassaNumber(chart["total_amount"]), listed);
        QCOMPARE(chart["total_transactions"].get<int>(), rows);
        const Json summary = rig.get(kassaShop + u"/expenses/categories-summary?type=expence&"_s + query).body;
        QCOMPARE(kassaNumber(summary["totalAmount"]), listed);
        double shares = 0;
        for (const Json& c : summary["categories"]) shares += kassaNumber(c["amount"]);
        // QCOMPARE on doubles allows a tiny relative difference, so the same amounts may be added
        // up in another order, by row here and by category there, without a rounding failure.
        QCOMPARE(shares, listed);

        const double cash =
            kassaNumber(rig.balance(kassaShop, false, u"payment_group=cash&"_s + query)["period_expense"]);
        const double other =
            kassaNumber(rig.balance(kassaShop, false, u"payment_group=other&"_s + query)["period_expense"]);
        // Both groups must be above zero for the next check to mean something. If the filter were
        // ignored, each would equal the whole and their sum would be twice the listed total; if a
        // payment type belonged to neither group, the sum would fall short.
        QVERIFY(cash > 0 && other > 0);
        QCOMPARE(cash + other, listed);
        // Without a period, none is told; the balance is all incomes less all expenses.
        const Json all = rig.balance(kassaShop, false, u"currency_id=1"_s);
        QVERIFY(all["period_expense"].is_null());
        // The expenses route tells the incomes' total as well, so the balance can be checked
        // within one answer. The keys mix two spellings, period_expense and total_expence, and
        // both have to be kept.
        QCOMPARE(kassaNumber(all["balance"]), kassaNumber(all["total_income"]) - kassaNumber(all["total_expence"]));
        // The dollars are kept apart.
        const Json dollars = rig.balance(kassaShop, true, u"currency_id=2"_s);
        QCOMPARE(kassaDump(dollars["currency_code"]), kassaDump(Json("USD")));
        // A lower bound and not an equality, so further dollar incomes on the same day do not
        // break the test.
        QVERIFY(kassaNumber(dollars["daily_income"]) >= 350.5);
    }

    void aPeriodIsResolvedOrRefused_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("from");  // the chart's first day; empty: not checked
        // The reference day is fixed, so the expected days hold whenever the tests run. 12 March
        // 2025 is a Wednesday: its week begins on Monday the 10th, and seven days that include the
        // 12th begin on the 6th, not on the 5th.
        const QString day = u"&date=2025-03-12"_s;
        QTest::newRow("a year back is not offered") << u"period=last_365_days"_s + day << 422 << QString();
        QTest::newRow("this week from its Monday") << u"period=this_week"_s + day << 200 << u"2025-03-10"_s;
        QTest::newRow("seven days with today") << u"period=last_7_days"_s + day << 200 << u"2025-03-06"_s;
        QTest::newRow("this month") << u"period=this_month"_s + day << 200 << u"2025-03-01"_s;
        // The date is sent here too but must not matter: the custom range begins on its own
        // "from", the 3rd, although the reference day is the 12th.
        QTest::newRow("custom") << u"period=custom&from=2025-03-03&to=2025-03-09"_s + day << 200 << u"2025-03-03"_s;
        QTest::newRow("custom without its days") << u"period=custom"_s + day << 422 << QString();
        QTest::newRow("custom backwards") << u"period=custom&from=2025-03-09&to=2025-03-03"_s << 422 << QString();
        QTest::newRow("an unknown period") << u"period=forever"_s << 422 << QString();
    }
    void aPeriodIsResolvedOrRefused() {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, from);
        KassaRig rig;
        // Goes through the rig's http instead of get, because the message checked below is the
        // Russian one and the language is named in this call.
        const DemoAnswer chart =
            rig.http->send("GET", kassaShop + u"/incomes/chart?currency_id=1&"_s + query, nullptr, rig.token, "ru");
        QCOMPARE(chart.status, status);
        if (status == 422) {
            QVERIFY(!chart.body["message"].get<std::string>().empty());
            if (query.startsWith(u"period=last_365_days"_s))
                QCOMPARE(QString::fromStdString(chart.body["message"].get<std::string>()),
                         u"Этот период пока недоступен"_s);
            // The lists refuse it the same way, so the main page can fall back to all time.
            QCOMPARE(rig.get(kassaShop + u"/incomes?currency_id=1&"_s + query).status, 422);
        } else {
            QCOMPARE(QString::fromStdString(chart.body["from"].get<std::string>()), from);
        }
    }

    // A typed expense is in the list, the balance and its category at once, and goes again.
    void aWrittenExpenseIsSeen() {
        KassaRig rig;
        // The seeded day may already hold expenses, so the new one is checked as a difference from
        // this figure, and the deletion as a return to it.
        const double before =
            kassaNumber(rig.balance(kassaShop, false, u"currency_id=1&period=today"_s)["period_expense"]);
        const Json body{{"amount", 125000.5},
                        {"currency_id", 1},
                        {"shop_expence_category_id", devserver::demoKassaRentCategory},
                        {"type", "expence"},
                        {"description", "Oyna"},
                        {"payment_type", "terminal"}};
        const DemoAnswer made = rig.send("POST", kassaShop + u"/expenses"_s, body);
        QCOMPARE(made.status, 201);
        const qint64 id = made.body["expense"]["id"].get<qint64>();
        const Json first =
            rig.get(kassaShop + u"/expenses?currency_id=1&page=1&per_page=20&period=today"_s).body["data"][0];
        // The entry just written must be the first row, as the list tells the newest first. The
        // half in 125000.5 shows that fractions survive the way in and out.
        QCOMPARE(first["id"].get<qint64>(), id);
        QCOMPARE(kassaDump(first["category"]), kassaDump(Json("Ijara")));
        QCOMPARE(kassaDump(first["payment_type"]), kassaDump(Json("terminal")));
        QCOMPARE(kassaNumber(rig.balance(kassaShop, false, u"currency_id=1&period=today"_s)["period_expense"]),
                 before + 125000.5);
        const Json detail = rig.get(kassaShop + u"/expenses/"_s + QString::number(id)).body["expense"];
        QCOMPARE(detail["shop_expence_category_id"].get<qint64>(), devserver::demoKassaRentCategory);
        // The detail gives the currency as an object with a code and the category by its id, where
        // a list row gives a plain code and the category's name. A client cannot read the two
        // shapes alike.
        QCOMPARE(kassaDump(detail["currency"]["code"]), kassaDump(Json("UZS")));
        // Not an income, and gone once deleted.
        QCOMPARE(rig.get(kassaShop + u"/incomes/"_s + QString::number(id)).status, 404);
        QCOMPARE(rig.send("DELETE", kassaShop + u"/expenses/"_s + QString::number(id)).status, 200);
        QCOMPARE(kassaNumber(rig.balance(kassaShop, false, u"currency_id=1&period=today"_s)["period_expense"]), before);
    }

    // A run that started before midnight holds its day: an expense written after midnight is
    // still today's, in the list and in the balance.
    void anExpenseWrittenAfterMidnightIsToday() {
        // The rig's 1 sets its day one day back, which stands for a run that has crossed midnight.
        // An entry dated only by the real clock would fall outside that day's "today", and both
        // checks at the end would fail.
        KassaRig rig(1);
        const QString today = u"currency_id=1&period=today"_s;
        const double before = kassaNumber(rig.balance(kassaShop, false, today)["period_expense"]);
        // No description is sent, so the 201 also shows that an entry may go without one.
        const DemoAnswer made = rig.send("POST", kassaShop + u"/expenses"_s,
                                         Json{{"amount", 40000},
                                              {"currency_id", 1},
                                              {"shop_expence_category_id", devserver::demoKassaRentCategory},
                                              {"type", "expence"},
                                              {"payment_type", "cash"}});
        QCOMPARE(made.status, 201);
        const Json listed = rig.get(kassaShop + u"/expenses?page=1&per_page=20&"_s + today).body["data"];
        QVERIFY(!listed.empty());
        QCOMPARE(listed[0]["id"].get<qint64>(), made.body["expense"]["id"].get<qint64>());
        QCOMPARE(kassaNumber(rig.balance(kassaShop, false, today)["period_expense"]), before + 40000);
    }

    // Each row changes one field of a body that is otherwise accepted, so the refusal can come
    // only from that field. The second column is the key expected under "errors".
    void aBadEntryIsRefused_data() {
        QTest::addColumn<Json>("change");
        QTest::addColumn<QString>("field");
        QTest::newRow("no amount") << Json{{"amount", 0}} << u"amount"_s;
        // Sent as text to keep its three decimals exactly as written. Amounts are kept in whole
        // cents, and 10.005 would be 1000.5 of them.
        QTest::newRow("three decimals") << Json{{"amount", "10.005"}} << u"amount"_s;
        QTest::newRow("a currency the shop has not") << Json{{"currency_id", 3}} << u"currency_id"_s;
        // The category exists in this very shop, but it is one for expenses. Finding the id is not
        // enough; its kind must match the route.
        QTest::newRow("an expense category")
            << Json{{"shop_income_category_id", devserver::demoKassaRentCategory}} << u"shop_income_category_id"_s;
        QTest::newRow("another payment type") << Json{{"payment_type", "transfer"}} << u"payment_type"_s;
    }
    void aBadEntryIsRefused() {
        QFETCH(Json, change);
        QFETCH(QString, field);
        KassaRig rig;
        Json body{{"amount", 1000},
                  {"currency_id", 1},
                  {"shop_income_category_id", devserver::demoKassaSalesCategory},
                  {"payment_type", "cash"}};
        // update replaces the keys that the row names and leaves the others as they were.
        body.update(change);
        const qsizetype entries = qsizetype(rig.reg->entries.size());
        const DemoAnswer a = rig.send("POST", kassaShop + u"/incomes"_s, body);
        QCOMPARE(a.status, 422);
        QVERIFY(a.body["errors"].contains(field.toStdString()));
        // A refused entry must leave nothing behind, which the answers alone would not show, so
        // the register's own map is counted before and after.
        QCOMPARE(qsizetype(rig.reg->entries.size()), entries);
    }

    // Categories: the expense list under its own spelling, a coloured one added, a busy one kept.
    void categoriesChange() {
        KassaRig rig;
        const Json listed = rig.get(kassaShop + u"/expense-categories/expences"_s).body["data"];
        QVERIFY(listed.size() >= 6);
        for (const Json& c : listed) QCOMPARE(kassaDump(c["type"]), kassaDump(Json("expence")));
        const DemoAnswer made = rig.send("POST", kassaShop + u"/expense-categories"_s,
                                         Json{{"name", "Reklama"}, {"type", "expence"}, {"color", "#ff8800"}});
        QCOMPARE(made.status, 201);
        // The colour comes back in capitals: "#ff8800" is stored as "#FF8800". A client that
        // compares colours as text has to expect this form.
        QCOMPARE(kassaDump(made.body["category"]["color"]), kassaDump(Json("#FF8800")));
        // Names are told apart without regard to case, so "reklama" is taken once "Reklama"
        // exists.
        QCOMPARE(rig.send("POST", kassaShop + u"/expense-categories"_s, Json{{"name", "reklama"}}).status, 422);
        const QString made_path =
            kassaShop + u"/expense-categories/"_s + QString::number(made.body["category"]["id"].get<qint64>());
        // Only the name is sent. The colour must stay, since a PATCH leaves alone what it does not
        // mention.
        const DemoAnswer renamed = rig.send("PATCH", made_path, Json{{"name", "Reklama va SMM"}});
        QCOMPARE(kassaDump(renamed.body["category"]["name"]), kassaDump(Json("Reklama va SMM")));
        QCOMPARE(kassaDump(renamed.body["category"]["color"]), kassaDump(Json("#FF8800")));
        QCOMPARE(rig.get(kassaShop + u"/expense-categories/expences"_s).body["data"].size(), listed.size() + 1);
        // Rent has seeded entries that would lose their category, so its deletion is refused,
        // while the two deletions after it succeed because nothing is filed under those
        // categories.
        QCOMPARE(
            rig.send("DELETE", kassaShop + u"/expense-categories/%1"_s.arg(devserver::demoKassaRentCategory)).status,
            422);
        QCOMPARE(rig.send("DELETE", made_path).status, 200);
        QCOMPARE(rig.send("DELETE", kassaShop + u"/income-categories/%1"_s.arg(devserver::demoKassaSpareIncomeCategory))
                     .status,
                 200);
    }

    // The payout to an employee says so, and is changed only where employees are kept.
    void anEmployeePaymentStaysAsItIs() {
        KassaRig rig;
        const QString path = kassaShop + u"/expenses/%1"_s.arg(devserver::demoKassaEmployeePayment);
        const Json detail = rig.get(path).body["expense"];
        QCOMPARE(kassaDump(detail["source"]), kassaDump(Json("employee_payment")));
        QCOMPARE(detail["shop_expence_category_id"].get<qint64>(), devserver::demoKassaSalaryCategory);
        // Refused although the request comes from the shop's owner: the entry's source decides
        // here, not the user's rights. The read that follows shows that the refusal removed
        // nothing.
        QCOMPARE(rig.send("DELETE", path).status, 403);
        QCOMPARE(rig.get(path).status, 200);
    }

    // The seller of the served shop holds part of the rights, and the service keeps to them.
    void aSellerHoldsPartOfTheRights() {
        KassaRig rig;
        const Json rights = rig.get(kassaServed + u"/permissions"_s).body["data"]["permissions"];
        QCOMPARE(kassaDump(rights["view-cash-statistics"]), kassaDump(Json(true)));
        QCOMPARE(kassaDump(rights["view-cash-charts"]), kassaDump(Json(false)));
        QCOMPARE(kassaDump(rights["delete-cash-expense"]), kassaDump(Json(false)));
        // This right is left out altogether instead of being told as false, so a reader of the
        // answer has to take an absent right as one not held.
        QVERIFY(!rights.contains("manage-cash-categories"));
        QCOMPARE(kassaDump(rig.get(kassaServed).body["user_type"]), kassaDump(Json("SELLER")));

        // The header's category constants belong to the owned shop, so the served shop's ids are
        // looked up by name and kind.
        const qint64 sales = rig.reg->categoryNamed(devserver::demoServedShopId, true, u"Savdo"_s);
        const qint64 rent = rig.reg->categoryNamed(devserver::demoServedShopId, false, u"Ijara"_s);
        const Json income{
            {"amount", 40}, {"currency_id", 2}, {"shop_income_category_id", sales}, {"payment_type", "card"}};
        const DemoAnswer earned = rig.send("POST", kassaServed + u"/incomes"_s, income);
        QCOMPARE(earned.status, 201);
        const QString incomePath = kassaServed + u"/incomes/%1"_s.arg(earned.body["income"]["id"].get<qint64>());
        Json more = income;
        more["amount"] = 45;
        // Editing and deleting incomes come with the broader right over them.
        QCOMPARE(rig.send("PUT", incomePath, more).status, 200);
        // The payment type is left out, unlike in the income above, and the expense is still
        // accepted.
        const Json expense{{"amount", 10}, {"currency_id", 2}, {"shop_expence_category_id", rent}, {"type", "expence"}};
        const DemoAnswer spent = rig.send("POST", kassaServed + u"/expenses"_s, expense);
        QCOMPARE(spent.status, 201);
        const QString expensePath = kassaServed + u"/expenses/%1"_s.arg(spent.body["expense"]["id"].get<qint64>());
        // For expenses, changing and deleting are separate rights: the seller may do the first and
        // not the second, while for incomes both are allowed.
        QCOMPARE(rig.send("PUT", expensePath, expense).status, 200);
        QCOMPARE(rig.send("DELETE", expensePath).status, 403);
        QCOMPARE(rig.send("DELETE", incomePath).status, 200);
        const DemoAnswer category =
            rig.send("POST", kassaServed + u"/expense-categories"_s, Json{{"name", "Soliq"}, {"type", "expence"}});
        QCOMPARE(category.status, 201);
        const QString categoryPath =
            kassaServed + u"/expense-categories/%1"_s.arg(category.body["category"]["id"].get<qint64>());
        // The seller may add an expense category but not rename it, not even the one just made.
        // Income categories and the register's switches are closed to the seller entirely.
        QCOMPARE(rig.send("PATCH", categoryPath, Json{{"name", "Soliqlar"}}).status, 403);
        QCOMPARE(rig.send("POST", kassaServed + u"/income-categories"_s, Json{{"name", "Bonus"}}).status, 403);
        QCOMPARE(rig.send("PATCH", kassaServed + u"/kassa-sync"_s, Json{{"repayments_enabled", true}}).status, 403);
    }

    // A restart finds the register as it was left: records typed in and deleted, categories, what
    // came in from the ledger (a backfill adds none of it again) and the switches; new ids go on.
    void theRegisterOutlivesARestart() {
        KassaRig rig;
        // Posts a body and gives the id of what was made, or 0 for any status but 201. The answer
        // wraps a category and an income under different keys, so the key is chosen by which one
        // is there.
        const auto created = [](KassaRig& r, const QString& path, const Json& body) {
            const DemoAnswer a = r.send("POST", kassaShop + path, body);
            return a.status == 201 ? a.body[a.body.contains("category") ? "category" : "income"]["id"].get<qint64>()
                                   : 0;
        };
        const qint64 category =
            created(rig, u"/income-categories"_s, Json{{"name", "Ijara kirimi"}, {"color", "#112233"}});
        const Json entry{{"amount", 125000.5},
                         {"currency_id", 1},
                         {"shop_income_category_id", category},
                         {"payment_type", "card"},
                         {"description", "Ombor ijarasi"}};
        const qint64 income = created(rig, u"/incomes"_s, entry);
        QVERIFY(category > 0 && income > 0);
        // A seeded record is deleted on purpose. The second rig seeds the same one for itself, so
        // it would come back if restoring only added to what was already there.
        QCOMPARE(rig.send("DELETE", kassaShop + u"/incomes/%1"_s.arg(devserver::demoKassaDollarIncome)).status, 200);
        QVERIFY(rig.backfill("repayments") > 0);
        QCOMPARE(rig.send("PATCH", kassaShop + u"/kassa-sync"_s, Json{{"supplier_chiqim_enabled", true}}).status, 200);

        // Gathers what a client can see into one list of texts, so that two rigs can be compared
        // in a single step. Each list is asked for with up to 100 rows, and its totals are part of
        // the compared body.
        const auto seen = [income](KassaRig& r) {
            QStringList out;
            for (const char* kind : {"incomes", "expenses"})
                for (const int currency : {1, 2})
                    out << kassaDump(
                        r.get(kassaShop + u"/%1?currency_id=%2&per_page=100"_s.arg(kind).arg(currency)).body);
            out << kassaDump(r.get(kassaShop + u"/income-categories"_s).body)
                << kassaDump(r.get(kassaShop + u"/incomes/"_s + QString::number(income)).body)
                << kassaDump(r.syncSettings());
            return out;
        };
        KassaRig again;
        again.restoreFrom(rig);
        QCOMPARE(seen(again), seen(rig));
        QCOMPARE(kassaDump(again.syncSettings()),
                 kassaDump(Json({{"repayments_enabled", false}, {"supplier_chiqim_enabled", true}})));
        QCOMPARE(again.get(kassaShop + u"/incomes/%1"_s.arg(devserver::demoKassaDollarIncome)).status, 404);
        // Nothing is left to bring in, so the ids of the repayments already taken must have been
        // restored along with the entries made from them.
        QCOMPARE(again.backfill("repayments"), 0);
        QCOMPARE(created(again, u"/income-categories"_s, Json{{"name", "Sovg'alar"}}), category + 1);
        // The expected id is the first rig's counter. It already lies past the entries that the
        // backfill made, so the counter has to be restored too, or an id would be given twice.
        QCOMPARE(created(again, u"/incomes"_s, entry), rig.reg->nextEntry);
    }

    // Each backfill brings the ledger's records in once, switch on or off; once a switch is on,
    // what is recorded later comes in by itself, and a later backfill adds nothing of it again.
    void theBackfillsAddOnce() {
        KassaRig rig;
        // A sale's takings are filed under sales, the other repayments under client payments.
        int repayments = 0, dollarRepayments = 0, payments = 0;
        // Counts beforehand what the backfill ought to take: records of the owned shop that are
        // neither debts nor cancelled. Dollar repayments are counted apart only where saleId is 0,
        // for a comparison with a single category further down.
        for (const auto& [id, e] : rig.world->ledger.data().entries)
            if (e.shopId == devserver::demoOwnedShopId && !e.debt && !e.cancelled) {
                ++repayments;
                dollarRepayments += e.currencyId == devserver::demoDollarId && e.saleId == 0;
            }
        // A supplier record does not name its shop, so it is found through its supplier; at()
        // throws if that supplier is not in the book.
        for (const auto& [id, r] : rig.book->records)
            if (!r.income && !r.cancelled && rig.book->suppliers.at(r.supplierId).shopId == devserver::demoOwnedShopId)
                ++payments;
        QVERIFY(repayments > 0 && dollarRepayments > 0 && payments > 0);
        QCOMPARE(kassaDump(rig.syncSettings()),
                 kassaDump(Json({{"repayments_enabled", false}, {"supplier_chiqim_enabled", false}})));

        QCOMPARE(rig.backfill("repayments"), repayments);
        QCOMPARE(rig.backfill("repayments"), 0);
        QCOMPARE(rig.backfill("supplier-chiqim"), payments);
        QCOMPARE(rig.backfill("supplier-chiqim"), 0);
        QCOMPARE(rig.backfill("sales"), -404);
        const QString repaid =
            kassaShop + u"/incomes?currency_id=2&category_id=%1"_s.arg(devserver::demoKassaRepaymentsCategory);
        // The equality also needs the seed to have put no dollar income of its own in this
        // category.
        QCOMPARE(rig.get(repaid).body["meta"]["total"].get<int>(), dollarRepayments);

        // Only one switch is sent, and the next check shows that the other keeps its value.
        QCOMPARE(rig.send("PATCH", kassaShop + u"/kassa-sync"_s, Json{{"repayments_enabled", true}}).status, 200);
        QCOMPARE(kassaDump(rig.syncSettings()),
                 kassaDump(Json({{"repayments_enabled", true}, {"supplier_chiqim_enabled", false}})));
        // The repayment is put straight into the ledger, past every route, so the register has to
        // pick it up by itself. It is dated one second after the ledger's now to make it the
        // newest row, and its 7500 cents must be told as "75.00".
        devserver::DemoEntry paid;
        paid.shopId = devserver::demoOwnedShopId;
        paid.clientId = rig.world->ledger.data().clients.begin()->first;
        paid.debt = false;
        paid.currencyId = devserver::demoDollarId;
        paid.amount = 7500;
        paid.paymentType = u"card"_s;
        paid.at = rig.world->ledger.nowSecs() + 1;
        rig.world->ledger.addEntry(paid);
        const Json newest = rig.get(repaid).body;
        QCOMPARE(newest["meta"]["total"].get<int>(), dollarRepayments + 1);
        QCOMPARE(kassaDump(newest["data"][0]["amount"]), kassaDump(Json("75.00")));
        QCOMPARE(kassaDump(newest["data"][0]["payment_type"]), kassaDump(Json("card")));
        // The record came in through the switch, so the backfill must know it already; otherwise
        // the same money would be counted twice.
        QCOMPARE(rig.backfill("repayments"), 0);

        // Only a real boolean is taken for a switch, and a PATCH that names no switch is refused
        // as well instead of being accepted without effect.
        QCOMPARE(rig.send("PATCH", kassaShop + u"/kassa-sync"_s, Json{{"repayments_enabled", "yes"}}).status, 422);
        QCOMPARE(rig.send("PATCH", kassaShop + u"/kassa-sync"_s, Json::object()).status, 422);
        QCOMPARE(rig.send("PATCH", kassaShop + u"/kassa-sync"_s, Json{{"repayments_enabled", false}}).status, 200);
        QCOMPARE(kassaDump(rig.syncSettings()["repayments_enabled"]), kassaDump(Json(false)));
    }

    // In the whole service the supplier settings' switch is the register's: the shop tells it.
    void theServiceKeepsTheSupplierSwitch() {
        ManualClock clock;
        // Nothing is wired by hand here. The service installs its own routes, so this covers the
        // order it does that in, which KassaRig otherwise sets for itself.
        devserver::DemoService demo;
        devserver::FakeServer server{clock};
        QVERIFY(server.listen());
        demo.install(server);
        demotest::DemoHttp http(server.baseUrl());
        const QString token = demo.tokenFor(devserver::demoUserId);
        QCOMPARE(
            http.send("PATCH", kassaShop + u"/kassa-sync"_s, Json{{"supplier_chiqim_enabled", true}}, token).status,
            200);
        QCOMPARE(kassaDump(http.send("GET", kassaShop, nullptr, token).body["data"]["kassa_sync_settings"]),
                 kassaDump(Json({{"repayments_enabled", false}, {"supplier_chiqim_enabled", true}})));
    }

    // The balance chart's buckets: days of a month, months of a year, the balance running on
    // from what came before.
    void theTimelineRunsOn() {
        KassaRig rig;
        const QDate today = rig.today();
        const QString day = today.toString(Qt::ISODate);
        const Json month =
            rig.get(kassaShop + u"/cash-register/timeline?currency_id=1&period=month&date="_s + day).body;
        // The chart covers the whole month, days still to come included. Those have no entries and
        // carry the balance on, which is why the last bucket must equal the balance of all time.
        QCOMPARE(month["buckets"].size(), std::size_t(today.daysInMonth()));
        QCOMPARE(QString::fromStdString(month["buckets"][0]["date"].get<std::string>()),
                 QDate(today.year(), today.month(), 1).toString(Qt::ISODate));
        const Json all = rig.balance(kassaShop, false, u"currency_id=1"_s);
        QCOMPARE(kassaNumber(month["buckets"].back()["running_balance"]), kassaNumber(all["balance"]));
        double net = 0;
        for (const Json& b : month["buckets"]) net += kassaNumber(b["net"]);
        // Both sides give the balance the month opened with. If it opened at 100 and the nets are
        // 20 and -50, the running balances are 120 and 70: 70 - (-30) and 120 - 20 are both 100.
        QCOMPARE(kassaNumber(month["buckets"].back()["running_balance"]) - net,
                 kassaNumber(month["buckets"][0]["running_balance"]) - kassaNumber(month["buckets"][0]["net"]));
        const Json year = rig.get(kassaShop + u"/cash-register/timeline?currency_id=2&period=year&date="_s + day).body;
        QCOMPARE(year["buckets"].size(), std::size_t(12));
        // A year's buckets are dated by month, seven characters as in "2025-03", where a month's
        // buckets carry a full date.
        QCOMPARE(year["buckets"][0]["date"].get<std::string>().size(), std::size_t(7));
        QCOMPARE(kassaDump(year["currency_code"]), kassaDump(Json("USD")));
        QCOMPARE(rig.get(kassaShop + u"/cash-register/timeline?period=decade"_s).status, 422);
    }

    // What the chart pages meet in the demo: a balance below zero after the rent paid ahead, a
    // summary whose largest row comes without its id, and a period refused.
    void theChartsMeetTheirEdges() {
        KassaRig rig;
        // The first seeded day, with today counted among the 183: 1 - 183 moves back 182 days.
        const QDate opening = rig.today().addDays(1 - devserver::demoKassaSeededDays);
        const Json month = rig.get(kassaShop + u"/cash-register/timeline?currency_id=1&period=month&date="_s +
                                   opening.toString(Qt::ISODate))
                               .body;
        // Starts from zero, so it stays there unless some bucket really goes below.
        double lowest = 0;
        for (const Json& b : month["buckets"]) lowest = std::min(lowest, kassaNumber(b["running_balance"]));
        QVERIFY(lowest < 0);
        const QString day = u"&date="_s + rig.today().toString(Qt::ISODate);
        const Json summary =
            rig.get(kassaShop + u"/expenses/categories-summary?currency_id=1&period=this_year"_s + day).body;
        QVERIFY(summary["categories"].size() > 1);
        // The missing id is tested with contains, since reading an absent key of a const object is
        // not allowed.
        QVERIFY(!summary["categories"][0].contains("category_id"));
        QVERIFY(summary["categories"][1].contains("category_id"));
        const Json chart = rig.get(kassaShop + u"/expenses/chart?currency_id=1&period=this_year"_s + day).body;
        // The two answers name the same category under different keys, category_name and name, and
        // must put the same one first.
        QCOMPARE(kassaDump(chart["categories"][0]["category_name"]), kassaDump(summary["categories"][0]["name"]));
        QCOMPARE(rig.get(kassaShop + u"/expenses/chart?currency_id=1&period=last_365_days"_s + day).status, 422);
    }
};

// The class is declared in a .cpp, so the moc output has to be included at the end of it, or its
// Q_OBJECT parts would not link.
BEXLORA_TEST(DemoCashRegisterTest)
#include "cash_register_test.moc"
