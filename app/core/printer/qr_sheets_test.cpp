/*
 * Checks the printable QR sheets for clients and shops by reading the finished PDF back: page
 * size, the extent of the ink, decoded QR codes, extracted text and fonts. Each sheet is expected
 * to hold two equal labels side by side, which is why texts and links are counted in pairs.
 * Measures are in PDF points, 72 to the inch. The last test covers the reverse way, from a scanned
 * or typed text to a shop token.
 */
#include "core/printer/client_qr_pdf_builder.h"
#include "core/printer/pdf_test_support.h"
#include "core/printer/printer_texts.h"
#include "core/printer/shop_qr_link.h"
#include "core/printer/shop_qr_pdf_builder.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Qt Test keeps column values in QVariant, so the types used with addColumn and QFETCH below have
// to be declared as metatypes.
Q_DECLARE_METATYPE(ClientQrPrintFormat)
Q_DECLARE_METATYPE(std::optional<QString>)

class QrSheetsTest : public QObject {
    Q_OBJECT
private slots:
    void clientLabelsHaveTheirPrintedSize_data() {
        QTest::addColumn<ClientQrPrintFormat>("format");
        QTest::addColumn<QSizeF>("label");
        // In millimetres the keychain is 45 by 55 and the card 85.6 by 54.
        QTest::newRow("keychain") << ClientQrPrintFormat::keychain << QSizeF(127.56, 155.91);
        QTest::newRow("card") << ClientQrPrintFormat::card << QSizeF(242.65, 153.07);
    }
    void clientLabelsHaveTheirPrintedSize() {
        QFETCH(ClientQrPrintFormat, format);
        QFETCH(QSizeF, label);
        const QString url = u"https://bexlora.uz/c/8f2a"_s;
        const std::optional<PdfDocument> doc =
            ClientQrPdfBuilder::build(format, u"Kesib oling"_s, u"Alisher Navoiy"_s, url);
        QVERIFY(doc);
        QCOMPARE(pdftest::pdfInfo(doc->bytes, u"Page size"_s), pdftest::a4Points(false));
        // Four pixels to a point, so the tolerance of half a point below is two pixels. For the
        // keychain the area ends at 56.69 + 127.56 + 6 = 190.25, halfway across the gap before the
        // second label at 196.25.
        const int dpi = 288;
        // The first label alone: its area ends before the second one begins.
        const QRectF area(50, 85, 56.69 + label.width() + 6 - 50, 300);
        const QRectF box = pdftest::inkBox(doc->bytes, 1, dpi, area);
        QVERIFY2(qAbs(box.left() - 56.69) < 0.5, qPrintable(QString::number(box.left())));
        QVERIFY2(qAbs(box.width() - label.width()) < 0.5, qPrintable(QString::number(box.width())));
        QVERIFY2(qAbs(box.height() - label.height()) < 0.5, qPrintable(QString::number(box.height())));
        // The second label 12 to the right, even where the row runs past the margin.
        const QRectF second = pdftest::inkBox(doc->bytes, 1, dpi, QRectF(box.right() + 4, 85, label.width() + 12, 300));
        QVERIFY2(qAbs(second.left() - (box.right() + 12)) < 0.5, qPrintable(QString::number(second.left())));
        // Decoding both codes from the rendered page shows that they can be read, not just that
        // they were drawn. A resolution of 100 is enough for this, while the measuring above needs
        // 288.
        QCOMPARE(pdftest::qrTexts(pdftest::pdfPage(doc->bytes, 1, 100)), QStringList({url, url}));
        // A click on the code opens the link.
        QVERIFY(doc->bytes.contains("/URI (" + url.toUtf8() + ')'));
        // The first two lines of the pdffonts output are its table heading; dropping them leaves
        // one line for each font.
        const QStringList fonts =
            pdftest::runPdfTool(u"pdffonts"_s, doc->bytes, {u"{in}"_s}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        // Without this check a sheet with no fonts would pass, since the loop below would have
        // nothing to test.
        QVERIFY(!fonts.isEmpty());
        for (const QString& line : fonts) QVERIFY2(line.contains(u" yes "_s), qPrintable(line));
    }

    void clientCaptionKeepsTwoLines() {
        // The caption has three lines and the label has room for two, so the third must vanish
        // from both labels.
        const std::optional<PdfDocument> doc = ClientQrPdfBuilder::build(
            ClientQrPrintFormat::keychain, u"Kesib oling"_s, u"Birinchi\nIkkinchi\nUchinchi"_s, u"https://x.uz/c/1"_s);
        QVERIFY(doc);
        const QString text = pdftest::pdfText(doc->bytes, 1);
        QVERIFY(text.contains(u"Kesib oling"_s));
        // The name isn't among the arguments, so the builder adds it itself, once on each label.
        QCOMPARE(text.count(u"Bexlora"_s), 2);
        QCOMPARE(text.count(u"Ikkinchi"_s), 2);
        QVERIFY(!text.contains(u"Uchinchi"_s));
    }

    void anEmptyShareUrlGivesNoSheet() {
        QVERIFY(!ClientQrPdfBuilder::build(ClientQrPrintFormat::card, u"t"_s, std::nullopt, QString()));
    }

    void shopTagsHoldTheShortLink_data() {
        QTest::addColumn<std::optional<QString>>("caption");
        QTest::addColumn<bool>("captionShown");
        QTest::newRow("caption") << std::optional<QString>(u"Baraka savdo"_s) << true;
        // A caption of spaces must behave as if none were given, and leave no empty room in the
        // tag.
        QTest::newRow("blank caption") << std::optional<QString>(u"   "_s) << false;
        QTest::newRow("no caption") << std::optional<QString>() << false;
    }
    void shopTagsHoldTheShortLink() {
        QFETCH(std::optional<QString>, caption);
        QFETCH(bool, captionShown);
        // The token comes with spaces around it, and the link expected below has none.
        const std::optional<PdfDocument> doc = ShopQrPdfBuilder::build(u"Do'kon QR kodi"_s, u" tok3n "_s, caption);
        QVERIFY(doc);
        // Built from the configured base, so the test still holds when a build sets another
        // address.
        const QString link = printsites::serviceWebBase() + u"/sh/tok3n"_s;
        QCOMPARE(pdftest::qrTexts(pdftest::pdfPage(doc->bytes, 1, 100)), QStringList({link, link}));
        // The area reaches 8 points past the right edge of a tag 128 wide that starts at 56.69, so
        // the ink box measures the first tag alone.
        const QRectF tag = pdftest::inkBox(doc->bytes, 1, 288, QRectF(50, 75, 56.69 + 128 + 8 - 50, 300));
        QVERIFY2(qAbs(tag.width() - 128) < 0.5, qPrintable(QString::number(tag.width())));
        // Without a caption the tag is only as tall as the code and its padding.
        if (!captionShown)
            QVERIFY2(qAbs(tag.height() - 120) < 0.5, qPrintable(QString::number(tag.height())));
        else
            QVERIFY(tag.height() > 120 + 6);
        QCOMPARE(pdftest::pdfText(doc->bytes, 1).count(u"Baraka savdo"_s), captionShown ? 2 : 0);
    }

    void shopTokenFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("token");
        const std::optional<QString> none;
        // A round trip: the link made for a token must give the same token back, trimmed.
        QTest::newRow("own link") << ShopQrLink::forToken(u" abc "_s) << std::optional<QString>(u"abc"_s);
        // The last "sh" segment counts, in upper or lower case, and only the segment right after
        // it is the token.
        QTest::newRow("last sh, any case") << u"https://x.uz/sh/old/SH/abc/more"_s << std::optional<QString>(u"abc"_s);
        QTest::newRow("ends in sh") << u"https://x.uz/sh"_s << none;
        QTest::newRow("ends in sh/") << u"https://x.uz/sh/"_s << none;
        QTest::newRow("bare token") << u"  abc123 "_s << std::optional<QString>(u"abc123"_s);
        // A colon or a slash marks the text as a link or another scheme, so it isn't taken for a
        // bare token.
        QTest::newRow("colon without sh") << u"shop:abc"_s << none;
        QTest::newRow("slash without sh") << u"https://x.uz/s/abc"_s << none;
        QTest::newRow("blank") << u"  "_s << none;
    }
    void shopTokenFromText() {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, token);
        // Compared as optionals, so an empty token would not pass for a missing one.
        QCOMPARE(ShopQrLink::tokenFrom(text), token);
    }
};

BEXLORA_TEST(QrSheetsTest)
#include "qr_sheets_test.moc"
