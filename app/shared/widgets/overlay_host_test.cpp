/*
 * Exercises the in-window layer on real widgets: stacking order, the lock, dismissal, awaited
 * results, focus, page shortcuts, edge sheets, the keyboard strip and teardown. Each test function
 * builds its own window with a page and a host, opens dialogs through the host, then drives them
 * with synthetic keys and clicks or with direct calls. Some effects are checked at once and others
 * only after testkit::settle() or waitFor() has let queued events run, so the place of those calls
 * is part of what is tested. Closed dialogs delete themselves, so a test that looks at one after
 * settling holds it in a QPointer.
 */
#include "shared/widgets/overlay_host.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QLineEdit>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A dialog body with two fields and a button, enough to walk the focus around.
QWidget* formContent(QLineEdit** first = nullptr, QLineEdit** second = nullptr, QPushButton** ok = nullptr) {
    // Created without a parent because open() takes ownership of it. The widgets inside are
    // created in the order first, second, button, and Qt's tab chain follows creation order, which
    // the focus test relies on.
    auto* w = new QWidget();
    auto* column = new QVBoxLayout(w);
    auto* a = new QLineEdit(w);
    a->setObjectName(u"first"_s);
    auto* b = new QLineEdit(w);
    b->setObjectName(u"second"_s);
    auto* button = new AppButton(u"OK"_s, AppButton::Variant::Filled, w);
    column->addWidget(a);
    column->addWidget(b);
    column->addWidget(button);
    if (first) *first = a;
    if (second) *second = b;
    if (ok) *ok = button;
    return w;
}
}  // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the one it is named after. The fixture is a local of the test, so every row starts with a fresh
// window.
class OverlayHostTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The lookup has to work from a widget nested two levels below the page, from the window
    // itself and from inside a dialog's content.
    void everyWidgetFindsTheHostOfItsWindow() {
        widgettest::HostFixture f;
        auto* deep = new QWidget(new QWidget(f.page));
        QCOMPARE(OverlayHost::of(deep), f.host);
        QCOMPARE(OverlayHost::of(f.window.get()), f.host);
        OverlayDialog* d = f.host->open(formContent());
        QCOMPARE(OverlayHost::of(d->content()), f.host);
        // Clocks are compared by address, since the host must hand out the very clock it was
        // given; the cast only gives both sides of QCOMPARE the same pointer type.
        QCOMPARE(&OverlayHost::clockFor(deep), static_cast<Clock*>(&f.clock));

        QWidget elsewhere;
        QCOMPARE(OverlayHost::of(&elsewhere), nullptr);
        QCOMPARE(OverlayHost::of(nullptr), nullptr);
        // Without a host the lookup falls back to the system clock, so callers always get a usable
        // reference.
        QCOMPARE(&OverlayHost::clockFor(&elsewhere), &Clock::system());
    }

    void layersStackInTheirOrder() {
        widgettest::HostFixture f;
        auto* lock = new QWidget();
        lock->setObjectName(u"lock"_s);
        auto* keyboard = new QWidget();
        keyboard->setGeometry(0, 600, 1280, 200);
        // Filled in the wrong order on purpose: the stack does not depend on it.
        f.host->setKeyboardWidget(keyboard);
        keyboard->show();
        f.host->setLockWidget(lock);
        showError(f.page, u"xato"_s);
        OverlayDialog* dialog = f.host->open(formContent());
        // A page added later still stays under the layer.
        auto* latePage = new QWidget(f.window.get());
        // A new child is appended last among its siblings, which puts it on top. The host
        // therefore has to restack when the window gains a child, or this page would hide the
        // dialog.
        latePage->setGeometry(f.window->rect());
        latePage->show();
        testkit::settle();

        const QObjectList order = f.window->children();
        // Qt keeps sibling widgets in children() in stacking order, bottom to top, so a larger
        // index means nearer to the viewer.
        auto z = [&](QObject* o) { return order.indexOf(o); };
        QVERIFY(z(latePage) < z(dialog));
        QVERIFY(z(f.page) < z(dialog));
        QVERIFY(z(dialog) < z(f.host->toast()));
        QVERIFY(z(f.host->toast()) < z(lock));
        QVERIFY(z(lock) < z(keyboard));
        // The keyboard takes rows 600 to 799, so y = 700 hits it although the lock fills the
        // window, while y = 100 lies above it and finds the lock.
        QCOMPARE(f.window->childAt(QPoint(640, 700)), keyboard);
        QCOMPARE(f.window->childAt(QPoint(640, 100)), lock);

        // Under the lock even the dialog is covered; the keyboard never is.
        QVERIFY(f.host->isCovered(dialog->content()));
        QVERIFY(f.host->isCovered(f.page));
        QVERIFY(!f.host->isCovered(keyboard));
        f.host->setLockWidget(nullptr);
        // With the lock gone the dialog is the topmost modal layer: it still covers the page but
        // not its own content.
        QVERIFY(!f.host->isCovered(dialog->content()));
        QVERIFY(f.host->isCovered(f.page));
    }

    // Nothing under the lock can be used, also what opens while it is shown; clearing the lock
    // gives back exactly what it took.
    void theLockDisablesWhatLiesUnderIt() {
        widgettest::HostFixture f;
        auto* field = f.setContent(new QLineEdit());
        auto* keyboard = new QWidget();
        f.host->setKeyboardWidget(keyboard);
        // Disabled before the lock comes, so it must stay disabled afterwards. Enabling every
        // child on unlock would pass the other checks and fail on this one.
        auto* alreadyOff = new QWidget(f.window.get());
        alreadyOff->setEnabled(false);
        OverlayDialog* before = f.host->open(formContent());
        f.host->setLockWidget(new QWidget());
        // Opened while the lock is already set, so disabling only what exists at the moment of
        // locking is not enough.
        OverlayDialog* during = f.host->open(formContent());
        testkit::settle();
        QVERIFY(!field->isEnabled());
        QVERIFY(!before->isEnabled());
        QVERIFY(!during->isEnabled());
        QVERIFY(keyboard->isEnabled());
        QVERIFY(f.host->lockWidget()->isEnabled());

        f.host->setLockWidget(nullptr);
        QVERIFY(field->isEnabled());
        QVERIFY(before->isEnabled());
        QVERIFY(during->isEnabled());
        QVERIFY(!alreadyOff->isEnabled());
    }

    void dismissalFollowsTheOptions_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Esc, dismissible") << true << u"esc"_s << true;
        QTest::newRow("click outside, dismissible") << true << u"outside"_s << true;
        QTest::newRow("click on the frame") << true << u"frame"_s << false;
        QTest::newRow("Esc, not dismissible") << false << u"esc"_s << false;
        QTest::newRow("click outside, not dismissible") << false << u"outside"_s << false;
    }
    void dismissalFollowsTheOptions() {
        QFETCH(bool, dismissible);
        QFETCH(QString, action);
        QFETCH(bool, closes);
        widgettest::HostFixture f;
        DialogOptions options;
        options.dismissible = dismissible;
        OverlayDialog* d = f.host->open(formContent(), options);
        std::optional<QVariant> finished;
        connect(d, &OverlayDialog::finished, this, [&](const QVariant& v) { finished = v; });
        testkit::settle();
        // The frame is centred over the window.
        QCOMPARE(d->frame()->geometry().center(), f.window->rect().center());

        // Esc goes to the focused widget inside the dialog and has to travel up to it unhandled.
        // Both clicks use the point (4, 4), but in different coordinates: on the scrim it is the
        // window's corner, far from the centred frame, and on the frame it is just inside the
        // frame's own corner.
        if (action == u"esc")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (action == u"outside")
            overlaytest::clickOutside(d);
        else
            QTest::mouseClick(d->frame(), Qt::LeftButton, {}, QPoint(4, 4));
        testkit::settle();

        // Two things are told apart here: an empty optional means the signal never came, while an
        // optional holding an invalid QVariant means the dialog closed by dismissal.
        QCOMPARE(finished.has_value(), closes);
        if (closes) QVERIFY(!finished->isValid());
        QCOMPARE(f.host->dialogs().isEmpty(), closes);
    }

    void theResultIsAwaitable() {
        widgettest::HostFixture f;
        OverlayDialog* d = f.host->open(formContent());
        std::optional<QVariant> got;
        // The pointer is a parameter rather than a capture, because parameters are copied into the
        // coroutine's frame and outlive the lambda call.
        auto wait = [](QPointer<OverlayDialog> dialog) -> QCoro::Task<QVariant> {
            const QVariant v = co_await dialog->result();
            co_return v;
        };
        QCoro::connect(wait(d), f.window.get(), [&](const QVariant& v) { got = v; });
        d->done(u"chosen"_s);
        // The second call must change nothing: the waiter resumes later from the event loop, and
        // by then a result that could be overwritten would read "too late".
        d->done(u"too late"_s);
        QVERIFY(testkit::waitFor([&] { return got.has_value(); }));
        QCOMPARE(got->toString(), u"chosen"_s);

        // A dialog destroyed while open counts as dismissed.
        got.reset();
        OverlayDialog* doomed = f.host->open(formContent());
        // A QCoro task starts running at once, so the coroutine is already suspended on the result
        // when the dialog is deleted on the next line.
        QCoro::connect(wait(doomed), f.window.get(), [&](const QVariant& v) { got = v; });
        delete doomed;
        QVERIFY(testkit::waitFor([&] { return got.has_value(); }));
        QVERIFY(!got->isValid());
        QVERIFY(f.host->dialogs().isEmpty());
    }

    void theFocusStaysInsideAndComesBack() {
        widgettest::HostFixture f;
        auto* pageField = f.setContent(new QLineEdit());
        pageField->setFocus();
        QLineEdit* first = nullptr;
        QLineEdit* second = nullptr;
        QPushButton* ok = nullptr;
        OverlayDialog* d = f.host->open(formContent(&first, &second, &ok));
        QCOMPARE(QApplication::focusWidget(), first);

        // Tab walks the dialog and wraps around inside it, both ways.
        const QList<QWidget*> forward{second, ok, first};
        // Starting from first, three Tabs give second, ok and first again, the last step being the
        // wrap. Shift+Tab from first then has to wrap the other way, to ok.
        for (QWidget* expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), ok);

        // Focus sent under the dialog is taken back.
        pageField->setFocus();
        QVERIFY(d->isAncestorOf(QApplication::focusWidget()));
        // Keys do not leak to the page.
        QTest::keyClicks(QApplication::focusWidget(), u"abc"_s);
        QCOMPARE(pageField->text(), QString());

        d->done(true);
        // Checked without settling: the focus must be back by the time done() returns.
        QCOMPARE(QApplication::focusWidget(), pageField);
    }

    void stackedDialogsReturnTheFocusInTurn() {
        widgettest::HostFixture f;
        auto* pageField = f.setContent(new QLineEdit());
        pageField->setFocus();
        QLineEdit* lowerFirst = nullptr;
        OverlayDialog* lower = f.host->open(formContent(&lowerFirst));
        OverlayDialog* upper = f.host->open(formContent());
        // Each dialog remembers the focus it took over, so closing from the top down unwinds it:
        // upper returns it to the lower dialog's field, lower to the page.
        QVERIFY(f.host->isCovered(lower->content()));
        QCOMPARE(f.host->dialogs(), (QList<OverlayDialog*>{lower, upper}));
        upper->dismiss();
        QCOMPARE(QApplication::focusWidget(), lowerFirst);
        lower->dismiss();
        QCOMPARE(QApplication::focusWidget(), pageField);
    }

    void pageShortcutsAreSilentUnderADialog_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("Enter") << QKeySequence(Qt::Key_Return);
        QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
    }
    void pageShortcutsAreSilentUnderADialog() {
        QFETCH(QKeySequence, key);
        widgettest::HostFixture f;
        int fired = 0;
        // A QShortcut is active for its whole window by default, and the dialog lives in that same
        // window, so without the host's filtering the page's shortcut would fire here.
        auto* shortcut = new QShortcut(key, f.page);
        connect(shortcut, &QShortcut::activated, this, [&] { ++fired; });
        QPushButton* ok = nullptr;
        QPointer<OverlayDialog> d = f.host->open(formContent(nullptr, nullptr, &ok));
        int okClicks = 0;
        connect(ok, &QPushButton::clicked, this, [&] { ++okClicks; });
        ok->setFocus();

        const QKeyCombination k = key[0];
        QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
        testkit::settle();
        QCOMPARE(fired, 0);
        // The key went to the dialog instead: Enter pressed its button, Esc dismissed it.
        if (k.key() == Qt::Key_Return) QCOMPARE(okClicks, 1);
        if (k.key() == Qt::Key_Escape) QVERIFY(d.isNull() || d->isFinished());

        if (d) d->dismiss();
        testkit::settle();
        QTest::keyClick(f.window.get(), k.key(), k.keyboardModifiers());
        // The count is a running total: 1 means the press under the dialog was swallowed and the
        // shortcut works again once the dialog has gone.
        QCOMPARE(fired, 1);
    }

    void aSheetSitsAtItsEdge() {
        widgettest::HostFixture f;
        DialogOptions options;
        options.alignment = Qt::AlignBottom | Qt::AlignHCenter;
        // A width of -1 makes the frame span the whole window, past the default maxWidth of 560.
        // The margin of 0 is needed too, as it is the least distance kept from the window's edges.
        options.width = -1;
        options.margin = 0;
        OverlayDialog* d = f.host->open(formContent(), options);
        testkit::settle();
        QCOMPARE(d->frame()->geometry().bottom(), f.window->rect().bottom());
        QCOMPARE(d->frame()->width(), f.window->width());
        // It follows the window's size.
        f.window->resize(1100, 700);
        testkit::settle();
        QCOMPARE(d->geometry(), f.window->rect());
        QCOMPARE(d->frame()->width(), 1100);
    }

    void theDockedKeyboardsStripIsKeptClear() {
        widgettest::HostFixture f;
        auto* keyboard = new QWidget();
        f.host->setKeyboardWidget(keyboard);
        keyboard->setGeometry(0, 560, 1280, 240);
        keyboard->show();
        // The reserve is set apart from the keyboard's own geometry. With 240 reserved, the 800
        // high window leaves 560 for page and dialog; after the resize to 700 it leaves 460.
        f.host->setKeyboardReserve(240);
        OverlayDialog* d = f.host->open(formContent());
        showError(f.page, u"xato"_s);
        testkit::settle();
        QCOMPARE(f.page->geometry(), QRect(0, 0, 1280, 560));
        QCOMPARE(d->geometry(), QRect(0, 0, 1280, 560));
        // QRect::bottom() is the last row inside the rectangle, so the lowest row allowed for the
        // toast is 559.
        QVERIFY(f.host->toast()->geometry().bottom() < 560);
        // It follows the window, and gives the area back when the keyboard goes.
        f.window->resize(1100, 700);
        testkit::settle();
        QCOMPARE(d->geometry(), QRect(0, 0, 1100, 460));
        f.host->setKeyboardReserve(0);
        testkit::settle();
        QCOMPARE(f.page->geometry(), QRect(0, 0, 1100, 700));
        QCOMPARE(d->geometry(), QRect(0, 0, 1100, 700));
    }

    void theHostGoesWithItsWindow() {
        auto f = std::make_unique<widgettest::HostFixture>();
        QPointer<OverlayDialog> d = f->host->open(formContent());
        showSuccess(f->page, u"ok"_s);
        // Destroying the window deletes its child widgets synchronously, so the dialog is gone
        // without settling.
        f->window.reset();
        QVERIFY(d.isNull());
        // And a host removed on its own takes its layer along.
        widgettest::HostFixture g;
        QPointer<OverlayDialog> e = g.host->open(formContent());
        // Here the window stays alive and the dialog is the window's child, so Qt's ownership
        // would not remove it; the host has to do so itself.
        delete g.host;
        testkit::settle();
        QVERIFY(e.isNull());
    }
};

// The moc include after this line is needed because a Q_OBJECT class is defined in a source file,
// and it must come after the class definition.
BEXLORA_TEST(OverlayHostTest)
#include "overlay_host_test.moc"
