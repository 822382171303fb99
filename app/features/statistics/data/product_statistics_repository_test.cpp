/*
 * Runs the repository's product statistics calls against a scripted service and checks the path
 * and query they send. Each slot builds its own Rig, signs in and registers a reply for a route
 * before making a call, then reads the recorded request back by method and route. Queries are
 * compared as ordered lists, so moving a parameter in the repository breaks these tests even if
 * the set of parameters stays the same. A few checks also follow the reply through the reader into
 * the typed result.
 */
#include "features/statistics/data/statistics_repository.h"

#include "features/statistics/statistics_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace statstest;
using namespace stats;

class ProductStatisticsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void statisticsParameters() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", productStatisticsRoute, Reply::json(200, Json{{"data", {{"dead_days", 10}}}}));
        // The three filter ids are left out, so their keys must be missing from the query, not
        // present with empty values.
        auto result = rig.run(rig.repo().getProductStatistics(3, 2, u"selling"_s, u"2024-03-05"_s, u"2024-03-05"_s));
        // 10 comes from the reply, although the request asks for 30: the answer's value is the one
        // kept.
        QCOMPARE(result->data().deadDays, 10);
        QCOMPARE(rig.pathOf("GET", productStatisticsRoute), u"api/mobile/monitoring/3/product-statistics"_s);
        QCOMPARE(rig.queryOf("GET", productStatisticsRoute),
                 (QStringList{u"currency_id=2"_s, u"basis=selling"_s, u"dead_days=30"_s, u"start_date=2024-03-05"_s,
                              u"end_date=2024-03-05"_s}));
        (void)rig.run(rig.repo().getProductStatistics(3, 2, u"cost"_s, u"2024-03-01"_s, u"2024-03-05"_s, 7, 8, 9));
        // The recorded query is now that of the second call. The ids stand between dead_days and
        // the dates, in the order supplier, product, client.
        QCOMPARE(
            rig.queryOf("GET", productStatisticsRoute),
            (QStringList{u"currency_id=2"_s, u"basis=cost"_s, u"dead_days=30"_s, u"supplier_id=7"_s, u"product_id=8"_s,
                         u"client_id=9"_s, u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s}));
    }

    void kirimsParameters() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", productKirimsRoute, Reply::json(200, Json{{"data", {{"totals", {{"kirims", 2}}}}}}));
        auto result = rig.run(rig.repo().getProductKirims(3, 1, u"2024-03-01"_s, u"2024-03-05"_s));
        QCOMPARE(result->data().totals.kirims, 2);
        QCOMPARE(rig.queryOf("GET", productKirimsRoute),
                 (QStringList{u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s, u"currency_id=1"_s,
                              u"history_limit=5"_s}));
        (void)rig.run(rig.repo().getProductKirims(3, 1, u"2024-03-01"_s, u"2024-03-05"_s, std::nullopt, 8));
        // Only the product is given, so supplier_id must be skipped without leaving a gap, and
        // history_limit stays last.
        QCOMPARE(rig.queryOf("GET", productKirimsRoute),
                 (QStringList{u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s, u"currency_id=1"_s,
                              u"product_id=8"_s, u"history_limit=5"_s}));
        // A missing endpoint stays a failure with its status for the loader to read.
        rig.service.reply("GET", productKirimsRoute, Reply::json(404, Json::object()));
        // The 404 registered for the same route now answers in place of the earlier 200.
        result = rig.run(rig.repo().getProductKirims(3, 1, u"2024-03-01"_s, u"2024-03-05"_s));
        QVERIFY(result->isFailure());
        QCOMPARE(result->failure().statusCode, 404);
    }

    void dailyParameters_data() {
        QTest::addColumn<QString>("end");  // empty: none
        QTest::addColumn<QStringList>("query");
        QTest::newRow("one day") << QString() << QStringList{u"date=2024-03-05"_s, u"currency_id=1"_s};
        // An end equal to the start must not be folded into the one-day form: the range keys are
        // still sent.
        QTest::newRow("period ending the same day") << u"2024-03-05"_s
                                                    << QStringList{u"date=2024-03-05"_s, u"start_date=2024-03-05"_s,
                                                                   u"end_date=2024-03-05"_s, u"currency_id=1"_s};
        QTest::newRow("period") << u"2024-03-09"_s
                                << QStringList{u"date=2024-03-05"_s, u"start_date=2024-03-05"_s,
                                               u"end_date=2024-03-09"_s, u"currency_id=1"_s};
    }
    void dailyParameters() {
        QFETCH(QString, end);
        QFETCH(QStringList, query);
        Rig rig;
        rig.signIn();
        // The empty object is enough, since this slot looks only at the query.
        rig.service.reply("GET", productDailyRoute, Reply::json(200, Json::object()));
        std::optional<QString> endDate;
        // Turns the table's empty text into a missing optional, because an empty but present end
        // date would be sent as "end_date=".
        if (!end.isEmpty()) endDate = end;
        (void)rig.run(rig.repo().getDailyProductSales(3, 1, u"2024-03-05"_s, endDate));
        QCOMPARE(rig.queryOf("GET", productDailyRoute), query);
        (void)rig.run(rig.repo().getDailyProductSales(3, 1, u"2024-03-05"_s, endDate, 7, 8, 9));
        // The ids come after currency_id with or without a range, so they can simply be added to
        // the row's expected query.
        QCOMPARE(rig.queryOf("GET", productDailyRoute),
                 (query + QStringList{u"supplier_id=7"_s, u"product_id=8"_s, u"client_id=9"_s}));
    }

    void filterOptionParameters() {
        Rig rig;
        rig.signIn();
        // The extra braces make "data" a list holding one object; the options reader gives nothing
        // for a plain object there.
        rig.service.reply("GET", productFilterOptionsRoute,
                          Reply::json(200, Json{{"data", {{{"id", 1}, {"name", "Ali"}}}}}));
        auto result = rig.run(rig.repo().searchProductFilterOptions(3, 2, u"supplier"_s, QString()));
        QCOMPARE(result->data(), (QList<ProductFilterOption>{{1, u"Ali"_s}}));
        // An empty search still shows up as "search=", while the absent supplier and source leave
        // no trace.
        QCOMPARE(rig.queryOf("GET", productFilterOptionsRoute),
                 (QStringList{u"type=supplier"_s, u"search="_s, u"currency_id=2"_s, u"limit=20"_s}));
        (void)rig.run(rig.repo().searchProductFilterOptions(3, 2, u"product"_s, u"olm"_s, 7, u"kirim"_s));
        // The optional keys follow the fixed four, supplier_id before source.
        QCOMPARE(rig.queryOf("GET", productFilterOptionsRoute),
                 (QStringList{u"type=product"_s, u"search=olm"_s, u"currency_id=2"_s, u"limit=20"_s, u"supplier_id=7"_s,
                              u"source=kirim"_s}));
    }
};

// The moc include below must stay with this class, as Q_OBJECT is used in a .cpp file.
BEXLORA_TEST(ProductStatisticsRepositoryTest)
#include "product_statistics_repository_test.moc"
