/*
 * Checks that the returns paths come out as written, that query values survive being encoded and
 * read back, and that codes turn into the right labels. A small helper splits a location into the
 * match a page would receive.
 */
#include "features/returns/returns_routes.h"

#include "features/returns/returns_texts.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtCore/QUrl>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// Expects a location with a "?": path and query are cut around it.
RouteMatch returnsMatchOf(const QString& location) {
    RouteMatch m;
    const qsizetype q = location.indexOf(u'?');
    m.location = location;
    m.path = location.left(q);
    m.query = QUrlQuery(location.mid(q + 1));
    return m;
}
}  // namespace

class ReturnsRoutesTest : public QObject {
    Q_OBJECT
private slots:
    // The label test leaves the language on Russian, and the other expectations are Uzbek.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void paths() {
        QCOMPARE(ReturnsRoutes::form(u"write_off"_s), u"/returns/new/write_off"_s);
        QCOMPARE(ReturnsRoutes::detail(42), u"/returns/doc/42"_s);
        QCOMPARE(ReturnsRoutes::linked(5), u"/returns/linked/5"_s);
        QCOMPARE(ReturnsRoutes::forProduct(u"Olma qizil"_s, 5, u"kg"_s),
                 u"/returns?productId=5&productName=Olma+qizil&unit=kg"_s);
        QCOMPARE(ReturnsRoutes::forProduct(std::nullopt, 9, u"dona"_s), u"/returns?productId=9&unit=dona"_s);
        QCOMPARE(ReturnsRoutes::forProduct(std::nullopt, 9, std::nullopt), u"/returns?productId=9"_s);
    }

    // Whatever a name holds reads back as itself.
    void aNameReadsBackAsItWasGiven() {
        // The names hold what a query could trip over: separators, a plus, a hash, non-Latin
        // letters and two spaces in a row. The literal "%41" must not come back as "A".
        for (const QString& name : {u"Cola & Co #1 %41"_s, u"a+b = c?"_s, u"Ёлка  ‘qizil’"_s}) {
            const RouteMatch m = returnsMatchOf(ReturnsRoutes::forProduct(name, 5, u"l"_s));
            QCOMPARE(ReturnsRoutes::formValue(m, u"productName"_s), name);
            QCOMPARE(ReturnsRoutes::formValue(m, u"productId"_s), u"5"_s);
            QCOMPARE(ReturnsRoutes::formValue(m, u"missing"_s), std::nullopt);
        }
    }

    void labels() {
        QCOMPARE(RS::kindLabel(u"supplier_return"), u"Ta’minotchiga qaytarish"_s);
        // A kind without a text of its own is shown as its code.
        QCOMPARE(RS::kindLabel(u"transfer"), u"transfer"_s);
        QCOMPARE(RS::paymentLabel(u"bank"), u"Bank o‘tkazmasi"_s);
        QCOMPARE(RS::linkedStatusLabel(u"cancelled"), u"Bekor qilingan"_s);
        QCOMPARE(RS::linkedStatusLabel(u"odd"), u"odd"_s);
        // There is no entry for "return"; this is the fallback, the title of the whole section.
        QCOMPARE(RS::linkedOperationLabel(u"return"), u"Qaytarish va hisobdan chiqarish"_s);
        QCOMPARE(RS::emptyStock(), u"Omborda mahsulot yo'q"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(RS::linkedOperationLabel(u"refund_reversal"), u"Отменить возврат денег"_s);
        QCOMPARE(RS::writeoffsReport(), u"Отчёт по списаниям"_s);
    }
};

BEXLORA_TEST(ReturnsRoutesTest)
#include "returns_routes_test.moc"
