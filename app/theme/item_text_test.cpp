/*
 * Draws the same text twice, once through theme::drawKeptText and once through QPainter::drawText,
 * and requires the two pictures to be equal pixel for pixel. The table of texts, boxes and flags
 * is run under three painter directions, and each case is drawn a second time so that the stored
 * layout is tested as well as the fresh one. Two further tests check the boundary itself: the
 * flags that real labels and buttons pass must be accepted, and input outside the supported set
 * must be refused so that the caller can fall back.
 */
#include "theme/item_text.h"

#include "testkit/test_registry.h"
#include "theme/fonts.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The text drawn into a fresh picture, by drawText or from the kept layout.
// A widget's painter lays text out left to right; a picture's by the text itself.
QImage drawn(const QString& text, QRect box, int flags, Qt::LayoutDirection direction, bool kept,
             bool* taken = nullptr) {
    // A new QImage holds undefined pixels, so it is filled before drawing; otherwise two pictures
    // could differ where no text was painted.
    QImage image(QSize(320, 120), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setLayoutDirection(direction);
    p.setFont(theme::uiFont(15));
    p.setPen(Qt::black);
    if (kept) {
        // A refusal falls back to drawText, as a real caller would do, so the picture alone cannot
        // show which path ran. That is what the taken flag reports.
        const bool took = theme::drawKeptText(p, box, flags, text);
        if (taken) *taken = took;
        if (!took) p.drawText(box, flags, text);
    } else {
        p.drawText(box, flags, text);
    }
    return image;
}

}  // namespace

