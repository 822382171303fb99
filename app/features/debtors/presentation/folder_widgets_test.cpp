/*
 * Drives the folder bar, the folder dialogs and the selection bar against a scripted HTTP service
 * and compares what they show with what they send. A fixture answers the folder request, selects a
 * shop and waits for the list before a test builds a widget, so the tests start with loaded
 * folders. From there a test clicks or types, pumps the test loop until a toast, a dialog or a
 * provider reaches the expected state, then reads the recorded request body. Server failures are
 * scripted as the first reply of a sequence, so the same dialog is seen to fail and then succeed.
 * Expected texts are Uzbek except in the Russian test, which makes the current language state
 * shared between tests.
 */
#include "features/debtors/presentation/folder_widgets.h"

#include "core/state/spawn.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/debtors_test_support.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QMimeData>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using debtorstest::Reply;

namespace {

// Every scripted path hangs off this one, and it names shop 3, so it must agree with the shop that
// the rig's selectShop() selects.
const QString shopFolders = u"api/mobile/shops/3/client-folders"_s;

// The sort order equals the id, so folders listed by ascending id are also in their sort order.
// The colour is the same for each folder; tests that look at colour rely on "#2E90FA".
Json folderJson(qint64 id, const char* name, const char* icon, qint64 count) {
    return Json{{"id", id},           {"name", name},     {"icon", icon},
                {"color", "#2E90FA"}, {"sort_order", id}, {"clients_count", count}};
}

// The order 3, 4, 5 and the counts 12, 3, 7 are repeated in the expectations below. The third
// folder has an empty icon, which exercises the fallback icon.
Json threeFolders() {
    return Json{
        {"data", {folderJson(3, "Doimiy", "⭐", 12), folderJson(4, "VIP", "💎", 3), folderJson(5, "Qarzdor", "", 7)}}};
}

// Holds one test's service, window and loaded folder list. The reply is scripted before the shop
// is selected so that the first load finds an answer, and the constructor returns after the
// provider has settled, so folders() is filled from the start.
struct FolderUi {
    explicit FolderUi(const Json& folders = threeFolders()) {
        rig.service.reply("GET", shopFolders, Reply::json(200, folders));
        rig.selectShop();
        keepFolders = rig.container().listen(clientFoldersProvider, [] {});
        rig.tc->waitForSettled(clientFoldersProvider);
    }
    ProviderContainer& c() { return rig.container(); }
    OverlayDialog* top() { return overlaytest::topDialog(*window.host); }
    // Gives an empty list when the provider holds no value, so a test that passes this to a dialog
    // needs the load to have succeeded.
    QList<ClientFolder> folders() { return c().read(clientFoldersProvider).valueOr({}); }
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; });
    }
    // Settles first so that a request still on its way is recorded before it is looked up. A
    // request that was never made gives a null Json, which makes the comparison in the test fail
    // instead of crashing.
    Json lastBody(QByteArrayView method, const QString& path) {
        settle();
        const std::optional<testkit::Request> r = rig.service.lastRequest(method, path);
        return r ? r->json() : Json();
    }
    QStringList toasts() { return overlaytest::toastTexts(*window.host); }
    // Collects the visible boxes of the top dialog, and nothing when no dialog is open. Call it
    // again after each change instead of keeping the list, since the dialog may have changed what
    // it shows.
    QList<QCheckBox*> checkboxes() {
        QList<QCheckBox*> out;
        if (OverlayDialog* d = top())
            for (QCheckBox* b : d->findChildren<QCheckBox*>())
                if (b->isVisible()) out.push_back(b);
        return out;
    }

    // Members are destroyed in reverse order: the subscription goes first, then the window with
    // its widgets, and the rig with the container last. The widgets keep a reference to that
    // container, so the rig must stay declared above the window.
    debtorstest::Rig rig;
    widgettest::HostFixture window;
    Subscription keepFolders;
};

// Reads the folder ids from the model's user role, top row first, so an order can be compared
// without the displayed texts.
QList<qint64> orderIn(QAbstractItemModel* model) {
    QList<qint64> ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids.push_back(model->index(row, 0).data(Qt::UserRole).toLongLong());
    return ids;
}

}  // namespace

