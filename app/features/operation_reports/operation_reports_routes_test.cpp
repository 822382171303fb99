/*
 * Checks how a query string becomes page arguments, one table row per query, without building a
 * page. The rows cover "tab" and "type" alone and together, known and unknown periods, and an
 * empty query, each with the tab, return direction and period it must give.
 */
#include "features/operation_reports/operation_reports_routes.h"

#include "features/operation_reports/presentation/operation_report_page.h"
#include "testkit/test_registry.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace opreports;

using ReturnType = std::optional<OperationReportType>;

class OperationReportsRoutesTest : public QObject {
    Q_OBJECT
private slots:
    // Enums are stored as int, so a mismatch prints as a number; the optional return type has its
    // own column, and an empty ReturnType() means no direction was asked for.
    void args_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("tab");
        QTest::addColumn<ReturnType>("type");
        QTest::addColumn<int>("period");
        QTest::newRow("write-offs") << u"tab=write_off"_s << int(OperationReportTab::writeOffs) << ReturnType()
                                    << int(FeedPeriod::thisMonth);
        QTest::newRow("type alone") << u"type=supplier_return"_s << int(OperationReportTab::returns)
                                    << ReturnType(OperationReportType::supplierReturn) << int(FeedPeriod::thisMonth);
        QTest::newRow("returns link") << u"tab=returns&type=customer_return"_s << int(OperationReportTab::returns)
                                      << ReturnType(OperationReportType::customerReturn) << int(FeedPeriod::thisMonth);
        QTest::newRow("sales today") << u"tab=sales&period=today"_s << int(OperationReportTab::sales) << ReturnType()
                                     << int(FeedPeriod::today);
        // Period names are case-sensitive: "Today" is unknown and falls back to this month.
        QTest::newRow("unknown period") << u"tab=sales&period=Today"_s << int(OperationReportTab::sales) << ReturnType()
                                        << int(FeedPeriod::thisMonth);
        QTest::newRow("nothing") << QString() << int(OperationReportTab::sales) << ReturnType()
                                 << int(FeedPeriod::thisMonth);
        // With no "type", the value of "tab" does double duty: it opens the returns tab and also
        // picks the supplier direction.
        QTest::newRow("kind from the tab")
            << u"tab=supplier_return&period=last14d"_s << int(OperationReportTab::returns)
            << ReturnType(OperationReportType::supplierReturn) << int(FeedPeriod::last14d);
    }
    void args() {
        QFETCH(QString, query);
        QFETCH(int, tab);
        QFETCH(ReturnType, type);
        QFETCH(int, period);
        const OperationReportPageArgs args = operationReportArgs(QUrlQuery(query));
        QCOMPARE(int(args.tab), tab);
        QCOMPARE(args.returnType, type);
        QCOMPARE(int(args.period), period);
        // A query never yields the sales history flag; only the fixed arguments compared below set
        // it.
        QVERIFY(!args.salesHistory);
        QCOMPARE(salesHistoryArgs(),
                 (OperationReportPageArgs{OperationReportTab::sales, true, std::nullopt, FeedPeriod::thisMonth}));
    }
};

BEXLORA_TEST(OperationReportsRoutesTest)
#include "operation_reports_routes_test.moc"
