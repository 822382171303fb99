/*
 * Checks the line breaking with small widths, where the expected lines can be counted by hand. The
 * table tests compare whole lists of lines, so a stray trailing space or an additional empty line
 * fails them. The last two tests call pad() and item() directly.
 */
#include "core/printer/receipt_line_composer.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ReceiptLineComposerTest : public QObject {
    Q_OBJECT
private slots:
    void wraps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("indent");  // -1: none
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty with prefix") << QString() << 32 << -1 << u" 3. "_s << QStringList{u" 3."_s};
        // Blank text still gives one line, so an item without a name would keep its place on
        // paper.
        QTest::newRow("empty") << u"   "_s << 32 << -1 << QString() << QStringList{QString()};
        QTest::newRow("long word cut hard") << u"abcdefghijklmnopqrstuvwxy"_s << 10 << -1 << QString()
                                            << QStringList{u"abcdefghij"_s, u"klmnopqrst"_s, u"uvwxy"_s};
        // The prefix leaves 8 of 10 columns, and its length of 2 is also the indent, so the 25
        // letters fall into pieces of 8, 8, 8 and 1.
        QTest::newRow("long word after a prefix")
            << u"abcdefghijklmnopqrstuvwxy"_s << 10 << -1 << u"1."_s
            << QStringList{u"1.abcdefgh"_s, u"  ijklmnop"_s, u"  qrstuvwx"_s, u"  y"_s};
        QTest::newRow("words move to the next line")
            << u"one two three four"_s << 9 << -1 << QString() << QStringList{u"one two"_s, u"three"_s, u"four"_s};
        QTest::newRow("runs of blanks are one gap")
            << u"  a \t  b  "_s << 10 << -1 << QString() << QStringList{u"a b"_s};
        // The indent of 7 is cut to 4, which leaves one column: "bbbb" is spread over four lines,
        // one letter on each.
        QTest::newRow("indent at the width is width - 1")
            << u"aaaa bbbb"_s << 5 << 7 << QString()
            << QStringList{u"aaaa"_s, u"    b"_s, u"    b"_s, u"    b"_s, u"    b"_s};
        // The first line fills the 14 columns exactly, so a word that ends at the width is not
        // moved down.
        QTest::newRow("indent of continuation lines")
            << u"Mijoz: Alisher Navoiy"_s << 14 << 2 << QString() << QStringList{u"Mijoz: Alisher"_s, u"  Navoiy"_s};
    }
    void wraps() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, indent);
        QFETCH(QString, prefix);
        QFETCH(QStringList, lines);
        // The table column is a plain int, so -1 stands for an absent indent and lets wrap() use
        // the prefix length.
        QCOMPARE(ReceiptLineComposer::wrap(text, width, indent < 0 ? std::nullopt : std::optional(indent), prefix),
                 lines);
    }

    void labelsAndValues_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line of the width")
            << u"Jami"_s << u"125 000 UZS"_s << 32 << QStringList{u"Jami                 125 000 UZS"_s};
        // The label alone reaches the width, so the value goes to a line of its own behind 9
        // spaces.
        QTest::newRow("label of the whole width")
            << u"abcdefghij"_s << u"5"_s << 10 << QStringList{u"abcdefghij"_s, u"         5"_s};
        // 18 + 2 characters and a space exceed 16, but the wrapped label ends in "bor", which
        // leaves room for 11 spaces and the value.
        QTest::newRow("value on the last label line")
            << u"Avvalgi balans bor"_s << u"12"_s << 16
            << QStringList{u"Avvalgi balans"_s, u"bor"_s + QString(11, u' ') + u"12"_s};
        QTest::newRow("empty value") << u"Chegirma katta"_s << QString() << 8 << QStringList{u"Chegirma"_s, u"katta"_s};
        // The value is wrapped like any text, and its short last piece is then pushed to the right
        // edge.
        QTest::newRow("blank label, long value")
            << u"  "_s << u"1234567890 12"_s << 8 << QStringList{u"12345678"_s, u"   90 12"_s};
    }
    void labelsAndValues() {
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        QCOMPARE(ReceiptLineComposer::labelValue(label, value, width), lines);
    }

    // pad() neither cuts nor wraps: 6 + 5 characters at width 8 give 12. Callers that must keep
    // the width check the fit first.
    void padJoinsWithOneSpaceWhenTooLong() {
        QCOMPARE(ReceiptLineComposer::pad(u"abcdef"_s, u"12345"_s, 8), u"abcdef 12345"_s);
        QCOMPARE(ReceiptLineComposer::pad(u"ab"_s, u"12"_s, 8), u"ab    12"_s);
    }

    void numberedLines() {
        // The two spaces make words of 10, 14 and 14 letters. Behind the 4-character prefix the
        // first two end at column 29, so the third moves down, and 18 + 9 spaces + 5 fill the 32
        // columns.
        const QString name = QString(40, u'n').replace(10, 1, u' ').replace(25, 1, u' ');
        const QStringList lines = ReceiptLineComposer::item(name, u" 1. "_s, u"9 000"_s, 32);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(u" 1. nnnnnnnnnn nnnnnnnnnnnnnn"_s));
        QVERIFY(lines[1].startsWith(u"    "_s));
        QVERIFY(lines[1].endsWith(u" 9 000"_s));
        QCOMPARE(lines[1].size(), 32);
        // No room on the last name line: the sum goes flush right on a line of its own.
        const QStringList crowded = ReceiptLineComposer::item(QString(28, u'x'), u" 1. "_s, u"9 000"_s, 32);
        // The prefix and 28 letters take the full 32 columns.
        QCOMPARE(crowded, (QStringList{u" 1. "_s + QString(28, u'x'), QString(27, u' ') + u"9 000"_s}));
    }
};

BEXLORA_TEST(ReceiptLineComposerTest)
#include "receipt_line_composer_test.moc"
