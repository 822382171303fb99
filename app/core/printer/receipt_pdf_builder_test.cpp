/*
 * Builds sample receipts into real PDF bytes and checks what a reader of the paper would find:
 * text, fonts, ink, QR codes and page counts. The tests start from pdfSaleReceipt, change the
 * fields they care about, and render through buildPdfReceipt, which blocks until the coroutine
 * ends. The bytes are then read back through the pdftest helpers, usually one half of the sheet at
 * a time, and squeezed so that layout spacing does not matter. The expected strings are Uzbek, so
 * init has to set the language before the receipt texts are fetched.
 */
#include "core/printer/receipt_pdf_builder.h"

#include "core/printer/pdf_test_support.h"
#include "core/printer/printer_texts.h"
#include "core/time/clock.h"
#include "shared/l10n/l10n.h"
#include "testkit/fake_service.h"
#include "testkit/test_registry.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// QTest stores data columns as QVariant, so addColumn and QFETCH need ReceiptData known to the
// meta-type system.
Q_DECLARE_METATYPE(ReceiptData)

namespace {

// A4 landscape is about 842 by 595 points, so x = 421 is the middle of the sheet, and each copy
// can be read without the words of the other.
const QRectF kLeftHalf(0, 0, 421, 596);
const QRectF kRightHalf(421, 0, 421, 596);

// The sum is worked out here and written without decimals, so it agrees with quantity and price: 3
// at 12500 gives "37500". productUnitId follows the quantity, so items of different quantities get
// different ids.
ReceiptItem pdfItem(const QString& name, int quantity, const QString& price, qint64 currencyId, const QString& code) {
    ReceiptItem item;
    item.label = name;
    item.productUnitId = 100 + quantity;
    item.enteredQuantity = QString::number(quantity);
    item.unitPrice = price;
    item.result = quantity * price.toDouble();
    item.resultText = QString::number(item.result, 'f', 0);
    item.unitNameSnapshot = u"kg"_s;
    item.currencyId = currencyId;
    item.currencyCode = code;
    return item;
}

// A sale with a client, a seller, balances and a QR link, in sums only.
ReceiptData pdfSaleReceipt() {
    ReceiptData r;
    r.id = 501;
    r.name = u"Savdo 14"_s;
    r.currencyCode = u"UZS"_s;
    r.currencyId = 1;
    // Matches the items: 2 × 12500 + 3 × 12500 = 62500. With the discount of 5000 the total is 57
    // 500, which the two-currency case expects; the description case drops the discount and
    // expects 62 500.
    r.baseAmount = 62500;
    r.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    r.shop = ReceiptShop{7, u"Baraka savdo"_s, u"+998 90 123 45 67"_s, std::nullopt};
    r.client = ReceiptClient{12, u"Alisher Navoiy"_s, u"+998911112233"_s, false};
    r.createdBy = ReceiptCreator{3, u"Dilnoza"_s};
    r.qrUrl = u"https://bexlora.uz/r/501"_s;
    r.items = {pdfItem(u"Go'sht"_s, 2, u"12500"_s, 1, u"UZS"_s), pdfItem(u"Сметана"_s, 3, u"12500"_s, 1, u"UZS"_s)};
    r.discounts = {{1, u"UZS"_s, u"5000"_s}};
    r.paidAmount = 20000;
    r.paymentType = u"cash"_s;
    // Balances are printed with the sign turned round: -150000 here is expected as "+150 000 UZS"
    // and the 12000 below as "-12 000 UZS".
    r.clientBalanceBefore = -150000;
    r.clientBalanceAfter = 12000;
    return r;
}

// waitFor runs an event loop until the task finishes, so network replies for the shop's picture
// can arrive meanwhile. The texts are taken at the time of the call, in whatever language is set
// then.
std::optional<PdfDocument> buildPdfReceipt(Clock& clock, const ReceiptData& r, int copies) {
    return QCoro::waitFor(ReceiptPdfBuilder::build(clock, r, receiptPrintTexts(), copies));
}

// Turns any run of spaces and line breaks into one space, so an expected string may span table
// cells or lines, as in "# Nomi Soni Narx Summa".
QString squeezed(QString text) { return text.replace(QRegularExpression(u"\\s+"_s), u" "_s).trimmed(); }

// The left edge, in points, of the first word on page 1 that equals word.
double pdfWordLeft(const QByteArray& pdf, const QString& word) {
    // The -bbox mode writes one word element per word with its coordinates, and xMin is the left
    // edge. A word that is not found gives -1, which no expected position equals, so the
    // comparison fails instead of passing by chance.
    const QString html =
        pdftest::runPdfTool(u"pdftotext"_s, pdf, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-bbox"_s, u"{in}"_s, u"-"_s});
    const QRegularExpression re(u"<word xMin=\"([0-9.]+)\"[^>]*>"_s + QRegularExpression::escape(word) + u"</word>"_s);
    const QRegularExpressionMatch m = re.match(html);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

}  // namespace

class ReceiptPdfBuilderTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and again before each data row, so no case
    // depends on a language left behind by another.
    void init() { l10n::setLanguage(u"uz"); }

    void bothCopiesCarryTheWholeReceipt() {
        ManualClock clock;
        const std::optional<PdfDocument> doc = buildPdfReceipt(clock, pdfSaleReceipt(), 2);
        QVERIFY(doc);
        QCOMPARE(pdftest::pdfInfo(doc->bytes, u"Page size"_s), pdftest::a4Points(true));
        QCOMPARE(pdftest::pdfInfo(doc->bytes, u"Pages"_s), u"1"_s);
        QCOMPARE(doc->pageLayout.orientation(), QPageLayout::Landscape);
        const QString left = squeezed(pdftest::pdfText(doc->bytes, 1, kLeftHalf));
        const QString right = squeezed(pdftest::pdfText(doc->bytes, 1, kRightHalf));
        // Once the two halves are known to be equal, checking the strings on the left covers both
        // copies.
        QCOMPARE(right, left);
        for (const QString& expected :
             {u"Baraka savdo"_s, u"+998 90 123 45 67"_s, u"No: Savdo 14"_s, u"05.03.2024 14:30"_s,
              u"Mijoz: Alisher Navoiy +998911112233"_s, u"# Nomi Soni Narx Summa"_s, u"Сметана"_s,
              u"Chegirma -5 000 UZS"_s, u"To'langan (Naqd) 20 000 UZS"_s, u"Avvalgi balans +150 000 UZS"_s,
              u"Yangi balans -12 000 UZS"_s, u"Sotuvchi: Dilnoza"_s, u"bexlora.uz"_s})
            QVERIFY2(left.contains(expected), qPrintable(expected + u" in: "_s + left));
        // U+2212 is the typographic minus. Amounts must use the plain hyphen, as in the "-5 000
        // UZS" expected above.
        QVERIFY(!left.contains(QChar(0x2212)));
        // The footer's QR code is the receipt's link, once in each copy.
        QCOMPARE(pdftest::qrTexts(pdftest::pdfPage(doc->bytes, 1, 200)),
                 QStringList({u"https://bexlora.uz/r/501"_s, u"https://bexlora.uz/r/501"_s}));
    }

    void fontsAreEmbedded() {
        ManualClock clock;
        const std::optional<PdfDocument> doc = buildPdfReceipt(clock, pdfSaleReceipt(), 2);
        QVERIFY(doc);
        // pdffonts prints a heading and a line of dashes before the fonts, so the first two lines
        // are dropped.
        const QStringList lines =
            pdftest::runPdfTool(u"pdffonts"_s, doc->bytes, {u"{in}"_s}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(lines.size(), 2);  // the regular and the bold face
        for (const QString& line : lines) {
            // The emb column is counted from the end, fifth from last, because a font type such as
            // "CID TrueType" takes more than one word and shifts the positions counted from the
            // start.
            const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
            // name, type..., encoding, emb, sub, uni, object, id
            QVERIFY2(columns.size() >= 7 && columns[columns.size() - 5] == u"yes", qPrintable(line));
        }
        // A folder without the font files must give no theme at all, not one filled with a
        // substitute system font.
        QVERIFY(!ReceiptPdfBuilder::pdfGilroyTheme(u"/nonexistent"_s));
    }

    void oneCopyLeavesTheRightHalfBlank() {
        ManualClock clock;
        const std::optional<PdfDocument> doc = buildPdfReceipt(clock, pdfSaleReceipt(), 1);
        QVERIFY(doc);
        QVERIFY(squeezed(pdftest::pdfText(doc->bytes, 1, kLeftHalf)).contains(u"Baraka savdo"_s));
        QCOMPARE(squeezed(pdftest::pdfText(doc->bytes, 1, kRightHalf)), QString());
        // No cut line either: the right half and the gap hold no ink at all.
        QCOMPARE(pdftest::inkBox(doc->bytes, 1, 72, QRectF(415, 0, 427, 595)), QRectF());

        // The two-copy sheet is the counterpart: it shows that the strip around the middle does
        // hold ink when a cut line is drawn, so the empty box above means something. The line must
        // run nearly the full height and stay under 2 wide.
        const std::optional<PdfDocument> two = buildPdfReceipt(clock, pdfSaleReceipt(), 2);
        const QRectF cut = pdftest::inkBox(two->bytes, 1, 144, QRectF(416, 0, 10, 595));
        QVERIFY2(cut.top() < 9 && cut.bottom() > 583 && cut.width() < 2,
                 qPrintable(u"%1 %2 %3"_s.arg(cut.top()).arg(cut.bottom()).arg(cut.width())));
    }

    void continuationPagesCarryTheNumberAndCount() {
        ManualClock clock;
        ReceiptData r = pdfSaleReceipt();
        r.id = 57;
        // Without a name the number falls back to "#" and the id, so the continuation heading is
        // expected as "No: #57".
        r.name.reset();
        r.items.clear();
        for (int i = 1; i <= 60; ++i) r.items.push_back(pdfItem(u"Mahsulot %1"_s.arg(i), i, u"1000"_s, 1, u"UZS"_s));
        const std::optional<PdfDocument> doc = buildPdfReceipt(clock, r, 2);
        QVERIFY(doc);
        QCOMPARE(pdftest::pdfInfo(doc->bytes, u"Pages"_s), u"3"_s);
        for (const QRectF& half : {kLeftHalf, kRightHalf}) {
            const QString first = squeezed(pdftest::pdfText(doc->bytes, 1, half));
            QVERIFY(first.contains(u"Baraka savdo"_s));
            // The first page opens with the shop's heading and carries no page count; just the
            // later pages show "2/3" and "3/3".
            QVERIFY(!first.contains(u"/3"_s));
            QVERIFY2(squeezed(pdftest::pdfText(doc->bytes, 2, half)).startsWith(u"No: #57 · 2/3"_s),
                     qPrintable(pdftest::pdfText(doc->bytes, 2, half)));
            QVERIFY(squeezed(pdftest::pdfText(doc->bytes, 3, half)).startsWith(u"No: #57 · 3/3"_s));
        }
        // Every row is whole on one page: each item's number, name and sum stand together.
        QString all;
        // The space between pages keeps the last word of one page from joining the first word of
        // the next.
        for (int page = 1; page <= 3; ++page) all += squeezed(pdftest::pdfText(doc->bytes, page, kLeftHalf)) + u' ';
        // All three %1 take the same number: for 7 the row must read "7 Mahsulot 7 7 kg", that is
        // row number, name and quantity. A row split over two pages would break this run of words.
        for (int i = 1; i <= 60; ++i)
            QVERIFY2(all.contains(u"%1 Mahsulot %1 %1 kg"_s.arg(i)), qPrintable(QString::number(i)));
    }

    void tablesPerCurrencyAndTheDescriptionForm_data() {
        QTest::addColumn<ReceiptData>("receipt");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("tables");

        // The USD item makes a second table with its own total. The discount is in UZS, so the
        // absent string checks that it does not show up just before the USD total.
        ReceiptData two = pdfSaleReceipt();
        two.items.push_back(pdfItem(u"Quloqchin"_s, 1, u"12"_s, 2, u"USD"_s));
        // These rows cover the edge values: a balance of 0 prints without a sign, 16.5 prints as
        // "-16.50 USD", and the middle entry has no balances and nothing paid.
        two.clientBalances = {{u"UZS"_s, -150000.0, 0.0, 20000.0, u"cash"_s},
                              {u"USD"_s, std::nullopt, std::nullopt, 0.0, std::nullopt},
                              {u"USD"_s, 0.0, 16.5, std::nullopt, std::nullopt}};
        QTest::newRow("two currencies") << two
                                        << QStringList{u"Jami 57 500 UZS"_s, u"Jami 12.00 USD"_s,
                                                       u"Avvalgi balans +150 000 UZS Yangi balans 0 UZS"_s,
                                                       u"Avvalgi balans 0.00 USD Yangi balans -16.50 USD"_s}
                                        << QStringList{u"Chegirma -5 000 UZS Jami 12.00 USD"_s} << 2;

        // A hidden client takes the client line and the balances off the receipt, while the
        // payment line stays. With no creator set, the seller line goes too.
        ReceiptData walkIn = pdfSaleReceipt();
        walkIn.client->isHidden = true;
        walkIn.createdBy.reset();
        walkIn.qrUrl.reset();
        QTest::newRow("walk-in client") << walkIn << QStringList{u"To'langan (Naqd) 20 000 UZS"_s}
                                        << QStringList{u"Mijoz"_s, u"Alisher"_s, u"balans"_s, u"Sotuvchi"_s} << 1;

        // With no items the description takes the place of the table, so the heading row must
        // appear 0 times. The outer spaces and the CRLF test trimming and line breaks; squeezing
        // makes the two lines one string.
        ReceiptData text = pdfSaleReceipt();
        text.items.clear();
        text.description = u"  Qarz: ijara\r\nMart oyi  "_s;
        text.discounts.clear();
        QTest::newRow("description") << text << QStringList{u"Qarz: ijara Mart oyi Jami 62 500 UZS"_s}
                                     << QStringList{u"Nomi"_s} << 0;
    }
    void tablesPerCurrencyAndTheDescriptionForm() {
        QFETCH(ReceiptData, receipt);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(int, tables);
        ManualClock clock;
        const std::optional<PdfDocument> doc = buildPdfReceipt(clock, receipt, 1);
        QVERIFY(doc);
        const QString left = squeezed(pdftest::pdfText(doc->bytes, 1, kLeftHalf));
        for (const QString& s : present) QVERIFY2(left.contains(s), qPrintable(s + u" in: "_s + left));
        for (const QString& s : absent) QVERIFY2(!left.contains(s), qPrintable(s + u" in: "_s + left));
        QCOMPARE(left.count(u"# Nomi Soni Narx Summa"_s), tables);
    }

    // Each row names a way for the picture to load or fail. The receipt must be built in all of
    // them; the flag says whether the picture should be seen on the page.
    void theShopPictureNeverStopsTheReceipt_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("logo");
        QTest::newRow("picture") << u"png"_s << true;
        QTest::newRow("empty body") << u"empty"_s << false;
        QTest::newRow("error status") << u"missing"_s << false;
        QTest::newRow("unreachable") << u"refused"_s << false;
        QTest::newRow("blank address") << u" "_s << false;
        QTest::newRow("not a web address") << u"file"_s << false;
    }
    void theShopPictureNeverStopsTheReceipt() {
        QFETCH(QString, route);
        QFETCH(bool, logo);
        ManualClock clock;
        testkit::FakeService service(clock);
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The three routes answer with a good picture, a success status with no bytes, and a 404,
        // so a failure is met both in the body and in the status.
        service.reply("GET", u"shop/png"_s, devserver::Reply::text(200, png, "image/png"));
        service.reply("GET", u"shop/empty"_s, devserver::Reply::text(200, QByteArray(), "image/png"));
        service.reply("GET", u"shop/missing"_s, devserver::Reply::empty(404));
        ReceiptData r = pdfSaleReceipt();
        // Turns the row's name into an address: one that refuses connections, a local file, the
        // blank string unchanged, or a path on the fake service.
        r.shop->image = route == u"refused"_s       ? testkit::FakeService::refusingUrl() + u"shop/png"_s
                        : route == u"file"_s        ? u"file:///etc/hostname"_s
                        : route.trimmed().isEmpty() ? route
                                                    : service.baseUrl() + u"shop/"_s + route;
        const std::optional<PdfDocument> doc = buildPdfReceipt(clock, r, 2);
        QVERIFY(doc);
        // A picture moves the shop's name right by its box and the space after it.
        QCOMPARE(qRound(pdfWordLeft(doc->bytes, u"Baraka"_s)), logo ? 20 + 34 + 8 : 20);
        // At 72 dpi one pixel is one point, so (37, 37) is the middle of the 34-point picture box
        // that starts at 20. Red paint has low green while white paper has high green, and the
        // loose limits allow for scaling and compression.
        const QImage page = pdftest::pdfPage(doc->bytes, 1, 72);
        const QRgb corner = page.pixel(20 + 17, 20 + 17);
        QCOMPARE(qRed(corner) > 200 && qGreen(corner) < 80, logo);
    }

    void aBlockTallerThanAPageFails() {
        ManualClock clock;
        ReceiptData r = pdfSaleReceipt();
        // 400 repeats make one name of 800 words. A row is kept whole, so this one has no page to
        // fit on and the build must return nothing.
        r.items.first().label = QStringList(400, u"uzun nom"_s).join(u' ');
        QVERIFY(!buildPdfReceipt(clock, r, 2));
    }
};

BEXLORA_TEST(ReceiptPdfBuilderTest)
#include "receipt_pdf_builder_test.moc"
