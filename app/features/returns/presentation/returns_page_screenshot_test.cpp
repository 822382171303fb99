// The returns page's three tabs with rows, and the status-check card with its way out, at the
// smallest and a wide window in both languages: nothing is cut off
// (build/screenshots/returns_page_*.png).
#include "features/returns/presentation/returns_page.h"

#include "features/returns/presentation/returns_page_test_support.h"
#include "features/returns/returns_routes.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using returnspagetest::PageRig;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

class ReturnsPageScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void noTextIsCutOff_data() {
        // The rows have to fill the window, language and view columns that the test fetches by
        // name.
        testkit::addWindowRows(
            {u"actions"_s, u"requests"_s, u"history"_s, u"longHistory"_s, u"product"_s, u"pending"_s});
    }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        PageRig rig;
        l10n::setLanguage(language);
        // The language outlives the test body, and a failing QVERIFY returns early, so a guard
        // puts Uzbek back on every way out.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // Three documents come per page: the first load and two clicks show 3 + 6 = 9 rows, and
        // the fourth page still to come keeps the button there.
        rig.book->historyPages = view == u"longHistory"_s ? 4 : 2;
        rig.book->linkedRows = 4;
        rig.book->linkedPages = 2;
        if (view == u"pending"_s) {
            // The record and the refusing answer are in place before the page opens; the 422 is
            // what brings out the forget button after the check.
            rig.leaveRecord();
            rig.service.reply("POST", returnspagetest::reconcileRoute,
                              testkit::Reply::json(422, Json{{"message", "Operatsiya kaliti topilmadi"}}));
        }
        // The long product name becomes the page's title, which strains the header at the smallest
        // window.
        const QString location =
            view == u"product"_s
                ? ReturnsRoutes::forProduct(u"Coca-Cola Zero 1,5 litrli plastik idishda (6 dona)"_s, 5, u"quti"_s)
                : u"/returns"_s;
        ReturnsPage* page = rig.open(location, testkit::pageSizeIn(window));
        if (view == u"requests"_s) page->selectTab(ReturnsPage::Tab::requests);
        if (view == u"history"_s || view == u"longHistory"_s) page->selectTab(ReturnsPage::Tab::history);
        if (view == u"longHistory"_s) {
            rig.settle();
            for (int i = 0; i < 2; ++i) {
                QTest::mouseClick(page->historyMore(), Qt::LeftButton);
                rig.settle();
            }
            // Nine rows need more room than the page has: the list scrolls, the button stays.
            QCOMPARE(page->historyModel()->rowCount(), 9);
            // isVisible stays true for a widget its parents clip away entirely; the visible region
            // is empty then, so this catches a button pushed out of the page.
            QVERIFY(!page->historyMore()->visibleRegion().isEmpty());
        }
        if (view == u"pending"_s) {
            QTest::mouseClick(page->checkButton(), Qt::LeftButton);
            rig.settle();
            QVERIFY(page->forgetButton()->isVisible());
        }
        rig.settle();
        // The problems are collected first but judged last, so a layout that fails still leaves
        // its picture to look at.
        const QStringList problems =
            testkit::textFitProblems(page) + testkit::squeezedButtons(page) + testkit::widerThanTheirView(page);
        QVERIFY(!testkit::saveScreenshot(page, u"returns_page_%1_%2_%3"_s.arg(view).arg(window.width()).arg(language))
                     .isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ReturnsPageScreenshotTest)
#include "returns_page_screenshot_test.moc"
