/*
 * Checks the cut at and around the limit. Every row uses a limit of 5, so a text that is too long
 * keeps at most 4 units before the ellipsis; the second test takes the default limit to a text of
 * ten million characters.
 */
#include "shared/format/display_text.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace format;

class DisplayTextTest : public QObject {
    Q_OBJECT
private slots:
    void longTextsAreCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("shown");
        const QString smile = u"\U0001F600"_s;  // one character in two UTF-16 units
        QTest::newRow("short") << u"Tea"_s << qsizetype(5) << u"Tea"_s;
        QTest::newRow("empty") << QString() << qsizetype(5) << QString();
        QTest::newRow("exactly at the limit") << u"abcde"_s << qsizetype(5) << u"abcde"_s;
        QTest::newRow("one over") << u"abcdef"_s << qsizetype(5) << u"abcd…"_s;
        // The pair fills units 3 and 4, so the cut at 4 would split it and moves back to 3; the
        // result is one unit under the limit.
        QTest::newRow("pair at the cut stays whole") << (u"abc"_s + smile + u"xyz"_s) << qsizetype(5) << u"abc…"_s;
        // Here the pair fills units 2 and 3 and ends right at the cut.
        QTest::newRow("pair before the cut is kept")
            << (u"ab"_s + smile + u"xyz"_s) << qsizetype(5) << (u"ab"_s + smile + u"…"_s);
        QTest::newRow("line breaks are kept") << u"a\nb\nc"_s << qsizetype(5) << u"a\nb\nc"_s;
        // The CR is unit 3 and the LF unit 4, so both are dropped.
        QTest::newRow("CR LF at the cut stays whole") << u"abc\r\nxyz"_s << qsizetype(5) << u"abc…"_s;
        QTest::newRow("a line break before the cut stays") << u"ab\ncdef"_s << qsizetype(5) << u"ab\nc…"_s;
    }
    void longTextsAreCut() {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, shown);
        QCOMPARE(displayText(text, limit), shown);
    }

    // The default limit: a 10 MB name comes out at the limit, its head unchanged.
    void hugeNameComesOutAtTheDefaultLimit() {
        const QString name = u"Product "_s + QString(10'000'000, u'x');
        const QString shown = displayText(name);
        // Exactly 199 units and the ellipsis, since no pair lies at the cut.
        QCOMPARE(shown.size(), displayTextLimit);
        QVERIFY(shown.startsWith(u"Product xxx"_s));
        QVERIFY(shown.endsWith(u'…'));
        QCOMPARE(displayText(name.left(displayTextLimit)), name.left(displayTextLimit));
    }
};

BEXLORA_TEST(DisplayTextTest)
#include "display_text_test.moc"
