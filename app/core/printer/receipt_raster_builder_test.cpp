/*
 * Exercises the receipt raster builder by taking its output apart again. Each test starts from the
 * same sample receipt, changes its own copy, and then either walks the printer commands in the
 * byte stream or counts black dots in the bitmap. The stream tests use 58 mm paper and tie the
 * sent bands to a body rendered separately from the same receipt, so build and renderBody must
 * agree dot for dot. The layout tests infer rules and table frames from long black runs along rows
 * and columns.
 */
#include "core/printer/receipt_raster_builder.h"

#include "shared/l10n/l10n.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtGui/QImage>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// A sale of twelve lines in two currencies, with a client, balances and a QR link.
ReceiptData rasterReceipt() {
    ReceiptData r;
    r.id = 501;
    r.currencyCode = u"UZS"_s;
    r.currencyId = 1;
    r.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    r.shop = ReceiptShop{7, u"Baraka savdo"_s, u"+998 90 123 45 67"_s, std::nullopt};
    r.client = ReceiptClient{12, u"Alisher Navoiy"_s, u"+998911112233"_s, false};
    r.createdBy = ReceiptCreator{3, u"Dilnoza"_s};
    r.qrUrl = u"https://bexlora.uz/r/501"_s;
    // Latin and Cyrillic names are mixed so that one receipt has to draw both scripts. The loop
    // below runs to a fixed 10, so the array must keep at least ten entries.
    const char16_t* names[] = {u"Go'sht", u"Сут",  u"Non",  u"Қатиқ", u"Guruch",
                               u"Shakar", u"Yog'", u"Choy", u"Tuz",   u"Un"};
    for (int i = 0; i < 10; ++i) {
        ReceiptItem item;
        item.label = QString::fromUtf16(names[i]);
        item.productUnitId = 100 + i;
        item.enteredQuantity = QString::number(i + 1);
        item.unitPrice = u"12500"_s;
        // The text and the number carry the same total: the last item, i = 9, has quantity 10 and
        // a result of 125000.
        item.resultText = QString::number((i + 1) * 12500);
        item.result = (i + 1) * 12500;
        item.unitNameSnapshot = u"kg"_s;
        item.currencyId = 1;
        item.currencyCode = u"UZS"_s;
        r.items.push_back(item);
    }
    for (int i = 0; i < 2; ++i) {
        ReceiptItem item;
        item.label = i == 0 ? u"Telefon g'ilofi"_s : u"Quloqchin"_s;
        item.productUnitId = 200 + i;
        item.enteredQuantity = u"1"_s;
        item.unitPrice = i == 0 ? u"4.5"_s : u"12"_s;
        item.resultText = item.unitPrice;
        item.result = item.unitPrice->toDouble();
        item.unitNameSnapshot = u"dona"_s;
        item.currencyId = 2;
        item.currencyCode = u"USD"_s;
        r.items.push_back(item);
    }
    // The discount is in the first currency only, while both currencies get a balance row below,
    // the second without its optional last two values.
    r.discounts = {{1, u"UZS"_s, u"5000"_s}};
    r.clientBalances = {{u"UZS"_s, -150000.0, 0.0, 682500.0, u"cash"_s},
                        {u"USD"_s, 0.0, 16.5, std::nullopt, std::nullopt}};
    return r;
}

struct RasterBand {
    int bytesPerRow = 0;
    int rows = 0;
};

// The GS v 0 commands at the start of bytes (after ESC @).
QList<RasterBand> rasterBands(const QByteArray& bytes, qsizetype* end = nullptr) {
    QList<RasterBand> bands;
    // Skips the two bytes of ESC @, so a stream that starts otherwise is read from the wrong
    // place.
    qsizetype at = 2;
    // QByteArray::mid past the end returns what is left, so the comparison also fails at the end
    // of the stream and ends the loop. The last 00 is the command's mode byte: normal size.
    while (bytes.mid(at, 4) == QByteArray::fromHex("1d763000")) {
        // Both sizes are two bytes, low byte first: 30 00 is 48 bytes a row, which is 384 dots.
        const RasterBand band{uchar(bytes[at + 4]) | uchar(bytes[at + 5]) << 8,
                              uchar(bytes[at + 6]) | uchar(bytes[at + 7]) << 8};
        bands.push_back(band);
        // Eight header bytes, then the dots: a band of 48 bytes by 128 rows moves the position on
        // by 8 + 6144.
        at += 8 + qsizetype(band.bytesPerRow) * band.rows;
    }
    // An offset from the start of the whole stream, ESC @ included, pointing at the first byte
    // after the last band.
    if (end) *end = at;
    return bands;
}

