/*
 * Checks the clamping of long text twice for the same input: through the free function
 * linesElided, then through a ClampedLabel given the same text width. The two results must agree
 * line for line, and the label must still return its whole text.
 */
#include "shared/widgets/elided_label.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ElidedLabelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // What fits stays whole; the rest runs into the last line allowed, cut with "…".
    void linesAreClamped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        // Six repeats of 70 characters make 420, far more than three lines of 200 pixels hold, so
        // the long rows are sure to be cut.
        const QString longText =
            u"Un 25 qop, ertaga yana 10 qop olib kelamiz, omborni bo'shatib qo'ying "_s.repeated(6);
        QTest::newRow("short") << u"Un 25 qop"_s << 3 << 1 << false;
        QTest::newRow("long, three") << longText << 3 << 3 << true;
        QTest::newRow("long, two") << longText << 2 << 2 << true;
        QTest::newRow("long, one") << longText << 1 << 1 << true;
    }
    void linesAreClamped() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        const QFont font;
        const QStringList shown = linesElided(text, font, 200, maxLines);
        QCOMPARE(shown.size(), lines);
        QCOMPARE(shown.last().endsWith(u'…'), cut);
        for (const QString& line : shown) QVERIFY(QFontMetrics(font).horizontalAdvance(line) <= 200);
        if (!cut) QCOMPARE(shown.join(u' '), text);

        ClampedLabel label(maxLines);
        label.setText(text);
        // The margins come on top so that 200 pixels remain for the text, as in the linesElided
        // call. The height of 10 is arbitrary, since the height is asked through heightForWidth.
        label.resize(200 + label.contentsMargins().left() + label.contentsMargins().right(), 10);
        QCOMPARE(label.heightForWidth(label.width()), lines * label.fontMetrics().lineSpacing());
        QCOMPARE(label.shownLines(), shown);
        QCOMPARE(label.text(), text);
    }
};

BEXLORA_TEST(ElidedLabelTest)
#include "elided_label_test.moc"
