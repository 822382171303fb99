/*
 * Checks the hint's accessible name, its appearance on a tap, its timed hiding and the side on
 * which it opens. The widget tests put a real window around the trigger and wait until it is
 * exposed, so that positions are final before they are compared. Time comes from a manual clock,
 * so the five seconds pass by advancing it and not by waiting.
 */
#include "features/shop_chat/presentation/widgets/chat_info_tip.h"

#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

class ChatInfoTipTest : public QObject {
    Q_OBJECT
private slots:
    void accessibilityLabel() {
        QCOMPARE(chatInfoTipLabel({}, std::nullopt), QString());
        QCOMPARE(chatInfoTipLabel({}, u"Izoh"_s), u"Izoh"_s);
        // The second line's slot text "$" doesn't appear in the name; only the line texts and the
        // footnote do.
        QCOMPARE(chatInfoTipLabel({{0xe88e, u"Bir"_s, {}}, {0, u"Ikki"_s, u"$"_s}}, u"Izoh"_s), u"Bir. Ikki. Izoh"_s);
    }

    // A tap shows the panel below the trigger for five seconds on the window's clock.
    void tapShowsThePanelForFiveSeconds() {
        ManualClock clock;
        QWidget window;
        window.resize(400, 300);
        auto* column = new QVBoxLayout(&window);
        ChatInfoTip* tip = ChatInfoTip::icon(clock, u"Faqat taxminiy"_s, {{0xe88e, u"Qarz"_s, {}}}, &window);
        column->addWidget(tip, 0, Qt::AlignLeft | Qt::AlignTop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(tip->accessibleName(), u"Qarz. Faqat taxminiy"_s);
        // Null, not just hidden: the panel is first built on a tap.
        QCOMPARE(tip->panel(), nullptr);
        // Hovering shows nothing.
        QTest::mouseMove(tip, tip->rect().center());
        testkit::settle();
        QCOMPARE(tip->panel(), nullptr);

        QTest::mouseClick(tip, Qt::LeftButton, {}, tip->rect().center());
        QVERIFY(tip->panel() && tip->panel()->isVisible());
        // Both values are in window coordinates, since the panel is the window's child while the
        // trigger's lower edge has to be mapped there.
        QVERIFY(tip->panel()->y() >= tip->mapTo(&window, QPoint(0, tip->height())).y());
        QVERIFY(tip->panel()->width() <= ChatInfoTip::panelMaxWidth);
        const auto labels = tip->panel()->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* l : labels) {
            // Plain text format means that markup in a line would be shown literally instead of
            // being interpreted.
            QCOMPARE(l->textFormat(), Qt::PlainText);
            texts << l->text();
        }
        QVERIFY(texts.contains(u"Qarz"_s));
        QVERIFY(texts.contains(u"Faqat taxminiy"_s));

        // At 4999 ms the panel must still be there, and one more millisecond hides it, which pins
        // the limit exactly.
        clock.advance(ChatInfoTip::showMs - 1);
        QVERIFY(tip->panel()->isVisible());
        clock.advance(1);
        // The panel is still reachable here because hiding keeps it alive.
        QVERIFY(!tip->panel()->isVisible());
    }

    // Without lines the panel holds the footnote alone, and without either it is empty.
    void panelWithoutLines() {
        ManualClock clock;
        QWidget window;
        window.resize(300, 200);
        auto* column = new QVBoxLayout(&window);
        ChatInfoTip* footnoteOnly = ChatInfoTip::icon(clock, u"Izoh"_s, {}, &window);
        ChatInfoTip* bare = ChatInfoTip::icon(clock, std::nullopt, {}, &window);
        column->addWidget(footnoteOnly);
        column->addWidget(bare);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        footnoteOnly->click();
        const auto labels = footnoteOnly->panel()->findChildren<QLabel*>();
        // Exactly one label: a missing list of lines must not leave an empty row behind.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0]->text(), u"Izoh"_s);
        bare->click();
        // Even with nothing to say a tap shows the panel, just without labels, and the accessible
        // name is empty.
        QVERIFY(bare->panel()->isVisible());
        QVERIFY(bare->panel()->findChildren<QLabel*>().isEmpty());
        QCOMPARE(bare->accessibleName(), QString());
    }

    // Near the window's bottom the panel opens above the trigger.
    void opensAboveWhenNoRoomBelow() {
        ManualClock clock;
        QWidget window;
        // Only 120 high, and the stretch below pushes the trigger to the bottom, so there is no
        // room left under it for two lines.
        window.resize(300, 120);
        auto* column = new QVBoxLayout(&window);
        column->addStretch(1);
        ChatInfoTip* tip = ChatInfoTip::icon(
            clock, std::nullopt,
            {{0xe88e, u"Birinchi qator juda uzun matn bilan"_s, {}}, {0xe88e, u"Ikkinchi qator"_s, {}}}, &window);
        column->addWidget(tip, 0, Qt::AlignLeft);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tip->click();
        QVERIFY(tip->panel());
        // The panel's last row of pixels lies strictly above the trigger's top, so the two don't
        // overlap.
        QVERIFY(tip->panel()->geometry().bottom() < tip->mapTo(&window, QPoint(0, 0)).y());
    }
};

BEXLORA_TEST(ChatInfoTipTest)
#include "chat_info_tip_test.moc"
