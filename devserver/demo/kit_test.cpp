#include "devserver/demo/kit.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

devserver::Request withQuery(const QString& query) {
    devserver::Request r;
    r.query = QUrlQuery(query);
    return r;
}

}  // namespace

class DemoKitTest : public QObject {
    Q_OBJECT
private slots:
    void aPageReadsItsQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("fixedPage");
        QTest::newRow("none") << u""_s << 1 << 20 << 1;
        QTest::newRow("both") << u"page=3&per_page=5"_s << 3 << 5 << 3;
        QTest::newRow("too large a page size") << u"per_page=500"_s << 1 << 100 << 1;
        QTest::newRow("not positive") << u"page=0&per_page=-2"_s << 1 << 20 << 1;
        QTest::newRow("not numbers") << u"page=two&per_page=x"_s << 1 << 20 << 1;
        QTest::newRow("far past the end") << u"page=99999999999"_s << 1'000'000 << 20 << 1'000'000;
    }
    void aPageReadsItsQuery() {
        QFETCH(QString, query);
        QFETCH(int, page);
        QFETCH(int, perPage);
        QFETCH(int, fixedPage);
        const devserver::DemoPage asked = devserver::demoPage(withQuery(query), 20, 100);
        QCOMPARE(asked.page, page);
        QCOMPARE(asked.perPage, perPage);
        // A fixed size takes the page number alone.
        const devserver::DemoPage fixed = devserver::demoFixedPage(withQuery(query), 10);
        QCOMPARE(fixed.page, fixedPage);
        QCOMPARE(fixed.perPage, 10);
    }

    void aPageSlicesTheListAndSaysWhereItIs() {
        const auto at = [](qsizetype i) { return Json(i); };
        QCOMPARE(devserver::DemoPage({2, 3}).items(7, at).dump(), "[3,4,5]");
        QCOMPARE(devserver::DemoPage({3, 3}).items(7, at).dump(), "[6]");
        QCOMPARE(devserver::DemoPage({4, 3}).items(7, at).dump(), "[]");
        QVERIFY(devserver::DemoPage({2, 3}).holds(3) && devserver::DemoPage({2, 3}).holds(5));
        QVERIFY(!devserver::DemoPage({2, 3}).holds(2) && !devserver::DemoPage({2, 3}).holds(6));
        // The keys in the order the program's readers expect, whole numbers throughout.
        QCOMPARE(devserver::DemoPage({2, 3}).meta(7).dump(),
                 R"({"current_page":2,"last_page":3,"per_page":3,"total":7})");
        QCOMPARE(devserver::DemoPage({1, 20}).meta(0).dump(),
                 R"({"current_page":1,"last_page":1,"per_page":20,"total":0})");
    }

    // The client's history is paged through the kit: what it answers, end to end.
    void theHistoryAnswersOnePageWithItsMeta() {
        demotest::LedgerRig rig;
        const qint64 client = rig.plantClient(u"Sahifa Sinov"_s, u"+998901112233"_s);
        for (int days : {3, 2, 1}) rig.plantEntry(client, true, 1000, days);
        const demotest::DemoAnswer a =
            rig.get(u"api/mobile/clients/history/"_s + QString::number(client) + u"?page=2&per_page=2"_s);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body["data"].size(), std::size_t(1));
        QCOMPARE(a.body["meta"].dump(), R"({"current_page":2,"last_page":2,"per_page":2,"total":3})");
    }
};

BEXLORA_TEST(DemoKitTest)
#include "kit_test.moc"
