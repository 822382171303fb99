// The return document page at the smallest and a wide window in both languages: a customer
// return with refunds (one paid in USD), a write-off, a cancelled document and the page locked
// after a change without an answer. Nothing is cut and every button stays inside the page
// (build/screenshots/return_detail_*.png).
#include "features/returns/presentation/return_detail_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace returndetailtest;

// Opens the return document page once per window, language and view, gathers its layout problems
// and saves pictures of it. The rig answers the page's load from one shared JSON document, so each
// view is chosen by filling that document before the page is shown. The locked view also sends a
// cancellation through the dialog and waits until the page gives up on the answer. The gathered
// problems are judged last, after the pictures are saved, so a layout failure still leaves
// pictures to look at.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

Json shotRefunded() {
    Json doc = customerReturn();
    // Two packs of 6 make the base quantity 12. The stock stays at 120 for these damaged goods,
    // while the first item's goes from 4 to 7.
    doc["items"].push_back(Json{{"product_name", "Coca-Cola 1.5L, shisha idishda, 6 donali blok"},
                                {"quantity", "2"},
                                {"base_quantity", "12"},
                                {"unit_mode", "unit"},
                                {"unit_name", "blok"},
                                {"base_unit_name", "dona"},
                                {"condition", "damaged"},
                                {"current_stock", "120"},
                                {"stock_after", "120"},
                                {"amount", "114000"},
                                {"currency_code", "UZS"}});
    // Must match the items: 150000 from the first and 114000 from the second make 264000. The
    // balance before is 0, so it ends at -264000.
    doc["totals"][0]["amount"] = "264000";
    doc["totals"][0]["balance_after"] = "-264000";
    // Paid in USD but credited in UZS: 106250 times the rate 0.00008 gives 8.5, so these figures
    // have to change together.
    Json usd = refundRow(32, "8.5", 2);
    usd["payment_method"] = "bank";
    usd["credit_currency_id"] = 1;
    usd["credit_currency_code"] = "UZS";
    usd["credit_amount"] = "106250";
    usd["exchange_rate"] = "0.00008";
    doc["refunds"] = Json::array({refundRow(31, "50000", 1), usd, refundRow(30, "20000", 1, "cancelled")});
    return doc;
}

// Where each button sits must be inside the page.
QStringList shotButtonsOutside(QWidget* page) {
    QStringList out;
    auto* scroll = page->findChild<QScrollArea*>(u"returnDetailScroll"_s);
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        // Asked relative to the page, so a button hidden in this view is skipped.
        if (!b->isVisibleTo(page)) continue;
        const QRect r(b->mapTo(page, QPoint(0, 0)), b->size());
        const bool scrolled = scroll && scroll->widget()->isAncestorOf(b);
        // Scrolled content may run below the page, so its buttons are held only to the right edge;
        // a button outside the scroll area must fit entirely.
        if (scrolled ? r.right() > page->width() : !page->rect().contains(r))
            out << b->objectName() + u" leaves the page"_s;
    }
    return out;
}

}  // namespace

class ReturnDetailScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void thePageAsAShopOwnerSeesIt_data() {
        testkit::addWindowRows({u"refunds"_s, u"writeoff"_s, u"cancelled"_s, u"locked"_s});
    }
    void thePageAsAShopOwnerSeesIt() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        // A failed QVERIFY returns early, and the guard still resets the language. Declared before
        // the rig, it runs after the rig is destroyed.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        DetailPageRig rig;
        // After the rig: the program's start applies the stored language.
        l10n::setLanguage(language);
        if (view == u"writeoff")
            *rig.doc = writeOff();
        else if (view == u"cancelled") {
            *rig.doc = shotRefunded();
            (*rig.doc)["status"] = "cancelled";
        } else if (view == u"locked")
            *rig.doc = customerReturn();
        else
            *rig.doc = shotRefunded();
        rig.showPage(5, testkit::pageSizeIn(window));
        rig.finish();
        if (view == u"locked") {
            // Scripted before the click and held back so long on the test clock that the request
            // ends unanswered, which is what locks the page.
            rig.service.reply("POST", postRoute(u"/5/cancel"),
                              Reply::json(200, Json{{"data", Json::object()}}).after(600'000));
            rig.one<AppButton>(u"returnDetailCancel"_s)->click();
            // Lets the dialog open first: actionDialog() gives null while none is on top, and the
            // next line dereferences it.
            rig.settle();
            QTest::keyClicks(rig.actionDialog()->reasonEdit(), u"Xato kiritilgan"_s);
            rig.actionDialog()->confirmButton()->click();
            rig.finish();
            QVERIFY(rig.page->isLocked());
        }
        rig.settle();
        QStringList problems = testkit::textFitProblems(rig.page) + testkit::squeezedButtons(rig.page) +
                               testkit::widerThanTheirView(rig.page) + shotButtonsOutside(rig.page);
        QVERIFY(!testkit::saveScreenshot(
                     rig.window.get(), u"return_detail_%1_%2_%3"_s.arg(view, QString::number(window.width()), language))
                     .isEmpty());
        if (view == u"refunds") {
            // The refund buttons under the last refund, scrolled to.
            QScrollBar* bar = rig.page->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            rig.settle();
            QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"return_detail_%1_end_%2_%3"_s.arg(
                                                                   view, QString::number(window.width()), language))
                         .isEmpty());
        }
        // QVERIFY would print only the expression, so the list is written out first.
        if (!problems.isEmpty()) qWarning() << problems;
        QVERIFY(problems.isEmpty());
    }
};

BEXLORA_TEST(ReturnDetailScreenshotTest)
#include "return_detail_screenshot_test.moc"
