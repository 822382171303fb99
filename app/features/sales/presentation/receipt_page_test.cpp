/*
 * Drives the receipt page of a sale against a scripted service, both in its dialog over the point
 * of sale and as a page of its own. A test sets the replies first, opens the page through the
 * fixture, lets the pending work finish, then checks the widgets, the requests the service
 * recorded, the toasts and the navigation moves. The order matters: replies must be set before the
 * page opens, since opening starts the load. Time is advanced by hand, so delays and repeated
 * reads are checked to the millisecond. Printing is checked by comparing the bytes a printer sink
 * received.
 */
#include "features/sales/presentation/receipt_page.h"

#include "core/printer/printer_settings.h"
#include "core/printer/printer_test_support.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_escpos_builder.h"
#include "core/state/spawn.h"
#include "features/sales/presentation/receipt_card.h"
#include "features/sales/presentation/receipt_telegram_section.h"
#include "features/sales/presentation/sale_edit_dialog.h"
#include "features/sales/sales_texts.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/spinner.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/icons.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

using sales::SalesReceiptPage;

// The braces are placeholders. Replies are set and requests counted by this pattern, while a
// recorded request carries the filled path, such as api/mobile/debts/15.
const QString receiptPath = u"api/mobile/debts/{id}"_s;
const QString receiptNakladnoyPath = u"api/mobile/debts/{id}/nakladnoy"_s;
const QString receiptResendPath = u"api/mobile/debts/resend-telegram/{shopId}/{id}"_s;

// A sale of two lines to a known client, paid in part.
Json receiptFixture() {
    // The numbers agree with each other and with the expected texts further down: 2 x 9000 + 1 x
    // 3000 = 21000. Client 5, shop 1 and sheet 9 reappear in the expected routes and request
    // paths, so a change here must be carried there.
    return Json::parse(R"({"data":{
        "id": 57, "base_amount": 21000, "currency_id": 1, "currency": {"code": "UZS"},
        "created_at": "2024-05-02T09:30:00+05:00", "paid_amount": 15000, "payment_type": "cash",
        "client_balance_after": 6000,
        "shop": {"id": 1, "name": "Baraka savdo", "phone_number": "+998901112233"},
        "client": {"id": 5, "name": "Aziz Karimov", "phone_number": "+998907654321"},
        "created_by": {"id": 1, "name": "Ali"},
        "sales_calc_list_id": 9,
        "sales_calc_list": {"id": 9, "items": [
            {"label": "Cola 1L", "expression": "2*9000", "result": 18000, "product_id": 2, "quantity": 2},
            {"label": "Tea", "expression": "1*3000", "result": 3000, "product_id": 4, "quantity": 1}]}}})");
}

// The flag is shared: a dialog still open when the fixture goes ends after it.
QCoro::Task<> receiptWatch(ProviderContainer& container, QWidget* context, qint64 debtId,
                           std::shared_ptr<bool> closed) {
    // The coroutine stays suspended here while the dialog is open, so the flag turns true only
    // after the dialog has ended. The pointer is taken by value, which gives the coroutine its own
    // share of the flag.
    co_await sales::showSaleReceiptDialog(container, context, debtId);
    *closed = true;
}

// What the save dialog was asked, and what it answers (none: cancelled).
struct ReceiptSaveAsked {
    QString title;
    QString name;
    QString extension;
};
// Shared between a test and the picker that replaces the save dialog: the test sets the answer
// before it starts a save and reads the questions afterwards.
struct ReceiptSavePicks {
    QList<ReceiptSaveAsked> asked;
    std::optional<QString> answer;
};

// Replaces the native save dialog, which a test could not answer. The lambda holds its own share
// of the picks, so the questions it records are the ones the test reads.
std::vector<Override> receiptPickerOverride(std::shared_ptr<ReceiptSavePicks> picks) {
    std::vector<Override> overrides;
    overrides.push_back(sales::nakladnoySavePickerProvider.overrideWithValue(
        [picks](QWidget*, QString title, QString name, QString extension) -> QCoro::Task<std::optional<QString>> {
            // Recorded before answering, so a cancelled choice leaves its question in the list
            // too.
            picks->asked.push_back({title, name, extension});
            co_return picks->answer;
        }));
    return overrides;
}

// Signing in and choosing the shop come before the window is built, so the window and the pages in
// it start with a user and a shop. A test sets its replies between building this and opening a
// page.
struct ReceiptFixture {
    // The demo account owns shop 1 and sells in shop 2.
    explicit ReceiptFixture(QSize size = {1400, 860}, qint64 shopId = 1) {
        rig.signIn();
        rig.selectShop(shopId);
        window = std::make_unique<skladtest::Window>(rig, size);
    }
    // The page is looked up right after the dialog is started, before any reply is awaited, so a
    // test can check the loading state. Returns null when no dialog is on top or the top one holds
    // no receipt page.
    SalesReceiptPage* open(qint64 debtId = 57) {
        spawn(receiptWatch(rig.container(), window->page, debtId, closed), window->page);
        return window->host->topDialog() ? window->host->topDialog()->findChild<SalesReceiptPage*>() : nullptr;
    }
    // The receipt route's page, outside any dialog.
    SalesReceiptPage* openPage(qint64 debtId = 57) {
        // The last argument is the page's in-dialog flag; false gives the back and calculator
        // buttons instead of the closing cross.
        return window->setContent(new SalesReceiptPage(rig.container(), debtId, false));
    }
    // Called between an action and the checks on its outcome. Tests that look at a loading or busy
    // state do so before calling it, since the replies due by then are handled here.
    void settle() {
        rig.settle();
        rig.tc->settle();
    }

    // Member order counts: the initializer of the rig reads the picks, so they must be declared
    // first. Members are destroyed in reverse, so the window goes before the rig it was built on.
    std::shared_ptr<ReceiptSavePicks> picks = std::make_shared<ReceiptSavePicks>();
    skladtest::Rig rig{true, {}, receiptPickerOverride(picks)};
    // Held by pointer because it can be built only in the constructor's body, after the sign-in
    // and the choice of shop.
    std::unique_ptr<skladtest::Window> window;
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);
};

}  // namespace

