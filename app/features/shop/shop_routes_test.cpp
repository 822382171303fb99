// The shop's routes: the ids the router lets through, and the name a seller page is titled with.
#include "features/shop/shop_routes.h"

#include "features/shop/presentation/seller_pages.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QVariantMap>
#include <QtTest/QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Both lists go into the shell part, so the loop in shopRoutePage finds every shop pattern in one
// place.
RouteTable shopRouteTable() {
    RouteTable table;
    table.shell << shopShellRoutes() << shopNavigationRoutes();
    return table;
}

// The page the table builds for location, opened with extra.
std::unique_ptr<QWidget> shopRoutePage(ProviderContainer& c, Router& router, const QString& location,
                                       const QVariant& extra = {}) {
    // The Router only finds the pattern; the page is built from a fresh table by looking for the
    // same pattern text. The extra is set by hand because match takes nothing but the location.
    // The caller owns the page, and gets null when nothing matches.
    std::optional<RouteMatch> m = router.match(location);
    if (!m) return nullptr;
    m->extra = extra;
    for (const RouteDef& r : shopRouteTable().shell)
        if (r.pattern == m->pattern) return std::unique_ptr<QWidget>(r.build(c, *m));
    return nullptr;
}
}  // namespace

class ShopRoutesTest : public QObject {
    Q_OBJECT
private slots:
    // The cases create real widgets, so the application is prepared once, before the first of
    // them.
    void initTestCase() { widgettest::prepareApplication(); }

    // Ids that are not whole decimal numbers must find no route at all, rather than reach a page
    // builder.
    void matching_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("pattern");  // empty: not found
        QTest::newRow("page") << u"/shop"_s << u"/shop"_s;
        QTest::newRow("seller") << u"/shop/sellers/7"_s << u"/shop/sellers/:sellerId"_s;
        QTest::newRow("seller by text") << u"/shop/sellers/x"_s << QString();
        QTest::newRow("seller by fraction") << u"/shop/sellers/1.5"_s << QString();
        QTest::newRow("tracking") << u"/shop/tracking"_s << u"/shop/tracking"_s;
        // The query takes no part in the matching: the pattern is the same with and without
        // "?name=Ali".
        QTest::newRow("route") << u"/shop/tracking/12?name=Ali"_s << u"/shop/tracking/:userId"_s;
        QTest::newRow("route by text") << u"/shop/tracking/ali"_s << QString();
        // A plus sign is turned away, whereas a minus is let through, as the profile opened with
        // -3 further down shows.
        QTest::newRow("route with sign") << u"/shop/tracking/+3"_s << QString();
    }
    void matching() {
        QFETCH(QString, location);
        QFETCH(QString, pattern);
        testkit::TestContainer tc;
        Router router(tc.container(), shopRouteTable());
        const std::optional<RouteMatch> m = router.match(location);
        // A failed match is turned into an empty text, the same value the "not found" rows hold.
        QCOMPARE(m ? m->pattern : QString(), pattern);
    }

    void sellerPagesAreTitledWithTheName_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("title");
        const QVariant none;
        // Both places hold a name here: Ali from the extra must beat Vali from the query.
        QTest::newRow("profile, name from the extra")
            << u"/shop/sellers/7?name=Vali"_s << QVariant(QVariantMap{{u"name"_s, u"Ali"_s}}) << u"Ali"_s;
        QTest::newRow("profile, name from the query") << u"/shop/sellers/7?name=Vali"_s << none << u"Vali"_s;
        // With no name anywhere the title is the Uzbek text that shop_texts::title() gives.
        QTest::newRow("profile, no name") << u"/shop/sellers/7"_s << none << u"Mening bizneslarim"_s;
        QTest::newRow("route, extra") << u"/shop/tracking/5"_s << QVariant(QVariantMap{{u"name"_s, u"Ali"_s}})
                                      << u"Ali"_s;
        // A map without "name" must not hide the query's name, and %20 must come back as a space.
        QTest::newRow("route, extra without name")
            << u"/shop/tracking/5?name=Vali%20Aka"_s << QVariant(QVariantMap{{u"id"_s, 5}}) << u"Vali Aka"_s;
        // The query decodes to <b>X</b>, and the title must hold those characters as they stand.
        QTest::newRow("route, markup stays text")
            << u"/shop/tracking/5?name=%3Cb%3EX%3C%2Fb%3E"_s << none << u"<b>X</b>"_s;
    }
    void sellerPagesAreTitledWithTheName() {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(QString, title);
        testkit::TestContainer tc;
        Router router(tc.container(), shopRouteTable());
        const std::unique_ptr<QWidget> page = shopRoutePage(tc.container(), router, location, extra);
        // Both seller pages are reached through SellerStandInPage, so one check serves the two
        // kinds. A null page gives a null cast, which the next line reports.
        auto* standIn = qobject_cast<SellerStandInPage*>(page.get());
        QVERIFY(standIn);
        QCOMPARE(standIn->state()->title(), title);
    }

    // The negative id and the extra's additional "phone" show that the builder neither changes the
    // id nor picks fields out of the map.
    void profileGetsItsIdAndExtraAsTheyCame() {
        testkit::TestContainer tc;
        Router router(tc.container(), shopRouteTable());
        const QVariant extra = QVariantMap{{u"name"_s, u"Ali"_s}, {u"phone"_s, u"998901234567"_s}};
        const std::unique_ptr<QWidget> page = shopRoutePage(tc.container(), router, u"/shop/sellers/-3"_s, extra);
        auto* profile = qobject_cast<SellerProfilePage*>(page.get());
        QVERIFY(profile);
        QCOMPARE(profile->sellerId(), -3);
        QCOMPARE(profile->extra(), extra);
        const std::unique_ptr<QWidget> route = shopRoutePage(tc.container(), router, u"/shop/tracking/12"_s);
        QCOMPARE(qobject_cast<SellerRoutePage*>(route.get())->userId(), 12);
    }

    void locations() {
        QCOMPARE(ShopRoutes::sellerProfile(3), u"/shop/sellers/3"_s);
        QCOMPARE(ShopRoutes::sellerRoute(5), u"/shop/tracking/5"_s);
        // The name holds the characters that a query treats specially: a bare "&" would end the
        // value early. The encoded text itself is not pinned; what must hold is that sellerName
        // reads back the very name that sellerRoute was given.
        const QString named = ShopRoutes::sellerRoute(5, u"Ali & Vali+1"_s);
        testkit::TestContainer tc;
        Router router(tc.container(), shopRouteTable());
        const std::optional<RouteMatch> m = router.match(named);
        QVERIFY(m);
        QCOMPARE(ShopRoutes::sellerName(*m), std::optional<QString>(u"Ali & Vali+1"_s));
    }
};

BEXLORA_TEST(ShopRoutesTest)
#include "shop_routes_test.moc"
