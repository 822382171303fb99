/*
 * Compares whole labels byte for byte with the expected ESC/POS stream and checks the two code
 * validators on edge values. The picture in the middle is taken from renderGraphic() itself, so
 * the stream test fixes its place and header, not its dots. The remaining cases cover empty input,
 * control characters inside texts and letters outside Latin-1.
 */
#include "core/printer/product_label_escpos_builder.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ProductLabelEscposBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void labelStream() {
        const PrintBytes out =
            ProductLabelEscposBuilder::build(u"Cola 1,5 l"_s, u"4006381333931"_s, 58, u"12 000 so'm"_s);
        QVERIFY(out.ok());
        const QByteArray& b = out.bytes;
        // The last six bytes are the start of the raster command. Its 24 hex is 36 bytes a row, up
        // to 288 dots, which stays within the 368 of 58 mm paper.
        const QByteArray head = QByteArray::fromHex(
                                    "1b40"
                                    "1b240000"
                                    "1b6131"
                                    "1b4501"
                                    "1d2101"
                                    "1c2e") +
                                "Cola 1,5 l\n" +
                                QByteArray::fromHex(
                                    "1b6401"
                                    "1b4500"
                                    "1d2100"
                                    "1d763000"
                                    "2400");
        QCOMPARE(b.left(head.size()), head);
        const auto graphic = ProductLabelEscposBuilder::renderGraphic(u"4006381333931"_s, 58);
        // Steps back over those six bytes so that the comparison covers the raster command from
        // its first byte.
        const qsizetype rasterAt = head.size() - 6;
        QCOMPARE(b.mid(rasterAt, graphic->toRasterBytes().size()), graphic->toRasterBytes());
        // Styles are sent as differences: bold is switched on again for the code after the plain
        // picture, while the extra line, in the same style, repeats neither bold nor alignment.
        const QByteArray tail = QByteArray::fromHex(
                                    "1b6401"
                                    "1b240000"
                                    "1b4501"
                                    "1c2e") +
                                "4006381333931\n" +
                                QByteArray::fromHex(
                                    "1b6401"
                                    "1b240000"
                                    "1c2e") +
                                "12 000 so'm\n" + QByteArray::fromHex("1b6402") + QByteArray(5, '\n') +
                                QByteArray::fromHex("1d5630");
        QCOMPARE(b.mid(rasterAt + graphic->toRasterBytes().size()), tail);
        QVERIFY(!b.contains("\x1bt"));  // the printer's own code table
    }

    void extraLineAndEmptyCode() {
        const QByteArray none = ProductLabelEscposBuilder::build(u"Non"_s, QString(), 80).bytes;
        // A null extra line must give the same bytes as no extra line.
        QCOMPARE(ProductLabelEscposBuilder::build(u"Non"_s, QString(), 80, QString()).bytes, none);
        // An empty code gives no raster command, yet the line for the code's text is still
        // printed, as the bare newline below shows.
        QVERIFY(!none.contains("\x1dv0"));
        QVERIFY(none.contains(QByteArray::fromHex("1b6401"
                                                  "1b240000"
                                                  "1d2100"
                                                  "1c2e") +
                              "\n"));
    }

    void outsideTextIsCleanedAndMustBeLatin1() {
        // The name carries escape bytes that would act as printer commands if they passed through.
        // The generator drops ESC and GS but keeps the letters after them, and the tab becomes a
        // space.
        PrintBytes out = ProductLabelEscposBuilder::build(u"O\u02BBzbek \u201CCola\u201D \u2013 1\x1bp0\t\x1dV"_s,
                                                          u"A-1\x1b@"_s, 58);
        QVERIFY(out.ok());
        QVERIFY(out.bytes.contains("O'zbek \"Cola\" - 1p0 V\n"));
        QCOMPARE(out.bytes.count("\x1bp"), 0);
        // The one cut and the one reset left are those build() sends itself.
        QCOMPARE(out.bytes.count("\x1dV"), 1);
        QCOMPARE(out.bytes.count("\x1b@"), 1);
        QVERIFY(out.bytes.contains("A-1@\n"));

        // Cyrillic can't be written in Latin-1, so the label fails, whether the letter is in the
        // name or in the code. The é of the last case exists in Latin-1 and passes, though such a
        // code is refused for Code 128 and gets only a QR code.
        out = ProductLabelEscposBuilder::build(u"Сут"_s, u"123"_s, 58);
        QVERIFY(!out.ok());
        QVERIFY(!ProductLabelEscposBuilder::build(u"Sut"_s, u"Қ1"_s, 58).ok());
        QVERIFY(ProductLabelEscposBuilder::build(u"Café"_s, u"café"_s, 58).ok());
    }

    void ean13Check_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << u"4006381333931"_s << true;
        QTest::newRow("wrong check digit") << u"4006381333932"_s << false;
        // The weighted sum is 41, so the check digit would have to be 9, not 0.
        QTest::newRow("another wrong digit") << u"4600051000010"_s << false;
        QTest::newRow("twelve digits") << u"400638133393"_s << false;
        QTest::newRow("letter") << u"400638133393A"_s << false;
        // Thirteen characters that are digits in Unicode but not in ASCII.
        QTest::newRow("Arabic-Indic digits") << u"٤٠٠٦٣٨١٣٣٣٩٣١"_s << false;
        // The sum is 0, which exercises the step that turns a computed 10 into 0.
        QTest::newRow("all zero") << u"0000000000000"_s << true;
    }
    void ean13Check() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(ProductLabelEscposBuilder::isValidEan13(code), valid);
    }

    void code128Safety() {
        // Space and tilde are the two ends of the accepted range, 32 and 126.
        QVERIFY(ProductLabelEscposBuilder::isCode128Safe(u" ~AZaz09-"_s));
        QVERIFY(!ProductLabelEscposBuilder::isCode128Safe(QString()));
        QVERIFY(!ProductLabelEscposBuilder::isCode128Safe(u"café"_s));
        QVERIFY(!ProductLabelEscposBuilder::isCode128Safe(u"a\tb"_s));
    }
};

BEXLORA_TEST(ProductLabelEscposBuilderTest)
#include "product_label_escpos_builder_test.moc"
