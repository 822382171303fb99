/*
 * Tests the error panel, then a handful of other shared widgets: the button's busy state, the
 * clickable card, the empty state and the spinner. Most tests put a widget into a HostFixture,
 * drive it with simulated input and read back its public state or geometry. Tests that measure or
 * photograph a widget settle the event loop first, since layouts are applied late.
 */
#include "shared/widgets/error_view.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

class ErrorViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test runs this after each test function and each data row. Language and theme are global,
    // so without the reset one test's choice would leak into the next.
    void cleanup() {
        l10n::setLanguage(u"uz");
        AppTheme::apply(Brightness::Light);
    }

    void retryCallsBack() {
        widgettest::HostFixture f;
        int retries = 0;
        auto* view = f.setContent(new ErrorView(u"Server javob bermadi"_s, [&] { ++retries; }));
        QVERIFY(view->retryButton()->isEnabled());
        QTest::mouseClick(view->retryButton(), Qt::LeftButton);
        QTest::mouseClick(view->retryButton(), Qt::LeftButton);
        // Two clicks give two calls: a retry neither uses up the callback nor disables the button.
        QCOMPARE(retries, 2);

        // Clearing the callback on a live view must disable the button at once, as if the view had
        // been built without one.
        view->setOnRetry({});
        QVERIFY(!view->retryButton()->isEnabled());
    }

    void withoutACallbackRetryIsDisabled() {
        widgettest::HostFixture f;
        // The message carries markup on purpose: it must come back with its tags and be shown as
        // plain text, not in italics.
        auto* view = f.setContent(new ErrorView(u"<i>Xatolik</i>"_s));
        QVERIFY(view->retryButton()->isVisible());
        QVERIFY(!view->retryButton()->isEnabled());
        QTest::mouseClick(view->retryButton(), Qt::LeftButton);  // nothing to call, nothing breaks
        QCOMPARE(view->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(view->message(), u"<i>Xatolik</i>"_s);
    }

    void theRetryLabelFollowsTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("uz") << u"uz"_s << u"Qayta urinish"_s;
        QTest::newRow("ru") << u"ru"_s << u"Попробовать снова"_s;
        QTest::newRow("other falls back to uz") << u"en"_s << u"Qayta urinish"_s;
    }
    void theRetryLabelFollowsTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, label);
        widgettest::HostFixture f;
        auto* view = f.setContent(new ErrorView(u"x"_s, [] {}));
        // Russian is set first so that the rows ending in Uzbek see a real change while the view
        // is shown. In the "ru" row the second call repeats the language and the label must stay.
        l10n::setLanguage(u"ru");
        l10n::setLanguage(language);  // switched while shown
        QCOMPARE(view->retryButton()->text(), label);
        // A view built afterwards starts in the language too.
        ErrorView fresh(u"x"_s);
        QCOMPARE(fresh.retryButton()->text(), label);
    }

    void theIconUsesTheErrorColourOfTheTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theIconUsesTheErrorColourOfTheTheme() {
        QFETCH(bool, dark);
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        widgettest::HostFixture f(QSize(1280, 800));
        auto* view = f.setContent(new ErrorView(
            u"Ma'lumotlarni yuklab bo'lmadi. Internet aloqasini tekshirib, qaytadan urinib ko'ring."_s, [] {}));
        // The geometry below is valid only after the pending layout work has run.
        testkit::settle();
        QCOMPARE(view->icon()->pixelSize(), 36);
        // The first comparison ties the icon to the theme in effect. The second pins the two
        // actual colours, so a palette that returned the same wrong value to both sides would
        // still be noticed.
        QCOMPARE(view->icon()->currentColor(), AppColors::errorColor());
        QCOMPARE(view->icon()->currentColor(), QColor(dark ? 0xFF7B72 : 0xF04438));
        // Icon, message and button stand in one centred column.
        const int centre = view->width() / 2;
        // One pixel of slack covers integer rounding. In a view 1280 wide, a 36 pixel icon at x =
        // 622 has its centre at (622 + 657) / 2 = 639, while 1280 / 2 is 640.
        for (QWidget* w : QList<QWidget*>{view->icon(), view->messageLabel(), view->retryButton()})
            QVERIFY2(std::abs(w->geometry().center().x() - centre) <= 1, qPrintable(w->metaObject()->className()));
        // A long message wraps onto more lines and none of them is cut off.
        QLabel* message = view->messageLabel();
        QVERIFY(message->height() >= message->heightForWidth(message->width()));
        // More than one and a half times the font height means that at least two lines are shown,
        // so the wrapping really took place.
        QVERIFY(message->height() > message->fontMetrics().height() * 3 / 2);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. An icon at y =
        // 100 with height 36 has bottom 135; a message starting at 144 gives 144 - 135 - 1 = 8.
        QCOMPARE(message->geometry().top() - view->icon()->geometry().bottom() - 1, 8);
        QCOMPARE(view->retryButton()->geometry().top() - view->messageLabel()->geometry().bottom() - 1, 12);
        QVERIFY(
            !testkit::saveScreenshot(f.window.get(), dark ? u"error_view_dark"_s : u"error_view_light"_s).isEmpty());
    }
};

class SharedWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void aBusyButtonShowsTheMarkAndTakesNoClicks_data() {
        // The variant travels as an int, which Qt Test can store without registering the enum as a
        // metatype. It is cast back when the button is built.
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("whiteMark");
        QTest::newRow("filled") << int(AppButton::Variant::Filled) << true;
        QTest::newRow("danger") << int(AppButton::Variant::Danger) << true;
        QTest::newRow("outlined") << int(AppButton::Variant::Outlined) << false;
    }
    void aBusyButtonShowsTheMarkAndTakesNoClicks() {
        QFETCH(int, variant);
        QFETCH(bool, whiteMark);
        widgettest::HostFixture f;
        auto* button = f.setContent(new AppButton(u"Saqlash"_s, AppButton::Variant(variant)));
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        testkit::settle();
        // Kept to show that going busy does not resize the button, which would shift the widgets
        // around it.
        const QSize before = button->size();
        QVERIFY(button->height() >= 44);

        button->setBusy(true);
        testkit::settle();
        QVERIFY(button->progress()->isVisible());
        QCOMPARE(button->progress()->size(), QSize(20, 20));
        QCOMPARE(button->progress()->geometry().center(), button->rect().center());
        // The mark is white on the two coloured buttons and takes the primary colour on the
        // outlined one, where white would not stand out in the light theme.
        QCOMPARE(button->progress()->currentColor(), whiteMark ? QColor(Qt::white) : AppColors::primaryColor());
        QCOMPARE(button->size(), before);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 0);

        button->setBusy(false);
        QVERIFY(!button->progress()->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // Leaving the busy state must restore the earlier enabled state, not simply enable the button.
    // Otherwise a finished request would unlock a button that its page had disabled.
    void aButtonDisabledBeforeBusyStaysDisabledAfter() {
        AppButton button(u"OK"_s, AppButton::Variant::Filled);
        button.setEnabled(false);
        button.setBusy(true);
        button.setBusy(false);
        QVERIFY(!button.isEnabled());
    }

    void aClickableCardEmitsClicked() {
        widgettest::HostFixture f;
        auto* card = f.setContent(new CardFrame());
        card->body()->addWidget(new QLabel(u"Mijozlar"_s));
        int clicks = 0;
        connect(card, &CardFrame::clicked, this, [&] { ++clicks; });
        // A card is not clickable by default, so this first click must not be counted.
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(clicks, 0);
        card->setClickable(true);
        QTest::mouseClick(card, Qt::LeftButton);
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Space);
        // One click by mouse and one by the Space key; a clickable card has to work from the
        // keyboard too.
        QCOMPARE(clicks, 2);
    }

    void anEmptyStateOffersItsAction() {
        widgettest::HostFixture f;
        auto* empty = f.setContent(new EmptyState(icons::inbox, u"Hozircha mijozlar yo'q"_s));
        testkit::settle();
        // No action has been set yet, so the button exists but stays hidden.
        QVERIFY(!empty->actionButton()->isVisible());
        int taps = 0;
        empty->setMessage(u"Birinchi mijozni qo'shing"_s);
        empty->setAction(u"Mijoz qo'shish"_s, [&] { ++taps; });
        testkit::settle();
        QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        QVERIFY(!testkit::saveScreenshot(f.window.get(), u"empty_state"_s).isEmpty());
    }

    // On the fixture's manual clock the spinner must leave nothing pending; a repeating tick would
    // show up in pendingCount.
    void aSpinnerOnAManualClockDrawsWithoutTicking() {
        widgettest::HostFixture f;
        auto* spinner = f.setContent(new Spinner());
        testkit::settle();
        QVERIFY(spinner->isVisible());
        QVERIFY(!spinner->isAnimating());
        QCOMPARE(f.clock.pendingCount(), 0);
    }
};

BEXLORA_TEST(ErrorViewTest)
BEXLORA_TEST(SharedWidgetsTest)
#include "error_view_test.moc"
