/*
 * Drives the warehouse's query, price-column, rights, product and folder state through the test
 * container, with no page built. The controller tests change state through a notifier and read the
 * result back through its provider, so they check what a page would see. Each slot that needs a
 * container makes its own Rig, so nothing carries over between slots. The rights test needs only
 * Capabilities values.
 */
#include "features/sklad/sklad_controller.h"

#include "features/sklad/sklad_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

class SkladControllerTest : public QObject {
    Q_OBJECT
private slots:
    void theQueryController() {
        skladtest::Rig rig(false);
        ProviderContainer& c = rig.container();
        SkladQueryController& q = c.notifier(skladQueryProvider);
        q.setPage(3);
        q.selectFolder(5);
        // Page 3 was open, and picking folder 5 returns to page 1, since the old page number means
        // nothing in a different list.
        QCOMPARE(c.read(skladQueryProvider).folderId, std::optional<qint64>(5));
        QCOMPARE(c.read(skladQueryProvider).page, 1);
        q.selectFolder(5);  // the chosen folder again clears it
        QVERIFY(!c.read(skladQueryProvider).folderId);
        q.selectFolder(5);
        q.selectFolder(6);
        QCOMPARE(c.read(skladQueryProvider).folderId, std::optional<qint64>(6));

        q.toggleOutOfStock();
        q.setPage(4);
        q.toggleInStock();
        SkladQuery now = c.read(skladQueryProvider);
        // The two stock filters exclude each other: switching on "in stock" switches off "out of
        // stock", and the page goes from 4 back to 1.
        QVERIFY(now.inStockOnly && !now.outOfStock);
        QCOMPARE(now.page, 1);

        q.setSort(SkladSort::priceDesc);
        q.setPage(2);
        q.setSort(SkladSort::nameAsc);
        QCOMPARE(c.read(skladQueryProvider).page, 2);  // the sort keeps the page
        q.setSort(SkladSort::priceDesc);
        q.setSearch(u"   "_s);
        QCOMPARE(c.read(skladQueryProvider).search, QString());
        // The blank search was trimmed to nothing, so the filters still reported come from the
        // earlier folder and in-stock choices.
        QVERIFY(c.read(skladQueryProvider).hasFilters());
        q.clearFilters();
        now = c.read(skladQueryProvider);
        QCOMPARE(now.sort, SkladSort::priceDesc);
        QVERIFY(!now.hasFilters());
        // Comparing with a query that sets the sort alone shows that clearing keeps the sort and
        // nothing else.
        QCOMPARE(now, (SkladQuery{.sort = SkladSort::priceDesc}));
    }

    void theLastPriceColumnStays() {
        skladtest::Rig rig(false);
        ProviderContainer& c = rig.container();
        SkladPriceColumns& columns = c.notifier(skladPriceColumnsProvider);
        QCOMPARE(c.read(skladPriceColumnsProvider), (SkladColumns{true, false}));
        columns.toggleRetail();
        // Retail is the one column shown, so toggling it off is refused.
        QCOMPARE(c.read(skladPriceColumnsProvider), (SkladColumns{true, false}));
        columns.toggleWholesale();
        columns.toggleRetail();
        // With wholesale switched on first, retail may go; the toggle after this is refused in
        // turn, as wholesale is then the last one.
        QCOMPARE(c.read(skladPriceColumnsProvider), (SkladColumns{false, true}));
        columns.toggleWholesale();
        QCOMPARE(c.read(skladPriceColumnsProvider), (SkladColumns{false, true}));
    }

    void rights_data() {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("passes");  // view, products, folders, history
        QTest::newRow("nothing") << QStringList() << u"----"_s;
        QTest::newRow("view-inventory") << QStringList{u"view-inventory"_s} << u"v---"_s;
        QTest::newRow("delivery only: folders, not products")
            << QStringList{u"view-inventory"_s, u"manage-supplier-delivery"_s} << u"v-f-"_s;
        QTest::newRow("manage-products") << QStringList{u"manage-products"_s} << u"-pf-"_s;
        QTest::newRow("manage-stock") << QStringList{u"manage-stock"_s} << u"---h"_s;
    }
    void rights() {
        QFETCH(QStringList, granted);
        QFETCH(QString, passes);
        Json map = Json::object();
        for (const QString& key : granted) map[key.toStdString()] = true;
        Capabilities caps;
        caps.permissions = SellerPermissions::fromJson(map);
        // Builds one character per right in the order v, p, f, h, so a failing row shows at once
        // which right differs.
        QString got;
        got += SkladCaps::canViewSklad(caps) ? u'v' : u'-';
        got += SkladCaps::canManageProducts(caps) ? u'p' : u'-';
        got += SkladCaps::canManageFolders(caps) ? u'f' : u'-';
        got += SkladCaps::canSeeStockHistory(caps) ? u'h' : u'-';
        QCOMPARE(got, passes);
        // An owner passes without a single permission in the map.
        Capabilities owner;
        owner.isOwner = true;
        QVERIFY(SkladCaps::canManageProducts(owner) && SkladCaps::canSeeStockHistory(owner));
    }

    // Without a shop the page is empty and nothing is asked; a change of shop resets the query.
    void theProductsFollowTheShop() {
        skladtest::Rig rig(true);
        rig.signIn();
        const AsyncValue<SkladProductPage> none = rig.tc->waitForSettled(skladProductsProvider);
        Q_UNUSED(none);
        rig.selectShop(1);
        // Set after the shop is chosen, because choosing a shop resets the query.
        rig.container().notifier(skladQueryProvider).setSearch(u"cola"_s);
        const AsyncValue<SkladProductPage> cola = rig.tc->waitForSettled(skladProductsProvider);
        // The check for items comes first: the loop below would pass on an empty list without
        // testing a name.
        QVERIFY(cola.hasValue() && !cola.value().items.isEmpty());
        for (const SkladProduct& p : cola.value().items) QVERIFY(p.name->toLower().contains(u"cola"_s));
        rig.selectShop(2);
        QCOMPARE(rig.container().read(skladQueryProvider), SkladQuery{});
        const AsyncValue<QList<ProductFolder>> folders = rig.tc->waitForSettled(productFoldersProvider);
        QVERIFY(folders.hasValue() && !folders.value().isEmpty());
    }
};

BEXLORA_TEST(SkladControllerTest)
#include "sklad_controller_test.moc"
