/*
 * Tests the one-bit picture from its byte layout up to finished label graphics. The early cases
 * compare exact bytes and dot counts, the middle ones fix the geometry of a barcode and a QR code
 * placed together, and the read-back case passes the rendered graphic to a separate barcode
 * reader. That last step needs the zbarimg program on the machine.
 */
#include "core/printer/label_bitmap.h"

#include "core/printer/product_label_escpos_builder.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

int labelBlackDots(const LabelBitmap& b) {
    int n = 0;
    // Goes through isBlack over the rounded-up width, so a stray dot in the padding columns would
    // be counted too.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += b.isBlack(x, y);
    return n;
}

LabelBitmap labelSolid(int width, int height) {
    LabelBitmap b(width, height);
    // Loops over the requested width, not the rounded one, so the padding dots on the right stay
    // white.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.setBlack(x, y);
    return b;
}

// The dots as a picture with a white margin (the quiet zone a reader needs), scale times larger.
QImage labelPicture(const LabelBitmap& b, int margin = 24, int scale = 2) {
    // The margin is in dots and grows with the scale: a picture 192 dots wide becomes (192 + 48) *
    // 2 = 480 pixels.
    QImage image((b.width() + 2 * margin) * scale, (b.height() + 2 * margin) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.isBlack(x, y))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel((x + margin) * scale + dx, (y + margin) * scale + dy, qRgb(0, 0, 0));
    return image;
}

// What an independent reader (zbarimg) decodes from the picture: "EAN-13:…", "QR-Code:…".
QStringList labelDecoded(const QImage& image) {
    // Deletes the folder and the picture in it when the function returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"label.png"_s);
    // The message comes back in place of decoded lines, so the caller's comparison fails and shows
    // the cause.
    if (!image.save(file)) return {u"picture not saved"_s};
    QProcess zbar;
    zbar.start(u"zbarimg"_s, {u"-q"_s, file});
    zbar.waitForFinished(30000);
    QStringList lines = QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The order in which the reader reports symbols must not matter, so the expected lists are
    // written in sorted order.
    lines.sort();
    return lines;
}

}  // namespace

class LabelBitmapTest : public QObject {
    Q_OBJECT
private slots:
    void geometry() {
        LabelBitmap b(100, 10);
        QCOMPARE(b.width(), 104);
        QCOMPARE(b.height(), 10);
        // 104 dots are 13 bytes a row, and 10 rows make 130.
        QCOMPARE(b.bytes().size(), 130);
        QCOMPARE(labelBlackDots(b), 0);
        b.setBlack(9, 1);
        // Row 1 starts at byte 13. Dot 9 is the second dot of that row's second byte, hence 0x40.
        QCOMPARE(uchar(b.bytes()[1 * 13 + 1]), uchar(0x40));
        b.setBlack(104, 0);  // outside: ignored
        QCOMPARE(labelBlackDots(b), 1);
    }

    void rasterBands() {
        const LabelBitmap b = labelSolid(100, 300);
        const QByteArray raster = b.toRasterBytes();
        // Three headers of 8 bytes and 300 rows of 13 bytes.
        QCOMPARE(raster.size(), 3 * 8 + 300 * 13);
        const QList<int> rows{128, 128, 44};
        qsizetype at = 0;
        for (const int n : rows) {
            QCOMPARE(raster.mid(at, 8), QByteArray::fromHex("1d763000") + QByteArray::fromHex("0d00") + char(n) + '\0');
            // 100 black dots fill 12 bytes and the upper half of the thirteenth; the four padding
            // dots stay white, which gives F0.
            QCOMPARE(raster.mid(at + 8, qsizetype(n) * 13), (QByteArray(12, char(0xFF)) + char(0xF0)).repeated(n));
            at += 8 + qsizetype(n) * 13;
        }
    }