class KeptTextTest : public QObject {
    Q_OBJECT
private slots:
    void drawsAsDrawTextDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("flags");
        const QString line = u"Tanlanganlarni qo‘shish (64)"_s;
        const QString longer = u"Найдено: 200 · Есть похожие товары: 67 · Нужно проверить: 133"_s;
        const QRect wide(10, 10, 300, 40);
        QTest::newRow("left, centred up and down") << line << wide << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("centred") << line << wide << int(Qt::AlignCenter | Qt::TextShowMnemonic);
        QTest::newRow("right, bottom") << line << wide << int(Qt::AlignRight | Qt::AlignBottom);
        QTest::newRow("top left") << line << QRect(3, 7, 300, 17) << int(Qt::AlignLeft | Qt::AlignTop);
        // The same long text is drawn with and without TextDontClip, so both the clipped and the
        // overflowing path are compared.
        QTest::newRow("wider than its box, clipped") << longer << QRect(20, 20, 120, 30) << int(Qt::AlignCenter);
        QTest::newRow("wider, not clipped")
            << longer << QRect(20, 20, 120, 30) << int(Qt::AlignLeft | Qt::TextDontClip);
        QTest::newRow("wrapped") << longer << QRect(5, 5, 150, 110) << int(Qt::AlignLeft | Qt::TextWordWrap);
        QTest::newRow("wrapped, centred") << longer << QRect(5, 5, 150, 110) << int(Qt::AlignCenter | Qt::TextWordWrap);
        // A box 30 high cannot hold all the wrapped lines, which exercises the rule that drawing
        // stops at the first line reaching the bottom of the box.
        QTest::newRow("wrapped into a short box")
            << longer << QRect(5, 5, 150, 30) << int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
        // As a label asks, whatever the painter's direction.
        const int label =
            Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute | Qt::TextExpandTabs | Qt::TextForceLeftToRight;
        QTest::newRow("a label's line") << line << wide << label;
        QTest::newRow("a label's wrapped lines") << longer << QRect(5, 5, 150, 110) << (label | Qt::TextWordWrap);
        // The digits hold no space to break at, so this row depends on WrapAnywhere and on each
        // line being placed from the right edge.
        QTest::newRow("wrapped anywhere") << u"0123456789012345678901234567890123456789"_s << QRect(5, 5, 90, 110)
                                          << int(Qt::AlignRight | Qt::TextWrapAnywhere);
    }

    void drawsAsDrawTextDoes() {
        QFETCH(QString, text);
        QFETCH(QRect, box);
        QFETCH(int, flags);
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::LayoutDirectionAuto, Qt::RightToLeft}) {
            bool taken = false;
            const QImage kept = drawn(text, box, flags, direction, true, &taken);
            // A right-to-left painter is refused unless the flags force left to right, which only
            // the two label rows do. Without this check a refusal would pass unnoticed, as both
            // pictures would then come from drawText.
            QCOMPARE(taken, direction != Qt::RightToLeft || (flags & Qt::TextForceLeftToRight) != 0);
            QCOMPARE(kept, drawn(text, box, flags, direction, false));
            // Drawn again from the kept layout, the same.
            QCOMPARE(drawn(text, box, flags, direction, true), kept);
        }
    }

    // Labels and buttons hand the style their own flags: those must be taken on, or every
    // label lays its text out at each paint.
    void takesWhatLabelsAndButtonsAsk() {
        // Notes the flags of each text the widgets ask the style to draw, then lets the real style
        // draw it. The list is mutable because drawItemText is const.
        class Recorder : public QProxyStyle {
        public:
            mutable QList<int> flags;
            void drawItemText(QPainter* p, const QRect& r, int f, const QPalette& pal, bool enabled,
                              const QString& text, QPalette::ColorRole role) const override {
                flags << f;
                QProxyStyle::drawItemText(p, r, f, pal, enabled, text, role);
            }
        };
        // Declared before the widgets and so destroyed after them: setStyle does not take
        // ownership, and the widgets must not outlive their style.
        Recorder style;
        QLabel label(u"Saqlandi"_s);
        QLabel wrapped(u"Topilgan: 200 · O‘xshash mahsulot bor: 136"_s);
        wrapped.setWordWrap(true);
        QPushButton button(u"Qoralamani saqlash"_s);
        for (QWidget* w : std::initializer_list<QWidget*>{&label, &wrapped, &button}) {
            w->setStyle(&style);
            w->resize(w->sizeHint());
            // Grabbing renders the widget without showing it, which is enough to make it call the
            // style.
            w->grab();
        }
        QCOMPARE(style.flags.size(), 3);
        QImage image(QSize(10, 10), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        // Only the return value matters here, so the 10 by 10 image may be smaller than the box.
        for (int flags : std::as_const(style.flags))
            QVERIFY2(theme::drawKeptText(p, QRect(0, 0, 200, 40), flags, u"Saqlandi"_s),
                     qPrintable(QString::number(flags, 16)));
    }

    // What drawText changes before it lays a text out is left to it.
    void leavesWhatItDoesNotTakeOn() {
        const QRect box(0, 0, 200, 40);
        QImage image(QSize(10, 10), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        for (const QString& text : {u"&Save"_s, u"two\nlines"_s, u" spaced"_s, u"tab\tbed"_s, QString()})
            QVERIFY2(!theme::drawKeptText(p, box, Qt::AlignLeft, text), qPrintable(text));
        // These texts would pass by themselves or are refused for their tab; the flags are varied
        // to show that expanding tabs does not make a tab acceptable.
        QVERIFY(!theme::drawKeptText(p, box, Qt::AlignJustify, u"justified"_s));
        QVERIFY(!theme::drawKeptText(p, box, Qt::AlignLeft | Qt::TextExpandTabs, u"tab\tstops"_s));
        QVERIFY(!theme::drawKeptText(p, box, Qt::AlignLeft | Qt::TextForceRightToLeft, u"right to left"_s));
        // Set last, since a right-to-left painter would make the checks above succeed for the
        // wrong reason.
        p.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(!theme::drawKeptText(p, box, Qt::AlignLeft, u"right to left"_s));
    }
};

BEXLORA_TEST(KeptTextTest)
#include "item_text_test.moc"
