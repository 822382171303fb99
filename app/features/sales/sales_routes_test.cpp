/*
 * Checks the sales locations from both ends: the text SalesRoutes builds, and what the argument
 * readers and the route table make of such text. salesMatch turns a location into the RouteMatch
 * they take, so the argument tests need no router. The receipt test alone builds a page, over a
 * signed-in rig, and follows it from its request to the move its close button records. It picks
 * its route by index, so it depends on the order that routesInTheirOrder pins.
 */
#include "features/sales/sales_routes.h"

#include "features/sales/presentation/pos_page.h"
#include "features/sales/presentation/receipt_page.h"
#include "features/sklad/sklad_test_support.h"
#include "router/navigator.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A location matched as the router does: the path's one parameter, the raw query.
RouteMatch salesMatch(const QString& location, const QString& param = {}) {
    RouteMatch m;
    const qsizetype q = location.indexOf(u'?');
    m.path = q < 0 ? location : location.left(q);
    m.location = location;
    // QUrlQuery leaves a '+' as it is, so turning it back into a space is up to the function under
    // test.
    if (q >= 0) m.query = QUrlQuery(location.mid(q + 1));
    // The value is the path's last segment, so "/sales/client/42" with "id" gives id = "42". This
    // fits only patterns whose parameter comes last.
    if (!param.isEmpty()) m.params.insert(param, m.path.section(u'/', -1));
    return m;
}

}  // namespace

class SalesRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void clientLocationRoundTrip() {
        const QString location = SalesRoutes::client(42, u"Ali Valiyev"_s);
        QCOMPARE(location, u"/sales/client/42?name=Ali+Valiyev"_s);
        const std::optional<sales::SalesPageArgs> args = salesClientRouteArgs(salesMatch(location, u"id"_s));
        QVERIFY(args);
        QCOMPARE(args->clientId, std::optional<qint64>(42));
        QCOMPARE(args->clientName, std::optional<QString>(u"Ali Valiyev"_s));
        QCOMPARE(args->clientPhone, std::nullopt);

        // A bare '&' would end the name early and a bare '+' would come back as a space, so both
        // must travel percent-encoded.
        const QString both = SalesRoutes::client(5, u"A&B"_s, u"+998901234567"_s);
        QCOMPARE(both, u"/sales/client/5?name=A%26B&phone=%2B998901234567"_s);
        const std::optional<sales::SalesPageArgs> decoded = salesClientRouteArgs(salesMatch(both, u"id"_s));
        QCOMPARE(decoded->clientName, std::optional<QString>(u"A&B"_s));
        QCOMPARE(decoded->clientPhone, std::optional<QString>(u"+998901234567"_s));
        // A leading digit is not enough: "4x" must be refused, not read as 4.
        QVERIFY(!salesClientRouteArgs(salesMatch(u"/sales/client/4x"_s, u"id"_s)));
    }

    void calculatorArguments_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("startNew");
        QTest::addColumn<qint64>("clientId");  // 0: none
        QTest::addColumn<qint64>("listId");
        QTest::newRow("new sheet over list 7")
            << u"/sales/calculator?new=1&listId=7"_s << true << qint64(0) << qint64(7);
        // A bad id is dropped without failing the rest, and "true" does not count as a new sheet,
        // while "1" in the row above does.
        QTest::newRow("client id not a number")
            << u"/sales/calculator?clientId=abc&new=true"_s << false << qint64(0) << qint64(0);
        QTest::newRow("built") << SalesRoutes::calculator(3, u"Ali"_s, 9) << false << qint64(3) << qint64(9);
    }
    void calculatorArguments() {
        QFETCH(QString, location);
        QFETCH(bool, startNew);
        QFETCH(qint64, clientId);
        QFETCH(qint64, listId);
        const SalesCalcRouteArgs args = salesCalcRouteArgs(salesMatch(location));
        QCOMPARE(args.startNew, startNew);
        QCOMPARE(args.clientId.value_or(0), clientId);
        QCOMPARE(args.listId.value_or(0), listId);
    }

    void calculatorAndReceiptLocations() {
        QCOMPARE(SalesRoutes::calculator(3, u"Ali Vali"_s, 9),
                 u"/sales/calculator?clientId=3&clientName=Ali+Vali&listId=9"_s);
        // With no arguments not even the '?' may remain.
        QCOMPARE(SalesRoutes::calculator(), u"/sales/calculator"_s);
        QCOMPARE(SalesRoutes::receipt(77), u"/sales/receipt/77"_s);
    }

    void receiptClosesToThePointOfSale_data() {
        QTest::addColumn<bool>("canGoBack");
        QTest::addColumn<QStringList>("moves");
        QTest::newRow("back") << true << QStringList{u"<pop>"_s};
        // Nothing below: a fresh stack at the point of sale.
        QTest::newRow("nothing below") << false << QStringList{u"/sales"_s};
    }
    void receiptClosesToThePointOfSale() {
        QFETCH(bool, canGoBack);
        QFETCH(QStringList, moves);
        skladtest::Rig rig(false);
        rig.signIn();
        rig.nav.poppable = canGoBack;
        const RouteDef receipt = salesRoutes().at(3);
        // An id that is not a number builds no page at all; the caller gets null.
        QCOMPARE(receipt.build(rig.container(), salesMatch(u"/sales/receipt/abc"_s, u"debtId"_s)), nullptr);
        // The built page is owned here, so it is destroyed before the rig declared above it.
        std::unique_ptr<QWidget> page(receipt.build(rig.container(), salesMatch(u"/sales/receipt/77"_s, u"debtId"_s)));
        auto* shown = qobject_cast<sales::SalesReceiptPage*>(page.get());
        QVERIFY(shown);
        QCOMPARE(shown->debtId(), 77);
        // A page of its own: a way back, no dialog cross.
        QVERIFY(!shown->backButton()->isHidden() && shown->closeButton()->isHidden());
        // The request must have gone out and been answered before its path is looked up.
        rig.settle();
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/debts/{id}"_s)->path, u"api/mobile/debts/77"_s);
        auto* close = page->findChild<QPushButton*>(u"salesReceiptClose"_s);
        QVERIFY(close);
        close->click();
        // With a page below, closing pops; without one, it goes to "/sales" instead.
        QCOMPARE(rig.nav.moves(), moves);
    }

    void routesInTheirOrder() {
        QStringList patterns;
        for (const RouteDef& r : salesRoutes()) patterns << r.pattern;
        QCOMPARE(patterns, (QStringList{u"/sales"_s, u"/sales/client/:id"_s, u"/sales/calculator"_s,
                                        u"/sales/receipt/:debtId"_s}));
    }
};

BEXLORA_TEST(SalesRoutesTest)
#include "sales_routes_test.moc"
