/*
 * Checks how ColumnRowDelegate::shownLines() cuts a text to a given number of lines. A data table
 * supplies a text, a line limit and a sample whose measured width becomes the cell width, so the
 * cases follow the font's real metrics instead of fixed pixels. One test covers texts that must be
 * cut, the other a text that fits.
 */
#include "features/client_profile/presentation/column_row_delegate.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"
#include "theme/fonts.h"

#include <QtGui/QFontMetrics>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class ColumnRowDelegateTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test; font metrics need an application object to
    // exist.
    void initTestCase() { widgettest::prepareApplication(); }

    // A cell cut after its last line runs on from where that line starts: the words at the break
    // keep their space ("Qarz muddati yaqin…", never "Qarz muddatiyaqin…").
    void aCutCellKeepsTheSpaceAtItsBreak_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("room");  // the width: this text's and a little more
        QTest::addColumn<QStringList>("shownStarts");
        QTest::newRow("one line") << u"Qarz muddati yaqinlashmoqda eslatma"_s << 1 << u"Qarz muddati yaq"_s
                                  << QStringList{u"Qarz muddati y"_s};
        QTest::newRow("two lines") << u"Qarz muddati yaqinlashmoqda eslatma bugun"_s << 2 << u"yaqinlashmoqda esla"_s
                                   << QStringList{u"Qarz muddati"_s, u"yaqinlashmoqda e"_s};
        // The newline has to come out as a space, since both words share the single line.
        QTest::newRow("a line break on one line") << u"Qarz muddati\nyaqinlashmoqda eslatma"_s << 1
                                                  << u"Qarz muddati yaq"_s << QStringList{u"Qarz muddati y"_s};
    }
    void aCutCellKeepsTheSpaceAtItsBreak() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(QString, room);
        QFETCH(QStringList, shownStarts);
        const QFont font = theme::uiFont(14);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(room) + 4;
        const QStringList shown = ColumnRowDelegate::shownLines(text, font, width, lines);
        // A failed QCOMPARE leaves the function, so the loop can index shownStarts and last() has
        // a line to read.
        QCOMPARE(shown.size(), shownStarts.size());
        for (qsizetype i = 0; i < shown.size(); ++i)
            QVERIFY2(shown[i].startsWith(shownStarts[i]), qPrintable(shown[i]));
        QVERIFY(shown.last().endsWith(u'…'));
        // The ellipsis counts towards the width too.
        for (const QString& line : shown) QVERIFY(metrics.horizontalAdvance(line) <= width);
    }

    void aTextThatFitsIsShownWhole() {
        const QFont font = theme::uiFont(14);
        QCOMPARE(ColumnRowDelegate::shownLines(u"Qarz muddati"_s, font, 400, 2), QStringList{u"Qarz muddati"_s});
    }
};

BEXLORA_TEST(ColumnRowDelegateTest)
#include "column_row_delegate_test.moc"
