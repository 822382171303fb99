/*
 * Drives the catalogue-order settings dialog through real mouse clicks inside a PageRig, with
 * scripted answers for GET and PATCH on one route. Each test scripts the service first, opens the
 * dialog, and calls settle() so that the load finishes before the controls are read. Checks placed
 * between a click and the next settle() see the state while a save is still running; checks after
 * it see the state once the answer has been applied. The cases cover a good save, a refused save,
 * a failed load with retry, and closing in the middle of a save.
 */
#include "features/orders_inbox/presentation/catalog_order_settings_dialog.h"

#include "features/orders_inbox/presentation/orders_inbox_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

using namespace Qt::StringLiterals;
using inboxpagetest::PageRig;
using testkit::Reply;

namespace {
const QString settingsPath = ordersinboxtest::settingsRoute;

// Null when no dialog is on top or when the top one holds other content, so a test that expects
// the dialog must open it and settle first.
CatalogOrderSettingsDialog* settingsContent(PageRig& rig) {
    OverlayDialog* d = rig.host->topDialog();
    return d ? d->findChild<CatalogOrderSettingsDialog*>() : nullptr;
}

void answerSettings(PageRig& rig, bool requireStock, const char* display = "hide") {
    rig.service.reply(
        "GET", settingsPath,
        Reply::json(200, Json{{"data", {{"require_stock", requireStock}, {"out_of_stock_display", display}}}}));
}
}  // namespace

class CatalogOrderSettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Off: the section greys, both options are disabled and the note shows.
    void turningTheCheckOff() {
        PageRig rig;
        answerSettings(rig, true, "unavailable");
        // Answers like a service that merges the sent fields into fixed settings, and it keeps
        // nothing between calls. A body of require_stock false comes back as false plus
        // "unavailable"; a later body with only "hide" comes back as "hide" with the check on,
        // because the base says true.
        rig.service.handle("PATCH", settingsPath, [](const testkit::Request& r) {
            Json data{{"require_stock", true}, {"out_of_stock_display", "unavailable"}};
            const Json body = r.json();
            for (auto it = body.begin(); it != body.end(); ++it) data[it.key()] = it.value();
            return Reply::json(200, Json{{"data", data}});
        });
        OrdersInboxPage* page = rig.showPage();
        // The first test goes through the page's own button; the others call
        // openCatalogOrderSettingsDialog directly.
        QTest::mouseClick(page->settingsButton(), Qt::LeftButton);
        rig.settle();
        CatalogOrderSettingsDialog* dialog = settingsContent(rig);
        QVERIFY(dialog);
        QVERIFY(dialog->unavailableOption()->isChecked());
        QVERIFY(dialog->hideOption()->isEnabled());
        QVERIFY(!dialog->checksOffNote()->isVisible());
        QVERIFY(!testkit::saveScreenshot(rig.host->topDialog(), u"orders_inbox_settings"_s).isEmpty());

        QTest::mouseClick(dialog->requireStockRow()->toggle(), Qt::LeftButton);
        // Shown at once, while the save runs.
        QVERIFY(!dialog->requireStockRow()->value());
        QVERIFY(dialog->requireStockRow()->isBusy());
        rig.settle();
        // Compares the whole body, so a save that also sent the unchanged field would fail here.
        QCOMPARE(rig.bodyOf("PATCH", settingsPath), std::string(R"({"require_stock":false})"));
        QVERIFY(!dialog->requireStockRow()->isBusy());
        QVERIFY(!dialog->requireStockRow()->value());
        QCOMPARE(dialog->sectionTitle()->property("role").toString(), u"hint"_s);
        QVERIFY(!dialog->hideOption()->isEnabled());
        QVERIFY(!dialog->unavailableOption()->isEnabled());
        QVERIFY(dialog->checksOffNote()->isVisible());
        QCOMPARE(dialog->checksOffNote()->text(), u"Tekshiruv o'chiq: barcha mahsulotlar buyurtma uchun ochiq."_s);

        // On again by the row itself, then the other option.
        QTest::mouseClick(dialog->requireStockRow()->titleLabel(), Qt::LeftButton);
        rig.settle();
        QVERIFY(dialog->requireStockRow()->value());
        // On its mark: the button spans the dialog, its text does not.
        QTest::mouseClick(dialog->hideOption(), Qt::LeftButton, {}, QPoint(8, dialog->hideOption()->height() / 2));
        rig.settle();
        QCOMPARE(rig.bodyOf("PATCH", settingsPath), std::string(R"({"out_of_stock_display":"hide"})"));
        QVERIFY(dialog->hideOption()->isChecked());
        // Three clicks make three saves: off, on, hide. A higher count would mean that setting the
        // controls from an answer also triggers a save.
        QCOMPARE(rig.service.count("PATCH", settingsPath), 3);
    }

    void aFailedSaveSwitchesBack() {
        PageRig rig;
        answerSettings(rig, true);
        // The refusal carries a message, which the dialog must show word for word.
        rig.service.reply("PATCH", settingsPath, Reply::json(422, Json{{"message", "Saqlab bo'lmadi"}}));
        rig.showPage();
        QVERIFY(openCatalogOrderSettingsDialog(rig.page, rig.container()));
        rig.settle();
        CatalogOrderSettingsDialog* dialog = settingsContent(rig);
        // Must be set before the click, because the failed request logs this line. QTest also
        // fails the test if the announced message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        QTest::mouseClick(dialog->requireStockRow()->toggle(), Qt::LeftButton);
        // One save at a time: the options wait.
        QVERIFY(!dialog->unavailableOption()->isEnabled());
        rig.settle();
        // The switch showed off during the save; the refusal brings back the loaded value, true.
        QVERIFY(dialog->requireStockRow()->value());
        QVERIFY(dialog->saveErrorLabel()->isVisible());
        QCOMPARE(dialog->saveErrorLabel()->text(), u"Saqlab bo'lmadi"_s);
        QVERIFY(dialog->unavailableOption()->isEnabled());
    }

    void aFailedLoadOffersARetry() {
        PageRig rig;
        // The first GET is refused and the second succeeds. The second answer leaves out
        // out_of_stock_display, so this also checks that the form opens without that field.
        rig.service.sequence("GET", settingsPath,
                             {Reply::json(403, Json{{"message", "Ruxsat yo'q"}}),
                              Reply::json(200, Json{{"data", {{"require_stock", false}}}})});
        rig.showPage();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        QVERIFY(openCatalogOrderSettingsDialog(rig.page, rig.container()));
        rig.settle();
        CatalogOrderSettingsDialog* dialog = settingsContent(rig);
        QVERIFY(dialog->errorView()->isVisible());
        QCOMPARE(dialog->errorView()->message(), u"Ruxsat yo'q"_s);
        // The retry takes the second reply of the sequence.
        QTest::mouseClick(dialog->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!dialog->errorView()->isVisible());
        QVERIFY(!dialog->requireStockRow()->value());
        QVERIFY(dialog->checksOffNote()->isVisible());
    }

    // Closed while a save runs: its answer changes nothing.
    void closingDropsTheSave() {
        PageRig rig;
        answerSettings(rig, true);
        rig.service.reply("PATCH", settingsPath, Reply::json(200, Json{{"data", {{"require_stock", false}}}}));
        rig.showPage();
        QVERIFY(openCatalogOrderSettingsDialog(rig.page, rig.container()));
        rig.settle();
        CatalogOrderSettingsDialog* dialog = settingsContent(rig);
        QTest::mouseClick(dialog->requireStockRow()->toggle(), Qt::LeftButton);
        // Dismissed before settle(), so the answer to the PATCH is handled only after the dialog
        // has been closed. The save coroutine holds the dialog through a QPointer for this case.
        rig.host->topDialog()->dismiss();
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        // The request had already gone out, and closing neither repeats it nor sends another.
        QCOMPARE(rig.service.count("PATCH", settingsPath), 1);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
BEXLORA_TEST(CatalogOrderSettingsDialogTest)
#include "catalog_order_settings_dialog_test.moc"