    void blitCopiesOnlyWhatFalls_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("dots");
        QTest::newRow("inside") << 2 << 1 << 16;
        // Three columns and one row of the 8 × 2 block fall off, leaving 5 × 1 dots.
        QTest::newRow("negative x and y") << -3 << -1 << 5;
        // Columns 12 to 15 and row 3 are the part still on the 16 × 4 target, so 4 dots remain.
        QTest::newRow("past right and bottom") << 12 << 3 << 4;
        QTest::newRow("wholly outside") << 16 << 0 << 0;
    }
    void blitCopiesOnlyWhatFalls() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, dots);
        LabelBitmap target(16, 4);
        target.blit(labelSolid(8, 2), x, y);
        QCOMPARE(labelBlackDots(target), dots);
        // White dots of the source leave the target as it was.
        LabelBitmap full = labelSolid(16, 4);
        full.blit(LabelBitmap(8, 2), x, y);
        QCOMPARE(labelBlackDots(full), 64);
    }

    void moduleCounts() {
        // An EAN-13 has 95 modules: guards of 3, 5 and 3 and twelve digits of 7.
        QCOMPARE(LabelBitmap::moduleCount(BarcodeSymbology::ean13, u"4006381333931"_s), (ModuleCount{95, 1}));
        // The text is 18 bytes long, one more than a 21-module symbol holds at level L, so the
        // next size, 25, is used.
        QCOMPARE(LabelBitmap::moduleCount(BarcodeSymbology::qr, u"https://bexlora.uz"_s), (ModuleCount{25, 25}));
        QCOMPARE(LabelBitmap::moduleCount(BarcodeSymbology::ean13, u"40063813339AB"_s), std::nullopt);
        QCOMPARE(LabelBitmap::moduleCount(BarcodeSymbology::code128, QString()), std::nullopt);
        const auto bar = LabelBitmap::fromBarcode(BarcodeSymbology::ean13, u"4006381333931"_s, 2, 30);
        QVERIFY(bar);
        QCOMPARE(bar->width(), 192);  // 190 rounded up to whole bytes
        QCOMPARE(bar->height(), 30);
        // At 2 dots a module, dots 0 and 1 are the first bar and dot 2 begins the space. Checking
        // row 29 shows that the bar reaches the bottom.
        QVERIFY(bar->isBlack(0, 29) && bar->isBlack(1, 0) && !bar->isBlack(2, 0));  // the start guard 101
    }

    void workedExample() {
        const auto bar = [](int paper) {
            return LabelBitmap::fromBarcode(BarcodeSymbology::ean13, u"4006381333931"_s,
                                            ProductLabelEscposBuilder::linearModuleWidth(95, paper), 96);
        };
        const auto qr = [](int paper) {
            return LabelBitmap::fromBarcode(BarcodeSymbology::qr, u"https://bexlora.uz"_s,
                                            ProductLabelEscposBuilder::qrModuleSize(25, paper));
        };
        // 95 modules at 3 dots are 285, rounded up to 288. The height is 96 for the bars, 24 for
        // the gap and 25 * 4 = 100 for the QR code. That code's bitmap is 104 wide, so it starts
        // at (288 - 104) / 2 = 92.
        const auto narrow = ProductLabelEscposBuilder::composeGraphic(bar(58), qr(58), 58);
        QCOMPARE(narrow->width(), 288);
        QCOMPARE(narrow->height(), 220);
        QVERIFY(narrow->isBlack(1, 0) && !narrow->isBlack(1, 96));
        QVERIFY(narrow->isBlack(92, 120) && !narrow->isBlack(91, 120));  // the QR's finder, centred below

        // Side by side, the QR code starts at 288 + 24 = 312, and its 125 dots round up to 128,
        // which makes 440. The bars are centred against its height: (125 - 96) / 2 gives 14, so
        // they cover rows 14 to 109.
        const auto wide = ProductLabelEscposBuilder::composeGraphic(bar(80), qr(80), 80);
        QCOMPARE(wide->width(), 440);
        QCOMPARE(wide->height(), 125);
        QVERIFY(!wide->isBlack(0, 13) && wide->isBlack(0, 14) && wide->isBlack(0, 109) && !wide->isBlack(0, 110));
        QVERIFY(wide->isBlack(312, 0) && !wide->isBlack(311, 0));
    }

    void longBarcodeKeepsOneDotAndStacks() {
        // Sixty letters in Code 128 take 62 * 11 + 13 = 695 modules, more than 368 even at one dot
        // each. The graphic is expected to be as wide as the barcode needs, with the QR code below
        // it.
        const QString code = QString(60, u'A');
        const auto graphic = ProductLabelEscposBuilder::renderGraphic(code, 58);
        const auto bar = LabelBitmap::moduleCount(BarcodeSymbology::code128, code);
        QVERIFY(graphic && bar && bar->columns > 368);
        QCOMPARE(graphic->width(), (bar->columns + 7) / 8 * 8);
        QVERIFY(graphic->height() > 96 + 24);
    }

    void graphicsReadBack_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QStringList>("decoded");
        QTest::newRow("EAN-13 narrow") << u"4006381333931"_s << 58
                                       << QStringList{u"EAN-13:4006381333931"_s, u"QR-Code:4006381333931"_s};
        QTest::newRow("EAN-13 wide") << u"4006381333931"_s << 80
                                     << QStringList{u"EAN-13:4006381333931"_s, u"QR-Code:4006381333931"_s};
        // The first twelve digits give a weighted sum of 89, so the check digit would have to be
        // 1. With a 2 the code is expected as Code 128 instead of EAN-13.
        QTest::newRow("wrong check digit")
            << u"4006381333932"_s << 58 << QStringList{u"CODE-128:4006381333932"_s, u"QR-Code:4006381333932"_s};
        QTest::newRow("letters and a hyphen")
            << u"SKU-77a"_s << 80 << QStringList{u"CODE-128:SKU-77a"_s, u"QR-Code:SKU-77a"_s};
    }
    void graphicsReadBack() {
        QFETCH(QString, code);
        QFETCH(int, paper);
        QFETCH(QStringList, decoded);
        // A missing reader fails the test instead of skipping it, so the read-back cannot drop out
        // unnoticed.
        if (QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty())
            QFAIL("zbarimg is missing: install zbar-tools (scripts/setup does)");
        const auto graphic = ProductLabelEscposBuilder::renderGraphic(code, paper);
        QVERIFY(graphic);
        QVERIFY(graphic->width() <= (paper >= 80 ? 512 : 368));
        const QImage picture = labelPicture(*graphic);
        // Kept for looking at by eye; the result of this save is not checked.
        picture.save(testkit::screenshotDir() + u"/label_"_s + code + u"_"_s + QString::number(paper) + u".png"_s);
        QCOMPARE(labelDecoded(picture), decoded);
    }

    void qrAloneOrNothing() {
        const auto latin = ProductLabelEscposBuilder::renderGraphic(u"café"_s, 58);
        QVERIFY(latin);
        // The width is just the height rounded up to whole bytes (84 would give 88), which is what
        // a square QR code without a barcode looks like.
        QCOMPARE(latin->width(), latin->height() + (8 - latin->height() % 8) % 8);
        QVERIFY(!ProductLabelEscposBuilder::renderGraphic(QString(), 58));
    }
};

// As the class with Q_OBJECT is defined in this .cpp, its moc output is included right after it.
BEXLORA_TEST(LabelBitmapTest)
#include "label_bitmap_test.moc"
