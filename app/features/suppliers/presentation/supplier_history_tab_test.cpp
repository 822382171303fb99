/*
 * Shows the history tab in a window over the fake service, works it with clicks and checks the
 * rows, dialogs, requests and visible texts that follow. Each test makes its own HistoryRig, which
 * scripts the answers and selects shop 3; show() then builds the tab for supplier 7 and waits for
 * its load. Answers and provider overrides meant for the first load therefore go between the rig's
 * construction and show(). After an action that starts a load or opens a dialog, settle() has to
 * run before the outcome is read.
 */
#include "features/suppliers/presentation/supplier_history_tab.h"

#include "features/suppliers/presentation/supplier_history_list_model.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "features/transaction_confirmation/presentation/confirmation_item_card.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
const QString historyRoute = u"api/mobile/shops/{shop}/supplier-transactions/history"_s;

// A sale that counts as one row: it has a summary and is not cancelled. Its sums agree, 250000
// paid and 50000 remaining making 300000 of goods, and it carries two record ids, 5 for itself and
// 6 for its payment.
Json historySaleRecord() {
    return Json{
        {"transaction_id", 5},
        {"type", "kirim"},
        {"amount", 300000},
        {"created_at", "2025-03-05T09:07:00"},
        {"sale_summary",
         {{"reference", "S-77"},
          {"currency_code", "UZS"},
          {"goods_amount", 300000},
          {"paid_amount", 250000},
          {"remaining_amount", 50000},
          {"payments",
           {{{"amount", 250000}, {"currency_code", "UZS"}, {"payment_type", "naqd"}, {"ledger_transaction_id", 6}}}}}}};
}

// Three records and one return make four rows: the return at row 0, record 1 at row 1, the sale at
// row 2 and the record with id 0 at row 3. The order is not by date, since the return is the
// oldest and the sale is newer than the record above it, so the tests click rows by these
// positions.
Json historyBody() {
    return Json{
        {"currency_code", "UZS"},
        {"balance", -50000},
        {"transactions",
         {{{"transaction_id", 1},
           {"type", "kirim"},
           {"amount", 120000},
           {"user_name", "Aziz"},
           {"created_at", "2025-03-04T10:00:00"},
           {"description", "Un 10 qop"}},
          historySaleRecord(),
          {{"transaction_id", 0}, {"type", "chiqim"}, {"amount", 5000}, {"created_at", "2025-03-03T10:00:00"}}}},
        {"return_adjustments",
         {{{"amount", 40000}, {"currency_code", "UZS"}, {"date", "2025-03-01"}, {"return_document_id", 9}}}}};
}

struct HistoryRig : supplierstest::Rig {
    HistoryRig() {
        widgettest::prepareApplication();
        signIn();
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 1}}}}));
        // Scripted after the {shop} route, whose pattern matches user-shops too; the later script
        // has to win. The failure test relies on the same rule when it scripts the history route
        // again.
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        service.handle("GET", u"api/mobile/shops/{shop}/suppliers/{id}"_s, [](const testkit::Request& r) {
            return Reply::json(200, Json{{"data", {{"id", r.params.value(u"id"_s).toInt()}, {"name", "Nur"}}}});
        });
        service.reply("GET", historyRoute, Reply::json(200, historyBody()));
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        auto* layout = new QVBoxLayout(window.get());
        host = new OverlayHost(window.get(), tc->clock());
        selectShop(3);
    }
    // The window takes the tab with it while the base rig's container and clock, which the tab and
    // the overlay host were given, still exist.
    ~HistoryRig() { window.reset(); }

    SupplierHistoryTab* show() {
        tab = new SupplierHistoryTab(container(), 7, window.get());
        window->layout()->addWidget(tab);
        // isVisible() is true for a child only when its window is shown too, so the visibility
        // checks depend on this.
        window->show();
        settle();
        return tab;
    }
    // Until the history is in (a failed load is retried on the virtual clock first).
    void settle() {
        // Waits on the provider of supplier 7, the id show() passes; the two have to change
        // together.
        tc->runUntil([this] { return !container().read(supplierHistoryProvider(7)).isLoading(); });
        tc->advance(0);
        tc->settle();
    }
    // In the viewport's coordinates, so clicks at this rectangle go to list()->viewport() and not
    // to the list itself.
    QRect rowRect(int row) const { return tab->list()->visualRect(tab->model()->index(row)); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    SupplierHistoryTab* tab = nullptr;
};
}  // namespace

