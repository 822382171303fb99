/*
 * Tests toasts, the confirmation dialog and the loader through the real overlay host of a test
 * window. Time comes from the fixture's manual clock, so expiry can be checked to the millisecond
 * and the awaited actions finish when the test advances it. Coroutines are started with
 * QCoro::connect and report into an optional, which tells "no answer yet" from an answer of false
 * or failure. Tests that look at pixels, geometry or screenshots settle the event loop beforehand.
 */
#include "shared/widgets/feedback.h"

#include "core/network/api_result.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtWidgets/QLineEdit>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// Renders the widget into an image and reads one pixel. The point is in image pixels, which match
// widget coordinates at a device pixel ratio of 1.
QColor pixelAt(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }

// Compares channel by channel and ignores alpha. With the default tolerance a red of 0x17 matches
// 0x1D, which is 6 away, but not 0x1E.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
}  // namespace

// Covers the life of a toast: what it replaces, how long it stays, what a click does and where it
// is drawn.
class ToastTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void aSecondToastReplacesTheFirst_data() {
        QTest::addColumn<bool>("firstIsError");
        QTest::addColumn<bool>("secondIsError");
        QTest::newRow("error then error") << true << true;
        QTest::newRow("success then error") << false << true;
        QTest::newRow("error then success") << true << false;
    }
    void aSecondToastReplacesTheFirst() {
        QFETCH(bool, firstIsError);
        QFETCH(bool, secondIsError);
        widgettest::HostFixture f;
        auto show = [&](bool error, const QString& text) {
            if (error)
                showError(f.page, text);
            else
                showSuccess(f.page, text);
        };
        // The second toast follows without a pause, so it must take the place of one that is still
        // showing.
        show(firstIsError, u"Birinchi"_s);
        show(secondIsError, u"Ikkinchi xabar"_s);
        testkit::settle();
        QCOMPARE(overlaytest::toastTexts(*f.host), QStringList{u"Ikkinchi xabar"_s});

        // The solid background says which kind it is.
        Toast* toast = f.host->toast();
        QVERIFY(toast);
        // The error colour comes from the palette, while the success colour is pinned as a number.
        const QColor expected = secondIsError ? AppColors::errorColor() : QColor(0x17B26A);
        // Sampled 12 pixels from the right edge at half height, to hit the background and not the
        // text.
        QVERIFY(near(pixelAt(toast, QPoint(toast->width() - 12, toast->height() / 2)), expected));
        QCOMPARE(toast->width(), Toast::preferredWidth);
        // The toast has its fixed preferred width and is centred on the window.
        QCOMPARE(toast->geometry().center().x(), f.window->rect().center().x());
    }

    void toastsOnScreen() {
        widgettest::HostFixture f;
        auto* field = f.setContent(new QLineEdit());
        field->setPlaceholderText(u"Mijoz ismi"_s);
        // Settling between the two toasts lets the first be drawn and saved before the second
        // replaces it. The longer error text also shows how a toast handles a message that needs
        // more room.
        showSuccess(f.page, u"Mijoz saqlandi"_s);
        testkit::settle();
        QVERIFY(!testkit::saveScreenshot(f.window.get(), u"toast_success"_s).isEmpty());
        showError(f.page, u"Internetga ulanib bo'lmadi. Tarmoqni tekshirib, qaytadan urinib ko'ring"_s);
        testkit::settle();
        QVERIFY(!testkit::saveScreenshot(f.window.get(), u"toast_error"_s).isEmpty());
    }

    void withoutAHostNothingIsShown_data() {
        QTest::addColumn<bool>("nullContext");
        QTest::newRow("no context") << true;
        QTest::newRow("detached widget") << false;
    }
    void withoutAHostNothingIsShown() {
        QFETCH(bool, nullContext);
        // A second window with a working host stands by, to prove that the lookup does not reach
        // for any host it can find.
        widgettest::HostFixture other;
        QWidget detached;
        QWidget* context = nullContext ? nullptr : &detached;
        showSuccess(context, u"ok"_s);
        showError(context, u"fail"_s);
        testkit::settle();
        QVERIFY(detached.findChildren<Toast*>().isEmpty());
        // Another window's host is no fallback.
        QVERIFY(overlaytest::visibleToasts(*other.host).isEmpty());
    }

    void aToastHidesAfterItsTime() {
        widgettest::HostFixture f;
        showError(f.page, u"A"_s);
        // The first toast is 3000 ms old when the second replaces it, so a timer left over from
        // the first would fire early in the second one's life.
        testkit::advance(f.clock, 3000);
        showError(f.page, u"B"_s);
        // The first toast's timer must not take the second one down.
        testkit::advance(f.clock, 1500);
        QCOMPARE(overlaytest::toastTexts(*f.host), QStringList{u"B"_s});
        // The second toast is now 1500 + (toastMs - 1500 - 1) = toastMs - 1 old, the last
        // millisecond in which it must still be visible. The next step of 1 takes it down.
        testkit::advance(f.clock, OverlayHost::toastMs - 1500 - 1);
        QCOMPARE(overlaytest::toastTexts(*f.host), QStringList{u"B"_s});
        testkit::advance(f.clock, 1);
        QVERIFY(overlaytest::visibleToasts(*f.host).isEmpty());
    }

    // An undo offer stays its own time, and its action runs once and takes the toast down.
    void anActionToastRunsItsActionOnce() {
        widgettest::HostFixture f;
        int undone = 0;
        QVERIFY(showActionToast(
            f.page, u"Savat tozalandi"_s, u"Qaytarish"_s, [&undone] { ++undone; }, 5000));
        // One millisecond before the requested 5000 the toast and its button must still be there.
        testkit::advance(f.clock, 4999);
        Toast* toast = f.host->toast();
        // The checks are chained so that a missing toast fails the test here and is not
        // dereferenced below.
        QVERIFY(toast && toast->isVisible() && toast->actionButton());
        QCOMPARE(toast->actionButton()->text(), u"Qaytarish"_s);
        QTest::mouseClick(toast->actionButton(), Qt::LeftButton);
        testkit::settle();
        QCOMPARE(undone, 1);
        QVERIFY(overlaytest::visibleToasts(*f.host).isEmpty());
        // The second offer is left to expire. The counter must stay at 1, because running out of
        // time is not the same as taking the action.
        showActionToast(
            f.page, u"Savat tozalandi"_s, u"Qaytarish"_s, [&undone] { ++undone; }, 5000);
        testkit::advance(f.clock, 5000);
        QVERIFY(overlaytest::visibleToasts(*f.host).isEmpty());
        QCOMPARE(undone, 1);
    }

    void aClickHidesTheToast() {
        widgettest::HostFixture f;
        showSuccess(f.page, u"Saqlandi"_s);
        testkit::settle();
        // The click lands on the toast itself, which has no action button here; that alone must
        // dismiss it.
        QTest::mouseClick(f.host->toast(), Qt::LeftButton);
        testkit::settle();
        QVERIFY(overlaytest::visibleToasts(*f.host).isEmpty());
    }

    void aToastShowsAboveAnOpenDialog() {
        widgettest::HostFixture f;
        openConfirm(f.page, u"O'chirilsinmi?"_s);
        // The context is a widget inside the dialog, so this also checks that the host is found
        // from there.
        showError(f.host->topDialog()->content(), u"Xatolik"_s);
        testkit::settle();
        Toast* toast = f.host->toast();
        QVERIFY(toast);
        // childAt returns the topmost visible child at the point. If the dialog lay above the
        // toast, one of the dialog's widgets would come back. A label inside the toast is as good
        // as the toast itself.
        QWidget* hit = f.window->childAt(toast->geometry().center());
        QVERIFY(hit == toast || toast->isAncestorOf(hit));
    }
};

