/*
 * Checks the rental paths, their match in the router and the client name carried in the add
 * route's extra. The route table under test comes from rentalsRoutes(), so the order of its
 * entries is tested along with the patterns.
 */
#include "features/rentals/rentals_routes.h"

#include "features/rentals/rentals_feature.h"
#include "router/router.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QVariantHash>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class RentalsRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void paths() {
        QCOMPARE(RentalsRoutes::add(5), u"/clients/5/rentals/new"_s);
        QCOMPARE(RentalsRoutes::details(5, 17), u"/clients/5/rentals/17"_s);
    }

    // "new" is the add page, never a rental id.
    void theAddRouteComesFirst() {
        testkit::TestContainer tc;
        Router router(tc.container(), RouteTable{{}, rentalsRoutes()});
        // This path fits the details pattern as well, with "new" in place of the id, so the first
        // entry has to win.
        const std::optional<RouteMatch> add = router.match(u"/clients/5/rentals/new"_s);
        QVERIFY(add);
        QCOMPARE(add->pattern, QStringView(RentalsRoutes::addPattern).toString());
        QCOMPARE(add->intParam(u"clientId"_s), 5);
        const std::optional<RouteMatch> details = router.match(u"/clients/5/rentals/17"_s);
        QVERIFY(details);
        QCOMPARE(details->pattern, QStringView(RentalsRoutes::detailsPattern).toString());
        QCOMPARE(details->intParam(u"rentalId"_s), 17);
    }

    void theClientNameComesFromAMapExtra() {
        QCOMPARE(RentalsRoutes::clientNameOf(RentalsRoutes::addExtra(u"Ali"_s)), u"Ali"_s);
        // The key is there with an invalid value, which reads as no name.
        QCOMPARE(RentalsRoutes::clientNameOf(RentalsRoutes::addExtra(std::nullopt)), std::nullopt);
        QCOMPARE(RentalsRoutes::clientNameOf(QVariantHash{{u"name"_s, u"Vali"_s}}), u"Vali"_s);
        QCOMPARE(RentalsRoutes::clientNameOf(QVariantMap{{u"ism"_s, u"Ali"_s}}), std::nullopt);
        // A number isn't turned into "5"; only a string counts as a name.
        QCOMPARE(RentalsRoutes::clientNameOf(QVariantMap{{u"name"_s, 5}}), std::nullopt);
        QCOMPARE(RentalsRoutes::clientNameOf(QVariant(u"Ali"_s)), std::nullopt);
        QCOMPARE(RentalsRoutes::clientNameOf(QVariant()), std::nullopt);
    }
};

BEXLORA_TEST(RentalsRoutesTest)
#include "rentals_routes_test.moc"