class SupplierHistoryTabTest : public QObject {
    Q_OBJECT
private slots:
    // The language is shared by the whole process. Qt Test calls this after each test, also after
    // one that a failed check left early, so a switch to Russian doesn't reach the next test.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Returns first; a record opens its detail; the sale opens its card, whose records close
    // it and open theirs; a record without an id opens nothing.
    void rowsOpenWhatTheyHold() {
        HistoryRig rig;
        rig.show();
        QCOMPARE(rig.tab->body()->page(), AsyncStack::Page::Content);
        QCOMPARE(rig.tab->model()->rowCount(), 4);
        QVERIFY(rig.tab->model()->rows().first().isReturn());
        testkit::saveScreenshot(rig.window.get(), u"supplier_history_tab_uz"_s);

        // The two rows that open nothing are clicked first, while no dialog has been opened, so an
        // empty topDialog() speaks for the click itself.
        QTest::mouseClick(rig.tab->list()->viewport(), Qt::LeftButton, {}, rig.rowRect(3).center());
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QTest::mouseClick(rig.tab->list()->viewport(), Qt::LeftButton, {}, rig.rowRect(0).center());
        rig.settle();
        QVERIFY(!rig.host->topDialog());

        QTest::mouseClick(rig.tab->list()->viewport(), Qt::LeftButton, {}, rig.rowRect(1).center());
        rig.settle();
        QVERIFY(rig.host->topDialog());
        QVERIFY(rig.host->topDialog()->content()->objectName() != u"supplierSaleDialog"_s);
        // Closed before the next click, so that the dialog found on top afterwards is the sale's.
        rig.host->topDialog()->dismiss();
        rig.settle();

        QTest::mouseClick(rig.tab->list()->viewport(), Qt::LeftButton, {}, rig.rowRect(2).center());
        rig.settle();
        OverlayDialog* sale = rig.host->topDialog();
        QVERIFY(sale);
        QCOMPARE(sale->content()->objectName(), u"supplierSaleDialog"_s);
        testkit::saveScreenshot(rig.window.get(), u"supplier_history_sale_dialog_uz"_s);
        QList<QWidget*> openable;
        for (QWidget* line : sale->content()->findChildren<QWidget*>(u"saleLine"_s))
            if (line->focusPolicy() == Qt::StrongFocus) openable << line;
        QCOMPARE(openable.size(), 2);
        // Closing may delete the dialog, so the raw pointer is not used after the click. A null
        // pointer and a finished dialog both count as closed.
        QPointer<OverlayDialog> saleDialog(sale);
        QTest::mouseClick(openable.at(1), Qt::LeftButton);
        rig.settle();
        QVERIFY(!saleDialog || saleDialog->isFinished());
        // Checked before the comparison below: if the sale's dialog is deleted, its pointer is
        // null, and any open dialog would differ from it.
        QVERIFY(rig.host->topDialog());
        QVERIFY(rig.host->topDialog() != saleDialog.data());
    }

    // The chip asks for cancelled records and shows the switch; the reload asks again with the
    // rows kept under the progress strip.
    void theCancelledSwitchAndTheReload() {
        HistoryRig rig;
        rig.show();
        QVERIFY(!rig.queryOf("GET", historyRoute).contains(u"include_cancelled=1"_s));
        rig.tab->cancelledChip()->click();
        rig.settle();
        QVERIFY(rig.tab->cancelledChip()->isChecked());
        QVERIFY(rig.queryOf("GET", historyRoute).contains(u"include_cancelled=1"_s));

        // Counted after the chip's own request, so the difference of one is the reload's alone.
        const qsizetype before = rig.service.count("GET", historyRoute);
        rig.tab->reloadButton()->click();
        // No settle() before these two checks: they look at the moment when the reload is still
        // running.
        QCOMPARE(rig.tab->model()->rowCount(), 4);
        QVERIFY(rig.tab->progress()->isVisible());
        rig.settle();
        QCOMPARE(rig.service.count("GET", historyRoute), before + 1);
        QVERIFY(!rig.tab->progress()->isVisible());
    }

