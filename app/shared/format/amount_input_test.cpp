#include "shared/format/amount_input.h"

#include "testkit/test_registry.h"

#include <QtTest/QtTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<double>)

class AmountInputTest : public QObject {
    Q_OBJECT
private slots:
    void readsTypedAmounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("spaces only") << "   " << std::optional<double>();
        QTest::newRow("lone point") << "." << std::optional<double>();
        QTest::newRow("letters") << "12a" << std::optional<double>();
        QTest::newRow("grouped") << "1 500" << std::optional<double>(1500);
        QTest::newRow("comma is dropped, not a point") << "1,500" << std::optional<double>(1500);
        QTest::newRow("fraction") << "1 234.5" << std::optional<double>(1234.5);
        QTest::newRow("tab and no-break space") << "1\t000\u00a0000" << std::optional<double>(1000000);
    }
    void readsTypedAmounts() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, amount);
        QCOMPARE(format::parseInputAmount(text), amount);
    }

    void writesAmountsBack_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << "1 500";
        QTest::newRow("negative loses its sign") << -1500.0 << "1 500";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("fraction gets two decimals") << 1234.5 << "1 234.50";
        QTest::newRow("rounded to two") << 0.126 << "0.13";
        QTest::newRow("millions") << 150000.0 << "150 000";
    }
    void writesAmountsBack() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(format::formatInputAmount(value), text);
        QVERIFY(!format::formatInputAmount(value).contains(u'-'));
    }

    void groupsAmountTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("fraction is not cut") << "1234567.891"
                                             << "1 234 567.891";
        QTest::newRow("comma as point") << "1234,5"
                                        << "1 234.5";
        QTest::newRow("spaces regrouped") << "12 34567"
                                          << "1 234 567";
        QTest::newRow("empty fraction kept") << "1000."
                                             << "1 000.";
        QTest::newRow("three digits") << "999"
                                      << "999";
        QTest::newRow("minus unchanged") << "-1234"
                                         << "-1234";
        QTest::newRow("letters unchanged") << "12ab34"
                                           << "12ab34";
        QTest::newRow("empty unchanged") << ""
                                         << "";
    }
    void groupsAmountTexts() {
        QFETCH(QString, text);
        QFETCH(QString, grouped);
        QCOMPARE(format::groupAmountText(text), grouped);
    }
};

BEXLORA_TEST(AmountInputTest)
#include "amount_input_test.moc"
