#include "features/suppliers/data/suppliers_repository.h"

#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
const QString repoListRoute = u"api/mobile/shops/{shop}/suppliers"_s;
}  // namespace

class SuppliersRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void listQuery_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint64>("currencyId");  // 0: none
        QTest::addColumn<bool>("includeBalances");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QString>("sort");  // empty: none
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("bare") << 2 << QString() << 0LL << false << 15 << QString()
                              << QStringList{u"page=2"_s, u"per_page=15"_s};
        QTest::newRow("sorted with balances")
            << 1 << QString() << 0LL << true << 15 << u"total_amount_desc"_s
            << QStringList{u"page=1"_s, u"per_page=15"_s, u"sort=total_amount_desc"_s, u"include_balances=true"_s};
        QTest::newRow("the goods-receipt picker")
            << 1 << u"Ali 90"_s << 2LL << false << 30 << QString()
            << QStringList{u"page=1"_s, u"per_page=30"_s, u"search=Ali 90"_s, u"currency_id=2"_s};
    }
    void listQuery() {
        QFETCH(int, page);
        QFETCH(QString, search);
        QFETCH(qint64, currencyId);
        QFETCH(bool, includeBalances);
        QFETCH(int, perPage);
        QFETCH(QString, sort);
        QFETCH(QStringList, sent);
        supplierstest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", repoListRoute, Reply::json(200, Json{{"data", {{{"id", 4}}}}}));
        const auto result =
            rig.run(rig.repository().list({.page = page,
                                           .search = search,
                                           .shopId = 3,
                                           .currencyId = currencyId ? std::optional<qint64>(currencyId) : std::nullopt,
                                           .includeBalances = includeBalances,
                                           .perPage = perPage,
                                           .sort = sort.isEmpty() ? std::nullopt : std::optional<QString>(sort)}));
        QCOMPARE(result->data().data.first().id, 4);
        QCOMPARE(rig.service.lastRequest("GET", repoListRoute)->params.value(u"shop"_s), u"3"_s);
        QCOMPARE(rig.queryOf("GET", repoListRoute), sent);
    }

    // The demo's list is read by the same reader: balances as decimal texts, per currency.
    void theDemoListReads() {
        supplierstest::Rig rig(true);
        rig.signIn();
        const auto page = rig.run(rig.repository().list(
            {.search = u"baraka"_s, .shopId = 1, .currencyId = 2, .includeBalances = true, .perPage = 30}));
        QVERIFY(page && page->isSuccess());
        QCOMPARE(page->data().paginator.total, 1);
        const SupplierListItem& s = page->data().data.first();
        QCOMPARE(s.name, u"Baraka Savdo"_s);
        QCOMPARE(s.totalAmount, -300.0);
        QCOMPARE(s.currencyCode, u"USD"_s);
        QVERIFY(s.balances && s.balances->size() == 2);
        QCOMPARE(s.balances->first(), (SupplierCurrencyBalance{u"UZS"_s, -1250000}));
    }

    void anUnreadableListFailsAsAnUnknownFailure() {
        supplierstest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", repoListRoute, Reply::json(200, Json{{"data", {{"id", 4}}}}));
        const auto result = rig.run(rig.repository().list({.shopId = 3}));
        QVERIFY(result->isFailure());
        QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
    }

    void detailAndHistory() {
        supplierstest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{shop}/suppliers/{id}"_s,
                          Reply::json(200, Json{{"data", {{"id", 7}, {"name", "Anvar"}}}, {"name", "outside"}}));
        rig.service.reply("GET", u"api/mobile/shops/{shop}/supplier-transactions/history"_s,
                          Reply::json(200, Json{{"balance", 5}, {"data", {{"balance", 1}}}}));
        const auto detail = rig.run(rig.repository().detail(3, 7));
        QCOMPARE(detail->data().name, u"Anvar"_s);
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/shops/{shop}/suppliers/{id}"_s)->path,
                 u"api/mobile/shops/3/suppliers/7"_s);
        // The history is the whole body, not its "data".
        const auto history = rig.run(rig.repository().history(3, 7, 2, true));
        QCOMPARE(history->data().raw().value("balance", 0), 5);
        QCOMPARE(rig.queryOf("GET", u"api/mobile/shops/{shop}/supplier-transactions/history"_s),
                 (QStringList{u"supplier_id=7"_s, u"currency_id=2"_s, u"include_cancelled=1"_s, u"group_sales=1"_s}));
    }
};

BEXLORA_TEST(SuppliersRepositoryTest)
#include "suppliers_repository_test.moc"
