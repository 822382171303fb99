// The inbox at the smallest and a wide window in both languages, with a selection and a guest
// order, and its dialogs: nothing is cut off (build/screenshots/orders_inbox_*.png).
#include "features/orders_inbox/presentation/orders_inbox_page.h"

#include "features/orders_inbox/presentation/orders_inbox_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using inboxpagetest::PageRig;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// Builds eight orders, ids 101 to 108, that mix the cases a row can show. The six statuses wrap
// round, so 107 is pending again and 108 accepted, while 102, 105 and 108 are guest orders.
std::vector<Json> inboxShotOrders() {
    std::vector<Json> orders;
    const char* statuses[] = {"pending", "accepted", "pending", "fulfilled", "rejected", "pending"};
    for (int i = 0; i < 8; ++i) {
        Json o = ordersinboxtest::order(101 + i, statuses[i % 6], i % 3 == 1);
        o["buyer_phone"] = "99890123456" + std::to_string(i);
        if (i % 2 == 0) o["note"] = "Ertaga ertalab olib ketaman, eshik oldiga qo'ying";
        // Left out for i = 2 and i = 5, so 103 and 106 have rows without a delivery time.
        if (i % 3 != 2) o["delivery_at"] = "2025-03-08T10:30:00";
        if (i == 0) o["buyer_shop"]["name"] = "Sardor Ulgurji Savdo Markazi Chilonzor filiali";
        // 103 is the order whose details are opened at the end, so its dialog gets a creator and a
        // note but no delivery time.
        if (i == 2) o["created_by"] = Json{{"name", "Aziz Karimov"}};
        orders.push_back(o);
    }
    return orders;
}
}  // namespace

class OrdersInboxScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        PageRig rig(inboxShotOrders());
        l10n::setLanguage(language);
        // A failed QVERIFY returns at once, so the guard puts Uzbek back on that path too, for the
        // tests that run after this one.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        OrdersInboxPage* page = rig.showPage(testkit::pageSizeIn(window));
        const QString size = u"%1_%2"_s.arg(window.width()).arg(language);
        // Text problems are gathered and judged only in the last line, so one cut-off label does
        // not keep the later pictures from being saved.
        QStringList problems = testkit::textFitProblems(page);
        QVERIFY(!testkit::saveScreenshot(page, u"orders_inbox_"_s + size).isEmpty());
        rig.clickTick(101);
        rig.clickTick(102);
        rig.settle();
        rig.tc->advance(300);  // the rows' tint fades in
        QVERIFY(page->selectionBar()->isVisible());
        problems << testkit::textFitProblems(page) << testkit::squeezedButtons(page);
        QVERIFY(!testkit::saveScreenshot(page, u"orders_inbox_selection_"_s + size).isEmpty());

        // 102 is accepted, the status whose row offers the fulfilment.
        QVERIFY(rig.clickAction(102, u"fulfilled"_s));
        rig.settle();
        QWidget* fulfil = rig.host->topDialog();
        QVERIFY(fulfil);
        // Choosing nasiya brings up its extra note, so the dialog is measured with more text in
        // it.
        QTest::mouseClick(overlaytest::button(fulfil, u"payment_nasiya"_s), Qt::LeftButton);
        rig.settle();
        problems << testkit::textFitProblems(fulfil);
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"orders_inbox_fulfil_"_s + size).isEmpty());
        // Closed before the next step, so that topDialog() there means the settings and not this
        // dialog.
        rig.host->topDialog()->dismiss();
        rig.settle();

        rig.service.reply("GET", ordersinboxtest::settingsRoute,
                          testkit::Reply::json(200, Json{{"data", {{"require_stock", false}}}}));
        QTest::mouseClick(page->settingsButton(), Qt::LeftButton);
        rig.settle();
        problems << testkit::textFitProblems(rig.host->topDialog());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"orders_inbox_settings_"_s + size).isEmpty());
        rig.host->topDialog()->dismiss();
        rig.settle();

        // 101 and 102 are still ticked, and a row tap would then tick 103 instead of opening its
        // details.
        QTest::mouseClick(overlaytest::button(page, u"clearSelection"_s), Qt::LeftButton);
        rig.clickRow(103);
        rig.settle();
        problems << testkit::textFitProblems(rig.host->topDialog());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"orders_inbox_details_"_s + size).isEmpty());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(OrdersInboxScreenshotTest)
#include "orders_inbox_page_screenshot_test.moc"
