/*
 * Tests the amount parser, the shared input filter and the merge of the two currency lists. The
 * parser runs over a table of texts, the filter is driven through a real QLineEdit by keys and by
 * inserted text, and the currency map is read from a container with both lists overridden.
 */
#include "features/sales/presentation/sales_common.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {
CurrencyInfo commonCurrency(qint64 id, std::optional<QString> code) {
    CurrencyInfo c;
    c.id = id;
    c.code = std::move(code);
    return c;
}
}  // namespace

class SalesCommonTest : public QObject {
    Q_OBJECT
private slots:
    void parseDecimalInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<double>("value");
        QTest::newRow("spaces and a decimal comma") << u"  1 234,5 "_s << true << 1234.5;
        QTest::newRow("comma as a point") << u"2,5"_s << true << 2.5;
        QTest::newRow("zero") << u"0"_s << true << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("spaces only") << u"   "_s << false << 0.0;
        QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
        // The comma is itself a decimal mark, so the point after it makes a second one.
        QTest::newRow("comma never groups") << u"1,234.5"_s << false << 0.0;
        QTest::newRow("exponent") << u"1e5"_s << false << 0.0;
        QTest::newRow("15 whole digits") << u"100000000000000"_s << false << 0.0;
    }
    void parseDecimalInput() {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(double, value);
        const std::optional<double> v = sales::parseDecimalInput(text);
        QCOMPARE(v.has_value(), parsed);
        // In the refused rows the value column is a filler and is not compared.
        if (v) QCOMPARE(*v, value);
    }

    void formatterDropsOtherCharacters() {
        QLineEdit field;
        field.setValidator(sales::decimalInputFormatter());
        field.show();
        // Each key is judged alone: "a" is refused, "12" stays, and ",5" is added to it.
        QTest::keyClicks(&field, u"12a,5"_s);
        QCOMPARE(field.text(), u"12,5"_s);
        // A paste that is no number is refused whole, never stripped to another number.
        for (const QString& pasted : {u"x1 000.5y"_s, u"1e308"_s, u"12\n34"_s, u"-5"_s}) {
            field.setText(u"7"_s);
            // With the 7 selected, the insert is a replacement, so a refused one must also bring
            // back the text it was to replace.
            field.selectAll();
            field.insert(pasted);
            QCOMPARE(field.text(), u"7"_s);
        }
        field.selectAll();
        field.insert(u"1.2.3"_s);  // stays as typed, for the form to refuse
        QCOMPARE(field.text(), u"1.2.3"_s);
    }

    void shopCurrencyCodeWins() {
        // Id 2 is in both lists under different codes and id 4 has none, so the map must hold the
        // shop's code for the first and no entry for the other.
        testkit::TestContainer tc(
            {allCurrenciesProvider.overrideWithValue(QList<CurrencyInfo>{
                 commonCurrency(1, u"UZS"_s), commonCurrency(2, u"USD"_s), commonCurrency(4, std::nullopt)}),
             shopCurrenciesProvider.overrideWithValue(QList<CurrencyInfo>{commonCurrency(2, u"US$"_s)})});
        // Held to the end of the test, so the provider has a listener while the container settles
        // and the map is read.
        Subscription keep = tc.container().listen(sales::salesCurrencyCodesProvider, [] {});
        tc.settle();
        QCOMPARE(sales::currencyCodesOf(tc.container()), (QMap<qint64, QString>{{1, u"UZS"_s}, {2, u"US$"_s}}));
    }
};

BEXLORA_TEST(SalesCommonTest)
#include "sales_common_test.moc"