// Covers the question dialog: which way of closing gives which answer, its texts in both
// languages, its colours and where the focus starts and ends.
class ConfirmTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Language and theme are global, so they are put back after each row for the tests that
    // follow.
    void cleanup() {
        l10n::setLanguage(u"uz");
        AppTheme::apply(Brightness::Light);
    }

    void theAnswerFollowsHowTheDialogClosed_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Esc") << u"esc"_s << false;
        QTest::newRow("click outside") << u"outside"_s << false;
        QTest::newRow("cancel button") << u"cancel"_s << false;
        QTest::newRow("confirm button") << u"confirm"_s << true;
        QTest::newRow("Enter on the focused confirm button") << u"enter"_s << true;
    }
    void theAnswerFollowsHowTheDialogClosed() {
        QFETCH(QString, action);
        QFETCH(bool, expected);
        widgettest::HostFixture f;
        auto* field = f.setContent(new QLineEdit());
        // Gives the page a focused widget, so that the last check can tell whether closing the
        // dialog returns the focus.
        field->setFocus();
        QVERIFY(field->hasFocus());

        std::optional<bool> answer;
        // confirm runs up to its first suspension inside this call, which is why the dialog can be
        // looked up on the next line. The window is the receiver and outlives the dialog.
        QCoro::connect(confirm(f.page, u"Mijozni o'chirish"_s, u"Bu amalni qaytarib bo'lmaydi"_s), f.window.get(),
                       [&](bool v) { answer = v; });
        OverlayDialog* dialog = f.host->topDialog();
        QVERIFY(dialog);
        // The focus moved into the dialog.
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));

        // Keys go to the focused widget, as they would from a real keyboard. Enter therefore
        // confirms only because a non-destructive dialog starts with the focus on its confirm
        // button. In the last branch the action name builds the object name: "cancel" finds
        // "cancelButton".
        if (action == u"esc")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (action == u"outside")
            overlaytest::clickOutside(dialog);
        else if (action == u"enter")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(overlaytest::button(dialog, action + u"Button"_s), Qt::LeftButton);

        // Closing the dialog resumes the coroutine, which may take a turn of the event loop, so
        // the answer is waited for.
        QVERIFY(testkit::waitFor([&] { return answer.has_value(); }));
        QCOMPARE(*answer, expected);
        QVERIFY(f.host->dialogs().isEmpty());
        // The focus is back where it was.
        QVERIFY(field->hasFocus());
    }

    void textsFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("confirmLabel");
        QTest::addColumn<QString>("cancelText");
        QTest::addColumn<QString>("confirmText");
        QTest::newRow("uz default") << u"uz"_s << QString() << u"Bekor qilish"_s << u"Tasdiqlash"_s;
        QTest::newRow("ru default") << u"ru"_s << QString() << u"Отмена"_s << u"Подтвердить"_s;
        QTest::newRow("ru own label") << u"ru"_s << u"Удалить"_s << u"Отмена"_s << u"Удалить"_s;
        // Here the confirm label is the usual cancel text, so the cancel button must switch to
        // "Yo'q" to keep the two apart. The next row is the Russian counterpart.
        QTest::newRow("uz cancelling label") << u"uz"_s << u"Bekor qilish"_s << u"Yo'q"_s << u"Bekor qilish"_s;
        QTest::newRow("ru cancelling label") << u"ru"_s << u"Отмена"_s << u"Нет"_s << u"Отмена"_s;
    }
    void textsFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, confirmLabel);
        QFETCH(QString, cancelText);
        QFETCH(QString, confirmText);
        l10n::setLanguage(language);
        widgettest::HostFixture f;
        // Outside text is shown as it is, never as markup.
        OverlayDialog* d = openConfirm(f.page, u"<b>Ali</b>"_s, {}, confirmLabel);
        testkit::settle();
        // The title is the sole label, which also shows that an empty message adds none.
        QCOMPARE(overlaytest::labelTexts(d), QStringList{u"<b>Ali</b>"_s});
        QCOMPARE(d->findChild<QLabel*>(u"confirmTitle"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(overlaytest::button(d, u"cancelButton"_s)->text(), cancelText);
        QCOMPARE(overlaytest::button(d, u"confirmButton"_s)->text(), confirmText);

        // An open dialog follows a language switch.
        l10n::setLanguage(language == u"ru" ? u"uz" : u"ru");
        // The cancel button is checked because its text changes in each row, while a confirm label
        // of the caller's own stays. In the "uz cancelling label" row it goes from "Yo'q" to
        // "Отмена", since the label no longer equals the cancel text.
        QVERIFY(overlaytest::button(d, u"cancelButton"_s)->text() != cancelText);
    }

    void destructiveUsesTheErrorColour_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("destructive");
        QTest::newRow("light") << false << false;
        QTest::newRow("light destructive") << false << true;
        QTest::newRow("dark destructive") << true << true;
    }
    void destructiveUsesTheErrorColour() {
        QFETCH(bool, dark);
        QFETCH(bool, destructive);
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        widgettest::HostFixture f;
        OverlayDialog* d =
            openConfirm(f.page, u"Tovarni o'chirish"_s, u"Tovar ombordan o'chiriladi. Bu amalni qaytarib bo'lmaydi."_s,
                        destructive ? u"O'chirish"_s : QString(), destructive);
        testkit::settle();
        auto* button = overlaytest::button(d, u"confirmButton"_s);
        // The plain confirm button is tested in the light theme alone, so one fixed colour is
        // enough for it.
        const QColor expected = destructive ? AppColors::errorColor() : QColor(0x6938EF);
        // Sampled 5 pixels from the left edge at half height, beside the label. On failure the
        // message prints the colour that was found.
        QVERIFY2(near(pixelAt(button, QPoint(5, button->height() / 2)), expected),
                 qPrintable(pixelAt(button, QPoint(5, button->height() / 2)).name()));
        // A destructive dialog does not confirm on a stray Enter.
        QCOMPARE(QApplication::focusWidget() == button, !destructive);
        // The name is put together from the row, giving "confirm_dialog",
        // "confirm_dialog_destructive" and "confirm_dialog_destructive_dark", so no row overwrites
        // another's picture.
        const QString name =
            u"confirm_dialog"_s + (destructive ? u"_destructive"_s : QString()) + (dark ? u"_dark"_s : QString());
        QVERIFY(!testkit::saveScreenshot(f.window.get(), name).isEmpty());
    }

    // A detached widget has no host, so confirm returns false without opening or awaiting
    // anything. The caller gets an answer and is not left hanging.
    void withoutAHostTheAnswerIsNo() {
        QWidget detached;
        std::optional<bool> answer;
        QCoro::connect(confirm(&detached, u"?"_s), &detached, [&](bool v) { answer = v; });
        QVERIFY(testkit::waitFor([&] { return answer.has_value(); }));
        QCOMPARE(*answer, false);
    }
};