// Qt Test runs each private slot as a test, apart from the reserved names such as initTestCase and
// cleanup. A slot whose name ends in _data fills the table for the test of the same name, which
// then runs once per row and reads its values with QFETCH.
class ReceiptPageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each test and each row of a table. The language is global, so a row that switched
    // to Russian would otherwise leak into the next test, whose expected texts are Uzbek.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The receipt of a long sale as the seller sees it at the smallest window and a wide one,
    // in both languages: long shop, client and seller names, a dozen lines with long labels.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the fixture is built, so that the window and the page are created in this
        // language.
        l10n::setLanguage(language);
        ReceiptFixture f(window);
        Json fixture = receiptFixture();
        fixture["data"]["shop"]["name"] = "Baraka savdo — oziq-ovqat va xo'jalik mollari do'koni (Chilonzor 9-kvartal)";
        fixture["data"]["client"]["name"] = "Abdurahmonov Abdulaziz Abdurashidovich (Chilonzor bozori)";
        fixture["data"]["created_by"]["name"] = "Sobirova Dilnoza Karimovna";
        // The sums hold here too: 12 x 135000 = 1620000 per line, and twelve such lines make the
        // 19440000 set as the base amount below. The index at the end of a label tells the lines
        // apart.
        Json items = Json::array();
        for (int i = 0; i < 12; ++i)
            items.push_back({{"label", "Kungaboqar yog'i «Oltin vodiy» 5 litr, plastik idishda " + std::to_string(i)},
                             {"expression", "12*135000"},
                             {"result", 1620000},
                             {"product_id", i + 1},
                             {"quantity", 12}});
        fixture["data"]["sales_calc_list"]["items"] = items;
        fixture["data"]["base_amount"] = 19440000;
        // A failed delivery with a reason, a time and leave to resend gives the Telegram panel the
        // most data to lay out.
        fixture["data"]["telegram_delivery"] = {{"status", "failed"},
                                                {"reason", "not_connected"},
                                                {"sent_at", "2024-05-02T09:31:00+05:00"},
                                                {"can_resend", true}};
        // A reply set this way answers each matching request until another is set, so it serves
        // both the dialog's load and the page's.
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        // In its dialog over the point of sale, then as a page of its own.
        SalesReceiptPage* inDialog = f.open();
        QVERIFY(inDialog);
        f.settle();
        // This page has no parent, so the test must free it. Being declared after the fixture, it
        // is destroyed first, while the container it refers to still exists.
        std::unique_ptr<SalesReceiptPage> asPage(new SalesReceiptPage(f.rig.container(), 57, false));
        asPage->resize(testkit::pageSizeIn(window));
        asPage->show();
        f.settle();
        // Ends the screenshot names, so each row of the table writes its own files: a 1400 by 860
        // window in Uzbek gives receipt_dialog_1400x860_uz.
        const QString size = u"%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language);
        // The page answers for the receipt's state, while the shown widget is what gets measured
        // and captured: the dialog's frame in the first round, the page itself in the second.
        for (const auto& [page, shown, name] :
             {std::tuple<SalesReceiptPage*, QWidget*, QString>{inDialog, f.window->host->topDialog()->frame(),
                                                               u"receipt_dialog_"_s},
              {asPage.get(), asPage.get(), u"receipt_page_"_s}}) {
            QVERIFY(page->card() && page->card()->isVisible());
            QVERIFY(page->printButton()->isVisible());
            QVERIFY(page->telegramSection());
            // Every wrapping part of the card got the height it needs at its width (a stale one
            // left a gap above the item table and cut its foot).
            for (QWidget* w : page->card()->findChildren<QWidget*>())
                if (w->isVisible() && w->hasHeightForWidth())
                    QVERIFY2(w->height() >= w->heightForWidth(w->width()),
                             qPrintable(name + u"%1: %2 < %3"_s.arg(QString::fromUtf8(w->metaObject()->className()))
                                                   .arg(w->height())
                                                   .arg(w->heightForWidth(w->width()))));
            // Both lists are joined so that one failure names each problem found, and not just the
            // first.
            const QStringList problems = testkit::textFitProblems(shown) + testkit::squeezedButtons(shown);
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(shown->window(), name + size).isEmpty());
            // The foot: the Telegram panel and the buttons.
            auto* scroll = page->findChild<QScrollArea*>(u"receiptScroll"_s);
            // The maximum is read after the layout has settled; the foot lies below the fold when
            // a dozen lines are taller than the window.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            f.settle();
            QVERIFY(!testkit::saveScreenshot(shown->window(), name + u"foot_"_s + size).isEmpty());
        }
    }

    // Sized from the window when the dialog opens, 32 px from the window's edges; it follows a
    // window made smaller only.
    void theDialogHeightFollowsTheWindow_data() {
        // The first row is plain subtraction: 700 - 2 x 32 = 636. In the second 1100 - 64 would be
        // 1036, but the expected 980 shows the upper limit on the height.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("height");
        QTest::newRow("700") << 700 << 636;
        QTest::newRow("1100") << 1100 << 980;
    }
    void theDialogHeightFollowsTheWindow() {
        QFETCH(int, window);
        QFETCH(int, height);
        // The lower limit: 300 - 64 would leave 236, yet the height does not fall below 400.
        QCOMPARE(sales::saleReceiptDialogHeight(300), 400);
        ReceiptFixture f({1400, window});
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, receiptFixture()));
        QVERIFY(f.open());
        f.settle();
        auto* frame = f.window->host->topDialog()->findChild<DialogFrame*>();
        QCOMPARE(frame->size(), QSize(760, height));
        // Growing must change nothing. In the first row a window of 900 would have room for 836,
        // but the frame keeps its 636.
        f.window->window->resize(1400, window + 200);
        f.settle();
        QCOMPARE(frame->height(), height);
        // A smaller window still holds it whole.
        f.window->window->resize(1400, 640);
        f.settle();
        // 640 - 64 = 576, the same for both rows, since the frame was taller than that in each.
        QCOMPARE(frame->height(), 576);
    }

    // The route's page waits with a spinner, then shows the receipt with a way back; the same
    // receipt over the point of sale closes with a cross and does not lead to the calculator.
    void thePageAndTheDialogOfOneSale() {
        ReceiptFixture f;
        Json fixture = receiptFixture();
        // The id in the answer is made to match the one asked for, because both the loaded receipt
        // and the request path are checked against 15.
        fixture["data"]["id"] = 15;
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = f.openPage(15);
        // Checked before settling, while the answer is still on its way.
        QVERIFY(page->isLoading());
        QVERIFY(page->loadingSpinner()->isVisible());
        // In Qt isHidden() is true only for a widget hidden itself, whereas isVisible() is also
        // false when a parent is not shown. This proves that the page hides its own buttons while
        // it loads.
        QVERIFY(page->printButton()->isHidden() && page->menuButton()->isHidden());
        f.settle();
        QCOMPARE(page->receipt()->id, 15);
        QVERIFY(!page->loadingSpinner()->isVisible());
        QVERIFY(page->card()->isVisible());
        QVERIFY(page->backButton()->isVisible() && !page->closeButton()->isVisible());
        QVERIFY(page->calculatorButton()->isVisible() && page->doneButton()->isVisible());
        QCOMPARE(f.rig.service.lastRequest("GET", receiptPath)->path, u"api/mobile/debts/15"_s);
        // No receipt printer set up: receipts go to A4, so one print button.
        QVERIFY(page->printButton()->isVisible() && !page->printA4Button()->isVisible());
        QCOMPARE(page->printButton()->text(), u"Chop etish (Ctrl+P)"_s);
        const PrinterSettings network = PrinterSettings{}.copyWith(
            {.kind = PrinterKind::network, .host = u"127.0.0.1"_s, .port = 9100, .rasterReceipt = false});
        // The settings are saved while the page is open and nothing is loaded again, so the second
        // button appears only if the page follows the settings provider.
        QVERIFY(f.rig.run(f.rig.container().notifier(printerSettingsProvider).save(network)));
        QVERIFY(page->printA4Button()->isVisible());
        QCOMPARE(page->printA4Button()->text(), u"A4 chop etish"_s);
        // Changing just the kind is enough to take the second button away: the host and port stay
        // in the settings but no longer count.
        QVERIFY(f.rig.run(
            f.rig.container().notifier(printerSettingsProvider).save(network.copyWith({.kind = PrinterKind::system}))));
        QVERIFY(!page->printA4Button()->isVisible());
        // Nothing to go back to: done, and Esc, start afresh at the point of sale.
        f.rig.nav.poppable = false;
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QTest::keyClick(page, Qt::Key_Escape);
        // One move per action: the click gives the first, Esc the second. With no page to pop,
        // both replace the route by the point of sale.
        QCOMPARE(f.rig.nav.moves(), (QStringList{u"/sales"_s, u"/sales"_s}));

        // Opened in the same fixture, with the window and settings left by the first half, so the
        // differences below come from the dialog flag.
        SalesReceiptPage* inDialog = f.open(15);
        f.settle();
        QVERIFY(inDialog->receipt());
        QVERIFY(inDialog->closeButton()->isVisible() && !inDialog->backButton()->isVisible());
        QVERIFY(!inDialog->calculatorButton()->isVisible());
        QVERIFY(inDialog->clientButton()->isVisible() && inDialog->doneButton()->isVisible());
        QCOMPARE(inDialog->savePdfAction()->text(), u"PDF saqlash"_s);
        QCOMPARE(inDialog->savePngAction()->text(), u"Rasm (PNG) saqlash"_s);
        QCOMPARE(inDialog->printerSettingsAction()->text(), u"Printer sozlamalari"_s);
        inDialog->printerSettingsAction()->trigger();
        f.settle();
        // The panel opens in a dialog above the receipt's own, so it is looked for in the topmost
        // one.
        QVERIFY(f.window->host->topDialog()->findChild<QWidget*>(u"printerSettingsPanel"_s));
    }

    // The client's page opens from either; over the point of sale the dialog goes first.
    void theClientButtonLeavesTheDialog() {
        ReceiptFixture f;
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, receiptFixture()));
        SalesReceiptPage* page = f.open();
        f.settle();
        QCOMPARE(page->clientButton()->text(), u"Mijoz sahifasi"_s);
        QTest::mouseClick(page->clientButton(), Qt::LeftButton);
        f.settle();
        // The flag proves that the receipt's dialog has ended and was not merely covered by the
        // client's page.
        QVERIFY(*f.closed);
        // Comparing the whole list also rules out a second move, such as one to the point of sale.
        // The 5 is the client's id in the fixture.
        QCOMPARE(f.rig.nav.moves(), QStringList{u"push /clients/5"_s});
    }

    // A walk-in client is nobody to open or to send to: no client button, no Telegram.
    void aWalkInClientHasNoClientButtonAndNoTelegram() {
        ReceiptFixture f;
        Json fixture = receiptFixture();
        fixture["data"]["client"] = {{"id", 3}, {"name", "Umumiy mijoz"}, {"is_walk_in", true}};
        // The answer does carry a delivery that may be sent again, so a missing panel below is due
        // to the walk-in client and not to missing data.
        fixture["data"]["telegram_delivery"] = {{"status", "sent"}, {"can_resend", true}};
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = f.openPage();
        f.settle();
        // The is_walk_in field of the answer becomes isHidden in the model. Checking it first
        // shows that the client was parsed and is not simply absent.
        QVERIFY(page->receipt() && page->receipt()->client && page->receipt()->client->isHidden);
        QVERIFY(page->receipt()->telegramDelivery);
        QVERIFY(!page->clientButton()->isVisible());
        QVERIFY(!page->telegramSection());
    }

    // Editing is for the owner and sellers allowed to edit sales, and only for a sale made from
    // a sheet.
    void theEditButtonFollowsTheRightsAndTheSheet_data() {
        QTest::addColumn<qint64>("shop");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("shown");
        // The owner's rows grant nothing: owning the shop is enough, and no right has to be
        // listed.
        QTest::newRow("owner") << qint64(1) << QStringList() << true << true;
        QTest::newRow("owner, a sale without a sheet") << qint64(1) << QStringList() << false << false;
        QTest::newRow("seller with edit-debt") << qint64(2) << QStringList{u"edit-debt"_s} << true << true;
        // This seller holds another right, which shows that the button depends on edit-debt itself
        // and not on having some right.
        QTest::newRow("seller without it") << qint64(2) << QStringList{u"use-sales-calc"_s} << true << false;
    }
    void theEditButtonFollowsTheRightsAndTheSheet() {
        QFETCH(qint64, shop);
        QFETCH(QStringList, granted);
        QFETCH(bool, sheet);
        QFETCH(bool, shown);
        ReceiptFixture f({1400, 860}, shop);
        Json rights = Json::object();
        // Turns the row's list into the service's form, so one granted key becomes {"edit-debt":
        // true}. A right that is not granted is left out and not sent as false.
        for (const QString& key : granted) rights[key.toStdString()] = true;
        f.rig.service.reply("GET", u"api/mobile/shops/{shopId}/permissions"_s,
                            testkit::Reply::json(200, Json{{"data", {{"permissions", rights}}}}));
        Json fixture = receiptFixture();
        // Only the id is removed; the sheet with its lines stays in the answer. The button
        // therefore depends on sales_calc_list_id and not on the lines.
        if (!sheet) fixture["data"].erase("sales_calc_list_id");
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = f.open();
        f.settle();
        // Without this a row expecting no button would also pass when the receipt had failed to
        // load.
        QVERIFY(page->receipt());
        QCOMPARE(page->editButton()->isVisible(), shown);
        if (shown) QCOMPARE(page->editButton()->text(), u"Sotuvni tahrirlash"_s);
    }

    // The sale opens in its edit dialog; a save reads the receipt again, a cancel does not.
    void aSavedEditReadsTheReceiptAgain() {
        ReceiptFixture f;
        const QString salePath = u"api/mobile/shops/{shopId}/sales-calc-lists/{listId}/sale"_s;
        Json edited = receiptFixture();
        edited["data"]["base_amount"] = 24000;
        // The second line goes from 3000 to 6000, so the total becomes 18000 + 6000 = 24000, as
        // set above.
        edited["data"]["sales_calc_list"]["items"][1] = {
            {"label", "Tea"}, {"expression", "2*3000"}, {"result", 6000}, {"product_id", 4}, {"quantity", 2}};
        // Replies in turn: the first for opening the page, the second for the read after the save.
        // A read after the cancel would use up the second one and break the counts below.
        f.rig.service.sequence("GET", receiptPath,
                               {testkit::Reply::json(200, receiptFixture()), testkit::Reply::json(200, edited)});
        // The save is answered with empty data, so the new amounts can reach the page only through
        // another read of the receipt.
        f.rig.service.reply("PUT", salePath, testkit::Reply::json(200, Json{{"data", Json::object()}}));
        SalesReceiptPage* page = f.openPage();
        f.settle();
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        f.settle();
        auto* editor = f.window->host->topDialog()->findChild<sales::SaleEditDialog*>();
        QVERIFY(editor);
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.window->host->topDialog());
        // Still the one read made on opening.
        QCOMPARE(f.rig.service.count("GET", receiptPath), 1);

        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        f.settle();
        editor = f.window->host->topDialog()->findChild<sales::SaleEditDialog*>();
        QVERIFY(editor);
        // Nothing was changed in the editor; the save is sent all the same, with the lines it
        // loaded.
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.window->host->topDialog());
        const auto put = f.rig.service.lastRequest("PUT", salePath);
        QVERIFY(put);
        // Shop 1 is the one selected in the fixture and 9 is the sheet's id; the debt's id 57 has
        // no place in this path.
        QCOMPARE(put->path, u"api/mobile/shops/1/sales-calc-lists/9/sale"_s);
        QCOMPARE(f.rig.service.count("GET", receiptPath), 2);
        QCOMPARE(page->receipt()->baseAmount, 24000.0);
        // The card gives a row as number, label, quantity, price and sum. The sum is the 6000 of
        // the second answer, at 3000 for each of two.
        QVERIFY(page->card()->texts().contains(u"2 | Tea | 2 | 3 000 | 6 000"_s));
    }

    // A sale with lines in product units is edited on the phone only.
    void aSaleWithUnitLinesIsNotEditedHere() {
        ReceiptFixture f;
        Json fixture = receiptFixture();
        // One such line among ordinary ones is enough to refuse the edit.
        fixture["data"]["sales_calc_list"]["items"][0]["product_unit_id"] = 3;
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = f.open();
        f.settle();
        // The button stays in sight for such a sale; the refusal comes on the click, as a toast
        // that points to the phone.
        QVERIFY(page->editButton()->isVisible());
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(f.window->toasts().contains(
            u"Birlikli sotuvni tahrirlash desktopda hali yo'q. Mobil ilovadan foydalaning."_s));
        // The receipt is still the topmost dialog, so no editor was opened above it.
        QCOMPARE(f.window->host->topDialog()->findChild<SalesReceiptPage*>(), page);
    }

    // The file is named by what the service sent, whatever was asked for; an answer that is no
    // document (an error page sent as 200) saves nothing.
    void theSavedDocumentTakesItsKindFromItsBytes_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("extension");  // empty: nothing saved
        QTest::addColumn<QString>("toast");
        // Contains bytes that are not valid UTF-8, so a document passed through a text conversion
        // on its way to the file would fail the comparison.
        const QByteArray pdf("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n%%EOF\n");
        // The length is given because the data holds zero bytes: without it the array would end at
        // the first one, after 8 bytes and not 16. Another 20 filler bytes make 36.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + QByteArray(20, '\x01');
        QTest::newRow("PNG asked, PDF sent")
            << u"png"_s << u"uz"_s << pdf << QByteArray("application/pdf") << u"pdf"_s << u"Saqlandi: "_s;
        QTest::newRow("PDF asked, PNG sent")
            << u"pdf"_s << u"uz"_s << png << QByteArray("image/png") << u"png"_s << u"Saqlandi: "_s;
        QTest::newRow("in Russian") << u"pdf"_s << u"ru"_s << pdf << QByteArray("application/pdf") << u"pdf"_s
                                    << u"Сохранено: "_s;
        QTest::newRow("an HTML page") << u"png"_s << u"uz"_s
                                      << QByteArray("<!DOCTYPE html><html><body>Server Error</body></html>")
                                      << QByteArray("text/html; charset=utf-8") << QString()
                                      << u"Kechirasiz, noma'lum xatolik yuz berdi"_s;
        // The declared type says PDF, but three bytes cannot hold the whole signature. The type
        // the service declares does not decide the matter; the content does.
        QTest::newRow("too short for either")
            << u"pdf"_s << u"uz"_s << QByteArray("%PD") << QByteArray("application/pdf") << QString()
            << u"Kechirasiz, noma'lum xatolik yuz berdi"_s;
    }
    void theSavedDocumentTakesItsKindFromItsBytes() {
        QFETCH(QString, format);
        QFETCH(QString, language);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, type);
        QFETCH(QString, extension);
        QFETCH(QString, toast);
        l10n::setLanguage(language);
        ReceiptFixture f;
        QTemporaryDir dir;
        // The chosen path has no extension on purpose: the file must land exactly where the picker
        // said, with nothing appended.
        const QString path = dir.filePath(u"chosen"_s);
        f.picks->answer = path;
        Json fixture = receiptFixture();
        fixture["data"]["id"] = 15;
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        f.rig.service.reply("GET", receiptNakladnoyPath, testkit::Reply::text(200, bytes, type));
        SalesReceiptPage* page = f.open(15);
        f.settle();
        (format == u"pdf" ? page->savePdfAction() : page->savePngAction())->trigger();
        f.settle();
        const auto asked = f.rig.service.lastRequest("GET", receiptNakladnoyPath);
        QVERIFY(asked);
        QCOMPARE(asked->path, u"api/mobile/debts/15/nakladnoy"_s);
        QCOMPARE(asked->queryValue(u"lang"_s), language);
        // A PDF is what the service sends unless told otherwise, so the format goes into the query
        // only for a picture.
        QCOMPARE(asked->query.hasQueryItem(u"format"_s), format != u"pdf");
        if (format != u"pdf") QCOMPARE(asked->queryValue(u"format"_s), format);
        if (extension.isEmpty()) {
            // The content is judged before the user is asked for a place, so a useless answer
            // never brings up the save dialog.
            QVERIFY(f.picks->asked.isEmpty());
            QVERIFY(!QFile::exists(path));
            // The whole list is compared: one error toast and nothing else.
            QCOMPARE(f.window->toasts(), QStringList{toast});
            return;
        }
        QCOMPARE(f.picks->asked.size(), 1);
        // For debt 15 and a PDF this is nakladnoy-15.pdf, even in the row where a PNG was asked
        // for.
        QCOMPARE(f.picks->asked[0].name, u"nakladnoy-15."_s + extension);
        QCOMPARE(f.picks->asked[0].extension, extension);
        QCOMPARE(f.picks->asked[0].title, language == u"ru" ? u"Накладная"_s : u"Nakladnoy"_s);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file must equal the answer byte for byte.
        QCOMPARE(saved.readAll(), bytes);
        // The toast names the place: its opening words from the table, followed by the chosen
        // path.
        QCOMPARE(f.window->toasts(), QStringList{toast + path});
    }

    // One save at a time: a second choice while the first downloads does nothing, and the
    // dots turn into a spinner meanwhile. A file that cannot be written says why.
    void aSecondSaveWhileOneRunsDoesNothing() {
        ReceiptFixture f;
        QTemporaryDir dir;
        // The folders in this path are not created, so opening the file for writing must fail
        // after the download has gone well.
        f.picks->answer = dir.filePath(u"missing/folder/nakladnoy-57.pdf"_s);
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, receiptFixture()));
        // The delay runs on the service's own clock, so the download stays open until the test
        // advances that clock by 500.
        f.rig.service.reply("GET", receiptNakladnoyPath,
                            testkit::Reply::text(200, "%PDF-1.4\n%%EOF\n", "application/pdf").after(500));
        SalesReceiptPage* page = f.open();
        f.settle();
        QVERIFY(page->menuButton()->isVisible() && !page->saveSpinner()->isVisible());
        page->savePdfAction()->trigger();
        // Chosen straight after the first, before its request has reached the service: the guard
        // must be set at the start of a save and not when the download begins.
        page->savePngAction()->trigger();
        QVERIFY(testkit::waitFor([&] { return f.rig.service.pendingReplies() == 1; }));
        QVERIFY(page->isSaving());
        QVERIFY(!page->menuButton()->isVisible() && page->saveSpinner()->isVisible());
        // A third choice, this time with the download known to be running.
        page->savePdfAction()->trigger();
        f.rig.serviceClock.advance(500);
        f.settle();
        // Three choices, one request.
        QCOMPARE(f.rig.service.count("GET", receiptNakladnoyPath), 1);
        QVERIFY(!page->isSaving());
        QVERIFY(page->menuButton()->isVisible() && !page->saveSpinner()->isVisible());
        // The picker was asked because the document arrived whole; it was the writing that failed
        // afterwards.
        QCOMPARE(f.picks->asked.size(), 1);
        QVERIFY(!QFile::exists(*f.picks->answer));
        const QStringList toasts = f.window->toasts();
        QCOMPARE(toasts.size(), 1);
        // The reason's wording is left open: the toast must say something and must not claim
        // success.
        QVERIFY2(!toasts.first().startsWith(u"Saqlandi"_s) && !toasts.first().isEmpty(), qPrintable(toasts.first()));

        // A failed download says the service's word and saves nothing.
        f.rig.service.reply("GET", receiptNakladnoyPath,
                            testkit::Reply::json(404, Json{{"message", "Qarz topilmadi"}}));
        page->savePngAction()->trigger();
        f.settle();
        // Unchanged from before, so a failed download ends without asking where to save.
        QCOMPARE(f.picks->asked.size(), 1);
        QVERIFY(f.window->toasts().contains(u"Qarz topilmadi"_s));

        // Closed while the document downloads: the save ends without a word.
        f.rig.service.reply("GET", receiptNakladnoyPath,
                            testkit::Reply::text(200, "%PDF-1.4\n%%EOF\n", "application/pdf").after(500));
        // Taken before the last save, to show that it adds no toast.
        const QStringList before = f.window->toasts();
        page->savePdfAction()->trigger();
        QVERIFY(testkit::waitFor([&] { return f.rig.service.pendingReplies() == 1; }));
        QTest::keyClick(page, Qt::Key_Escape);
        // Held past its dialog: a closed page can outlive it for a moment, and must not act then.
        std::unique_ptr<SalesReceiptPage> kept(page);
        // Taken out of the dialog's widget tree, so that deleting the dialog does not delete the
        // page as well; from here on the pointer above is its one owner. The download then
        // finishes while the page is alive but closed.
        page->setParent(nullptr);
        f.rig.serviceClock.advance(500);
        f.settle();
        QVERIFY(*f.closed);
        // One request from the first save, one from the failed download and this one. The document
        // did arrive, but the page did nothing with it.
        QCOMPARE(f.rig.service.count("GET", receiptNakladnoyPath), 3);
        QCOMPARE(f.picks->asked.size(), 1);
        QCOMPARE(f.window->toasts(), before);
    }

    // Covers the states of one page in turn: loading, an error with no receipt, the receipt after
    // a retry, and an error over a receipt already loaded. What may be printed depends on the
    // receipt being there and not on the last read.
    void aFailedLoadOffersARetryThenTheReceiptShows() {
        ReceiptFixture f;
        f.rig.service.sequence("GET", receiptPath,
                               {testkit::Reply::json(404, Json{{"message", "Qarz topilmadi"}}),
                                testkit::Reply::json(200, receiptFixture())});
        SalesReceiptPage* page = f.open();
        QVERIFY(page);
        // Still before the first answer, as the next settle delivers it.
        QVERIFY(page->isLoading());
        QVERIFY(page->printButton()->isHidden());
        f.settle();
        // The dialog is 760 wide and keeps 32 from the window's edges.
        QCOMPARE(f.window->host->topDialog()->findChild<DialogFrame*>()->size(), QSize(760, 860 - 64));
        QVERIFY(page->errorView()->isVisible());
        QCOMPARE(page->errorView()->message(), u"Qarz topilmadi"_s);
        // No receipt has been loaded yet, so there is nothing to print. Compare the later failure,
        // where the button stays.
        QVERIFY(page->printButton()->isHidden());

        // The retry takes the second reply of the sequence, the one with the receipt.
        QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!page->errorView()->isVisible());
        QVERIFY(page->card() && page->card()->isVisible());
        QVERIFY(page->printButton()->isVisible());
        QCOMPARE(f.rig.service.lastRequest("GET", receiptPath)->path, u"api/mobile/debts/57"_s);
        const QStringList texts = page->card()->texts();
        // One entry per row of the card, its cells joined by a bar. The price comes from the line,
        // 18000 / 2 = 9000. The balance of 6000 still owed is shown with its sign turned, as -6
        // 000.
        QCOMPARE(texts, (QStringList{u"Baraka savdo"_s, u"+998901112233"_s, u"No | #57"_s, u"Sana | 02.05.2024 09:30"_s,
                                     u"Mijoz | Aziz Karimov | +998907654321"_s, u"# | Nomi | Soni | Narx | Summa"_s,
                                     u"1 | Cola 1L | 2 | 9 000 | 18 000"_s, u"2 | Tea | 1 | 3 000 | 3 000"_s,
                                     u"Jami | 21 000 UZS"_s, u"To'langan (Naqd) | 15 000 UZS"_s,
                                     u"Yangi balans | -6 000 UZS"_s, u"Sotuvchi: Ali"_s, u"bexlora.uz"_s}));
        testkit::saveScreenshot(f.window->window.get(), u"receipt_dialog"_s);

        // A later failed read shows the error over the receipt it keeps.
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(404, Json{{"message", "Qarz topilmadi"}}));
        // Loads again directly, with no button involved. The page keeps the receipt from the
        // earlier read, since a failure does not clear it.
        f.rig.run(page->load());
        QVERIFY(page->errorView()->isVisible());
        QCOMPARE(page->receipt()->id, 57);
        QVERIFY(page->printButton()->isVisible());

        // Neither failure has closed the dialog; that is left to the button pressed next.
        QVERIFY(!*f.closed);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(*f.closed);
        QVERIFY(!f.window->host->topDialog());
    }

    // Megabyte names of the shop, the client, a line and the seller reach the labels cut.
    void hugeNamesReachTheLabelsCut() {
        ReceiptFixture f;
        // Under the answer's cap of 32 MB in all.
        const std::string huge = "Baraka " + std::string(10'000'000, 'x');
        // One name of 10 million characters and three of 4 million make 22 million, which leaves
        // room under the cap. A larger answer could be refused as a whole and never reach the
        // labels.
        const std::string long_ = "Baraka " + std::string(4'000'000, 'x');
        Json fixture = receiptFixture();
        fixture["data"]["shop"]["name"] = huge;
        fixture["data"]["client"]["name"] = long_;
        fixture["data"]["created_by"]["name"] = long_;
        fixture["data"]["sales_calc_list"]["items"][0]["label"] = long_;
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = f.open();
        QVERIFY(page);
        f.settle();
        QVERIFY(page->card());
        const QStringList texts = page->card()->texts();
        // The same 13 rows as for the ordinary receipt: long names are shortened, but no row is
        // dropped.
        QCOMPARE(texts.size(), 13);
        // The extra 40 leaves room for what a row puts around a name, such as its number,
        // quantity, price and sum.
        for (const QString& text : texts)
            QVERIFY2(text.size() < format::displayTextLimit + 40, qPrintable(text.left(60)));
        // The widgets are checked apart from the texts above, since a label holding megabytes
        // would be slow to lay out even if texts() gave a short form.
        for (const QLabel* label : page->card()->findChildren<QLabel*>())
            QVERIFY(label->text().size() < format::displayTextLimit + 40);
        // The shop's name stands alone in its row, so it must equal the shortened form exactly,
        // with no allowance.
        QCOMPARE(texts.first(), format::displayText(QString::fromStdString(huge)));
    }

    // The calculator opens from the receipt page only, for those who may use it, on the sheet
    // the sale was made from. A seller's rights arrive after the page opened.
    void theCalculatorButtonFollowsTheRightsAndTheSheet_data() {
        QTest::addColumn<qint64>("shop");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("inDialog");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("shown");
        QTest::newRow("owner") << qint64(1) << QStringList() << false << true << true;
        // Same rights and same sheet as the row above; the dialog alone takes the button away.
        QTest::newRow("owner, in the sale's dialog") << qint64(1) << QStringList() << true << true << false;
        QTest::newRow("owner, a sale without a sheet") << qint64(1) << QStringList() << false << false << false;
        QTest::newRow("seller with use-sales-calc")
            << qint64(2) << QStringList{u"use-sales-calc"_s} << false << true << true;
        // Two other rights, one of them enough for editing the sale, do not open the calculator.
        QTest::newRow("seller without it")
            << qint64(2) << QStringList{u"edit-debt"_s, u"sell-from-stock"_s} << false << true << false;
    }
    void theCalculatorButtonFollowsTheRightsAndTheSheet() {
        QFETCH(qint64, shop);
        QFETCH(QStringList, granted);
        QFETCH(bool, inDialog);
        QFETCH(bool, sheet);
        QFETCH(bool, shown);
        ReceiptFixture f({1400, 860}, shop);
        Json rights = Json::object();
        for (const QString& key : granted) rights[key.toStdString()] = true;
        f.rig.service.reply("GET", u"api/mobile/shops/{shopId}/permissions"_s,
                            testkit::Reply::json(200, Json{{"data", {{"permissions", rights}}}}));
        Json fixture = receiptFixture();
        if (!sheet) fixture["data"].erase("sales_calc_list_id");
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        // The two ways of opening differ in the dialog flag, which this table tests together with
        // the rights and the sheet.
        SalesReceiptPage* page = inDialog ? f.open() : f.openPage();
        QVERIFY(page);
        f.settle();
        // Rows that expect no button would pass on a failed load without this.
        QVERIFY(page->receipt());
        QCOMPARE(page->calculatorButton()->isVisible(), shown);
        if (shown) QCOMPARE(page->calculatorButton()->text(), u"Sotuv kalkulyatoriga o'tish"_s);
    }

    // The calculator opens on the sale's sheet and, when the sale had one, for its client.
    void theCalculatorOpensOnTheSalesSheet() {
        ReceiptFixture f;
        Json noClient = receiptFixture();
        noClient["data"]["id"] = 58;
        noClient["data"].erase("client");
        // A handler and not a fixed reply, because the answer depends on the debt asked for: a
        // path ending in /58 gets the sale without a client, others the usual one. The lambda
        // keeps its own copy of the answer.
        f.rig.service.handle("GET", receiptPath, [noClient](const testkit::Request& r) {
            return testkit::Reply::json(200, r.path.endsWith(u"/58") ? noClient : receiptFixture());
        });
        // The client's id and name appear in the address only when the sale has a client. The
        // space in the name is written as a plus sign, as in a form query.
        for (const auto& [debtId, location] :
             {std::pair<qint64, QString>{57, u"/sales/calculator?clientId=5&clientName=Aziz+Karimov&listId=9"_s},
              {58, u"/sales/calculator?listId=9"_s}}) {
            SalesReceiptPage* page = f.openPage(debtId);
            f.settle();
            // Drops what was recorded before the click, so each round compares exactly one move.
            f.rig.nav.calls.clear();
            QTest::mouseClick(page->calculatorButton(), Qt::LeftButton);
            QCOMPARE(f.rig.nav.moves(), QStringList{u"push "_s + location});
            delete page;
        }
    }

    // Each state of the delivery in its colour, glyph and words, with the reason and the time
    // it was sent when there are, and the button when it may be sent again.
    void theTelegramSectionShowsTheDeliveryState_data() {
        QTest::addColumn<QString>("delivery");  // JSON
        QTest::addColumn<QString>("language");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reason");  // empty: no line
        QTest::addColumn<bool>("sentLine");
        QTest::addColumn<QString>("button");  // empty: none
        // Fetched and joined into the expected reasons, so the rows follow the bot's name if it
        // changes in the texts.
        const QString handle = sales_texts::clientBotHandle();
        QTest::newRow("sent") << uR"({"status":"sent","sent_at":"2024-05-02T09:31:00+05:00","can_resend":true})"_s
                              << u"uz"_s << QColor(0x17B26A) << int(icons::checkCircle)
                              << u"Mijozga Telegram'da yuborildi"_s << QString() << true << u"Qayta yuborish"_s;
        QTest::newRow("queued") << uR"({"status":"queued"})"_s << u"uz"_s << QColor(0x0088CC) << int(icons::schedule)
                                << u"Telegram'ga yuborilmoqda…"_s << QString() << false << QString();
        // No reason is sent here, and none is shown: the title says it already.
        QTest::newRow("off") << uR"({"status":"off","can_resend":true})"_s << u"ru"_s << QColor(0x868686)
                             << int(icons::notificationsOff) << u"Сообщения в Telegram для этого клиента отключены"_s
                             << QString() << false << u"Отправить снова"_s;
        QTest::newRow("failed, not connected")
            << uR"({"status":"failed","reason":"not_connected","can_resend":true})"_s << u"uz"_s << QColor(0xFF9800)
            << int(icons::errorOutline) << u"Telegram'ga yuborilmadi"_s << u"Mijoz "_s + handle + u"'ga ulanmagan"_s
            << false << u"Qayta yuborish"_s;
        // A receipt that was never sent offers plain sending, while the failed, sent and
        // switched-off states offer sending again.
        QTest::newRow("not sent, blocked")
            << uR"({"status":"not_sent","reason":"blocked","can_resend":true})"_s << u"ru"_s << QColor(0xFF9800)
            << int(icons::errorOutline) << u"Не отправлено в Telegram"_s << u"Клиент заблокировал "_s + handle << false
            << u"Отправить"_s;
        // A reason the page does not know shows no line, yet it still counts as one: the panel
        // keeps the warning colour and glyph. The row below, with no reason, is an invitation to
        // send instead.
        QTest::newRow("not sent, unknown reason")
            << uR"({"status":"not_sent","reason":"later"})"_s << u"uz"_s << QColor(0xFF9800) << int(icons::errorOutline)
            << u"Telegram'ga yuborilmadi"_s << QString() << false << QString();
        QTest::newRow("not sent, no reason")
            << uR"({"status":"not_sent","can_resend":true})"_s << u"uz"_s << QColor(0x0088CC) << int(icons::send)
            << u"Mijoz botga ulandi, nakladnoy hali yuborilmagan"_s << QString() << false << u"Yuborish"_s;
    }
    void theTelegramSectionShowsTheDeliveryState() {
        QFETCH(QString, delivery);
        QFETCH(QString, language);
        QFETCH(QColor, color);
        QFETCH(int, glyph);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        QFETCH(bool, sentLine);
        QFETCH(QString, button);
        l10n::setLanguage(language);
        ReceiptFixture f;
        Json fixture = receiptFixture();
        // Parsed from text, so a field left out of the row is truly absent from the answer and not
        // present with an empty value.
        fixture["data"]["telegram_delivery"] = Json::parse(delivery.toStdString());
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = f.openPage();
        f.settle();
        sales::TelegramDeliverySection* section = page->telegramSection();
        QVERIFY(section && section->isVisible());
        QCOMPARE(section->icon()->currentColor(), color);
        QCOMPARE(int(section->icon()->glyph()), glyph);
        QCOMPARE(section->titleLabel()->text(), title);
        QCOMPARE(section->reasonLabel()->isVisible(), !reason.isEmpty());
        if (!reason.isEmpty()) QCOMPARE(section->reasonLabel()->text(), reason);
        QCOMPARE(section->sentLabel()->isVisible(), sentLine);
        // The expected text comes from the shared formatter and the parsed time, so this checks
        // which time is shown and not how it is written.
        if (sentLine) QCOMPARE(section->sentLabel()->text(), format::formatDateTime(section->delivery()->sentAt));
        QCOMPARE(section->resendButton()->isVisible(), !button.isEmpty());
        if (!button.isEmpty()) QCOMPARE(section->resendButton()->text(), button);
        const QStringList problems = testkit::textFitProblems(section);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // Makes a file name of the row's name: "failed, not connected" becomes
        // failed_not_connected.
        const QString row = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_').remove(u',');
        QVERIFY(!testkit::saveScreenshot(section, u"receipt_telegram_"_s + row).isEmpty());
    }

    // A queued delivery is read again every 3 s, ten times, then left; sending it again follows
    // it for ten more reads. The reads change nothing else on the page.
    void aQueuedDeliveryIsFollowedTenTimesPerSend() {
        ReceiptFixture f;
        Json fixture = receiptFixture();
        // Leave to resend is given even while queued, so the button is there to press once the
        // reads have run out.
        fixture["data"]["telegram_delivery"] = {{"status", "queued"}, {"can_resend", true}};
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        f.rig.service.reply(
            "POST", receiptResendPath,
            testkit::Reply::json(
                200, Json{{"data", {{"telegram_delivery", {{"status", "queued"}, {"can_resend", true}}}}}}));
        SalesReceiptPage* page = f.openPage();
        f.settle();
        sales::TelegramDeliverySection* section = page->telegramSection();
        QVERIFY(section);
        // Kept to show later that the reads updated the panel alone: a card built anew would have
        // another address.
        const sales::ReceiptCard* shown = page->card();
        // The page's own load is already counted here, so the differences below cover just the
        // repeated reads.
        const int first = f.rig.service.count("GET", receiptPath);
        auto reads = [&] { return f.rig.service.count("GET", receiptPath) - first; };
        // The argument is the number of reads made so far: 0 for the first run and 10 after the
        // resend, so the second run ends at 20.
        auto followTenTimes = [&](int before) {
            for (int i = 1; i <= 10; ++i) {
                // Checks both sides of the interval: at 2999 ms nothing has been read, and the one
                // further millisecond makes it 3000 and brings the read.
                f.rig.advance(2999);
                f.settle();
                QCOMPARE(reads(), before + i - 1);
                f.rig.advance(1);
                f.settle();
                QCOMPARE(reads(), before + i);
            }
            // Room for twenty more intervals; the count must not move.
            f.rig.advance(60'000);
            f.settle();
            QCOMPARE(reads(), before + 10);
            QVERIFY(!section->hasPendingRead());
        };
        followTenTimes(0);
        // The panel's own counter agrees with the requests the service saw.
        QCOMPARE(section->pollCount(), 10);
        QCOMPARE(page->card(), shown);

        QTest::mouseClick(section->resendButton(), Qt::LeftButton);
        f.settle();
        const auto sent = f.rig.service.lastRequest("POST", receiptResendPath);
        QVERIFY(sent);
        QCOMPARE(sent->path, u"api/mobile/debts/resend-telegram/1/57"_s);
        // A resend puts the counter back to zero, which is what allows ten more reads.
        QCOMPARE(section->pollCount(), 0);
        followTenTimes(10);
        QCOMPARE(f.rig.service.count("POST", receiptResendPath), 1);
    }

    // A read that fails keeps what is shown and counts; one that turns sent stops the reads.
    void aFailedReadCountsAndASentOneStops() {
        ReceiptFixture f;
        Json queued = receiptFixture();
        queued["data"]["telegram_delivery"] = {{"status", "queued"}};
        Json sent = receiptFixture();
        sent["data"]["telegram_delivery"] = {{"status", "sent"}, {"sent_at", "2024-05-02T09:31:00+05:00"}};
        // In order: the load, the first repeated read, which fails, and the second, which finds
        // the delivery sent.
        f.rig.service.sequence("GET", receiptPath,
                               {testkit::Reply::json(200, queued), testkit::Reply::json(404, Json{{"message", "x"}}),
                                testkit::Reply::json(200, sent)});
        SalesReceiptPage* page = f.openPage();
        f.settle();
        sales::TelegramDeliverySection* section = page->telegramSection();
        QVERIFY(section);
        f.rig.advance(3000);
        f.settle();
        QCOMPARE(section->delivery()->status, TelegramDeliveryStatus::queued);
        // The failed read is counted as well, so a service that keeps failing cannot keep the page
        // reading without end.
        QCOMPARE(section->pollCount(), 1);
        QVERIFY(section->hasPendingRead());
        // Nobody asked for this read, so its failure is not reported.
        QVERIFY(f.window->toasts().isEmpty());
        f.rig.advance(3000);
        f.settle();
        QCOMPARE(section->delivery()->status, TelegramDeliveryStatus::sent);
        QCOMPARE(section->pollCount(), 2);
        QCOMPARE(section->titleLabel()->text(), u"Mijozga Telegram'da yuborildi"_s);
        // Stopped by the new state, with only two of the ten reads used.
        QVERIFY(!section->hasPendingRead());
    }

    // A send the service takes without a state is on its way: the panel waits with no button
    // and follows it. A refused send says why and reads the state once.
    void aResendWithoutAStateIsFollowedAndARefusedOneReadsOnce() {
        ReceiptFixture f;
        Json fixture = receiptFixture();
        fixture["data"]["telegram_delivery"] = {{"status", "failed"}, {"reason", "error"}, {"can_resend", true}};
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        // The first send is accepted with no state in the answer, the second is refused.
        f.rig.service.sequence("POST", receiptResendPath,
                               {testkit::Reply::json(200, Json{{"data", Json::object()}}),
                                testkit::Reply::json(422, Json{{"message", "Mijoz botga ulanmagan"}})});
        SalesReceiptPage* page = f.openPage();
        f.settle();
        sales::TelegramDeliverySection* section = page->telegramSection();
        QVERIFY(section);
        QCOMPARE(section->reasonLabel()->text(), u"Yuborishda xatolik yuz berdi"_s);
        // A failed delivery is final until somebody sends again, so no read is scheduled for it.
        QVERIFY(!section->hasPendingRead());
        const int reads = f.rig.service.count("GET", receiptPath);

        QTest::mouseClick(section->resendButton(), Qt::LeftButton);
        // Checked before settling, while the send is still on its way.
        QVERIFY(section->isBusy() && section->resendButton()->isBusy());
        f.settle();
        QVERIFY(!section->isBusy());
        QCOMPARE(section->titleLabel()->text(), u"Telegram'ga yuborilmoqda…"_s);
        QVERIFY(!section->resendButton()->isVisible());
        QVERIFY(section->hasPendingRead());
        // The accepted send does not read at once; the first read waits its 3 seconds.
        QCOMPARE(f.rig.service.count("GET", receiptPath), reads);

        // The reads bring the failed state back, with its button.
        f.rig.advance(3000);
        f.settle();
        QCOMPARE(f.rig.service.count("GET", receiptPath), reads + 1);
        QCOMPARE(section->titleLabel()->text(), u"Telegram'ga yuborilmadi"_s);
        QVERIFY(section->resendButton()->isVisible());
        QTest::mouseClick(section->resendButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.rig.service.count("POST", receiptResendPath), 2);
        QCOMPARE(f.window->toasts(), QStringList{u"Mijoz botga ulanmagan"_s});
        // A refused send reads straight away: the count rises by one with no time advanced since
        // the last read.
        QCOMPARE(f.rig.service.count("GET", receiptPath), reads + 2);
        // That read found the delivery still failed, so nothing more is scheduled.
        QVERIFY(!section->hasPendingRead());
    }

    // A page closed while a read waits leaves no timer behind and reads nothing more.
    void closingThePageCancelsThePendingRead() {
        ReceiptFixture f;
        Json fixture = receiptFixture();
        fixture["data"]["telegram_delivery"] = {{"status", "queued"}};
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, fixture));
        SalesReceiptPage* page = f.openPage();
        f.settle();
        QVERIFY(page->telegramSection()->hasPendingRead());
        const int reads = f.rig.service.count("GET", receiptPath);
        // Other parts of the window may have timers of their own, so the check is on the
        // difference and not on zero.
        const int timers = f.rig.tc->clock().pendingCount();
        delete page;
        QCOMPARE(f.rig.tc->clock().pendingCount(), timers - 1);
        f.rig.advance(60'000);
        f.settle();
        QCOMPARE(f.rig.service.count("GET", receiptPath), reads);

        // The same over the point of sale, closed with Esc, even while its page lingers.
        SalesReceiptPage* inDialog = f.open();
        f.settle();
        QVERIFY(inDialog->telegramSection()->hasPendingRead());
        QTest::keyClick(inDialog, Qt::Key_Escape);
        std::unique_ptr<SalesReceiptPage> kept(inDialog);
        inDialog->setParent(nullptr);
        // Closing drops the panel at once, although the page itself is still alive in the test's
        // hands. The waiting read goes with it.
        QVERIFY(!inDialog->telegramSection());
        f.rig.advance(60'000);
        f.settle();
        QVERIFY(*f.closed);
        // The one extra read is the load made when the dialog opened; the minute that passed
        // afterwards added none.
        QCOMPARE(f.rig.service.count("GET", receiptPath), reads + 1);
    }

    void printingSendsTheReceiptToANetworkPrinter() {
        ReceiptFixture f;
        printertest::PrinterSink sink;
        const PrinterSettings settings = PrinterSettings{}.copyWith(
            {.kind = PrinterKind::network, .host = u"127.0.0.1"_s, .port = sink.port(), .rasterReceipt = false});
        // Written to the store before the page opens, so the page finds a network printer already
        // set up.
        f.rig.run(f.rig.store().setPrinterSettings(settings.toJson()));
        f.rig.service.reply("GET", receiptPath, testkit::Reply::json(200, receiptFixture()));
        SalesReceiptPage* page = f.open();
        f.settle();
        QVERIFY(page->receipt());

        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        // The bytes travel over a real socket, which the test's clock does not drive, so the test
        // waits for the sink to see the connection closed. Only then are the received bytes
        // complete.
        QVERIFY(testkit::waitFor([&] { return sink.closed == 1; }));
        // Built from the same answer with the same builder, so this checks that the page sends the
        // whole receipt unchanged and not how a receipt is laid out.
        const QByteArray expected =
            ReceiptEscposBuilder::build(ReceiptData::fromDebtJson(receiptFixture()), 58, receiptPrintTexts()).bytes;
        QCOMPARE(sink.received, expected);
        // Guards the comparison above: two empty results would be equal too.
        QVERIFY(expected.contains("Baraka savdo") && expected.startsWith("\x1b\x40"));
        f.settle();
        QVERIFY(f.window->toasts().contains(u"Chek chop etildi"_s));

        // Ctrl+P prints the same receipt again.
        QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(testkit::waitFor([&] { return sink.closed == 2; }));
        // The sink adds each job to what it already holds, so two prints give the same bytes twice
        // in a row.
        QCOMPARE(sink.received, expected + expected);

        // The close button ends the dialog as well.
        QTest::mouseClick(page->closeButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(*f.closed);
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// below it; without that the Q_OBJECT class would not link.
BEXLORA_TEST(ReceiptPageTest)
#include "receipt_page_test.moc"