// Qt Test runs the private slots and feeds a slot from its "_data" twin, once per row. QVERIFY and
// QCOMPARE return from the slot on failure, so the pointer checks protect the lines that follow
// them.
class FolderWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test and data row, also when a check has ended the test early, so the
    // Russian test can't leave its language to the Uzbek expectations.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Rows that must be refused expect an invalid QColor, which is what value_or() yields when
    // folderColor() returns none.
    void folderColoursReadSixHexDigits_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("with #") << std::optional<QString>(u"#17B26A"_s) << QColor(0x17, 0xB2, 0x6A);
        QTest::newRow("without #") << std::optional<QString>(u"17B26A"_s) << QColor(0x17, 0xB2, 0x6A);
        // QColor's own parser accepts "#RGB" as a short form, so this row keeps folderColor() from
        // simply handing its text to QColor.
        QTest::newRow("three digits") << std::optional<QString>(u"#17B"_s) << QColor();
        QTest::newRow("seven digits") << std::optional<QString>(u"#17B26A0"_s) << QColor();
        QTest::newRow("not hexadecimal") << std::optional<QString>(u"#17B26G"_s) << QColor();
        QTest::newRow("none") << std::optional<QString>() << QColor();
    }
    void folderColoursReadSixHexDigits() {
        QFETCH(std::optional<QString>, text);
        QFETCH(QColor, colour);
        QCOMPARE(folderColor(text).value_or(QColor()), colour);
    }

    void draggingTheFirstFolderToTheEndSavesThatOrder() {
        FolderUi ui;
        // The first save gets the 500 and the second the 200, so the two clicks on the save button
        // below take different paths.
        ui.rig.service.sequence("POST", shopFolders + u"/reorder"_s,
                                {Reply::json(500, Json{{"message", "Saqlanmadi"}}), Reply::json(200, Json::object())});
        spawn(showReorderFoldersDialog(ui.window.page, ui.c(), ui.folders()));
        ui.rig.tc->settle();
        OverlayDialog* dialog = ui.top();
        QVERIFY(dialog);
        auto* list = dialog->findChild<QListView*>(u"folderOrderList"_s);
        QVERIFY(list);
        QAbstractItemModel* model = list->model();
        // Watches the model through every move below and turns a breach of the item model
        // contract, such as wrong move signals, into a test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Folder 5 came with an empty icon, so its row shows the plain folder icon.
        QCOMPARE(model->index(2, 0).data().toString(), u"📁  Qarzdor"_s);
        testkit::saveScreenshot(ui.window.window.get(), u"folders_reorder"_s);

        // The list view reports a drop below the last row as a move to the row count.
        QVERIFY(model->moveRow({}, 0, {}, 3));
        // A move's destination is the row to insert before, counted before the move. Taking row 0
        // to 3 in 3, 4, 5 therefore puts folder 3 behind folder 5.
        QCOMPARE(orderIn(model), (QList<qint64>{4, 5, 3}));
        // A drop handed to the model itself moves the same way: the last row to the top and back.
        std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(2, 0)}));
        // Row 2 holds folder 3 after the first move, and dropping it before row 0 restores 3, 4,
        // 5.
        model->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {});
        QCOMPARE(orderIn(model), (QList<qint64>{3, 4, 5}));
        dragged.reset(model->mimeData({model->index(0, 0)}));
        // Row and column -1 with no parent are what Qt reports for a drop on the empty part of a
        // view; the model has to treat it as a drop at the end.
        model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, {});
        QCOMPARE(orderIn(model), (QList<qint64>{4, 5, 3}));

        // A failed save keeps the dialog with the user's order.
        overlaytest::button(dialog, u"saveButton"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.toasts().contains(u"Saqlanmadi"_s); }));
        QCOMPARE(ui.top(), dialog);
        QCOMPARE(orderIn(model), (QList<qint64>{4, 5, 3}));
        QVERIFY(overlaytest::button(dialog, u"saveButton"_s)->isEnabled());

        // Taken before the second save, so the last check can tell the reload that follows a
        // stored order from the requests made earlier.
        const int loads = ui.rig.count(shopFolders);
        overlaytest::button(dialog, u"saveButton"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));
        // The body carries the complete order, not just the folder that moved.
        QVERIFY(ui.lastBody("POST", shopFolders + u"/reorder"_s) == (Json{{"folder_ids", {4, 5, 3}}}));
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.rig.count(shopFolders) == loads + 1; }));
    }

    // Covers the name rules and the optional fields of a new folder: a blank name is refused
    // without a request, a long one is limited while typing, and an icon or colour not chosen is
    // left out of the body.
    void theFolderDialogChecksItsNameAndSendsOnlyWhatIsChosen() {
        FolderUi ui;
        ui.rig.service.reply("POST", shopFolders, Reply::json(201, threeFolders()));
        spawn(showFolderDialog(ui.window.page, ui.c()));
        ui.rig.tc->settle();
        OverlayDialog* dialog = ui.top();
        QVERIFY(dialog);
        auto* name = dialog->findChild<QLineEdit*>(u"folderName"_s);
        QCOMPARE(QApplication::focusWidget(), name);
        // Spaces alone count as empty. Return submits the form, so the message has to come from
        // the dialog's own check, and the POST count stays at 0.
        QTest::keyClicks(name, u"   "_s);
        QTest::keyClick(name, Qt::Key_Return);
        ui.rig.tc->settle();
        QVERIFY(overlaytest::labelTexts(dialog).contains(u"Bu maydon to'ldirilishi shart."_s));
        QCOMPARE(ui.rig.service.count("POST", shopFolders), 0);

        name->clear();
        // One character over the limit: of 51 typed, the field keeps 50.
        QTest::keyClicks(name, QString(51, u'a'));
        QCOMPARE(name->text().size(), 50);
        name->setText(u" Yangi "_s);
        // The icon tapped twice is no choice; the colour tapped once is.
        overlaytest::button(dialog, u"folderIcon_2"_s)->click();
        overlaytest::button(dialog, u"folderIcon_2"_s)->click();
        overlaytest::button(dialog, u"folderColor_17B26A"_s)->click();
        QVERIFY(!overlaytest::button(dialog, u"folderIcon_2"_s)->isChecked());
        testkit::saveScreenshot(ui.window.window.get(), u"folders_dialog"_s);
        overlaytest::button(dialog, u"saveButton"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));
        // Compares the whole object: the spaces around the name are gone, and there is no "icon"
        // key because the second tap took the choice back.
        QVERIFY(ui.lastBody("POST", shopFolders) == (Json{{"name", "Yangi"}, {"color", "#17B26A"}}));
    }

    void aFailedMembershipLoadOffersARetryAndNoCheckbox() {
        FolderUi ui;
        const QString membership = shopFolders + u"/client/42"_s;
        // The successful answer mixes a string id and a number, "3" and 5, and both must end up as
        // ticked boxes.
        ui.rig.service.sequence(
            "GET", membership,
            {Reply::json(403, Json{{"message", "Ruxsat yo'q"}}), Reply::json(200, Json{{"data", {"3", 5}}})});
        // The {id} pattern lets one reply serve different folders; the checks further down use the
        // concrete paths to see which folder was meant.
        ui.rig.service.reply("POST", shopFolders + u"/{id}/clients"_s, Reply::json(200, Json::object()));
        ui.rig.service.reply("DELETE", shopFolders + u"/{id}/clients"_s, Reply::json(200, Json::object()));
        spawn(showAddToFolderDialog(ui.window.page, ui.c(), 42, u"Ali"_s));
        QVERIFY(ui.rig.tc->runUntil([&] { return overlaytest::labelTexts(ui.top()).contains(u"Ruxsat yo'q"_s); }));
        OverlayDialog* dialog = ui.top();
        QVERIFY(overlaytest::labelTexts(dialog).contains(u"Ali"_s));
        QVERIFY(ui.checkboxes().isEmpty());

        overlaytest::button(dialog, u"retryButton"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.checkboxes().size() == 3; }));
        QList<qint64> ticked;
        // The folder id is the part of the object name after the underscore: "folderCheck_3" gives
        // 3.
        for (QCheckBox* b : ui.checkboxes())
            if (b->isChecked()) ticked.push_back(b->objectName().section(u'_', 1).toLongLong());
        QCOMPARE(ticked, (QList<qint64>{3, 5}));
        testkit::saveScreenshot(ui.window.window.get(), u"folders_membership"_s);

        // While one change is on its way no other box can be changed.
        dialog->findChild<QCheckBox*>(u"folderCheck_4"_s)->click();
        for (QCheckBox* b : ui.checkboxes()) QVERIFY(!b->isEnabled());
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.toasts().contains(u"Mijoz papkaga qo'shildi"_s); }));
        QVERIFY(ui.lastBody("POST", shopFolders + u"/4/clients"_s) == (Json{{"client_ids", Json::array({42})}}));
        // The toast doesn't prove that the boxes can be used again, so this waits for that before
        // the next click. The size check comes first to keep index 1, folder 4, in range.
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.checkboxes().size() == 3 && ui.checkboxes()[1]->isEnabled(); }));
        QVERIFY(dialog->findChild<QCheckBox*>(u"folderCheck_4"_s)->isChecked());

        dialog->findChild<QCheckBox*>(u"folderCheck_3"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.toasts().contains(u"Mijoz papkadan chiqarildi"_s); }));
        // Removing a client names it in the body of the DELETE, in the same form as adding; the
        // path names the folder.
        QVERIFY(ui.lastBody("DELETE", shopFolders + u"/3/clients"_s) == (Json{{"client_ids", Json::array({42})}}));
    }

    // The selection must survive a refused request so that the user can try again, and is emptied
    // once the server has accepted it.
    void assigningTheSelectionClearsItOnlyOnSuccess() {
        FolderUi ui;
        ui.rig.service.sequence(
            "POST", shopFolders + u"/4/clients"_s,
            {Reply::json(422, Json{{"message", "Mijoz topilmadi"}}), Reply::json(200, Json::object())});
        // Selects the four clients before the bar is built, so the bar has to read the existing
        // selection and not wait for a change.
        ui.c().notifier(debtorSelectionProvider).setAll({11, 12, 13, 14}, true);
        auto* bar = ui.window.setContent(new DebtorsSelectionBar(ui.c()));
        QVERIFY(overlaytest::labelTexts(bar).contains(u"4 ta mijoz tanlandi"_s));

        overlaytest::button(bar, u"assignSelectionButton"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return overlaytest::button(ui.top(), u"assignFolder_4"_s); }));
        OverlayDialog* dialog = ui.top();
        QVERIFY(overlaytest::labelTexts(dialog).contains(u"4 ta mijoz"_s));
        overlaytest::button(dialog, u"assignFolder_4"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.toasts().contains(u"Mijoz topilmadi"_s); }));
        QCOMPARE(ui.top(), dialog);
        QCOMPARE(ui.c().read(debtorSelectionProvider).size(), 4);

        // click() on a disabled button does nothing, so the second attempt has to wait until the
        // failed one has released the button.
        QVERIFY(ui.rig.tc->runUntil([&] { return overlaytest::button(ui.top(), u"assignFolder_4"_s)->isEnabled(); }));
        overlaytest::button(ui.top(), u"assignFolder_4"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));
        QVERIFY(ui.lastBody("POST", shopFolders + u"/4/clients"_s) == (Json{{"client_ids", {11, 12, 13, 14}}}));
        QVERIFY(ui.toasts().contains(u"4 ta mijoz \"VIP\" kategoriyasiga biriktirildi"_s));
        // Waited for separately, as the selection need not be empty at the moment the dialog
        // closes.
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.c().read(debtorSelectionProvider).isEmpty(); }));
    }

    // Follows the bar through its states: no folder chosen, folder 4 chosen and deleted, then a
    // single folder left, for which reordering makes no sense.
    void theBarOffersReorderFromTwoFoldersAndDeletingTheChosenOneShowsAll() {
        FolderUi ui;
        ui.rig.service.reply("DELETE", shopFolders + u"/{id}"_s, Reply::json(200, Json::object()));
        auto* bar = ui.window.setContent(new FolderTabsBar(ui.c()));
        bar->setTotal(40);
        ui.rig.tc->settle();
        QVERIFY(overlaytest::button(bar, u"reorderFoldersButton"_s));
        QVERIFY(!overlaytest::button(bar, u"folderMenuButton"_s));
        // The number is the total given to setTotal(), not the sum of the folder counts, which
        // would be 12 + 3 + 7 = 22.
        QCOMPARE(overlaytest::button(bar, u"allClientsChip"_s)->text(), u"Barchasi (40)"_s);
        QCOMPARE(overlaytest::button(bar, u"folderChip_3"_s)->text(), u"⭐ Doimiy (12)"_s);
        testkit::saveScreenshot(ui.window.window.get(), u"folders_bar"_s);

        overlaytest::button(bar, u"folderChip_4"_s)->click();
        QCOMPARE(ui.c().read(debtorsQueryProvider).folderId, std::optional<qint64>(4));
        ui.rig.tc->settle();
        overlaytest::button(bar, u"folderMenuButton"_s)->click();
        // The menu is looked up right after the click returns, so it has to be opened without
        // blocking, as exec() would.
        auto* menu = bar->findChild<QMenu*>(u"folderMenu"_s);
        QVERIFY(menu);
        menu->findChild<QAction*>(u"deleteFolderAction"_s)->trigger();
        QVERIFY(ui.rig.tc->runUntil([&] { return overlaytest::button(ui.top(), u"confirmButton"_s); }));
        overlaytest::button(ui.top(), u"confirmButton"_s)->click();
        // Deleting the folder that filters the list must also drop it from the query, otherwise
        // the list would stay filtered by a folder that is gone.
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.c().read(debtorsQueryProvider).folderId; }));
        QCOMPARE(ui.rig.service.count("DELETE", shopFolders + u"/4"_s), 1);

        // Replaces the folder reply and forces a reload: with one folder the reorder button
        // disappears. A chip without an icon shows just name and count, unlike the order list with
        // its fallback icon.
        ui.rig.service.reply("GET", shopFolders, Reply::json(200, Json{{"data", {folderJson(3, "Doimiy", "", 1)}}}));
        ui.c().invalidate(clientFoldersProvider);
        QVERIFY(ui.rig.tc->runUntil([&] { return !overlaytest::button(bar, u"reorderFoldersButton"_s); }));
        QCOMPARE(overlaytest::button(bar, u"folderChip_3"_s)->text(), u"Doimiy (1)"_s);
    }

    void aRightClickEditsTheFolderKeepingItsIconAndColour() {
        FolderUi ui;
        ui.rig.service.reply("PUT", shopFolders + u"/{id}"_s, Reply::json(200, threeFolders()));
        auto* bar = ui.window.setContent(new FolderTabsBar(ui.c()));
        ui.rig.tc->settle();
        // The right button opens the menu for a folder that isn't chosen, so the menu must act on
        // the clicked chip and not on the query's folder.
        QTest::mouseClick(overlaytest::button(bar, u"folderChip_3"_s), Qt::RightButton);
        auto* menu = bar->findChild<QMenu*>(u"folderMenu"_s);
        QVERIFY(menu);
        menu->findChild<QAction*>(u"editFolderAction"_s)->trigger();
        ui.rig.tc->settle();
        OverlayDialog* dialog = ui.top();
        QVERIFY(overlaytest::labelTexts(dialog).contains(u"Papkani tahrirlash"_s));
        auto* name = dialog->findChild<QLineEdit*>(u"folderName"_s);
        QCOMPARE(name->text(), u"Doimiy"_s);
        QVERIFY(overlaytest::button(dialog, u"folderIcon_1"_s)->isChecked());
        name->setText(u"Doimiylar"_s);
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));
        // Just the name was edited, yet the icon and colour go along unchanged.
        QVERIFY(ui.lastBody("PUT", shopFolders + u"/3"_s) ==
                (Json{{"name", "Doimiylar"}, {"icon", "⭐"}, {"color", "#2E90FA"}}));
        // Choosing a folder is not the menu: the query follows the chip.
        QCOMPARE(ui.c().read(debtorsQueryProvider).folderId, std::optional<qint64>());
    }

    // A megabyte folder name is shown cut on its chip, in the order list and the membership
    // dialog; the edit dialog saved untouched sends it whole.
    void longFolderNamesAreShownCutAndSentWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        const QString huge = u"Doimiy "_s + QString(1'000'000, u'x');
        // The pair's high half is the last unit the cut keeps.
        QTest::newRow("huge") << huge << QString();
        // The name is limit - 2 letters, two units of emoji and five of " tail", so limit + 5
        // units in all. It is too long by a little, and a cut by units could split the emoji.
        QTest::newRow("pair at the cut") << QString(format::displayTextLimit - 2, u'a') + u"\U0001F600 tail"_s
                                         << QString();
        QTest::newRow("huge, edited") << huge << u"Doimiylar"_s;
    }
    void longFolderNamesAreShownCutAndSentWhole() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        Json folder = folderJson(3, "", "⭐", 12);
        folder["name"] = name.toStdString();
        FolderUi ui(Json{{"data", {folder, folderJson(4, "VIP", "💎", 3)}}});
        // The expected text comes from the same function the widgets should use, so this checks
        // that they cut, not where displayText() cuts.
        const QString shown = format::displayText(name);
        auto* bar = ui.window.setContent(new FolderTabsBar(ui.c()));
        ui.rig.tc->settle();
        QCOMPARE(overlaytest::button(bar, u"folderChip_3"_s)->text(), u"⭐ "_s + shown + u" (12)"_s);

        spawn(showReorderFoldersDialog(ui.window.page, ui.c(), ui.folders()));
        ui.rig.tc->settle();
        QCOMPARE(ui.top()->findChild<QListView*>(u"folderOrderList"_s)->model()->index(0, 0).data().toString(),
                 u"⭐  "_s + shown);
        // Each dialog is closed before the next is opened, because top() must return the new one.
        ui.top()->dismiss();
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));

        ui.rig.service.reply("GET", shopFolders + u"/client/42"_s, Reply::json(200, Json{{"data", Json::array({3})}}));
        // The long name is also passed as the client's name, which is why the cut text is expected
        // twice below.
        spawn(showAddToFolderDialog(ui.window.page, ui.c(), 42, name));
        QVERIFY(ui.rig.tc->runUntil([&] { return ui.checkboxes().size() == 2; }));
        const QStringList texts = overlaytest::labelTexts(ui.top());
        QCOMPARE(texts.count(shown), 2);  // the client's name above, the folder's in the list
        for (const QString& text : texts) QVERIFY(text.size() <= format::displayTextLimit);
        ui.top()->dismiss();
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));

        ui.rig.service.reply("PUT", shopFolders + u"/{id}"_s, Reply::json(200, threeFolders()));
        spawn(showFolderDialog(ui.window.page, ui.c(), ui.folders().front()));
        ui.rig.tc->settle();
        auto* field = ui.top()->findChild<QLineEdit*>(u"folderName"_s);
        // The field holds even less than the chip shows, being limited by its own maximum length.
        // The dialog therefore can't save the field's text as it stands: untouched, it must send
        // the name it was opened with.
        QCOMPARE(field->text(), shown.left(field->maxLength()));
        if (!typed.isEmpty()) {
            // The shortened name already fills the field, so typing would be refused unless it
            // replaces the selected text.
            field->selectAll();
            QTest::keyClicks(field, typed);
        }
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));
        // An empty "typed" marks the rows saved untouched, which must send the full name; the
        // edited row must send exactly what was typed.
        QCOMPARE(QString::fromStdString(ui.lastBody("PUT", shopFolders + u"/3"_s)["name"].get<std::string>()),
                 typed.isEmpty() ? name : typed);
    }

    // The language is set before the widgets are built, so their texts are Russian from the start.
    // The count follows the words here, where the Uzbek text puts it in front.
    void theSelectionTextsInRussian() {
        l10n::setLanguage(u"ru");
        FolderUi ui;
        ui.rig.service.reply("POST", shopFolders + u"/{id}/clients"_s, Reply::json(200, Json::object()));
        ui.c().notifier(debtorSelectionProvider).setAll({11, 12}, true);
        auto* bar = ui.window.setContent(new DebtorsSelectionBar(ui.c()));
        QVERIFY(overlaytest::labelTexts(bar).contains(u"Выбрано клиентов: 2"_s));
        QCOMPARE(overlaytest::button(bar, u"clearSelectionButton"_s)->text(), u"Снять выбор"_s);
        overlaytest::button(bar, u"assignSelectionButton"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return overlaytest::button(ui.top(), u"assignFolder_4"_s); }));
        QVERIFY(overlaytest::labelTexts(ui.top()).contains(u"Клиентов: 2"_s));
        // This is the size of folder VIP, 3, shown beside the selection's own count of 2.
        QVERIFY(overlaytest::labelTexts(ui.top()).contains(u"3 клиентов"_s));
        overlaytest::button(ui.top(), u"assignFolder_4"_s)->click();
        QVERIFY(ui.rig.tc->runUntil([&] { return !ui.top(); }));
        QVERIFY(ui.toasts().contains(u"Клиентов добавлено в «VIP»: 2"_s));
        l10n::setLanguage(u"uz");
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// after it; without that the slots would have no meta-object to be found through.
BEXLORA_TEST(FolderWidgetsTest)
#include "folder_widgets_test.moc"
