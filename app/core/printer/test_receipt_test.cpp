/*
 * Checks the sample receipt's fields, its raster form on 58 mm paper, and the byte stream of the
 * text test page. Times are fixed, so the expected texts and bytes can be written out as
 * constants. The raster test also saves a picture of the receipt body for a person to look at.
 */
#include "core/printer/test_receipt_escpos_builder.h"
#include "core/printer/test_receipt_sample.h"

#include "core/printer/cp866_codec.h"
#include "core/printer/receipt_raster_builder.h"
#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtGui/QImage>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TestReceiptTest : public QObject {
    Q_OBJECT
private slots:
    // The expected headings and labels below are Uzbek, so the language is set again before each
    // test.
    void init() { l10n::setLanguage(u"uz"); }

    void sampleReceipt() {
        const QDateTime at(QDate(2024, 3, 5), QTime(14, 30));
        const TestReceiptTexts texts = testReceiptTexts();
        const ReceiptData r = TestReceiptSample::build(at, texts.title, texts.paperWidth, 80);
        QCOMPARE(r.items.size(), 4);
        QCOMPARE(r.items[0].resultText, u"1008000.000000"_s);
        QCOMPARE(r.items[1].label, u"Сут"_s);
        // The sum of all four lines; the text test page has three rows and so another total, 1 073
        // 000.
        QCOMPARE(r.baseAmount, 1085000.0);
        QVERIFY(r.hasStructuredItems());
        QCOMPARE(r.currencyTotals().size(), 1);
        QCOMPARE(r.currencyTotals()[0].display(), u"1 085 000 UZS"_s);
        QCOMPARE(r.shop->name, u"TEST CHEK"_s);
        QCOMPARE(r.shop->phoneNumber, u"Qog'oz eni: 80mm"_s);
        QCOMPARE(r.name, u"TEST"_s);
        QCOMPARE(r.createdBy->name, u"Bexlora"_s);
        QCOMPARE(r.date, at);
        QVERIFY(r.qrUrl && r.qrUrl->startsWith(u"https://"_s));
        QVERIFY(!r.client && r.totals.isEmpty() && r.discounts.isEmpty());

        // With a paper name given, the width of 0 must not show up in the text.
        QCOMPARE(TestReceiptSample::build(at, texts.title, texts.paperWidth, 0, u"A4"_s).shop->phoneNumber,
                 u"Qog'oz eni: A4"_s);
    }

    void sampleAsRaster() {
        const TestReceiptTexts texts = testReceiptTexts();
        const ReceiptData r =
            TestReceiptSample::build(QDateTime(QDate(2024, 3, 5), QTime(14, 30)), texts.title, texts.paperWidth, 58);
        const LabelBitmap body = ReceiptRasterBuilder::renderBody(r, 58, receiptPrintTexts(), ReceiptLayout::table);
        // 384 dots across are 48 bytes a row at eight dots to a byte, the row size used for the
        // picture below.
        QCOMPARE(body.width(), 384);
        QVERIFY(body.height() > 300);
        const PrintBytes out = ReceiptRasterBuilder::build(r, 58, receiptPrintTexts(), ReceiptLayout::table);
        QVERIFY(out.ok());
        // The body, then the QR code of the service's address as a picture of its own.
        const qsizetype qrAt = 2 + body.toRasterBytes().size();
        // Two bytes come before the body's raster. After it the stream feeds one line (1b 64 01),
        // and 1d 76 30 00 opens the next raster image.
        QCOMPARE(out.bytes.mid(qrAt, 7), QByteArray::fromHex("1b6401"
                                                             "1d763000"));
        QImage picture(body.width(), body.height(), QImage::Format_Mono);
        // Copied row by row, because QImage decides its own row stride and the bitmap's rows are
        // packed at 48 bytes.
        for (int y = 0; y < body.height(); ++y) memcpy(picture.scanLine(y), body.bytes().constData() + y * 48, 48);
        // A set bit is a printed dot, so index 1 is black and index 0 is white.
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        picture.save(testkit::screenshotDir() + u"/test_receipt_58_table.png"_s);
    }

    void textTestPage_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("rule");
        // The second number is how many dashes fill one line at that paper width.
        QTest::newRow("80 mm") << 80 << 48;
        QTest::newRow("58 mm") << 58 << 32;
    }
    void textTestPage() {
        QFETCH(int, paper);
        QFETCH(int, rule);
        // The single-digit day, month and hour show that the date format pads with zeros.
        const PrintBytes out =
            TestReceiptEscposBuilder::build(paper, testReceiptTexts(), QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
        QVERIFY(out.ok());
        const QByteArray& b = out.bytes;
        // No reset first, unlike the receipt.
        QCOMPARE(b.left(22), QByteArray::fromHex("1b240000"
                                                 "1b6131"
                                                 "1b4501"
                                                 "1d2111"
                                                 "1c2e"
                                                 "1b7411") +
                                 "TEST");
        // A longer line would also end in this pattern, so the next check rules out a run of even
        // one dash more.
        QCOMPARE(b.count(QByteArray(rule, '-') + '\n'), 3);
        QCOMPARE(b.count(QByteArray(rule + 1, '-')), 0);
        QVERIFY(b.contains("Qog'oz eni: " + QByteArray::number(paper) + "mm\n"));
        QVERIFY(b.contains("05.03.2024 09:07\n"));
        QVERIFY(b.contains("1 073 000"));
        QVERIFY(b.contains(Cp866Codec::encode(u"Сут")));
        // The feed of two lines is 1b 64 02; five line feeds and the cut command 1d 56 30 must
        // close the stream.
        QVERIFY(b.contains("Agar bu chek to'g'ri chiqsa, printer tayyor.\n" + QByteArray::fromHex("1b6402") +
                           QByteArray(5, '\n') + QByteArray::fromHex("1d5630")));
        QVERIFY(b.endsWith(QByteArray::fromHex("1d5630")));
    }
};

BEXLORA_TEST(TestReceiptTest)
#include "test_receipt_test.moc"