// Solid rules: runs of rows black across nearly the whole content width.
int rasterRules(const LabelBitmap& b) {
    int rules = 0;
    bool inRule = false;
    for (int y = 0; y < b.height(); ++y) {
        int black = 0;
        for (int x = 0; x < b.width(); ++x) black += b.isBlack(x, y);
        // The content is 4 dots in from each edge, so a full rule on 576 dots has 568 black ones;
        // asking for 564 leaves a little slack, yet a line of text stays far below it.
        const bool full = black >= b.width() - 12;
        // Counts a rule at its first row only, so one several dots thick still counts once.
        rules += full && !inRule;
        inRule = full;
    }
    return rules;
}

// The longest run of black dots down one column.
int rasterColumnRun(const LabelBitmap& b, int x) {
    int best = 0;
    int run = 0;
    for (int y = 0; y < b.height(); ++y) {
        run = b.isBlack(x, y) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// One pixel a dot, for looking at the result; no check reads the picture back.
void rasterSave(const LabelBitmap& b, const QString& name) {
    QImage image(b.width(), b.height(), QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) image.setPixel(x, y, b.isBlack(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    image.save(testkit::screenshotDir() + u"/"_s + name + u".png"_s);
}

}  // namespace

class ReceiptRasterBuilderTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function, so the texts are fetched under the same
    // language whatever ran earlier.
    void init() { l10n::setLanguage(u"uz"); }

    void narrowPaperStream() {
        const ReceiptData r = rasterReceipt();
        const PrintBytes out = ReceiptRasterBuilder::build(r, 58, receiptPrintTexts(), ReceiptLayout::list);
        QVERIFY(out.ok());
        // ESC @, the raster command in mode 0, then 30 00: 48 bytes a row for the 384 dots of
        // narrow paper.
        QCOMPARE(out.bytes.left(8), QByteArray::fromHex("1b40"
                                                        "1d763000"
                                                        "3000"));
        const LabelBitmap body = ReceiptRasterBuilder::renderBody(r, 58, receiptPrintTexts(), ReceiptLayout::list);
        QCOMPARE(body.width(), 384);
        qsizetype end = 0;
        const QList<RasterBand> bands = rasterBands(out.bytes, &end);
        // The body in bands of 128 rows, then the QR code as a picture of its own after ESC d 1.
        const int bodyBands = (body.height() + 127) / 128;
        // A body of 300 rows would make 3 bands of 128, 128 and 44 rows. The QR code is not
        // counted, because the feed before it stops the parser. A failed check leaves the test, so
        // the loop below cannot index past the list.
        QVERIFY(bands.size() == bodyBands);
        for (int i = 0; i < bodyBands; ++i) {
            QCOMPARE(bands[i].bytesPerRow, 48);
            QCOMPARE(bands[i].rows, i + 1 < bodyBands ? 128 : body.height() - 128 * (bodyBands - 1));
        }
        // end counts from the start of the stream, hence the 2 taken off for ESC @.
        QCOMPARE(out.bytes.mid(2, end - 2), body.toRasterBytes());
        QCOMPARE(out.bytes.mid(end, 7), QByteArray::fromHex("1b6401"
                                                            "1d763000"));
        // GS ( k is the printer's own QR command; it must be absent when the code was sent as
        // dots.
        QVERIFY(!out.bytes.contains("\x1d(k"));
        // In order: feed one line, return to the left edge, centre, leave Kanji mode, the footer
        // text, feed five lines, cut.
        const QByteArray tail = QByteArray::fromHex(
                                    "1b6401"
                                    "1b240000"
                                    "1b6131"
                                    "1c2e") +
                                "bexlora.uz\n" +
                                QByteArray::fromHex(
                                    "1b6405"
                                    "1d5630");
        QVERIFY(out.bytes.endsWith(tail));
        rasterSave(body, u"raster_receipt_58_list"_s);
    }

    void widthsAndBlocks() {
        ReceiptData r = rasterReceipt();
        const LabelBitmap wide = ReceiptRasterBuilder::renderBody(r, 80, receiptPrintTexts(), ReceiptLayout::list);
        QCOMPARE(wide.width(), 576);
        QCOMPARE(ReceiptRasterBuilder::renderBody(r, 0, receiptPrintTexts(), ReceiptLayout::list).width(), 384);
        // Rules under the shop, the number, the client, the items and the balances.
        QCOMPARE(rasterRules(wide), 5);
        rasterSave(wide, u"raster_receipt_80_list"_s);

        // The hidden client takes its rule along, so the count drops from 5 to 4. The receipt
        // stays changed for the checks that follow.
        r.client->isHidden = true;
        const LabelBitmap hidden = ReceiptRasterBuilder::renderBody(r, 80, receiptPrintTexts(), ReceiptLayout::list);
        QCOMPARE(rasterRules(hidden), 4);
        QVERIFY(hidden.height() < wide.height());

        // Emptying these blocks leaves the count at 4: their rules are drawn even without content,
        // and only the height shrinks.
        r.shop.reset();
        r.items.clear();
        r.clientBalances.clear();
        const LabelBitmap bare = ReceiptRasterBuilder::renderBody(r, 80, receiptPrintTexts(), ReceiptLayout::list);
        QCOMPARE(rasterRules(bare), 4);
        QVERIFY(bare.height() < hidden.height() / 3);
    }

    void tableLayoutDrawsFramedCells() {
        const ReceiptData r = rasterReceipt();
        const LabelBitmap table = ReceiptRasterBuilder::renderBody(r, 80, receiptPrintTexts(), ReceiptLayout::table);
        const LabelBitmap list = ReceiptRasterBuilder::renderBody(r, 80, receiptPrintTexts(), ReceiptLayout::list);
        QCOMPARE(table.width(), 576);
        // The left frame runs down every row of a table; the list has no such line.
        QVERIFY(rasterColumnRun(table, 4) > 200);
        // Letters and rules may also touch this column, but only in short runs.
        QVERIFY(rasterColumnRun(list, 4) < 40);
        // The frame is 568 dots wide from dot 4, so its right edge is dot 571.
        QVERIFY(rasterColumnRun(table, 4 + 568 - 1) > 200);
        rasterSave(table, u"raster_receipt_80_table"_s);
    }

    void qrCodeOrItsFallback() {
        ReceiptData r = rasterReceipt();
        // Over 128 modules: wider than 58 mm paper at 3 dots a module.
        r.qrUrl = u"https://bexlora.uz/"_s + QString(1800, u'a');
        PrintBytes out = ReceiptRasterBuilder::build(r, 58, receiptPrintTexts(), ReceiptLayout::list);
        QVERIFY(out.ok());
        qsizetype end = 0;
        rasterBands(out.bytes, &end);
        const QByteArray url = r.qrUrl->toLatin1();
        // No raster band follows the feed: the stream goes on to centring and then to the
        // printer's own QR command, here setting 5 dots a module.
        QVERIFY(
            out.bytes.mid(end).startsWith(QByteArray::fromHex("1b6401"
                                                              "1b6131"
                                                              "1c2e"
                                                              "1d286b0300314305")));
        // The stored URL is followed directly by the command that prints the symbol, then a feed.
        QVERIFY(out.bytes.contains(url + QByteArray::fromHex("1d286b0300315130"
                                                             "1b6401")));

        // With an empty URL neither form of the code appears; the footer's positioning comes right
        // after the feed.
        r.qrUrl = QString();
        out = ReceiptRasterBuilder::build(r, 58, receiptPrintTexts(), ReceiptLayout::list);
        rasterBands(out.bytes, &end);
        QCOMPARE(out.bytes.mid(end, 7), QByteArray::fromHex("1b6401"
                                                            "1b240000"));

        // The printer's own command carries Latin-1 only.
        r.qrUrl = u"https://bexlora.uz/\u0416"_s + QString(1800, u'a');
        // Too large for dots and not expressible in Latin-1, since U+0416 is Cyrillic, the code
        // has no way left to be printed, and the whole build reports failure.
        QVERIFY(!ReceiptRasterBuilder::build(r, 58, receiptPrintTexts(), ReceiptLayout::list).ok());
    }

    void qrBitmapIsCentredInTheWidth() {
        // 380 dots round up to 48 whole bytes, or 384. The code is 25 modules of 8 dots, 200 in
        // all, so it starts at (384 - 200) / 2 = 92.
        const auto qr = ReceiptRasterBuilder::qrBitmap(u"https://bexlora.uz"_s, 380);
        QVERIFY(qr);
        QCOMPARE(qr->width(), 384);
        QCOMPARE(qr->height(), 25 * 8);
        QVERIFY(qr->isBlack(92, 0) && !qr->isBlack(91, 0));
        // One dot short of the 200 needed gives no bitmap rather than a code with smaller modules.
        QVERIFY(!ReceiptRasterBuilder::qrBitmap(u"https://bexlora.uz"_s, 199));
        QVERIFY(!ReceiptRasterBuilder::qrBitmap(QString(), 384));
    }
};

BEXLORA_TEST(ReceiptRasterBuilderTest)
#include "receipt_raster_builder_test.moc"
