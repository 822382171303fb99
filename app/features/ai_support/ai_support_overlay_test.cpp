#include "features/ai_support/ai_support_overlay.h"
#include "core/config/env_provider.h"
#include "core/realtime/realtime_provider.h"
#include "core/storage/local_storage_provider.h"
#include "features/ai_support/ai_support_panel.h"
#include "features/ai_support/presentation/ai_support_page.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QShortcut>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <QtGui/QEnterEvent>
#include <QtWidgets/QToolTip>
#include <memory>

#include <optional>

using namespace Qt::StringLiterals;

// Wide enough for the widest window checked.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

class TestUserNotifier : public Notifier<std::optional<qint64>> {
public:
    void set(std::optional<qint64> id) { setState(id); }

protected:
    std::optional<qint64> build(Ref) override { return qint64(7); }
};

const NotifierProvider<TestUserNotifier> testUserProvider;

// A window whose whole body is the host: a page with a field, and a wide button along the
// bottom that sits under the assistant's button.
struct Rig {
    explicit Rig(QSize size = {1024, 640})
        : tc({realtimeUserProvider.overrideWith([](Ref ref) { return ref.watch(testUserProvider); }),
              storeDirectoryProvider.overrideWithValue(dir.path()),
              envProvider.overrideWith([urls = service.devUrls()](Ref) { return std::make_unique<Env>(urls); })}) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QWidget(window.get());
        host->setAttribute(Qt::WA_StyledBackground);
        layout->addWidget(host);
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        field = new QLineEdit(host);
        column->addWidget(field);
        column->addStretch(1);
        below = new QPushButton(u"below"_s, host);
        below->setFixedHeight(80);
        column->addWidget(below);
        overlay = new AiSupportOverlay(tc.container(), host);
        window->show();
        window->activateWindow();
        QWidget* w = window.get();
        QVERIFY2(QTest::qWaitFor([w] { return w->isActiveWindow(); }), "window not active");
    }

    bool isOpen() { return tc.container().read(aiSupportPanelProvider); }
    void clickButton() { QTest::mouseClick(overlay->button(), Qt::LeftButton, {}, QPoint(20, 20)); }
    // A click at p (host coordinates) through the window, so the toolkit picks the receiver.
    void clickAt(QPoint p) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, host->mapTo(window.get(), p));
    }
    // What a click at p (host coordinates) would reach.
    QWidget* under(QPoint p) { return host->childAt(p); }

    // The chat page inside the panel asks the service: a fake one, unscripted.
    ManualClock serviceClock;
    testkit::FakeService service{serviceClock};
    QTemporaryDir dir;
    testkit::TestContainer tc;
    std::unique_ptr<QWidget> window;
    QWidget* host = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* below = nullptr;
    AiSupportOverlay* overlay = nullptr;
};

}  // namespace

class AiSupportOverlayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void init() { l10n::setLanguage(u"uz"); }

    void thePanelIsPlacedByTheAreaSize_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("panel");
        QTest::newRow("1024x640") << QSize(1024, 640) << QRect(614, 72, 400, 508);
        QTest::newRow("380x800") << QSize(380, 800) << QRect(10, 72, 360, 668);
        QTest::newRow("812 high: the largest") << QSize(1024, 812) << QRect(614, 72, 400, 680);
        QTest::newRow("taller stays 680") << QSize(1024, 1000) << QRect(614, 260, 400, 680);
        QTest::newRow("h 201") << QSize(1024, 333) << QRect(614, 72, 400, 201);
        QTest::newRow("h 200: hidden") << QSize(1024, 332) << QRect();
    }
    void thePanelIsPlacedByTheAreaSize() {
        QFETCH(QSize, area);
        QFETCH(QRect, panel);
        QCOMPARE(aiSupportPanelRect(area), panel);
        QCOMPARE(aiSupportButtonRect(area), QRect(area.width() - 50, area.height() - 50, 40, 40));

        Rig rig(area);
        rig.tc.container().notifier(aiSupportPanelProvider).open();
        QCOMPARE(rig.overlay->geometry(), rig.host->rect());
        QCOMPARE(rig.overlay->panel() ? rig.overlay->panel()->geometry() : QRect(), panel);
        QCOMPARE(rig.overlay->button()->geometry(), aiSupportButtonRect(area));
    }

    // Too low a window shows only the button; growing it shows the open panel again, with a
    // new page.
    void aLowWindowHidesThePanelUntilItGrows() {
        Rig rig({1024, 640});
        rig.clickButton();
        QPointer<AiSupportPanel> first = rig.overlay->panel();
        QVERIFY(first);
        rig.window->resize(1024, 300);
        QVERIFY(!rig.overlay->panel());
        QVERIFY(rig.isOpen());
        rig.window->resize(1024, 700);
        QVERIFY(rig.overlay->panel());
        QVERIFY(rig.overlay->panel() != first.data());
        QCOMPARE(rig.overlay->panel()->geometry(), aiSupportPanelRect({1024, 700}));
    }

    void theBadgeShowsTheUnreadCountWhileClosed_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << QString() << u"AI yordamchi"_s;
        QTest::newRow("1") << 1 << u"1"_s << u"AI yordamchi, Yangi xabar (1)"_s;
        QTest::newRow("99") << 99 << u"99"_s << u"AI yordamchi, Yangi xabar (99)"_s;
        QTest::newRow("100") << 100 << u"99+"_s << u"AI yordamchi, Yangi xabar (100)"_s;
    }
    void theBadgeShowsTheUnreadCountWhileClosed() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QString, name);
        Rig rig;
        rig.tc.container().notifier(aiSupportUnreadProvider).set(count);
        QCOMPARE(rig.overlay->badge()->isVisible(), !text.isEmpty());
        if (!text.isEmpty()) QCOMPARE(rig.overlay->badge()->text(), text);
        QCOMPARE(rig.overlay->button()->accessibleName(), name);
        QCOMPARE(rig.overlay->button()->toolTip(), u"AI yordamchi"_s);
        // Opening hides the badge at once; the button then reads as the close.
        rig.clickButton();
        QVERIFY(!rig.overlay->badge()->isVisible());
        QCOMPARE(rig.overlay->button()->accessibleName(), u"Yopish (Esc)"_s);
        QCOMPARE(rig.overlay->button()->toolTip(), u"Yopish (Esc)"_s);
    }

    void theTextsFollowTheLanguage() {
        Rig rig;
        rig.tc.container().notifier(aiSupportUnreadProvider).set(3);
        l10n::setLanguage(u"ru");
        QCOMPARE(rig.overlay->button()->accessibleName(), u"AI-помощник, Новое сообщение (3)"_s);
        rig.clickButton();
        ai_support::AiSupportPage* page = rig.overlay->panel()->page();
        QCOMPARE(page->closeButton()->toolTip(), u"Закрыть (Esc)"_s);
        QCOMPARE(page->refreshButton()->toolTip(), u"Обновить"_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(page->closeButton()->toolTip(), u"Yopish (Esc)"_s);
        QCOMPARE(page->refreshButton()->toolTip(), u"Yangilash"_s);
        rig.tc.settle();
    }

    void theButtonTogglesThePanel() {
        Rig rig;
        QVERIFY(!rig.overlay->panel());
        rig.clickButton();
        QVERIFY(rig.isOpen());
        QVERIFY(rig.overlay->panel() && rig.overlay->panel()->isVisible());
        QVERIFY(rig.overlay->button()->isPanelOpen());
        rig.clickButton();
        QVERIFY(!rig.isOpen());
        QVERIFY(!rig.overlay->panel());
        // The page's close button closes it too, from inside its own click.
        rig.clickButton();
        QToolButton* close = rig.overlay->panel()->page()->closeButton();
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!rig.isOpen());
        QVERIFY(!rig.overlay->panel());
        rig.tc.settle();
    }

    // Escape inside the panel closes it, ahead of a window shortcut on the same key, and gives
    // the focus back; Escape elsewhere leaves it open.
    void escapeInThePanelClosesItAndReturnsTheFocus() {
        Rig rig;
        QShortcut windowEscape(QKeySequence(Qt::Key_Escape), rig.window.get());
        QSignalSpy fired(&windowEscape, &QShortcut::activated);
        rig.field->setFocus();
        QVERIFY(rig.field->hasFocus());
        rig.tc.container().notifier(aiSupportPanelProvider).open();
        AiSupportPanel* panel = rig.overlay->panel();
        QVERIFY(panel);
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()) || panel->hasFocus());

        // A fresh panel: the question field has the focus, and Escape there closes it.
        QVERIFY(panel->page()->input()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!rig.isOpen());
        QVERIFY(rig.field->hasFocus());
        QCOMPARE(fired.count(), 0);

        // Escape on the close button, another control inside the panel.
        rig.tc.container().notifier(aiSupportPanelProvider).open();
        rig.overlay->panel()->page()->closeButton()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!rig.isOpen());
        QVERIFY(rig.field->hasFocus());
        QCOMPARE(fired.count(), 0);

        rig.tc.container().notifier(aiSupportPanelProvider).open();
        rig.field->setFocus();
        QTest::keyClick(rig.field, Qt::Key_Escape);
        QVERIFY(rig.isOpen());
        QCOMPARE(fired.count(), 1);
        // With modifiers it is not the panel's key.
        rig.overlay->panel()->setFocus();
        QTest::keyClick(rig.overlay->panel(), Qt::Key_Escape, Qt::ShiftModifier);
        QVERIFY(rig.isOpen());
        rig.tc.settle();
    }

    // Tab never leaves the open panel; the field outside keeps its own focus chain.
    void tabStaysInsideThePanel() {
        Rig rig;
        rig.tc.container().notifier(aiSupportPanelProvider).open();
        AiSupportPanel* panel = rig.overlay->panel();
        panel->page()->closeButton()->setFocus();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
        rig.tc.settle();
    }

    // The tooltip waits 400 ms of hovering, and leaving before that shows none.
    void theTooltipComesAfter400Ms() {
        Rig rig;
        AiSupportButton* button = rig.overlay->button();
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), button->mapToGlobal(QPointF(20, 20)));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &enter);
        rig.tc.advance(399);
        QVERIFY(!QToolTip::isVisible());
        QCoreApplication::sendEvent(button, &leave);
        rig.tc.advance(10);
        QVERIFY(!QToolTip::isVisible());
        QCoreApplication::sendEvent(button, &enter);
        rig.tc.advance(400);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), u"AI yordamchi"_s);
        QCoreApplication::sendEvent(button, &leave);
        rig.tc.settle();
    }

    // A control in the button's corner (a pager's last page on a short window) is never hidden:
    // the button goes up above it, the open panel above the button, and back down when the
    // control goes. A control that moves into the corner later is kept clear the same way.
    void theButtonKeepsOffAControlInItsCorner_data() {
        // The control's size and its gap to the host's right and bottom edges.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("gap");
        QTest::newRow("a pager's last page") << QSize(32, 32) << QPoint(12, 6);
        QTest::newRow("a confirm button's end") << QSize(160, 44) << QPoint(20, 8);
    }
    void theButtonKeepsOffAControlInItsCorner() {
        QFETCH(QSize, size);
        QFETCH(QPoint, gap);
        Rig rig;
        const QRect corner = aiSupportButtonRect(rig.host->size());
        const QPoint at(rig.host->width() - gap.x() - size.width(), rig.host->height() - gap.y() - size.height());
        auto* last = new QToolButton(rig.host);
        last->setGeometry(QRect(at, size));
        last->show();
        rig.tc.settle();
        QRect b = rig.overlay->button()->geometry();
        QVERIFY2(!b.intersects(last->geometry()), qPrintable(u"%1,%2"_s.arg(b.y()).arg(last->y())));
        QCOMPARE(b.right(), corner.right());
        QCOMPARE(rig.under(last->geometry().center()), last);
        rig.clickButton();
        QVERIFY(rig.overlay->panel());
        QVERIFY(rig.overlay->panel()->geometry().bottom() < b.top());

        last->hide();
        rig.tc.settle();
        QCOMPARE(rig.overlay->button()->geometry(), corner);

        last->move(10, at.y());
        last->show();
        rig.tc.settle();
        QCOMPARE(rig.overlay->button()->geometry(), corner);
        last->move(at);
        rig.tc.settle();
        b = rig.overlay->button()->geometry();
        QVERIFY(!b.intersects(last->geometry()));
        QCOMPARE(rig.under(last->geometry().center()), last);
    }

    // Only the button and the panel take the mouse; the page under the rest of the layer stays
    // clickable, also after children are added to the host later.
    void clicksBesideTheButtonReachThePage() {
        Rig rig;
        QSignalSpy belowClicks(rig.below, &QPushButton::clicked);
        const QRect b = rig.overlay->button()->geometry();
        const QPoint beside = b.center() - QPoint(40, 0);
        QCOMPARE(rig.under(beside), rig.below);
        rig.clickAt(beside);
        QCOMPARE(belowClicks.count(), 1);
        QVERIFY(!rig.isOpen());

        QCOMPARE(rig.under(b.center()), rig.overlay->button());
        rig.clickAt(b.center());
        QVERIFY(rig.isOpen());
        QCOMPARE(belowClicks.count(), 1);

        // With the panel open, the page beside it is still reachable.
        const QRect p = rig.overlay->panel()->geometry();
        QWidget* left = rig.under(QPoint(p.left() - 20, p.center().y()));
        QVERIFY(left != rig.overlay && !rig.overlay->isAncestorOf(left));
        QVERIFY(rig.overlay->panel()->isAncestorOf(rig.under(p.center())) ||
                rig.under(p.center()) == rig.overlay->panel());

        // A page added later goes under the layer.
        auto* late = new QPushButton(u"late"_s, rig.host);
        late->setGeometry(rig.host->rect());
        late->show();
        QCOMPARE(rig.under(b.center()), rig.overlay->button());
        QCOMPARE(rig.under(beside), late);
    }

    // A sign-out or another user starts the panel closed; the same user again changes nothing.
    void anotherUserStartsClosed() {
        Rig rig;
        TestUserNotifier& user = rig.tc.container().notifier(testUserProvider);
        rig.clickButton();
        user.set(7);
        QVERIFY(rig.isOpen());
        user.set(8);
        QVERIFY(!rig.isOpen());
        QVERIFY(!rig.overlay->panel());
        rig.clickButton();
        user.set(std::nullopt);
        QVERIFY(!rig.isOpen());
        rig.tc.settle();
    }

    // The open panel, and the button with a full badge, over the smallest and a wide window in
    // both languages: nothing is cut off.
    void theOverlayShowsWhole_data() { testkit::addWindowRows(); }
    void theOverlayShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        Rig rig(window);
        const auto expectWhole = [&](const QString& name) {
            rig.tc.settle();
            testkit::settle(50);
            const QStringList problems = testkit::textFitProblems(rig.overlay);
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(
                !testkit::saveScreenshot(rig.window.get(), u"%1_%2_%3"_s.arg(name).arg(window.width()).arg(language))
                     .isEmpty());
        };
        rig.tc.container().notifier(aiSupportPanelProvider).open();
        QVERIFY(rig.overlay->panel());
        expectWhole(u"ai_support_fit_panel"_s);
        rig.tc.container().notifier(aiSupportPanelProvider).close();
        rig.tc.container().notifier(aiSupportUnreadProvider).set(120);
        expectWhole(u"ai_support_fit_badge"_s);
    }

    void screenshotOfTheOpenPanel() {
        Rig rig({1024, 640});
        rig.tc.container().notifier(aiSupportPanelProvider).open();
        rig.tc.settle();
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_support_panel_open"_s).isEmpty());
        rig.tc.container().notifier(aiSupportPanelProvider).close();
        rig.tc.container().notifier(aiSupportUnreadProvider).set(120);
        rig.tc.settle();
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_support_button_badge"_s).isEmpty());
        const QPixmap corner = rig.window->grab(QRect(924, 560, 100, 80));
        QVERIFY(corner.scaled(400, 320).save(testkit::screenshotDir() + u"/ai_support_button_badge_zoom.png"_s));
        AppTheme::apply(Brightness::Dark);
        l10n::setLanguage(u"ru");
        rig.tc.container().notifier(aiSupportPanelProvider).open();
        rig.tc.settle();
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"ai_support_panel_open_dark_ru"_s).isEmpty());
        AppTheme::apply(Brightness::Light);
    }
};

BEXLORA_TEST(AiSupportOverlayTest)
#include "ai_support_overlay_test.moc"