    // A failed first load shows the message with a retry; an empty history says so.
    void aFailureAndAnEmptyHistory() {
        HistoryRig rig;
        rig.service.reply("GET", historyRoute, Reply::json(500, Json{{"message", "Server ishlamayapti"}}));
        // Set before show(), because the message is logged during the load; Qt Test also fails the
        // test if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        rig.show();
        QCOMPARE(rig.tab->body()->page(), AsyncStack::Page::Error);
        QCOMPARE(rig.tab->body()->errorView()->message(), u"Server ishlamayapti"_s);
        // Both lists are empty, as a return alone would still make a row. The empty state then
        // stands inside the Content page, not on a page of its own.
        rig.service.reply(
            "GET", historyRoute,
            Reply::json(200, Json{{"transactions", Json::array()}, {"return_adjustments", Json::array()}}));
        rig.tab->body()->errorView()->retryButton()->click();
        rig.settle();
        QCOMPARE(rig.tab->body()->page(), AsyncStack::Page::Content);
        QVERIFY(rig.tab->emptyState()->isVisible());
        l10n::setLanguage(u"ru");
        // Delivers what the language switch has queued, so the title is read after the tab has
        // changed its texts.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(rig.tab->emptyState()->title(), u"Транзакции не найдены"_s);
    }

    // Only this supplier's confirmations addressed to the selected shop, counted in the title;
    // the section folds; none kept, no block.
    void pendingConfirmationsOfThisSupplierAndShop() {
        HistoryRig rig;
        // Confirmations 1 and 4 match both shop 3 and supplier 7. Number 2 fails on the shop and 3
        // on the supplier, so each condition is tested alone, and 4 shows that a repayment counts
        // as well.
        const QList<TransactionConfirmation> pending{
            {.id = 1, .amount = 5000, .shopName = u"Nur"_s, .clientShopId = 3, .supplierId = 7},
            {.id = 2, .shopName = u"Boshqa do'kon"_s, .clientShopId = 4, .supplierId = 7},
            {.id = 3, .shopName = u"Boshqa"_s, .clientShopId = 3, .supplierId = 8},
            {.id = 4, .type = u"repayment"_s, .shopName = u"Nur"_s, .clientShopId = 3, .supplierId = 7}};
        rig.container().addOverride(pendingConfirmationsProvider.overrideWithValue(pending));
        rig.show();
        QVERIFY(rig.tab->confirmationsBlock()->isVisible());
        QCOMPARE(rig.tab->confirmationsTitle()->text(), u"2 ta tasdiq kutilmoqda"_s);
        const QList<ConfirmationItemCard*> cards = rig.tab->confirmationsBody()->findChildren<ConfirmationItemCard*>();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0)->confirmation().id, 1);
        QCOMPARE(cards.at(1)->confirmation().id, 4);
        QVERIFY(!cards.at(0)->statusPill());
        l10n::setLanguage(u"ru");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(rig.tab->confirmationsTitle()->text(), u"Ожидают подтверждения: 2"_s);
        rig.tab->confirmationsToggle()->click();
        QVERIFY(!rig.tab->confirmationsBody()->isVisible());
        rig.tab->confirmationsToggle()->click();
        QVERIFY(rig.tab->confirmationsBody()->isVisible());
        testkit::saveScreenshot(rig.window.get(), u"supplier_history_confirmations_ru"_s);
    }

    // The list holds a confirmation of supplier 7, but for shop 4: the block hides because nothing
    // is left after the filter, not because nothing was given.
    void noPendingConfirmationsNoBlock() {
        HistoryRig rig;
        rig.container().addOverride(pendingConfirmationsProvider.overrideWithValue(
            QList<TransactionConfirmation>{{.id = 2, .clientShopId = 4, .supplierId = 7}}));
        rig.show();
        QVERIFY(!rig.tab->confirmationsBlock()->isVisible());
        QVERIFY(rig.tab->confirmationsBody()->findChildren<ConfirmationItemCard*>().isEmpty());
    }
};

// The .moc include that follows brings in the meta-object code of a Q_OBJECT class defined in a
// .cpp, and has to stay after the class.
BEXLORA_TEST(SupplierHistoryTabTest)
#include "supplier_history_tab_test.moc"
