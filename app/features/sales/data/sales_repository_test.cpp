#include "features/sales/data/sales_repository.h"

#include "features/sales/sales_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

const QString calcListsPath = u"api/mobile/shops/3/sales-calc-lists"_s;
const QString calcListPath = u"api/mobile/shops/3/sales-calc-lists/{id}"_s;
const QString calcProductsPath = u"api/mobile/shops/3/products"_s;

sales::SalesCalcRepository& calcRepository(salestest::Rig& rig) {
    return rig.container().read(sales::salesCalcRepositoryProvider);
}

}  // namespace

class SalesCalcRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void sheetsOfTheLastDays_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("query");
        QTest::newRow("all sheets") << 0 << QString();
        QTest::newRow("30 days") << 30 << u"days=30"_s;
    }
    void sheetsOfTheLastDays() {
        QFETCH(int, days);
        QFETCH(QString, query);
        salestest::Rig rig;
        const Json answer = Json::parse(std::string(R"({"data":[5,{"id":4,"name":"Bozor","items_count":2,)") +
                                        R"("last_sale":null},{"id":5,"last_sale":{"debt_id":"15"}},)" +
                                        R"({"id":6,"last_sale":{"debt_id":15}}]})");
        rig.service.reply("GET", calcListsPath, salestest::Reply::json(200, answer));
        const auto r = rig.run(calcRepository(rig).getLists(3, days));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(rig.service.lastRequest("GET", calcListsPath)->query.toString(), query);
        const QList<sales::SalesCalcList> lists = r->data();
        QCOMPARE(lists.size(), 3);
        QCOMPARE(lists[0], (sales::SalesCalcList{4, u"Bozor"_s, 2, std::nullopt}));
        QVERIFY(!lists[1].lastSale);
        QCOMPARE(lists[2].lastSale, (sales::SalesCalcSoldMark{15, u"#15"_s, std::nullopt, std::nullopt}));
    }

    // One product that is not read fails the answer; so does an answer of another shape.
    void productAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("products");  // -1: the answer fails
        QTest::newRow("products") << uR"({"data":[{"id":7,"name":"Tea","price":"1500"},null,{"id":8,"name":null}]})"_s
                                  << 2;
        QTest::newRow("id as text") << uR"({"data":[{"id":8,"name":"Tea"},{"id":"7","name":"Cola"}]})"_s << -1;
        QTest::newRow("no data") << uR"({"data":null})"_s << 0;
        QTest::newRow("data an object") << uR"({"data":{"id":7}})"_s << -1;
        QTest::newRow("answer a list") << uR"([{"id":7,"name":"Tea"}])"_s << -1;
    }
    void productAnswers() {
        QFETCH(QString, answer);
        QFETCH(int, products);
        salestest::Rig rig;
        rig.service.reply("GET", calcProductsPath, salestest::Reply::json(200, Json::parse(answer.toStdString())));
        const auto r = rig.run(calcRepository(rig).searchProducts(3, u" "_s));
        QVERIFY(r);
        QCOMPARE(rig.service.lastRequest("GET", calcProductsPath)->query.toString(), u"limit=500"_s);
        if (products < 0) {
            QVERIFY(r->isFailure());
            QCOMPARE(r->failure().kind, ApiFailureKind::unknown);
            return;
        }
        QVERIFY(r->isSuccess());
        QCOMPARE(r->data().size(), products);
        if (products) QCOMPARE(r->data().first().price, std::optional(1500.0));
    }

    void searchTextIsTrimmed() {
        salestest::Rig rig;
        rig.service.reply("GET", calcProductsPath, salestest::Reply::json(200, Json{{"data", Json::array()}}));
        QVERIFY(rig.run(calcRepository(rig).searchProducts(3, u" choy "_s)));
        const testkit::Request sent = *rig.service.lastRequest("GET", calcProductsPath);
        QCOMPARE(sent.queryValue(u"limit"_s), u"500"_s);
        QCOMPARE(sent.queryValue(u"search"_s), u"choy"_s);
    }

    void renameAndDelete() {
        salestest::Rig rig;
        rig.service.reply("PUT", calcListPath,
                          salestest::Reply::json(200, Json{{"data", {{"id", 12}, {"name", "Bozor"}}}}));
        rig.service.reply("DELETE", calcListPath, salestest::Reply::json(200, Json{{"message", "ok"}}));
        const auto renamed = rig.run(calcRepository(rig).renameList(3, 12, u"Bozor"_s));
        QVERIFY(renamed && renamed->isSuccess());
        QCOMPARE(renamed->data().name, std::optional(u"Bozor"_s));
        const testkit::Request put = *rig.service.lastRequest("PUT", calcListPath);
        QCOMPARE(put.path, u"api/mobile/shops/3/sales-calc-lists/12"_s);
        QCOMPARE(put.json().dump(), std::string(R"({"name":"Bozor"})"));

        const auto deleted = rig.run(calcRepository(rig).deleteList(3, 12));
        QVERIFY(deleted && deleted->isSuccess());
        const testkit::Request del = *rig.service.lastRequest("DELETE", calcListPath);
        QCOMPARE(del.path, u"api/mobile/shops/3/sales-calc-lists/12"_s);
        QVERIFY(del.body.isEmpty());

        // A rename read back without a sheet fails.
        rig.service.reply("PUT", calcListPath, salestest::Reply::json(200, Json{{"data", nullptr}}));
        const auto lost = rig.run(calcRepository(rig).renameList(3, 12, u"X"_s));
        QVERIFY(lost && lost->isFailure());
    }
};

BEXLORA_TEST(SalesCalcRepositoryTest)
#include "sales_repository_test.moc"
