/*
 * Checks the repository's reads against a scripted service, looking both at the request that goes
 * out and at the result that comes back. Each case builds its own Rig, signs in, sets a reply for
 * each route it needs, and only then runs the call to its end. Sales come from a single route,
 * while the return and write-off types read a list route and a summary route and need both to
 * succeed. The query helper shows the latest request to a route, so a second call can be checked
 * in the same case.
 */
#include "features/operation_reports/data/operation_reports_repository.h"

#include "features/operation_reports/operation_reports_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace opreportstest;
using namespace opreports;

class OperationReportsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void salesQueries() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", salesRoute, devserver::Reply::json(200, salesPage(1)));
        // With both filters absent the query must hold no filter parameter at all, and page 1 must
        // ask for the totals.
        auto result = rig.run(rig.repo().load(3, OperationReportType::sales, 1, std::nullopt, std::nullopt,
                                              u"2024-03-01"_s, u"2024-03-05"_s, 1));
        QVERIFY(result->isSuccess());
        QCOMPARE(rig.pathOf("GET", salesRoute), u"api/mobile/monitoring/3/product-statistics/sales"_s);
        QCOMPARE(rig.queryOf("GET", salesRoute),
                 QStringList({u"currency_id=1"_s, u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s, u"page=1"_s,
                              u"per_page=20"_s, u"include_summary=1"_s}));
        (void)rig.run(rig.repo().load(3, OperationReportType::sales, 2, u"mixed"_s, u"other"_s, u"2024-03-01"_s,
                                      u"2024-03-05"_s, 2));
        // The order of the items counts, since whole lists are compared. The filter "other" goes
        // out as payment_method=unknown, and page 2 asks for no totals because the first page
        // already brought them.
        QCOMPARE(rig.queryOf("GET", salesRoute),
                 QStringList({u"currency_id=2"_s, u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s, u"page=2"_s,
                              u"per_page=20"_s, u"payment_method=unknown"_s, u"include_summary=0"_s,
                              u"currency_option=mixed"_s}));
    }

    void returnsAskBothWithoutPayment() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", returnsRoute,
                          devserver::Reply::json(200, Json{{"data", Json::array({{{"id", 4}}})},
                                                           {"meta", {{"current_page", 1}, {"last_page", 2}}}}));
        rig.service.reply("GET", summaryRoute, devserver::Reply::json(200, Json{{"documents_count", 1}}));
        // A currency option and a payment method are passed on purpose: neither may appear in the
        // expected query below.
        auto result = rig.run(rig.repo().load(3, OperationReportType::writeOff, 1, u"mixed"_s, u"cash"_s,
                                              u"2024-03-01"_s, u"2024-03-05"_s, 1));
        QVERIFY(result->isSuccess());
        QCOMPARE(result->data().rows.size(), 1);
        QCOMPARE(result->data().summary.count, 1);
        // One list serves both routes, so the summary must be asked with exactly the same shop
        // currency, days, page and kind as the list.
        const QStringList expected{u"currency_id=1"_s, u"start_date=2024-03-01"_s, u"end_date=2024-03-05"_s,
                                   u"page=1"_s,        u"per_page=20"_s,           u"kind=write_off"_s};
        QCOMPARE(rig.queryOf("GET", returnsRoute), expected);
        QCOMPARE(rig.queryOf("GET", summaryRoute), expected);
        QCOMPARE(rig.pathOf("GET", summaryRoute), u"api/mobile/shops/3/returns/summary"_s);
    }

    // The list's failure first, then the summary's; a bad document fails as a sales page does.
    void returnsFailures_data() {
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<int>("summaryStatus");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<std::optional<int>>("status");
        QTest::newRow("both") << 500 << 403 << QByteArray("{}") << std::optional<int>(500);
        QTest::newRow("summary") << 200 << 403 << QByteArray("{}") << std::optional<int>(403);
        // Both requests succeed here, so the failure comes from reading the body and carries no
        // HTTP status.
        QTest::newRow("document without id")
            << 200 << 200 << QByteArray(R"({"data":[{"items":[]}]})") << std::optional<int>();
        QTest::newRow("list a list") << 200 << 200 << QByteArray("[]") << std::optional<int>();
    }
    void returnsFailures() {
        QFETCH(int, listStatus);
        QFETCH(int, summaryStatus);
        QFETCH(QByteArray, list);
        QFETCH(std::optional<int>, status);
        Rig rig;
        rig.signIn();
        // The body is parsed first so that a row can also send a bare array where an object is
        // expected.
        rig.service.reply("GET", returnsRoute, devserver::Reply::json(listStatus, Json::parse(list.toStdString())));
        rig.service.reply("GET", summaryRoute, devserver::Reply::json(summaryStatus, Json::object()));
        auto result = rig.run(
            rig.repo().load(3, OperationReportType::customerReturn, 1, std::nullopt, std::nullopt, u"a"_s, u"b"_s, 1));
        QVERIFY(result->isFailure());
        QCOMPARE(result->failure().statusCode, status);
        // Without a status the user still needs a text, so the general message must be there.
        if (!status) QCOMPARE(result->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void permissions() {
        Rig rig;
        rig.signIn();
        rig.grant(Json{{"manage-write-offs", true}});
        auto result = rig.run(rig.repo().sellerPermissions(3));
        QVERIFY(result->isSuccess());
        // The rights not named in the initializer keep their defaults, so this also checks that
        // one permission grants nothing else.
        QCOMPARE(OperationReportsAccess::fromPermissions(*result->data()), (OperationReportsAccess{.writeOffs = true}));
        // An empty data object must be a failure of kind unknown, not a successful answer without
        // rights.
        rig.service.reply("GET", permissionsRoute, devserver::Reply::json(200, Json{{"data", Json::object()}}));
        result = rig.run(rig.repo().sellerPermissions(3));
        QVERIFY(result->isFailure());
        QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
    }
};

BEXLORA_TEST(OperationReportsRepositoryTest)
#include "operation_reports_repository_test.moc"
