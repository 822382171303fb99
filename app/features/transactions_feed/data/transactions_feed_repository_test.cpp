/*
 * Runs the repository against the fake service and checks both directions of the traffic: the path
 * and query that go out, and the values or failure that come back. Each test builds its own rig
 * and signs in, registers a canned answer, then runs the coroutine to its end. Readers are
 * exercised through the repository rather than directly, which also proves that their exceptions
 * turn into failures. Where a test registers a route twice, the later answer is the one served.
 */
#include "features/transactions_feed/data/transactions_feed_repository.h"

#include "features/transactions_feed/transactions_feed_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace feedtest;
using namespace feed;

class TransactionsFeedRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void pathsAndQueries() {
        Rig rig;
        rig.signIn();
        // The answers are as bare as the readers allow, since this test looks at the requests
        // alone.
        rig.service.reply("GET", supplierHistoryRoute, devserver::Reply::json(200, Json{{"data", Json::array()}}));
        rig.service.reply("GET", supplierSummaryRoute, devserver::Reply::json(200, Json::object()));
        (void)rig.run(
            rig.repo().getHistory(3, FeedSource::supplier, 2, u"kirim"_s, u"2024-03-01"_s, u"2024-03-05"_s, 4));
        // The path carries the shop id and the source's segment; the parameters are checked apart
        // from it, in the order they are sent.
        QCOMPARE(rig.pathOf("GET", supplierHistoryRoute), u"api/mobile/monitoring/3/supplier-transactions/history"_s);
        QCOMPARE(rig.queryOf("GET", supplierHistoryRoute),
                 QStringList({u"currency_id=2"_s, u"direction=kirim"_s, u"start_date=2024-03-01"_s,
                              u"end_date=2024-03-05"_s, u"page=4"_s, u"per_page=20"_s}));
        (void)rig.run(
            rig.repo().getHistory(3, FeedSource::supplier, 2, std::nullopt, u"2024-03-01"_s, u"2024-03-05"_s, 1));
        // The query is that of the latest request: the direction is gone, and the other parameters
        // keep their order.
        QCOMPARE(rig.queryOf("GET", supplierHistoryRoute),
                 QStringList({u"currency_id=2"_s, u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s, u"page=1"_s,
                              u"per_page=20"_s}));
        (void)rig.run(rig.repo().getSummary(3, FeedSource::supplier, 2, u"2024-03-01"_s, u"2024-03-05"_s));
        QCOMPARE(rig.pathOf("GET", supplierSummaryRoute), u"api/mobile/monitoring/3/supplier-transactions/summary"_s);
        QCOMPARE(rig.queryOf("GET", supplierSummaryRoute),
                 QStringList({u"currency_id=2"_s, u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s}));
        QCOMPARE(historyPath(FeedSource::employee, 7), u"api/mobile/monitoring/7/employee-transactions/history"_s);
        // The client source has the plain segment "transactions", with no prefix, so its name
        // cannot be used as its path.
        QCOMPARE(summaryPath(FeedSource::client, 7), u"api/mobile/monitoring/7/transactions/summary"_s);
    }

    void readsRows() {
        Rig rig;
        rig.signIn();
        // Three elements, of which two become rows: a full one, a bare text that is skipped, and
        // one filled with nulls and odd types that are still tolerated.
        const Json body{
            {"data",
             {{{"id", 5},
               {"amount", -1500.5},
               {"date", "2024-03-05 14:30:00"},
               {"client", {{"name", "Ali"}, {"id", 9}, {"deleted", true}}},
               {"created_by", {{"name", "Vali"}}},
               {"description", "izoh"},
               {"profit", 200},
               {"direction", "chiqim"}},
              "skipped",
              {{"id", 6}, {"amount", nullptr}, {"date", nullptr}, {"created_by", 1}, {"client", {{"deleted", 1}}}}}}};
        rig.service.reply("GET", clientHistoryRoute, devserver::Reply::json(200, body));
        // The dates "a" and "b" are arbitrary: the repository passes them on unchecked, and the
        // canned answer does not depend on them.
        const auto result = rig.run(rig.repo().getHistory(3, FeedSource::client, 1, {}, u"a"_s, u"b"_s, 1));
        QVERIFY(result->isSuccess());
        const QList<FeedItem> items = result->data();
        QCOMPARE(items.size(), 2);
        // The values are given by position, so they follow the declaration order of FeedItem; a
        // field inserted there shifts them.
        FeedItem first{5,           -1500.5, u"2024-03-05 14:30:00"_s, u"Ali"_s, 9, u"Vali"_s, u"izoh"_s, 200.0,
                       u"chiqim"_s, true};
        QCOMPARE(items[0], first);
        // Null amount and date fall back to 0 and an empty text, a created_by of 1 is ignored
        // because it is no object, and a deleted flag of 1 is not true. What remains is a row with
        // nothing but its id.
        QCOMPARE(items[1], (FeedItem{.id = 6}));
    }

    // A wrong type anywhere fails the whole page with the unknown-error text.
    void strictRows_data() {
        // Bodies are written as raw JSON so that the type under test, such as "1" against 1, is
        // plain to see.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("amount as text") << QByteArray(R"({"data":[{"id":1,"amount":"100"}]})");
        QTest::newRow("id as text") << QByteArray(R"({"data":[{"id":"1"}]})");
        // A number is not enough for an id: 1.5 is refused rather than cut to 1.
        QTest::newRow("id a fraction") << QByteArray(R"({"data":[{"id":1.5}]})");
        QTest::newRow("no id") << QByteArray(R"({"data":[{"amount":1}]})");
        QTest::newRow("date a number") << QByteArray(R"({"data":[{"id":1,"date":20240305}]})");
        QTest::newRow("description an object") << QByteArray(R"({"data":[{"id":1,"description":{}}]})");
        QTest::newRow("client id as text") << QByteArray(R"({"data":[{"id":1,"client":{"id":"9"}}]})");
        QTest::newRow("profit as text") << QByteArray(R"({"data":[{"id":1,"profit":"5"}]})");
        // A wrong type here is an error, although a body with no data at all would be an empty
        // page.
        QTest::newRow("data an object") << QByteArray(R"({"data":{}})");
        QTest::newRow("body a list") << QByteArray(R"([])");
    }
    void strictRows() {
        QFETCH(QByteArray, body);
        Rig rig;
        rig.signIn();
        // The body is parsed and sent with status 200, so the failure can come only from reading
        // it and not from the status.
        rig.service.reply("GET", clientHistoryRoute, devserver::Reply::json(200, Json::parse(body.toStdString())));
        const auto result = rig.run(rig.repo().getHistory(3, FeedSource::client, 1, {}, u"a"_s, u"b"_s, 1));
        QVERIFY(result->isFailure());
        QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
        // The reader's own message does not reach the result; the user-facing text is the general
        // one.
        QCOMPARE(result->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void readsSummaryFromTheTop() {
        Rig rig;
        rig.signIn();
        rig.service.reply(
            "GET", clientSummaryRoute,
            devserver::Reply::json(200, Json{{"chiqim", 250.5}, {"kirim", 1000}, {"currency_code", "UZS"}}));
        auto result = rig.run(rig.repo().getSummary(3, FeedSource::client, 1, u"a"_s, u"b"_s));
        // By position: chiqim comes first, then kirim, then the currency.
        QCOMPARE(result->data(), (FeedSummary{250.5, 1000, u"UZS"_s}));

        // The same fields one level down, under data, are not found. Each is then merely missing,
        // so the call succeeds with zeros and an empty currency instead of failing.
        rig.service.reply(
            "GET", clientSummaryRoute,
            devserver::Reply::json(200, Json{{"data", {{"chiqim", 1}, {"kirim", 2}, {"currency_code", "UZS"}}}}));
        result = rig.run(rig.repo().getSummary(3, FeedSource::client, 1, u"a"_s, u"b"_s));
        QCOMPARE(result->data(), FeedSummary{});

        // A quoted number is present but of the wrong type, which fails the whole summary, unlike
        // a missing one.
        rig.service.reply("GET", clientSummaryRoute, devserver::Reply::json(200, Json{{"kirim", "2"}}));
        result = rig.run(rig.repo().getSummary(3, FeedSource::client, 1, u"a"_s, u"b"_s));
        QVERIFY(result->isFailure());
        QCOMPARE(result->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void directionNormalize() {
        QCOMPARE(FeedDirection::normalize(u"kirim"_s), u"kirim"_s);
        QCOMPARE(FeedDirection::normalize(u"chiqim"_s), u"chiqim"_s);
        // Another word, another case, an empty text and no text at all lead to the same result: no
        // filter.
        for (const auto& other : {std::optional<QString>(u"all"_s), std::optional<QString>(u"KIRIM"_s),
                                  std::optional<QString>(u""_s), std::optional<QString>()})
            QCOMPARE(FeedDirection::normalize(other), std::nullopt);
        QCOMPARE(feedSourceFromName(u"supplier"_s), FeedSource::supplier);
        // Source names match by exact case too.
        QCOMPARE(feedSourceFromName(u"Supplier"_s), std::nullopt);
    }
};

BEXLORA_TEST(TransactionsFeedRepositoryTest)
#include "transactions_feed_repository_test.moc"
