/*
 * Runs the debtors repository against a test rig that plays the service: a test may script the
 * answer for a path, runs a repository call to its end, then checks the result or the query that
 * went out. Every test builds its own Rig, so scripted answers and recorded queries do not carry
 * over between tests. Inside one test a later reply for a path takes the place of the earlier one,
 * so the order of reply, run and check matters.
 */
#include "features/debtors/data/debtors_repository.h"

#include "core/state/container.h"
#include "features/debtors/debtors_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorstest::Reply;

namespace {
using QueryItems = QList<QPair<QString, QString>>;

// The 3 is the shop id the tests pass as the last argument of their calls, so the two have to
// change together.
const QString shopClientsPath = u"api/mobile/shops/3/shop-clients"_s;

// The repository comes out of the rig's own container by reference, so it may be used only while
// that rig lives.
DebtorsRepository& debtorsRepo(debtorstest::Rig& rig) { return rig.container().read(debtorsRepositoryProvider); }
}  // namespace

class DebtorsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a query with the exact parameters expected on the wire. The expected list is
    // ordered, so a row fails on a moved parameter as well as on a missing or extra one.
    void theListQueryGoesOutInItsOrder_data() {
        QTest::addColumn<DebtorsQuery>("query");
        QTest::addColumn<QueryItems>("sent");
        // Filters that are not set are left out altogether; only the page is sent.
        QTest::newRow("defaults") << DebtorsQuery{} << QueryItems{{u"page"_s, u"1"_s}};
        DebtorsQuery all;
        // Bounds are given as positive sizes and go out negated: 100000 becomes -100000 and 500000
        // becomes -500000. They keep their names and are not swapped, although -500000 is the
        // smaller number.
        all.fromAmount = 100000;
        all.toAmount = 500000;
        all.dueDebts = true;
        all.sort = DebtorSort::oldDebtors;
        all.folderId = 7;
        all.includeBalances = true;
        QTest::newRow("bounds, due, old, folder, balances") << all
                                                            << QueryItems{{u"page"_s, u"1"_s},
                                                                          {u"from_amount"_s, u"-100000"_s},
                                                                          {u"to_amount"_s, u"-500000"_s},
                                                                          {u"due_debts"_s, u"1"_s},
                                                                          {u"old_debtors"_s, u"1"_s},
                                                                          {u"folder_id"_s, u"7"_s},
                                                                          {u"include_balances"_s, u"true"_s}};
        DebtorsQuery other;
        other.page = 4;
        other.search = u"Ali 90"_s;
        other.overpayment = true;
        // A bound of 0 is a set bound: it must go out as "0", neither dropped like an unset one
        // nor written as "-0".
        other.fromAmount = 0;
        other.sort = DebtorSort::littleDebtors;
        QTest::newRow("search, overpayment, zero bound, little") << other
                                                                 << QueryItems{{u"page"_s, u"4"_s},
                                                                               {u"search"_s, u"Ali 90"_s},
                                                                               {u"from_amount"_s, u"0"_s},
                                                                               {u"overpayment"_s, u"1"_s},
                                                                               {u"little_debtors"_s, u"1"_s}};
        DebtorsQuery fresh;
        fresh.sort = DebtorSort::newDebtors;
        QTest::newRow("new") << fresh << QueryItems{{u"page"_s, u"1"_s}, {u"new_debtors"_s, u"1"_s}};
        DebtorsQuery big;
        big.sort = DebtorSort::bigDebtors;
        // With only the upper bound set, no from_amount may appear. The sort goes out as a flag of
        // its own name, after the bounds.
        big.toAmount = 20;
        QTest::newRow("big, upper bound only")
            << big << QueryItems{{u"page"_s, u"1"_s}, {u"to_amount"_s, u"-20"_s}, {u"big_debtors"_s, u"1"_s}};
    }
    void theListQueryGoesOutInItsOrder() {
        QFETCH(DebtorsQuery, query);
        QFETCH(QueryItems, sent);
        // No answer is scripted here, so the success checked below is the rig's default one; this
        // test is about the request alone.
        debtorstest::Rig rig;
        const auto page = rig.run(debtorsRepo(rig).getDebtors(query, 3));
        // The first half guards the second: an empty result from run fails the test here and is
        // not dereferenced.
        QVERIFY(page && page->isSuccess());
        QCOMPARE(rig.lastQuery(shopClientsPath), sent);
    }

    void theListReadsRowsAndPages() {
        debtorstest::Rig rig;
        rig.service.reply(
            "GET", shopClientsPath,
            Reply::json(200, Json{{"data", {debtorstest::debtorRow(4), debtorstest::debtorRow(9, "12.50")}},
                                  {"paginator", {{"current_page", 2}, {"last_page", 5}, {"total", 90}}}}));
        const auto page = rig.run(debtorsRepo(rig).getDebtors({}, 3));
        QVERIFY(page && page->isSuccess());
        QCOMPARE(page->data().data.size(), 2);
        // The balance stays text, so the trailing zero of "12.50" has to survive.
        QCOMPARE(page->data().data[1].balance, std::optional<QString>(u"12.50"_s));
        // The answer carries 2, 5 and 90 but nothing for the third value, which is then expected
        // to be 0.
        QCOMPARE(page->data().paginator, (Paginator{2, 5, 0, 90}));
    }

    // A wrong shape fails the call with the parse failure; its text says what was wrong.
    void aMisshapenListFailsTheCall_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("says");
        QTest::newRow("row not an object") << QByteArray(R"({"data": [{"id": 1}, "x"]})") << u"object"_s;
        // A quoted "2" is not accepted as a number, and the error text has to name the field.
        QTest::newRow("page as text") << QByteArray(R"({"data": [], "paginator": {"last_page": "2"}})")
                                      << u"last_page"_s;
        QTest::newRow("data an object") << QByteArray(R"({"data": {"id": 1}})") << u"list"_s;
    }
    void aMisshapenListFailsTheCall() {
        QFETCH(QByteArray, body);
        QFETCH(QString, says);
        debtorstest::Rig rig;
        // The body goes out as written and not through a Json value, with the JSON content type so
        // that it is still parsed.
        rig.service.reply("GET", shopClientsPath, Reply::text(200, body, "application/json"));
        const auto page = rig.run(debtorsRepo(rig).getDebtors({}, 3));
        QVERIFY(page && page->isFailure());
        QCOMPARE(page->failure().kind, ApiFailureKind::unknown);
        // The message stays the generic one; the detail travels in raw, where the checks below
        // look for it.
        QCOMPARE(page->failure().message, ApiFailure::genericMessage());
        // Being a string has to be settled first, because get<std::string> throws on a value of
        // another type.
        QVERIFY(page->failure().raw && page->failure().raw->is_string());
        QVERIFY2(QString::fromStdString(page->failure().raw->get<std::string>()).contains(says),
                 page->failure().raw->dump().c_str());
    }

    void theTotalDirectoryAndFoldersAsk() {
        debtorstest::Rig rig;
        rig.service.reply("GET", u"api/mobile/shops/3/debts"_s,
                          Reply::json(200, Json{{"total_amount", -2500.5}, {"currency_code", "UZS"}}));
        // The currency comes first and the shop second: 2 must turn up in the query and 3 in the
        // path.
        const auto total = rig.run(debtorsRepo(rig).getShopDebtTotal(2, 3));
        QVERIFY(total && total->isSuccess());
        // The service sends a number here, and the model hands it on as text with its sign.
        QCOMPARE(total->data().totalAmount, std::optional<QString>(u"-2500.5"_s));
        QCOMPARE(rig.lastQuery(u"api/mobile/shops/3/debts"_s), (QueryItems{{u"currency_id"_s, u"2"_s}}));

        const QString directory = u"api/mobile/shops/3/clients-directory"_s;
        // Without a folder the request has no parameters at all, not an empty folder_id.
        QVERIFY(rig.run(debtorsRepo(rig).directory(std::nullopt, 3))->isSuccess());
        QCOMPARE(rig.lastQuery(directory), QueryItems{});
        QVERIFY(rig.run(debtorsRepo(rig).directory(7, 3))->isSuccess());
        QCOMPARE(rig.lastQuery(directory), (QueryItems{{u"folder_id"_s, u"7"_s}}));
        // The directory never fails on shape.
        rig.service.reply("GET", directory, Reply::json(200, Json::array({1, 2})));
        const auto lenient = rig.run(debtorsRepo(rig).directory(std::nullopt, 3));
        QVERIFY(lenient && lenient->isSuccess());
        QCOMPARE(lenient->data(), ClientDirectory{});

        // The extra braces make data a list of one object; with one pair fewer it would be built
        // as an object.
        rig.service.reply("GET", u"api/mobile/shops/3/client-folders"_s,
                          Reply::json(200, Json{{"data", {{{"id", 5}, {"name", "VIP"}}}}}));
        const auto folders = rig.run(debtorsRepo(rig).folders(3));
        QVERIFY(folders && folders->isSuccess());
        QCOMPARE(folders->data().size(), 1);
        QCOMPARE(folders->data()[0].name, std::optional<QString>(u"VIP"_s));
    }

    // The directory is read from the answer's text; what the transport would refuse still fails
    // the call, and an error answer still shows the service's message.
    void theDirectoryReadsItsAnswerText() {
        debtorstest::Rig rig;
        const QString directory = u"api/mobile/shops/3/clients-directory"_s;
        // Every call sends a new request, so each step below gets the answer scripted last.
        const auto read = [&rig] { return rig.run(debtorsRepo(rig).directory(std::nullopt, 3)); };
        rig.service.reply(
            "GET", directory,
            Reply::json(200, Json{{"total", 2},
                                  {"currency_code", "UZS"},
                                  {"data", {debtorstest::debtorRow(4), debtorstest::debtorRow(9, "12.50")}}}));
        auto rows = read();
        QVERIFY(rows && rows->isSuccess());
        QCOMPARE(rows->data().total, 2);
        QCOMPARE(rows->data().rows.size(), 2);
        QCOMPARE(rows->data().rows[1].balance, std::optional<QString>(u"12.50"_s));

        rig.service.reply("GET", directory, Reply::text(200, R"({"data": [{"id": 1})", "application/json"));
        // This has to be set before the call that logs the message. It also checks the log: the
        // test fails if no such message comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: the answer is not valid JSON"_s));
        auto broken = read();
        QVERIFY(broken && broken->isFailure());
        // The whole failure is compared, so broken JSON may add no detail of its own to it.
        QCOMPARE(broken->failure(), ApiFailure::unknownFailure());

        // An answer of another type is no list of rows.
        rig.service.reply("GET", directory, Reply::text(200, R"({"data": [{"id": 1}]})", "text/html"));
        auto other = read();
        QVERIFY(other && other->isSuccess());
        QCOMPARE(other->data(), ClientDirectory{});

        rig.service.reply("GET", directory, Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        auto refused = read();
        QVERIFY(refused && refused->isFailure());
        QCOMPARE(refused->failure().kind, ApiFailureKind::forbidden);
        QCOMPARE(refused->failure().message, u"Ruxsat yo'q"_s);
    }

    void failuresOfTheServiceArePassedOn() {
        debtorstest::Rig rig;
        // The status is 200, yet a number where the currency code should be text turns the answer
        // into a failure.
        rig.service.reply("GET", u"api/mobile/shops/3/debts"_s, Reply::json(200, Json{{"currency_code", 860}}));
        const auto total = rig.run(debtorsRepo(rig).getShopDebtTotal(1, 3));
        QVERIFY(total && total->isFailure());
        QCOMPARE(total->failure().kind, ApiFailureKind::unknown);

        // For a refused request the kind follows from the status 403 and the message is the
        // service's own text.
        rig.service.reply("GET", u"api/mobile/shops/3/client-folders"_s,
                          Reply::json(403, Json{{"message", "Ruxsat yo'q"}}));
        const auto folders = rig.run(debtorsRepo(rig).folders(3));
        QVERIFY(folders && folders->isFailure());
        QCOMPARE(folders->failure().kind, ApiFailureKind::forbidden);
        QCOMPARE(folders->failure().message, u"Ruxsat yo'q"_s);
    }
};

// The class is declared in a source file, so its moc output is included by hand after it.
BEXLORA_TEST(DebtorsRepositoryTest)
#include "debtors_repository_test.moc"
