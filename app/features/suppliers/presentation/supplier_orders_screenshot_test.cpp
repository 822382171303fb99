// The orders tab of a supplier's page and an order's dialog at the smallest and a wide window
// in both languages: every column and the receive button fit, and the dialog's rows scroll
// rather than overflow (build/screenshots/supplier_orders_*.png).
#include "features/suppliers/presentation/supplier_orders_list_model.h"
#include "features/suppliers/presentation/supplier_orders_row_delegate.h"
#include "features/suppliers/presentation/supplier_orders_tab.h"
#include "features/suppliers/presentation/supplier_profile_page_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/table_header_row.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QTabBar>

using namespace Qt::StringLiterals;
using supplierprofiletest::ProfileRig;
using supplierstest::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// The line total is worked out from the other two numbers, so 24 at 9500 gives 228000.
Json ordersShotItem(const char* name, double quantity, double price, const char* code, bool wholesale = false) {
    return Json{{"name", name},
                {"quantity", quantity},
                {"unit_name", "dona"},
                {"price", price},
                {"line_total", price * quantity},
                {"currency_code", code},
                {"is_wholesale", wholesale}};
}

// Answers with six orders whose statuses and receipt dates differ, so the action cell is seen in
// its various forms. Each carries ten items, one with a long name, to fill the dialog, and totals
// in two currencies, to strain the sum column.
Json ordersShotList() {
    Json items = Json::array();
    items.push_back(ordersShotItem("Coca-Cola 1.5L", 24, 9500, "UZS", true));
    items.push_back(ordersShotItem("Choy Ahmad 100g, qora, bargli, import", 40, 2.5, "USD"));
    for (int i = 0; i < 8; ++i) items.push_back(ordersShotItem("Shakar 1kg", 10 + i, 13500, "UZS"));
    const auto order = [&items](qint64 id, const char* status) {
        return Json{
            {"id", id},
            {"status", status},
            {"note", "Ertalab olib keling"},
            {"delivery_at", "2026-03-08T10:30:00"},
            {"created_at", "2026-03-07T09:30:00"},
            {"currency_code", "UZS"},
            {"totals", {{{"currency_code", "UZS"}, {"total", 1'456'000}}, {{"currency_code", "USD"}, {"total", 100}}}},
            {"items", items}};
    };
    // Differs from the first order only in its id and receipt date, which is enough to make
    // actionOf answer received.
    Json received = order(10412, "fulfilled");
    received["received_at"] = "2026-03-09T12:00:00";
    return Json{{"data",
                 {order(10413, "fulfilled"), received, order(10411, "pending"), order(10410, "accepted"),
                  order(10409, "rejected"), order(10408, "cancelled")}}};
}
}  // namespace

class SupplierOrdersScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void theTabAndTheDialog_data() { testkit::addWindowRows(); }
    void theTabAndTheDialog() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        ProfileRig rig;
        l10n::setLanguage(language);
        // The language outlives the test, and a failed check returns early, so the guard puts it
        // back on every way out.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // Set before the page is built: the orders tab exists only for a supplier that is itself
        // on the service, and without it there would be no tab at index 2.
        rig.state->detail["is_bexlora_user"] = true;
        // The reply has to be in place before the tab is selected, since showing the tab is what
        // loads the orders.
        rig.service.reply("GET", u"api/mobile/shops/{shop}/user-orders/outgoing"_s, Reply::json(200, ordersShotList()));
        SupplierProfilePage* page = rig.showProfile(7, testkit::pageSizeIn(window));
        page->tabs()->setCurrentIndex(2);
        rig.settle();
        auto* tab = page->findChild<SupplierOrdersTab*>();
        QVERIFY(tab && tab->isVisible());
        QCOMPARE(tab->model()->rowCount(), 6);
        tab->list()->scrollTo(tab->model()->index(0));
        // Findings are gathered here and judged in the last check, so a layout problem doesn't
        // stop the screenshots that show it from being saved.
        QStringList problems = testkit::textFitProblems(tab);
        // The receive button stays inside its cell, clear of the status column.
        const QRect row = tab->list()->visualRect(tab->model()->index(0));
        // The button is painted by the delegate and is no widget, so its place is worked out with
        // the delegate's own helper. Row 0 is the fulfilled order without a receipt date, the one
        // that offers it.
        const QRect button = supplierorders::receiveButtonRect(row);
        const QRect cell =
            tableRowCells(row, supplierorders::columnFlex(), supplierorders::sidePadding, supplierorders::sidePadding)
                .at(5);
        if (!cell.contains(button)) problems << u"the receive button leaves its cell"_s;
        const QString size = QString::number(window.width());
        // The width and language in the name keep the pictures apart: a 1920 px window in "uz"
        // gives supplier_orders_tab_1920_uz.
        QVERIFY(!testkit::saveScreenshot(page, u"supplier_orders_tab_%1_%2"_s.arg(size, language)).isEmpty());

        tab->openRow(0);
        rig.settle();
        OverlayDialog* dialog = rig.top();
        QVERIFY(dialog);
        problems << testkit::textFitProblems(dialog) << testkit::squeezedButtons(dialog)
                 << testkit::widerThanTheirView(dialog);
        // The rows inside should scroll, so however many items the order has, the dialog's frame
        // must end within the window.
        QVERIFY(dialog->frame()->geometry().bottom() <= rig.window->height());
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"supplier_orders_dialog_%1_%2"_s.arg(size, language))
                     .isEmpty());
        // Reports the problems of the tab and the dialog together, one to a line.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(SupplierOrdersScreenshotTest)
#include "supplier_orders_screenshot_test.moc"
