// The demo's two requests between businesses as the owned shop sees them: a pending one, one
// waiting for its mapping with the mapping dialog open, and the pending one once accepted with
// its refund buttons, and the locked page after an answer that never came, at the smallest and a wide window in both languages: nothing is cut, every
// button stays reachable (build/screenshots/linked_return_*.png).
#include "devserver/demo/returns.h"
#include "features/returns/presentation/linked_return_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;
using linkedreturntest::LinkedPageRig;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Collects findings as text instead of failing, so the caller can go on to its other states. root
// is the part being searched and window the bounds; they differ when a dialog is checked, and
// window must be an ancestor of root for the mapping below to work.
QStringList linkedShotProblems(QWidget* root, QWidget* window) {
    QStringList problems =
        testkit::textFitProblems(root) + testkit::squeezedButtons(root) + testkit::widerThanTheirView(root);
    for (auto* button : root->findChildren<AppButton*>()) {
        // A hidden button has no place on the screenshot, so its geometry is left out.
        if (!button->isVisible()) continue;
        const QRect r(button->mapTo(window, QPoint(0, 0)), button->size());
        // The whole button must fit: one 100 wide at x 1200 ends at 1299, past the last column
        // 1279 of a 1280 window. A button scrolled out below the window's edge is reported too.
        if (!window->rect().contains(r)) problems << button->objectName() + u" leaves the window"_s;
    }
    return problems;
}

}  // namespace

class LinkedReturnScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void theDemoRequests_data() { testkit::addWindowRows(); }
    // Runs once for each row's window and language. The states build on one another in one rig, so
    // their order matters.
    void theDemoRequests() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // The language outlives the test, and a failed QVERIFY returns early, so a guard puts it
        // back on every way out.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        const QString size = u"%1x%2"_s.arg(window.width()).arg(window.height());
        const QSize pageSize = testkit::pageSizeIn(window);
        QStringList problems;
        // With demo as the third argument the rig signs in with 1, selects shop 1 and returns
        // before it uses the owner flag or the permissions.
        LinkedPageRig rig(true, Json::object(), true);
        l10n::setLanguage(language);

        LinkedReturnPage* page = rig.open(QString::number(devserver::demoReturnsPendingRequest), pageSize);
        QVERIFY(page->request());
        QCOMPARE(rig.buttonNames(), (QStringList{u"linked_accept"_s, u"linked_reject"_s}));
        problems << linkedShotProblems(page, rig.window.get());
        QVERIFY(
            !testkit::saveScreenshot(rig.window.get(), u"linked_return_pending_%1_%2"_s.arg(size, language)).isEmpty());

        // Accepted, it may be refunded in the currency of its total.
        QTest::mouseClick(rig.button(u"linked_accept"_s), Qt::LeftButton);
        rig.settle();
        // The first click only opens a confirmation; this one accepts.
        QTest::mouseClick(overlaytest::button(rig.dialog(), u"confirmButton"_s), Qt::LeftButton);
        rig.settle();
        QVERIFY2(page->errorText().isEmpty(), qPrintable(page->errorText()));
        QVERIFY(rig.buttonNames().contains(u"linkedRefund"_s));
        // The bounds check measures against the window, so the last action is scrolled into view
        // first.
        page->findChild<QScrollArea*>(u"linkedScroll"_s)->ensureWidgetVisible(page->actionButtons().last());
        rig.settle();
        problems << linkedShotProblems(page, rig.window.get());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"linked_return_accepted_%1_%2"_s.arg(size, language))
                     .isEmpty());
        // open() adds a page to the window's layout without removing the earlier one, so the old
        // page has to go first.
        delete page;

        page = rig.open(QString::number(devserver::demoReturnsMappingRequest), pageSize);
        QVERIFY(rig.buttonNames().contains(u"linkedMapping"_s));
        QTest::mouseClick(rig.button(u"linkedMapping"_s), Qt::LeftButton);
        rig.settle();
        auto* dialog = qobject_cast<LinkedReturnMappingDialog*>(rig.dialog()->content());
        QVERIFY(dialog);
        QVERIFY(dialog->optionCount() > 0);
        dialog->choose(0, 0);
        dialog->submit();
        rig.settle();
        // The dialog is expected to stay on top after submit(), since the check, the screenshot
        // and dismiss() all reach it through rig.dialog().
        problems << linkedShotProblems(rig.dialog(), rig.window.get());
        // The helper compares only buttons with the window, so the dialog's frame needs its own
        // check.
        const QRect frame = rig.dialog()->frame()->geometry();
        if (!rig.window->rect().contains(frame)) problems << u"the mapping dialog leaves the window"_s;
        QVERIFY(
            !testkit::saveScreenshot(rig.window.get(), u"linked_return_mapping_%1_%2"_s.arg(size, language)).isEmpty());
        rig.dialog()->dismiss();
        rig.settle();

        // A reject whose answer never comes: the page locks with its way back to the history.
        rig.service.reply("POST", linkedreturntest::actionRoute(u"reject"_s),
                          testkit::Reply::json(200, Json{{"data", Json::object()}}).after(600'000));
        QTest::mouseClick(rig.button(u"linked_reject"_s), Qt::LeftButton);
        rig.settle();
        auto* reason = qobject_cast<ReturnReasonDialog*>(rig.dialog()->content());
        QVERIFY(reason);
        reason->reasonEdit()->setPlainText(u"Hujjatda bunday qator yo‘q"_s);
        reason->submit();
        // Locked alone is not enough: the screenshot must also wait until the page is no longer
        // busy.
        QVERIFY(rig.tc->runUntil([page] { return page->isLocked() && !page->isBusy(); }));
        problems << linkedShotProblems(page, rig.window.get());
        QVERIFY(
            !testkit::saveScreenshot(rig.window.get(), u"linked_return_locked_%1_%2"_s.arg(size, language)).isEmpty());
        // Judged last, so a layout problem in one state still leaves the screenshots of all four.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(LinkedReturnScreenshotTest)
#include "linked_return_screenshot_test.moc"