// Covers the loader around an awaited action: it must close whatever the outcome, close nothing
// else, and cope with its context or window disappearing first.
class WithLoadingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theLoaderClosesWhenTheActionEnds_data() {
        QTest::addColumn<QString>("outcome");
        // Chooses between the two overloads of withLoading: one takes a task that is already
        // running, the other a callable that it starts after showing the loader.
        QTest::addColumn<bool>("passTask");
        QTest::newRow("success") << u"success"_s << false;
        QTest::newRow("failure") << u"failure"_s << false;
        QTest::newRow("exception") << u"exception"_s << false;
        QTest::newRow("failure, the running task given") << u"failure"_s << true;
    }
    void theLoaderClosesWhenTheActionEnds() {
        QFETCH(QString, outcome);
        QFETCH(bool, passTask);
        widgettest::HostFixture f;
        Clock& clock = f.clock;
        // The lambda stays in a local variable because a coroutine lambda reads its captures from
        // the lambda object, which must live until the coroutine ends.
        auto action = [&clock, outcome]() -> QCoro::Task<ApiResult<int>> {
            co_await clock.sleep(1000);
            if (outcome == u"exception") throw std::runtime_error("boom");
            // A failure is an ordinary returned value, unlike the exception above, so the two
            // leave withLoading by different paths and both must close the loader.
            if (outcome == u"failure") co_return ApiFailure::networkFailure();
            co_return 42;
        };
        std::optional<ApiResult<int>> result;
        bool threw = false;
        // The exception surfaces where the task is awaited, so the try block has to sit in a
        // coroutine that awaits it.
        auto run = [&]() -> QCoro::Task<void> {
            try {
                // Both overloads return the same task type, which lets one conditional expression
                // pick between them.
                auto loading = passTask ? withLoading(f.page, action()) : withLoading(f.page, action);
                ApiResult<int> r = co_await std::move(loading);
                result = std::move(r);
            } catch (const std::runtime_error&) {
                threw = true;
            }
        };
        QCoro::connect(run(), f.window.get(), [] {});

        // The action is suspended in its sleep and the clock has not moved, so the loader is
        // already open and cannot close yet.
        QCOMPARE(f.host->dialogs().size(), 1);
        OverlayDialog* loader = f.host->topDialog();
        QVERIFY(!loader->options().dismissible);
        // Neither Esc nor a click outside closes it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : loader, Qt::Key_Escape);
        overlaytest::clickOutside(loader);
        testkit::settle();
        QCOMPARE(f.host->dialogs().size(), 1);
        // One picture of the loader is enough, so a single row takes it.
        if (outcome == u"success" && !passTask)
            QVERIFY(!testkit::saveScreenshot(f.window.get(), u"loader"_s).isEmpty());

        // Advances the manual clock until the action has ended one way or the other; waiting for
        // the result alone would not end in the exception row.
        QVERIFY(testkit::runUntil(f.clock, [&] { return result.has_value() || threw; }));
        QVERIFY(f.host->dialogs().isEmpty());
        if (outcome == u"exception") {
            QVERIFY(threw);
        } else if (outcome == u"failure") {
            QVERIFY(result->isFailure());
            QCOMPARE(result->failure(), ApiFailure::networkFailure());
        } else {
            QCOMPARE(result->data(), 42);
        }
    }

    // The context serves only to find the host when the loader opens. Deleting it midway must
    // neither stop the action nor keep the loader on screen.
    void theContextMayCloseWhileTheActionRuns() {
        widgettest::HostFixture f;
        auto* subpage = f.setContent(new QWidget());
        Clock& clock = f.clock;
        auto action = [&clock]() -> QCoro::Task<int> {
            co_await clock.sleep(500);
            co_return 7;
        };
        std::optional<int> result;
        // The window receives the result, not the subpage: a receiver that is destroyed would no
        // longer get the callback.
        QCoro::connect(withLoading(subpage, action), f.window.get(), [&](int v) { result = v; });
        QCOMPARE(f.host->dialogs().size(), 1);
        delete subpage;
        QVERIFY(testkit::runUntil(f.clock, [&] { return result.has_value(); }));
        QCOMPARE(*result, 7);
        // The loader is not left blocking the window.
        QVERIFY(f.host->dialogs().isEmpty());
    }

    void theLoaderClosesOnlyItself() {
        widgettest::HostFixture f;
        Clock& clock = f.clock;
        // A task without a value also takes the void branch of withLoading, which the other tests
        // here do not use.
        auto action = [&clock]() -> QCoro::Task<void> { co_await clock.sleep(500); };
        bool done = false;
        QCoro::connect(withLoading(f.page, action), f.window.get(), [&] { done = true; });
        OverlayDialog* loader = f.host->topDialog();
        // Opened second, so it is the top dialog when the loader ends. A loader that closed
        // whatever is on top would take this one down.
        OverlayDialog* above = openConfirm(f.page, u"Davom etilsinmi?"_s);
        QVERIFY(testkit::runUntil(f.clock, [&] { return done; }));
        QCOMPARE(f.host->dialogs(), QList<OverlayDialog*>{above});
        // The loader may have been deleted by now, so its pointer is compared but never
        // dereferenced.
        QVERIFY(loader == nullptr || !f.host->dialogs().contains(loader));
    }

    void theLoaderGoesAwayWithItsHost() {
        auto f = std::make_unique<widgettest::HostFixture>();
        Clock& clock = f->clock;
        auto action = [&clock]() -> QCoro::Task<int> {
            co_await clock.sleep(500);
            co_return 1;
        };
        std::optional<int> result;
        // Declared outside the fixture because the window, the usual receiver, is destroyed before
        // the result arrives.
        QObject receiver;
        QCoro::connect(withLoading(f->page, action), &receiver, [&](int v) { result = v; });
        // Destroys the window with its host and loader while the action sleeps. The fixture and
        // its clock live on, so the action can still finish; the loader guard then holds a null
        // pointer and its close does nothing.
        f->window.reset();
        QVERIFY(testkit::runUntil(f->clock, [&] { return result.has_value(); }));
        QCOMPARE(*result, 1);
    }
};

BEXLORA_TEST(ToastTest)
BEXLORA_TEST(ConfirmTest)
BEXLORA_TEST(WithLoadingTest)
#include "feedback_test.moc"
