/*
 * Checks the receipt bytes against literal ESC/POS sequences, so a change in command order or in
 * column arithmetic shows up here. The tests start from escposReceipt(), change the fields they
 * are about, and search the output of escposBytes() for byte runs; moneyRows() is also checked
 * directly, without a printer. Qt Test runs the private slots, and a slot with a matching _data
 * function runs once for each row of its table.
 */
#include "core/printer/receipt_escpos_builder.h"

#include "core/printer/cp866_codec.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The base amount is kept equal to the sum of the items, 2000 apiece, so two items total 4 000
// UZS. No client is set, which leaves out the client block unless a test adds one. A count of 0
// gives a receipt without items, as the description test needs. The date is in local time, so the
// printed hour is 14:30 in any time zone.
ReceiptData escposReceipt(const QString& shopName, int itemCount = 2) {
    ReceiptData r;
    r.id = 501;
    r.currencyCode = u"UZS"_s;
    r.currencyId = 1;
    r.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    r.shop = ReceiptShop{7, shopName, std::nullopt, std::nullopt};
    r.createdBy = ReceiptCreator{3, u"Dilnoza"_s};
    for (int i = 0; i < itemCount; ++i) {
        ReceiptItem item;
        item.label = u"Non"_s;
        item.expression = u"2*1000"_s;
        item.result = 2000;
        item.currencyId = 1;
        r.items.push_back(item);
    }
    r.baseAmount = 2000.0 * itemCount;
    return r;
}

// A failed build only logs its error and hands on empty bytes, so the comparison in the calling
// test is what fails.
QByteArray escposBytes(const ReceiptData& r, int paper = 80) {
    const PrintBytes out = ReceiptEscposBuilder::build(r, paper, receiptPrintTexts());
    if (!out.ok()) qWarning() << out.error;
    return out.bytes;
}

// Lengths of every rule: runs of "-" printed right after the code table is selected.
QList<int> escposRules(const QByteArray& bytes) {
    QList<int> rules;
    // The pattern is ESC t 17 followed by the first dash. Position at + 3 is therefore that dash,
    // and the count starts there; dashes inside other text are not taken for a rule unless they
    // follow the code table directly.
    const QByteArray start("\x1bt\x11-", 4);
    for (qsizetype at = bytes.indexOf(start); at >= 0; at = bytes.indexOf(start, at + 1)) {
        qsizetype end = at + 3;
        while (end < bytes.size() && bytes[end] == '-') ++end;
        rules.push_back(int(end - at - 3));
    }
    return rules;
}

}  // namespace

class ReceiptEscposBuilderTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row; the expected labels, such as "Jami" and "Mijoz",
    // are the Uzbek ones.
    void init() { l10n::setLanguage(u"uz"); }

    void opensAndEndsAsPrintersExpect() {
        const QByteArray bytes = escposBytes(escposReceipt(u"Baraka Oil"_s));
        // The opening is a reset, then position 0, centred, bold, double width and height (GS !
        // 0x11), FS . to leave two-byte character mode, and code table 17. "Baraka Oil" doubled
        // takes 20 of 48 columns, so it is printed wide.
        const QByteArray opening = QByteArray::fromHex(
                                       "1b40"
                                       "1b240000"
                                       "1b6131"
                                       "1b4501"
                                       "1d2111"
                                       "1c2e"
                                       "1b7411") +
                                   QByteArray("Baraka Oil") + '\n';
        QCOMPARE(bytes.left(opening.size()), opening);
        // The rule after the shop name goes back to plain, normal size.
        QCOMPARE(bytes.mid(opening.size(), 18), QByteArray::fromHex("1b240000"
                                                                    "1b6130"
                                                                    "1b4500"
                                                                    "1d2100"
                                                                    "1c2e"
                                                                    "1b7411"));
        // Five lines of feed must stand directly before the cut.
        QVERIFY(
            bytes.endsWith(QByteArray::fromHex("1b6405"
                                               "1d5630")));
        // Without a client there are four rules: after the shop, after the number and date, after
        // the items and after the totals.
        QCOMPARE(escposRules(bytes), QList<int>(4, 48));
        // The date flush right in its column: 575 - 5 - 16 characters of 12 dots.
        QVERIFY(bytes.contains(QByteArray::fromHex("1b247a01"
                                                   "1c2e"
                                                   "1b7411") +
                               "05.03.2024 14:30\n"));
        // No alignment command is expected here, because the rule before it already left the
        // printer at the left; only bold changes. The position that follows the number is 0x017a,
        // low byte first, which is 378, the start of the date.
        QVERIFY(bytes.contains(QByteArray::fromHex("1b240000"
                                                   "1b4501"
                                                   "1c2e"
                                                   "1b7411") +
                               "No: #501" + QByteArray::fromHex("1b247a01")));
    }

    // The rows sit on both sides of the limit: 24 doubled characters fill 48 columns and 16 fill
    // 32, while one more character drops the double width and keeps the double height, 0x01 in
    // place of 0x11.
    void shopNameWidth_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("size");
        QTest::newRow("80 mm, 24") << 80 << 24 << QByteArray::fromHex("1d2111");
        QTest::newRow("80 mm, 25") << 80 << 25 << QByteArray::fromHex("1d2101");
        QTest::newRow("58 mm, 16") << 58 << 16 << QByteArray::fromHex("1d2111");
        QTest::newRow("58 mm, 17") << 58 << 17 << QByteArray::fromHex("1d2101");
    }
    void shopNameWidth() {
        QFETCH(int, paper);
        QFETCH(int, length);
        QFETCH(QByteArray, size);
        const QByteArray bytes = escposBytes(escposReceipt(QString(length, u'S')), paper);
        // The size command starts at byte 12, after the reset (2 bytes), the position (4), the
        // alignment (3) and bold (3).
        QCOMPARE(bytes.mid(12, 3), size);
    }

    void narrowPaper() {
        // Widths other than 80 fall back to the 58 mm layout, even 0.
        for (const int paper : {58, 57, 0}) {
            const QByteArray bytes = escposBytes(escposReceipt(u"Baraka"_s), paper);
            QCOMPARE(escposRules(bytes), QList<int>(4, 32));
            // The date starts at dot 210, 0xd2: its 14 characters of 12 dots take 168, which
            // leaves 5 of 383 dots at the right.
            QVERIFY(bytes.contains(QByteArray::fromHex("1b24d200"
                                                       "1c2e"
                                                       "1b7411") +
                                   "05.03.24 14:30\n"));
            QVERIFY(!bytes.contains("2024"));
        }
    }

    void numberColumnWidth_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArrayList>("expected");
        // Nine items need one digit and a dot, so the column is 2 wide plus a space. The tenth
        // item widens it to 3, which also shifts the header and the one-digit numbers.
        QTest::newRow("nine") << 9 << QByteArrayList{"#  Nomi", "1. Non", "9. Non"};
        QTest::newRow("ten") << 10 << QByteArrayList{"#   Nomi", " 1. Non", " 9. Non", "10. Non"};
    }
    void numberColumnWidth() {
        QFETCH(int, count);
        QFETCH(QByteArrayList, expected);
        const QByteArray bytes = escposBytes(escposReceipt(u"Baraka"_s, count));
        // 0x11 is the last byte of the code table command, so the match proves that the text
        // starts the line and that the blank before a one-digit number is printed.
        for (const QByteArray& e : expected) QVERIFY2(bytes.contains("\x11" + e), e.constData());
        QCOMPARE(bytes.count("\x1bJ\x04"), count);
    }

    void balancesPrintWithTheClientsSign_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QByteArray>("printed");
        // The blank before the sign and the line end after the digits pin the whole value: with a
        // single currency the balance row carries no currency code.
        QTest::newRow("client is owed") << -150000.0 << QByteArray(" +150 000\n");
        QTest::newRow("client owes") << 150000.0 << QByteArray(" -150 000\n");
        QTest::newRow("settled") << 0.0 << QByteArray(" 0\n");
    }
    void balancesPrintWithTheClientsSign() {
        QFETCH(double, stored);
        QFETCH(QByteArray, printed);
        ReceiptData r = escposReceipt(u"Baraka"_s);
        r.client = ReceiptClient{12, u"Alisher"_s, u"+998911112233"_s, false};
        r.clientBalanceBefore = stored;
        const QByteArray bytes = escposBytes(r);
        QVERIFY(bytes.contains("Avvalgi balans"));
        QVERIFY(bytes.contains(printed));
        QVERIFY(bytes.contains("Mijoz: Alisher  +998911112233"));

        // Hiding the client removes the name, the balance and the rule below the client block,
        // which brings the count back from five to four.
        r.client->isHidden = true;
        const QByteArray hidden = escposBytes(r);
        QVERIFY(!hidden.contains("Mijoz"));
        QVERIFY(!hidden.contains("Avvalgi balans"));
        QCOMPARE(escposRules(hidden).size(), 4);
    }

    void outsideTextNeverBecomesACommand() {
        // Puts command sequences into the shop, client, seller, item and sheet names: ESC p
        // (drawer pulse), GS V (cut), ESC @ (reset) and ESC d (feed). The control characters have
        // to vanish while the printable letters after them stay as text, and the tab in the phone
        // becomes a space.
        ReceiptData r = escposReceipt(u"Bar\x1bp\x00\x19\u00faaka"_s);
        r.client = ReceiptClient{12, u"Ali\x1dV0"_s, u"+99891\t1112233"_s, false};
        r.createdBy = ReceiptCreator{3, u"Dil\x1b@noza"_s};
        r.items[0].label = u"Non\x1b\x64\x05"_s;
        r.name = u"Savdo\x1bp123456789"_s;  // fills the number column once ESC is gone
        const QByteArray bytes = escposBytes(r);
        // The literal is split because the "a" of "aka" would otherwise be read as another digit
        // of the hex escape.
        QVERIFY(
            bytes.contains("Barp\xfa"
                           "aka"));
        QVERIFY(bytes.contains("AliV0  +99891 1112233"));
        QVERIFY(bytes.contains("Dil@noza"));
        QVERIFY(bytes.contains("No: Savdop123456789" + QByteArray::fromHex("1b247a01")));
        QCOMPARE(bytes.count("\x1bp"), 0);
        QCOMPARE(bytes.count("\x1dV"), 1);  // the cut at the end
        QCOMPARE(bytes.count("\x1b@"), 1);  // the reset at the start
        // The single match is the feed before the cut, so the one in the item label has lost its
        // ESC.
        QCOMPARE(bytes.count("\x1b\x64\x05"), 1);

        // A description goes out with its line breaks only.
        ReceiptData described = escposReceipt(u"Baraka"_s, 0);
        // No items are present, so build() takes the description. The carriage return, ESC and DEL
        // disappear, and the line feed is the one control character that survives.
        described.description = u"Non\r\nSut\x1bi\x7f"_s;
        const QByteArray text = escposBytes(described);
        QVERIFY(text.contains("\x11Non\nSuti\n"));
        QCOMPARE(text.count("\x1bi"), 0);
    }

    void lastLinesAndQr() {
        ReceiptData r = escposReceipt(u"Baraka"_s);
        QByteArray bytes = escposBytes(r);
        // With no QR link the one-line feed after the seller is followed directly by the centred,
        // plain style of the footer.
        const QByteArray footer = QByteArray("\x1b\x64\x01", 3) + QByteArray::fromHex(
                                                                      "1b240000"
                                                                      "1b6131"
                                                                      "1b4500");
        QVERIFY(bytes.contains(footer));
        QVERIFY(!bytes.contains("\x1d(k"));

        r.qrUrl = u"https://bexlora.uz/r/501"_s;
        bytes = escposBytes(r);
        // The GS ( k commands set the module size to 5, choose the error correction level and
        // store the data. The stored length counts three parameter bytes as well: 24 characters
        // plus 3 is 27, 0x1b. The print command and a feed of one line come after the data.
        const QByteArray qr = QByteArray::fromHex(
                                  "1d286b0300314305"
                                  "1d286b0300314530"
                                  "1d286b1b00315030") +
                              QByteArray("https://bexlora.uz/r/501") +
                              QByteArray::fromHex(
                                  "1d286b0300315130"
                                  "1b6401");
        QVERIFY(bytes.contains(qr));
        QVERIFY(bytes.contains("Sotuvchi: Dilnoza\n"));

        // The length must count what is left once the control characters are gone: 22 characters
        // plus 3 is 25, 0x19.
        r.qrUrl = u"https://bexlora.uz/r/\x1bp\x00\x19"_s;
        bytes = escposBytes(r);
        QVERIFY(bytes.contains(QByteArray::fromHex("1d286b1900315030") + "https://bexlora.uz/r/p" +
                               QByteArray::fromHex("1d286b0300315130")));
    }

    void sheetNameAndDiscount() {
        ReceiptData r = escposReceipt(u"Baraka"_s);
        r.name = u"Savdo 14"_s;
        r.discounts = {{1, u"UZS"_s, u"500"_s}};
        // Set by hand to 4000 less the discount of 500, since the builder prints the base amount
        // as given and subtracts nothing itself.
        r.baseAmount = 3500;
        const QByteArray bytes = escposBytes(r);
        QVERIFY(bytes.contains("No: Savdo 14"));
        QVERIFY(!bytes.contains("#501"));
        // 8 characters of label, 32 spaces and 8 of value fill the 48 columns.
        QVERIFY(bytes.contains("Chegirma" + QByteArray(32, ' ') + "-500 UZS\n"));
        // Totals of at most half a line print large at half the columns.
        QVERIFY(bytes.contains(QByteArray::fromHex("1b333c") +
                               QByteArray::fromHex("1b240000"
                                                   "1b4501"
                                                   "1d2111"
                                                   "1c2e"
                                                   "1b7411") +
                               "Jami" + QByteArray(11, ' ') + "3 500 UZS\n"));
    }

    void moneyRows() {
        ReceiptData r = escposReceipt(u"Baraka"_s);
        r.paidAmount = 1000;
        r.paymentType = u"card"_s;
        ReceiptMoneyRows rows = ReceiptEscposBuilder::moneyRows(r, receiptPrintTexts());
        QCOMPARE(rows.totalLines, QStringList{u"4 000 UZS"_s});
        QCOMPARE(rows.rows, (QList<std::pair<QString, QString>>{{u"To'langan (Karta)"_s, u"1 000"_s}}));

        // Two balances switch to rows by currency, so the paid amount set above no longer counts.
        // "nasiya" has no label and leaves the plain paid text. The second currency has nothing
        // paid and no balance before, so only its balance after is printed, with the sign turned:
        // 12.5 gives "-12.50 USD".
        r.clientBalances = {{u"UZS"_s, -5000.0, 0.0, 1000.0, u"nasiya"_s},
                            {u"USD"_s, std::nullopt, 12.5, 0.0, std::nullopt}};
        rows = ReceiptEscposBuilder::moneyRows(r, receiptPrintTexts());
        QCOMPARE(rows.rows, (QList<std::pair<QString, QString>>{{u"To'langan"_s, u"1 000 UZS"_s},
                                                                {u"Avvalgi balans"_s, u"+5 000 UZS"_s},
                                                                {u"Yangi balans"_s, u"0 UZS"_s},
                                                                {u"Yangi balans"_s, u"-12.50 USD"_s}}));
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same file.
BEXLORA_TEST(ReceiptEscposBuilderTest)
#include "receipt_escpos_builder_test.moc"
