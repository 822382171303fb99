/*
 * Checks the supplier locations and the reading of a route match, without a router or any page.
 * QtTest runs arguments once for each row of arguments_data, comparing the whole
 * SupplierRouteArgs, so a wrong id and a wrong name both fail the row.
 */
#include "features/suppliers/suppliers_routes.h"

#include "testkit/test_registry.h"

#include <QtCore/QVariantMap>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Lets QVariant hold the struct, which the "expected" column and QFETCH need.
Q_DECLARE_METATYPE(SupplierRouteArgs)

class SuppliersRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void locations() {
        QCOMPARE(SupplierRoutes::profile(12), u"/suppliers/12"_s);
        QCOMPARE(SupplierRoutes::settings(12), u"/suppliers/12/settings"_s);
        QCOMPARE(SupplierRoutes::catalog(12), u"/suppliers/12/catalog"_s);
    }

    void arguments_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<SupplierRouteArgs>("expected");
        const QVariant named = supplierRouteExtra(u"Nur Distribution"_s);
        QTest::newRow("name from a map") << u"12"_s << named << SupplierRouteArgs{12, u"Nur Distribution"_s};
        // The name must survive a bad id: the two are read independently.
        QTest::newRow("id not a number") << u"abc"_s << named << SupplierRouteArgs{0, u"Nur Distribution"_s};
        QTest::newRow("a list gives no name")
            << u"12"_s << QVariant(QVariantList{u"Nur"_s}) << SupplierRouteArgs{12, std::nullopt};
        // Guards the type check on the name; plain conversion would give "5" here.
        QTest::newRow("a name that is not text")
            << u"12"_s << QVariant(QVariantMap{{u"name"_s, 5}}) << SupplierRouteArgs{12, std::nullopt};
        QTest::newRow("no extra") << u"7"_s << QVariant() << SupplierRouteArgs{7, std::nullopt};
    }
    void arguments() {
        QFETCH(QString, id);
        QFETCH(QVariant, extra);
        QFETCH(SupplierRouteArgs, expected);
        // The match is filled by hand, its id parameter included, so no route pattern is tried.
        RouteMatch match{.pattern = u"/suppliers/:id"_s, .path = u"/suppliers/"_s + id};
        match.params.insert(u"id"_s, id);
        match.extra = extra;
        QCOMPARE(supplierRouteArgs(match), expected);
    }
};

BEXLORA_TEST(SuppliersRoutesTest)
#include "suppliers_routes_test.moc"
