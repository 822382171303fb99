/*
 * Runs the client pages against a demo server over HTTP and compares the answers with the ledger
 * behind them. Each test builds its own LedgerRig, plants clients and entries directly in its
 * ledger, then sends requests and checks the JSON, the page or the ledger itself. Planted and
 * posted amounts are whole units, while ledger sums are in hundredths. The demo world may hold
 * data of its own, so shop-wide figures are compared as differences from a value read beforehand.
 */
#include "devserver/demo/client_profile.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/statistics.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// Lets a comparison fail with a readable value when an answer holds something other than a string:
// a number 0 becomes "0" and a missing value "null", neither of which equals "0.00".
std::string moneyOf(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

// A slot with a twin ending in _data runs once for each row of that twin, so its rig is also built
// anew for each row and no row sees the entries of another.
class DemoClientProfileTest : public QObject {
    Q_OBJECT
private slots:
    // The client's share link opens, without signing in, a page of the client's own balance and
    // live entries as the ledger has them; a link of no client of that shop finds nothing.
    void theShareLinkShowsTheClientsLedger() {
        LedgerRig rig;
        const qint64 id = rig.plantClient(u"Sinov Ulugbek"_s, u"+998901112290"_s);
        // A debt of 250 000 and a repayment of 100 000 leave -150 000. The third entry, a debt of
        // 7 000, is planted as cancelled and must show neither in the balance nor among the
        // entries.
        rig.plantEntry(id, true, 250000, 3);
        rig.plantEntry(id, false, 100000, 1);
        rig.plantEntry(id, true, 7000, 1, std::nullopt, true);
        const Json info = rig.get(u"api/mobile/clients/1/"_s + QString::number(id)).body["data"];
        const QString url = QString::fromStdString(info["share_url"].get<std::string>());
        const QString base = rig.server.baseUrl();
        QVERIFY(url.startsWith(base));
        // A second connection without the rig's sign-in, so the page has to open on the link
        // alone.
        demotest::DemoHttp anonymous{base};
        // The base is cut off because this client was built with it and takes the rest of the
        // path.
        const DemoAnswer page = anonymous.send("GET", url.mid(base.size()));
        QCOMPARE(page.status, 200);
        QVERIFY(page.bytes.contains("Sinov Ulugbek"));
        QVERIFY(page.bytes.contains("-150000.00 UZS"));
        // Two of the three planted entries; the cancelled one would make it 3.
        QCOMPARE(page.bytes.count("class=\"entry\""), 2);
        // Planted after the page was first opened: the same link must now show -200 000, so the
        // page has to be built from the ledger on each request.
        rig.plantEntry(id, true, 50000, 0);
        QVERIFY(anonymous.send("GET", url.mid(base.size())).bytes.contains("-200000.00 UZS"));
        // In turn a client that does not exist, a real client under the wrong shop, and a link
        // with no client in it.
        for (const QString& wrong : {u"c/1-999999"_s, u"c/2-"_s + QString::number(id), u"c/1"_s})
            QCOMPARE(anonymous.send("GET", wrong).status, 404);
    }

    // A run that started before midnight holds its day: a debt and a repayment recorded after
    // midnight count among that day's, as the statistics sum a day.
    void entriesRecordedAfterMidnightAreToday() {
        LedgerRig rig(1);
        const qint64 id = rig.plantClient(u"Sinov Tungi"_s, u"+998901112211"_s);
        // Sums a period of one day, from today to today, and is worked out anew on each call so
        // that it can be read before and after the requests.
        const auto todays = [&] {
            return devserver::demoLedgerSums(*rig.world, LedgerRig::shopId, devserver::demoSumId, rig.today(),
                                             rig.today());
        };
        // Today may already hold entries of the demo world, so only the growth is checked.
        const devserver::DemoLedgerSums before = todays();
        // Sent as a request and not planted, because the time the server itself stamps on an entry
        // is what is under test.
        QCOMPARE(rig.send("POST", u"api/mobile/debts/store/1"_s,
                          Json{{"base_amount", 90000}, {"client_id", id}, {"currency_id", 1}})
                     .status,
                 200);
        QCOMPARE(rig.send("POST", u"api/mobile/repayments/store/1"_s,
                          Json{{"shop_id", 1}, {"amount", 30000}, {"client_id", id}, {"currency_id", 1}})
                     .status,
                 200);
        // The ledger sums hundredths, so 90 000 posted must add 9 000 000.
        QCOMPARE(todays().debts - before.debts, qint64(90000) * 100);
        QCOMPARE(todays().repayments - before.repayments, qint64(30000) * 100);
    }

    // A debt recorded on the client page shows in the client's totals, history, row and the
    // shop's total; a repayment and a cancellation move them again.
    void anAddedDebtMovesTheBalanceAndTheLists() {
        LedgerRig rig;
        const qint64 id = rig.plantClient(u"Sinov Xurshidbek"_s, u"+998901112210"_s);
        const QString client = QString::number(id);
        // This and the two helpers below ask the server afresh on every call, so the same line can
        // be checked again after each step.
        const auto summary = [&] {
            return rig.get(u"api/mobile/clients/"_s + client + u"/summary?currency_id=1"_s).body["data"];
        };
        // Finds the client by name in the shop's list, with an optional extra filter. No match
        // gives a null value, whose balance then fails the comparison without an exception.
        const auto row = [&](const QString& filter = {}) {
            const Json rows = rig.get(u"api/mobile/shops/1/shop-clients?search=Xurshidbek"_s + filter).body["data"];
            return rows.empty() ? Json() : rows[0];
        };
        const auto shopTotal = [&] {
            return QString::fromStdString(
                       rig.get(u"api/mobile/shops/1/debts?currency_id=1"_s).body["total_amount"].get<std::string>())
                .toDouble();
        };
        // The shop's total covers all its clients, so later checks are made against this starting
        // value.
        const double totalBefore = shopTotal();
        QCOMPARE(moneyOf(row()["balance"]), std::string("0.00"));

        // The deadline lies a week after the rig's today, as a date in the past would be refused.
        const DemoAnswer debt = rig.send("POST", u"api/mobile/debts/store/1"_s,
                                         Json{{"base_amount", 250000.0},
                                              {"deadline", rig.today().addDays(7).toString(Qt::ISODate).toStdString()},
                                              {"client_id", id},
                                              {"description", "Un 5 qop"},
                                              {"currency_id", 1}});
        QCOMPARE(debt.status, 200);
        const qint64 debtId = debt.body["data"]["id"].get<qint64>();
        QCOMPARE(moneyOf(summary()["total_debts"]), std::string("250000.00"));
        // The same debt carries two signs: the total of debts is positive, the balance left is
        // negative because the client owes.
        QCOMPARE(moneyOf(summary()["left_balance"]), std::string("-250000.00"));
        QCOMPARE(moneyOf(row()["balance"]), std::string("-250000.00"));
        QCOMPARE(row()["end_action_type"].get<std::string>(), std::string("debt"));
        QCOMPARE(shopTotal(), totalBefore + 250000);

        // The half unit checks that fractions survive: -250 000 + 100 000.50 = -149 999.50.
        const DemoAnswer paid = rig.send("POST", u"api/mobile/repayments/store/1"_s,
                                         Json{{"shop_id", 1},
                                              {"amount", 100000.5},
                                              {"client_id", id},
                                              {"description", ""},
                                              {"currency_id", 1},
                                              {"debt_id", debtId}});
        QCOMPARE(paid.status, 200);
        QCOMPARE(moneyOf(summary()["left_balance"]), std::string("-149999.50"));
        const Json history = rig.get(u"api/mobile/clients/history/"_s + client).body["data"];
        QCOMPARE(history.size(), std::size_t(2));
        // Newest first, so the repayment leads. Both rows carry the debt's id: the repayment for
        // what it pays, the debt for itself.
        QCOMPARE(history[0]["type"].get<std::string>(), std::string("repayment"));
        QCOMPARE(history[0]["debt_id"].get<qint64>(), debtId);
        QCOMPARE(history[1]["debt_id"].get<qint64>(), debtId);
        // A part payment leaves the debt unpaid, and its row keeps the full amount, not the rest.
        QCOMPARE(history[1]["is_paid"].get<bool>(), false);
        QCOMPARE(history[1]["amount"].get<std::string>(), std::string("250000.00"));

        // Cancelling the debt leaves the payment as a prepayment.
        QCOMPARE(rig.send("POST", u"api/mobile/debts/cancel/1/"_s + QString::number(debtId)).status, 200);
        // A second cancellation must be refused, not quietly accepted.
        QCOMPARE(rig.send("POST", u"api/mobile/debts/cancel/1/"_s + QString::number(debtId)).status, 422);
        // With the debt gone only the payment counts, so the balance turns positive by its full
        // 100 000.50.
        QCOMPARE(moneyOf(summary()["left_balance"]), std::string("100000.50"));
        // The filter has to find the client now that the balance is above zero.
        QCOMPARE(moneyOf(row(u"&overpayment=1"_s)["balance"]), std::string("100000.50"));
        // Back to the start and not 100 000.50 below it: one client's prepayment must not reduce
        // what the shop is owed by others.
        QCOMPARE(shopTotal(), totalBefore);
        // A cancelled debt stays readable by its id, marked as cancelled.
        const Json details = rig.get(u"api/mobile/debts/"_s + QString::number(debtId)).body["data"];
        QCOMPARE(details["is_cancelled"].get<bool>(), true);
        QCOMPARE(details["client_id"]["name"].get<std::string>(), std::string("Sinov Xurshidbek"));
    }

    // Each row breaks a single rule and names the field the error must be filed under. %client and
    // %other stand for ids known only once the rig exists.
    void aDebtIsRefused_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        QTest::newRow("no amount") << QByteArray(R"({"base_amount":0,"client_id":%client,"currency_id":1})")
                                   << u"base_amount"_s;
        // Money has at most two decimals; the amount must be refused, not rounded.
        QTest::newRow("three decimals") << QByteArray(R"({"base_amount":1.005,"client_id":%client,"currency_id":1})")
                                        << u"base_amount"_s;
        QTest::newRow("a currency the shop lacks")
            << QByteArray(R"({"base_amount":10,"client_id":%client,"currency_id":3})") << u"currency_id"_s;
        QTest::newRow("a past due date")
            << QByteArray(R"({"base_amount":10,"client_id":%client,"currency_id":1,"deadline":"2020-01-01"})")
            << u"deadline"_s;
        QTest::newRow("another shop's client")
            << QByteArray(R"({"base_amount":10,"client_id":%other,"currency_id":1})") << u"client_id"_s;
        // The test plants 600 000 owed under a limit of 1 000 000, so 400 001 is over by a single
        // unit while 400 000 would pass.
        QTest::newRow("over the limit") << QByteArray(R"({"base_amount":400001,"client_id":%client,"currency_id":1})")
                                        << u"base_amount"_s;
    }
    void aDebtIsRefused() {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        LedgerRig rig;
        const qint64 id = rig.plantClient(u"Sinov Limit"_s, u"+998901112211"_s);
        rig.plantEntry(id, true, 600'000, 3);
        // Set directly in the ledger for currency 1, in whole units. The other rows ask for 10 or
        // less, far below the limit, so it can't be the cause of their refusal.
        rig.world->ledger.changeClient(id).clients[id].debtLimits.insert(1, 1'000'000);
        // Any client of a different shop will do; the loop keeps the last one it meets.
        qint64 other = 0;
        for (const auto& [cid, c] : rig.world->ledger.data().clients)
            if (c.shopId != LedgerRig::shopId) other = cid;
        // The ids go in before parsing, since the text with its placeholders is not valid JSON.
        QString text = QString::fromUtf8(body);
        text.replace(u"%client"_s, QString::number(id)).replace(u"%other"_s, QString::number(other));
        const DemoAnswer a = rig.send("POST", u"api/mobile/debts/store/1"_s, Json::parse(text.toStdString()));
        QCOMPARE(a.status, 422);
        // The status alone would not show which check refused the debt, so the field is checked
        // too, with the whole answer printed on failure.
        QVERIFY2(a.body["errors"].contains(field.toStdString()), a.body.dump().c_str());
        // Only the planted entry is left, so the refusal recorded nothing.
        QCOMPARE(rig.world->ledger.entriesOf(id).size(), qsizetype(1));
    }

    // The preview of a new entry's SMS names the balance the entry would leave, as the SMS sent
    // once it is recorded does; asking records nothing.
    void theSmsPreviewNamesTheBalanceAfterTheEntry_data() {
        // All rows start from 1 038 000 owed: 150 000 more gives 1 188 000, paying 50 000 leaves
        // 988 000, and paying 1 100 000 overshoots by 62 000, which the text gives as 0.
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("line");
        QTest::newRow("a debt") << u"debt_created"_s << qint64(150'000) << u"Jami qarzingiz: 1 188 000 UZS."_s;
        QTest::newRow("a repayment") << u"repayment_created"_s << qint64(50'000) << u"Qolgan qarz: 988 000 UZS."_s;
        QTest::newRow("a repayment of more than is owed")
            << u"repayment_created"_s << qint64(1'100'000) << u"Qolgan qarz: 0 UZS."_s;
    }
    void theSmsPreviewNamesTheBalanceAfterTheEntry() {
        QFETCH(QString, type);
        QFETCH(qint64, amount);
        QFETCH(QString, line);
        LedgerRig rig;
        const qint64 id = rig.plantClient(u"Sinov Oldindan"_s, u"+998901112213"_s);
        rig.plantEntry(id, true, 1'038'000, 3);
        // Gives an empty string on any status but 200, so a refused request fails the text check
        // below.
        const auto preview = [&](const QString& t, qint64 sum) {
            const DemoAnswer a = rig.send("POST", u"api/mobile/sms/pre-calculate"_s,
                                          Json{{"shop_id", LedgerRig::shopId},
                                               {"client_id", id},
                                               {"template_type", t.toStdString()},
                                               {"amount", sum}});
            return a.status == 200 ? QString::fromStdString(a.body["data"]["preview_text"].get<std::string>())
                                   : QString();
        };
        const QString text = preview(type, amount);
        QVERIFY2(text.contains(line), qPrintable(text));
        // Checked before the entry is stored, to show that the preview added none.
        QCOMPARE(rig.world->ledger.entriesOf(id).size(), qsizetype(1));
        // Recording the entry sends the same text.
        const DemoAnswer stored =
            type == u"debt_created"_s
                ? rig.send("POST", u"api/mobile/debts/store/1"_s,
                           Json{{"base_amount", amount}, {"client_id", id}, {"description", ""}, {"currency_id", 1}})
                : rig.send("POST", u"api/mobile/repayments/store/1"_s,
                           Json{{"shop_id", 1},
                                {"amount", amount},
                                {"client_id", id},
                                {"description", ""},
                                {"currency_id", 1}});
        QCOMPARE(stored.status, 200);
        // The map is ordered by id and new ids only grow, so its last action is the SMS just sent.
        // Its content must equal the preview in full, which ties the pending sum of the preview to
        // the balance read after recording.
        const auto& actions = rig.world->ledger.data().smsActions;
        QVERIFY(!actions.empty());
        QCOMPARE(actions.rbegin()->second.content, text);
    }

    // The history's filter travels in the body of its GET; pages run newest first.
    void historyFiltersByItsBody_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("shown");
        // A page holds 20 rows, so 25 entries split into 20 and 5; the total stays 25 on both
        // pages.
        QTest::newRow("first page") << QByteArray() << 1 << 25 << 20;
        QTest::newRow("second page") << QByteArray() << 2 << 25 << 5;
        // False, empty dates and a null currency must all mean "no filter": the 25 include the
        // cancelled entries.
        QTest::newRow("the program's empty filter")
            << QByteArray(R"({"is_cancelled":false,"from_date":"","to_date":"","currency_id":null})") << 1 << 25 << 20;
        // The entries with k = 4, 9, 14, 19 and 24 are cancelled.
        QTest::newRow("cancelled only") << QByteArray(R"({"is_cancelled":true})") << 1 << 5 << 5;
        // The odd k from 5 to 23 are in currency 2, which makes 10.
        QTest::newRow("dollars") << QByteArray(R"({"currency_id":2})") << 1 << 10 << 10;
        // Both ends count: from 10 to 5 days ago is six days with one entry each, k = 15 to 20.
        QTest::newRow("a period") << QByteArray(R"({"from_date":"%from","to_date":"%to"})") << 1 << 6 << 6;
    }
    void historyFiltersByItsBody() {
        QFETCH(QByteArray, body);
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(int, shown);
        LedgerRig rig;
        const qint64 id = rig.plantClient(u"Sinov Tarix"_s, u"+998901112212"_s, 60);
        // 25 entries a day apart, from 25 days ago to yesterday: every fifth cancelled, every
        // other one of the last twenty in dollars.
        for (int k = 0; k < 25; ++k)
            rig.plantEntry(id, k % 2 == 0, 1000 + k, 25 - k, {}, k % 5 == 4, k >= 5 && k % 2 == 1 ? 2 : 1);
        QString text = QString::fromUtf8(body);
        // The dates are worked out from the rig's today, so the period fits the planted entries on
        // whatever day the test runs.
        text.replace(u"%from"_s, rig.today().addDays(-10).toString(Qt::ISODate));
        text.replace(u"%to"_s, rig.today().addDays(-5).toString(Qt::ISODate));
        // Rows with no text send a null body, which must behave like the empty filter.
        const DemoAnswer a =
            rig.get(u"api/mobile/clients/history/"_s + QString::number(id) + u"?page="_s + QString::number(page),
                    text.isEmpty() ? Json() : Json::parse(text.toStdString()));
        QCOMPARE(a.status, 200);
        // The total counts all matching entries, while the size checked below is that of the page.
        QCOMPARE(a.body["meta"]["total"].get<int>(), total);
        QCOMPARE(a.body["meta"]["current_page"].get<int>(), page);
        const Json& items = a.body["data"];
        QCOMPARE(int(items.size()), shown);
        // Dates are compared as text and may be equal; only a later date after an earlier one
        // breaks the order.
        for (std::size_t i = 1; i < items.size(); ++i)
            QVERIFY(items[i - 1]["date"].get<std::string>() >= items[i]["date"].get<std::string>());
    }
};

// Registers the class with the test runner. The .moc include after it is needed because the
// Q_OBJECT class is defined in a source file, not a header.
BEXLORA_TEST(DemoClientProfileTest)
#include "client_profile_test.moc"
