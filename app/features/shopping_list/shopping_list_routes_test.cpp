/*
 * Pins the exact paths the route helpers write and how query values are read back, including
 * malformed and missing ones. No page is built; the query tests work on a RouteMatch that has
 * nothing but a query.
 */
#include "features/shopping_list/shopping_list_routes.h"

#include "router/route.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <optional>

// QtTest stores column values as metatypes, so this type must be declared before addColumn() and
// QFETCH can use it.
Q_DECLARE_METATYPE(std::optional<qint64>)

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;

namespace {
// Leaves path and parameters at their defaults, as the two query readers look at the query alone.
RouteMatch withQuery(const QString& query) {
    RouteMatch m;
    m.query = QUrlQuery(query);
    return m;
}
}  // namespace

class ShoppingListRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void paths() {
        using R = sl::ShoppingListRoutes;
        QCOMPARE(R::quotes(5), u"/shopping-list/lists/5/quotes"_s);
        QCOMPARE(R::quoteDetail(5, 9), u"/shopping-list/lists/5/quotes/9"_s);
        QCOMPARE(R::quoteDetail(5, 9, 3, true), u"/shopping-list/lists/5/quotes/9?shareId=3&supplier=1"_s);
        // With no share id the supplier part comes first and must follow "?", not "&".
        QCOMPARE(R::quoteDetail(5, 9, std::nullopt, true), u"/shopping-list/lists/5/quotes/9?supplier=1"_s);
        QCOMPARE(R::quoteDetail(5, 9, 3), u"/shopping-list/lists/5/quotes/9?shareId=3"_s);
        QCOMPARE(R::supplierQuote(3), u"/shopping-list/pending-shares/3/quote"_s);
        // The slash must be encoded, or the uuid would span two path segments.
        QCOMPARE(R::shared(u"a/b"_s), u"/shopping-list/shared/a%2Fb"_s);
        QCOMPARE(R::shared(u"5d0c-1f"_s), u"/shopping-list/shared/5d0c-1f"_s);
    }

    // QtTest pairs this with queries() by the _data suffix and runs that test once per row.
    void queries_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<qint64>>("shareId");
        QTest::addColumn<bool>("supplier");
        // The optional is spelled out because a row's value must have exactly the column's type; a
        // bare 3 would be an int.
        QTest::newRow("both") << u"shareId=3&supplier=1"_s << std::optional<qint64>(3) << true;
        QTest::newRow("share not a number") << u"shareId=x&supplier=1"_s << std::optional<qint64>() << true;
        // A bad value in one field leaves the other intact: the share id 4 is still read.
        QTest::newRow("supplier not exactly 1") << u"shareId=4&supplier=true"_s << std::optional<qint64>(4) << false;
        QTest::newRow("none") << QString() << std::optional<qint64>() << false;
    }
    void queries() {
        QFETCH(QString, query);
        QFETCH(std::optional<qint64>, shareId);
        QFETCH(bool, supplier);
        const sl::QuoteDetailQuery q = sl::quoteDetailQuery(withQuery(query));
        QCOMPARE(q.shareId, shareId);
        QCOMPARE(q.isSupplier, supplier);
    }

    void preselectedList() {
        QCOMPARE(sl::preselectedListId(withQuery(u"list=12"_s)), std::optional<qint64>(12));
        QCOMPARE(sl::preselectedListId(withQuery(u"list=abc"_s)), std::nullopt);
        QCOMPARE(sl::preselectedListId(withQuery(QString())), std::nullopt);
    }
};

BEXLORA_TEST(ShoppingListRoutesTest)
#include "shopping_list_routes_test.moc"
