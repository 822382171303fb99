/*
 * Runs the receipt dialog and the delivery dialog in a real window against a scripted service, and
 * checks what they show, what they send and how they close. A test builds a KdtRig, which signs a
 * user in, scripts the shop's endpoints and puts up an overlay host. It then scripts a receipt or
 * delivery, opens it, presses buttons and settles the container, so that pending work has run
 * before anything is compared. Replies have to be scripted before a dialog opens, because opening
 * it also loads it. The last class renders both dialogs in a small window and looks for cut or
 * overflowing content.
 */
#include "features/kirim/presentation/kirim_detail_dialogs.h"

#include "core/permissions/capabilities.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/kirim_test_support.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using kirim::KirimDeliveryGroupDialog;
using kirim::KirimInvoiceDialog;
using kirimtest::Reply;

// One screen at the origin, larger than both window sizes used below (1280 by 800 and 1024 by
// 640), so a test window fits on it whole.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The 3 has to agree with selectShop(3) in KdtRig: the dialogs ask for the selected shop's paths,
// and the replies are scripted under this one.
const QString kdtShop = u"api/mobile/shops/3"_s;
const QString kdtInvoices = kdtShop + u"/supplier-invoices"_s;
const QString kdtGroups = kdtShop + u"/supplier-delivery-groups"_s;

// The two flags matter for a seller only: the row "owner" below turns both off and still expects
// every field to be open.
struct KdtOptions {
    QString userType = u"OWNER"_s;
    bool mayManage = true;       // a seller's "manage-supplier-delivery"
    bool sellerCostEdit = true;  // the shop's "seller_can_edit_kirim_price"
};

// A receipt line: quantity 3, cost 12000 in so'm unless told.
Json kdtLine(qint64 id, const char* name, const char* price = "12000.00", bool locked = false) {
    return Json{{"id", id},
                {"product_id", id + 100},
                {"product", {{"id", id + 100}, {"name", name}}},
                {"unit_id", 5},
                {"unit_name_snapshot", "qop"},
                {"quantity", 3},
                {"quantity_decimal", "3.000"},
                {"price", price},
                {"price_decimal", price},
                {"currency_id", 1},
                {"discount_percent", "0"},
                {"sold_quantity", locked ? "2.000" : "0.000"},
                {"cost_locked", locked}};
}

// A receipt paid in part: 100000 of 250000, leaving 150000. The sums are fixed and do not follow
// from the items, so the expected totals stay the same whatever lines a test passes. Without a
// group, delivery_group_id is sent as null.
Json kdtInvoice(qint64 id, Json items, std::optional<qint64> group = std::nullopt, bool cancelled = false) {
    return Json{{"id", id},
                {"currency_id", 1},
                {"currency", {{"id", 1}, {"code", "UZS"}}},
                {"total_amount", 250000},
                {"paid_amount", 100000},
                {"remaining_amount", 150000},
                {"is_cancelled", cancelled},
                {"supplier_id", 5},
                {"supplier", {{"id", 5}, {"name", "Baraka Savdo"}, {"phone_number", "+998901112233"}}},
                {"payment_type", "cash"},
                {"paid_amount_decimal", "100000.00"},
                {"delivery_group_id", group ? Json(*group) : Json()},
                {"kirim_at", "2026-03-01T09:30:00Z"},
                {"items", std::move(items)}};
}

// One total is in the receipts' usual currency 1, the other in 9, which neither the receipts nor
// the currency list know. The amounts come once as a string and once as a number, so both forms
// get read.
Json kdtGroup(Json invoices) {
    return Json{{"id", 40},
                {"totals", {{{"currency_id", 1}, {"amount", "250000.00"}}, {{"currency_id", 9}, {"amount", 7.5}}}},
                {"invoices", std::move(invoices)}};
}

// Waits for a dialog's answer and stores it. Both parameters are taken by value and so live in the
// coroutine's own frame: a rig destroyed while its dialog is still open leaves a valid place to
// write to.
QCoro::Task<void> kdtKeep(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// Shop 3 (UZS 1, USD 2) with the user and rights the options give, over a window whose
// in-window layer runs on the container's clock.
struct KdtRig : kirimtest::Rig {
    explicit KdtRig(KdtOptions o = {}, QSize size = {1280, 800}) : options(std::move(o)) {
        // The recording navigator stands in for the real one before start() runs, so a move made
        // by a dialog ends up in nav, where editingOpensTheForm reads it.
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        signIn(1, options.userType);
        // Reads options when the request arrives, not when the handler is registered, and puts the
        // user type beside "data", not inside it. The handler holds this, so a rig must stay where
        // it was built.
        service.handle("GET", u"api/mobile/shops/{shop}"_s, [this](const testkit::Request& r) {
            return Reply::json(200, Json{{"user_type", options.userType.toStdString()},
                                         {"data",
                                          {{"id", r.params.value(u"shop"_s).toInt()},
                                           {"currency_id", 1},
                                           {"seller_can_edit_kirim_price", options.sellerCostEdit}}}});
        });
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}}}}}));
        service.reply(
            "GET", u"api/mobile/shops/{shop}/permissions"_s,
            Reply::json(200, Json{{"data", {{"permissions", {{"manage-supplier-delivery", options.mayManage}}}}}}));
        // Just currencies 1 and 2 have a code here. The ids 7 and 9 used by the delivery tests are
        // therefore unknown on purpose.
        service.reply("GET", u"api/mobile/currencies"_s,
                      Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
        // The list is empty, as no test looks at its content; savesEveryLineAsTyped counts the
        // requests to this path to see a reload.
        service.reply("GET", kdtInvoices, Reply::json(200, Json{{"data", Json::array()}}));
        // Echoes just the id, so what a test learns about a save comes from the recorded request
        // body and not from the reply.
        service.handle("PATCH", kdtInvoices + u"/{id}"_s, [](const testkit::Request& r) {
            return Reply::json(200, Json{{"data", {{"id", r.params.value(u"id"_s).toInt()}}}});
        });
        service.reply("POST", kdtGroups + u"/{id}/cancel"_s, Reply::json(200, Json{{"message", "ok"}}));
        // Selected after the replies above are in place. The rights and the shop's data are then
        // waited for, so a dialog opened later finds them loaded and its fields follow the options
        // from the start.
        selectShop(3);
        (void)tc->waitForSettled(capabilitiesProvider);
        (void)tc->waitForSettled(currentShopInfoProvider);

        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        window->activateWindow();
        QWidget* w = window.get();
        // The window system grants activation some time after it is asked, hence the wait. Running
        // out of time leaves a warning and the test goes on.
        if (!QTest::qWaitFor([w] { return w->isActiveWindow(); })) qWarning("test window did not become active");
    }
    // The order matters: the window and its dialogs go first, while the container they were given
    // still exists. Events already queued are then delivered, and the container goes last.
    ~KdtRig() {
        window.reset();
        QCoreApplication::processEvents();
        tc.reset();
    }

    // Scripts one receipt at its own path, wrapped in "data" as the service sends it. Call it
    // before opening that id.
    void invoiceIs(qint64 id, Json invoice) {
        service.reply("GET", kdtInvoices + u'/' + QString::number(id), Reply::json(200, Json{{"data", invoice}}));
    }
    void groupIs(qint64 id, Json group) {
        service.reply("GET", kdtGroups + u'/' + QString::number(id), Reply::json(200, Json{{"data", group}}));
    }

    // Opens the receipt through showKirimInvoiceDialog; its answer lands in result.
    KirimInvoiceDialog* openInvoice(qint64 id) {
        // Spawned, not awaited, because the call ends only when the dialog closes. settle() lets
        // the load finish, so the dialog returned is past its loading state. The pointer is null
        // if something else is on top, which is why the tests check it first.
        spawn(kdtKeep(kirim::showKirimInvoiceDialog(container(), window.get(), id), result));
        tc->settle();
        return top<KirimInvoiceDialog>();
    }
    KirimDeliveryGroupDialog* openGroup(qint64 id) {
        spawn(kdtKeep(kirim::showDeliveryGroupDialog(container(), window.get(), id), result));
        tc->settle();
        return top<KirimDeliveryGroupDialog>();
    }
    template <class D>
    D* top() const {
        // Null when the top dialog holds something else, such as a confirmation. A test that
        // compares this with its own dialog thus also proves that nothing lies over it.
        OverlayDialog* d = host->topDialog();
        return d ? qobject_cast<D*>(d->content()) : nullptr;
    }
    int patches() const { return int(service.requests("PATCH", kdtInvoices + u"/{id}"_s).size()); }
    Json lastPatch() const {
        // Looked up by the route's pattern, so it finds the latest save whichever receipt it was
        // for. A null value means none was sent.
        const auto r = last("PATCH", kdtInvoices + u"/{id}"_s);
        return r ? r->json() : Json();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    // Answers the confirmation on top: true presses its confirm button.
    QStringList answer(bool yes) {
        // The texts are taken before the click, because pressing a button may destroy the dialog
        // they are read from. The list is empty when no dialog is open.
        OverlayDialog* asked = host->topDialog();
        if (!asked) return {};
        const QStringList texts = overlaytest::labelTexts(asked);
        QAbstractButton* b = overlaytest::button(asked, yes ? u"confirmButton"_s : u"cancelButton"_s);
        if (b) b->click();
        tc->settle();
        return texts;
    }

    KdtOptions options;
    testkit::RecordingNavigator nav;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    // Three states: empty while the dialog has not answered, false when it closed without a
    // change, true when something was saved or cancelled. A second open writes to the same place.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
};

// Selecting first makes the keys replace the old text, so typing 4 over 3 gives 4 and not both
// digits. Real key presses also take the field's own input path, which setText skips.
void kdtType(PrefixLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
}

}  // namespace

// Tests build their own rigs, so scripted replies, request counts and answers do not carry over
// from one to the next. The language is application-wide and has to be put back by hand.
class KirimInvoiceDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after a failed test as well, so a language left switched cannot change the texts the
    // next one expects.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The receipt shows its sums and lines; a cost typed as "1 250,5" goes as "1250.5", every
    // line goes along unchanged or not, and the saved dialog closes with true and a toast, the
    // receipts reloading.
    void savesEveryLineAsTyped() {
        KdtRig rig;
        rig.invoiceIs(7, kdtInvoice(7, {kdtLine(71, "Un 50kg"), kdtLine(72, "Shakar", "9000")}));
        // Listening keeps the list in use, so reloading it shows up as a request. Its first load
        // is settled and counted beforehand, or it could be mistaken for the reload after the
        // save.
        const Subscription watching = rig.container().listen(kirimInvoicesProvider, [] {});
        rig.tc->settle();
        const int listLoads = rig.service.count("GET", kdtInvoices);
        KirimInvoiceDialog* d = rig.openInvoice(7);
        QVERIFY(d);
        QCOMPARE(d->titleLabel()->text(), u"Kirim #7"_s);
        // Page 2 of the stack is the loaded content; page 1 is the load error, as
        // failuresStayInTheDialog shows for the delivery.
        QCOMPARE(d->stack()->currentIndex(), 2);
        QVERIFY(!d->titleSpinner()->isVisible());
        const QStringList shown = overlaytest::labelTexts(d);
        for (const QString& s : {u"Baraka Savdo"_s, u"250 000 UZS"_s, u"100 000 UZS"_s, u"150 000 UZS"_s, u"Shakar"_s})
            QVERIFY2(shown.contains(s), qPrintable(shown.join(u" | ")));
        QCOMPARE(d->quantityField(71)->text(), u"3"_s);
        // The service sent "12000.00"; the field drops the empty decimals.
        QCOMPARE(d->costField(71)->text(), u"12000"_s);
        QCOMPARE(d->costField(72)->text(), u"9000"_s);

        d->costField(71)->clear();
        kdtType(d->costField(71), u"1 250,5"_s);
        QCOMPARE(d->costField(71)->text(), u"1 250,5"_s);  // kept as typed, read with its blank
        d->saveButton()->click();
        rig.tc->settle();
        QCOMPARE(rig.patches(), 1);
        const Json body = rig.lastPatch();
        // Neither line is sold, so there was nothing to confirm.
        QCOMPARE(body["confirm_sold_edit"].get<bool>(), false);
        QCOMPARE(body["sync_supplier_transaction"].get<bool>(), true);
        QCOMPARE(body["currency_id"].get<int>(), 1);
        QCOMPARE(body["products"].size(), size_t(2));
        QCOMPARE(body["products"][0]["price"].get<std::string>(), "1250.5");
        QCOMPARE(body["products"][0]["quantity"].get<std::string>(), "3");
        QCOMPARE(body["products"][1]["price"].get<std::string>(), "9000");
        QCOMPARE(body["products"][1]["id"].get<int>(), 72);
        QCOMPARE(*rig.result, std::optional<bool>(true));
        QCOMPARE(rig.toasts(), QStringList{u"Kirim yangilandi"_s});
        QVERIFY(rig.service.count("GET", kdtInvoices) > listLoads);
    }

    // A number that does not pass stops the save at the first such line, naming it; nothing is
    // sent.
    void aBadNumberNamesItsLine_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("error");
        // Zero, an empty field and a lone point share one message. Too many decimals has its own:
        // 1.1234567 has seven where six are allowed.
        QTest::newRow("cost 0") << u"3"_s << u"0"_s << u"Shakar: son noto'g'ri"_s;
        QTest::newRow("no quantity") << u""_s << u"9000"_s << u"Shakar: son noto'g'ri"_s;
        QTest::newRow("7 decimals") << u"1.1234567"_s << u"9000"_s
                                    << u"Shakar: Verguldan keyin ko'pi bilan 6 ta raqam"_s;
        QTest::newRow("just a point") << u"3"_s << u"."_s << u"Shakar: son noto'g'ri"_s;
    }
    void aBadNumberNamesItsLine() {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(QString, error);
        KdtRig rig;
        rig.invoiceIs(7, kdtInvoice(7, {kdtLine(71, "Un 50kg"), kdtLine(72, "Shakar"), kdtLine(73, "Tuz")}));
        KirimInvoiceDialog* d = rig.openInvoice(7);
        QVERIFY(d);
        d->quantityField(72)->setText(quantity);
        d->costField(72)->setText(cost);
        d->costField(73)->setText(u"0"_s);  // a later bad line does not win
        d->saveButton()->click();
        rig.tc->settle();
        QCOMPARE(d->errorLabel()->text(), error);
        QVERIFY(d->errorLabel()->isVisible());
        QCOMPARE(rig.patches(), 0);
        QCOMPARE(rig.top<KirimInvoiceDialog>(), d);
    }

    // Who may change what: the save and the quantities follow the right to manage deliveries and
    // the receipt not being cancelled; the costs also the shop's seller flag, and a sold line's
    // cost the owner alone.
    void theFieldsFollowTheRights_data() {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<bool>("mayManage");
        QTest::addColumn<bool>("sellerCostEdit");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<bool>("cost");
        QTest::addColumn<bool>("soldCost");
        // The right and the shop's flag are both off here, which shows that neither of them limits
        // the owner.
        QTest::newRow("owner") << u"OWNER"_s << false << false << false << true << true << true << true;
        // Being cancelled outweighs everything else, even for an owner with both flags on.
        QTest::newRow("owner, cancelled") << u"OWNER"_s << true << true << true << false << false << false << false;
        QTest::newRow("seller, costs allowed") << u"SELLER"_s << true << true << false << true << true << true << false;
        QTest::newRow("seller, costs not allowed")
            << u"SELLER"_s << true << false << false << true << true << false << false;
        // The shop's flag allows costs, but without the right to manage deliveries it opens
        // nothing.
        QTest::newRow("seller without the right")
            << u"SELLER"_s << false << true << false << false << false << false << false;
    }
    void theFieldsFollowTheRights() {
        QFETCH(QString, userType);
        QFETCH(bool, mayManage);
        QFETCH(bool, sellerCostEdit);
        QFETCH(bool, cancelled);
        QFETCH(bool, save);
        QFETCH(bool, quantity);
        QFETCH(bool, cost);
        QFETCH(bool, soldCost);
        KdtRig rig(KdtOptions{.userType = userType, .mayManage = mayManage, .sellerCostEdit = sellerCostEdit});
        rig.invoiceIs(
            7, kdtInvoice(7, {kdtLine(71, "Un 50kg"), kdtLine(72, "Shakar", "9000", true)}, std::nullopt, cancelled));
        KirimInvoiceDialog* d = rig.openInvoice(7);
        QVERIFY(d);
        QCOMPARE(d->saveButton()->isVisible(), save);
        QCOMPARE(d->quantityField(71)->isEnabled(), quantity);
        QCOMPARE(d->quantityField(72)->isEnabled(), quantity);
        QCOMPARE(d->costField(71)->isEnabled(), cost);
        QCOMPARE(d->costField(72)->isEnabled(), soldCost);
        QCOMPARE(d->findChild<StatusChip*>() != nullptr, cancelled);
        // The icon marks the sold line in every row, whoever looks and whether or not the receipt
        // is cancelled. Its tooltip joins the sold 2.000, without its zeros, to the line's unit
        // name.
        auto* lock = d->findChild<IconWidget*>(u"kirimCostLocked"_s);
        QVERIFY(lock);
        QCOMPARE(lock->toolTip(), u"2 qop sotilgan"_s);
    }

    // A seller's change of a sold line's cost is refused before anything is sent; the owner is
    // asked once for two such lines, and yes sends the edit confirmed. A quantity alone asks
    // nothing.
    void aSoldCostIsTheOwners() {
        {
            KdtRig rig(KdtOptions{.userType = u"SELLER"_s});
            rig.invoiceIs(7, kdtInvoice(7, {kdtLine(71, "Un 50kg", "12000", true)}));
            KirimInvoiceDialog* d = rig.openInvoice(7);
            QVERIFY(d);
            d->costField(71)->setText(u"13000"_s);  // disabled for a seller: only the program could type it
            d->saveButton()->click();
            rig.tc->settle();
            QCOMPARE(d->errorLabel()->text(), u"Sotilgan mahsulot tan narxini faqat ega o'zgartira oladi"_s);
            // Only the receipt itself is open: the seller got an error and no question.
            QCOMPARE(rig.host->dialogs().size(), 1);
            QCOMPARE(rig.patches(), 0);
        }
        KdtRig rig;
        rig.invoiceIs(7, kdtInvoice(7, {kdtLine(71, "Un 50kg", "12000", true), kdtLine(72, "Shakar", "9000", true),
                                        kdtLine(73, "Tuz")}));
        KirimInvoiceDialog* d = rig.openInvoice(7);
        QVERIFY(d);
        kdtType(d->quantityField(71), u"4"_s);
        d->saveButton()->click();
        rig.tc->settle();
        QCOMPARE(rig.host->dialogs().size(), 0);  // saved without a question
        QCOMPARE(rig.lastPatch()["confirm_sold_edit"].get<bool>(), false);

        // The scripted service does not remember the save, so the receipt opens again with its
        // first values: quantity 3, costs 12000 and 9000.
        d = rig.openInvoice(7);
        QVERIFY(d);
        kdtType(d->costField(71), u"13000"_s);
        kdtType(d->costField(72), u"9500"_s);
        d->saveButton()->click();
        rig.tc->settle();
        QCOMPARE(rig.host->dialogs().size(), 2);
        const QStringList asked = rig.answer(false);
        QVERIFY2(asked.contains(u"Tan narxi o\u2018zgaradi"_s), qPrintable(asked.join(u" | ")));
        // Still the one save from the quantity change above. Answering no sends nothing, shows no
        // error and leaves the receipt open.
        QCOMPARE(rig.patches(), 1);
        QCOMPARE(rig.host->dialogs().size(), 1);
        QVERIFY(!d->errorLabel()->isVisible());

        // The costs typed before are still in the fields, so saving again is enough to bring the
        // question back.
        d->saveButton()->click();
        rig.tc->settle();
        QCOMPARE(rig.host->dialogs().size(), 2);
        rig.answer(true);
        QCOMPARE(rig.host->dialogs().size(), 0);  // one question for both lines
        QCOMPARE(rig.patches(), 2);
        QCOMPARE(rig.lastPatch()["confirm_sold_edit"].get<bool>(), true);
        QCOMPARE(rig.lastPatch()["products"][1]["price"].get<std::string>(), "9500");
    }

    // The service refusing the save leaves the dialog open with its message and what was typed;
    // the save may be tried again.
    void aRefusedSaveKeepsTheTyping() {
        KdtRig rig;
        rig.invoiceIs(7, kdtInvoice(7, {kdtLine(71, "Un 50kg")}));
        // Takes the place of the rig's reply to a save. The delay of 1000 on the service's clock
        // holds the answer back, so the dialog can be looked at in the middle of saving.
        rig.service.reply("PATCH", kdtInvoices + u"/{id}"_s,
                          Reply::json(422, Json{{"message", "Narx noto'g'ri"}}).after(1000));
        KirimInvoiceDialog* d = rig.openInvoice(7);
        QVERIFY(d);
        kdtType(d->quantityField(71), u"5,5"_s);
        d->saveButton()->click();
        // Waits just until the request is out. The reply stays pending until the service's clock
        // is moved below, so the next checks see the saving state.
        QVERIFY(testkit::waitFor([&rig] { return rig.service.pendingReplies() == 1; }));
        QVERIFY(d->isSaving());
        // The dialog cannot be closed while a save is under way, as its outcome would have nowhere
        // to show.
        QVERIFY(!d->closeButton()->isEnabled());
        QVERIFY(d->saveButton()->isBusy());
        rig.serviceClock.advance(1000);
        rig.tc->settle();
        QCOMPARE(rig.top<KirimInvoiceDialog>(), d);
        QCOMPARE(d->errorLabel()->text(), u"Narx noto'g'ri"_s);
        QCOMPARE(d->quantityField(71)->text(), u"5,5"_s);
        QVERIFY(!d->isSaving());
        QVERIFY(d->saveButton()->isEnabled() && d->closeButton()->isEnabled());
        QVERIFY(rig.toasts().isEmpty());
        // The field keeps "5,5" as typed while the request carried "5.5": the conversion is done
        // for sending and not written back.
        QCOMPARE(rig.lastPatch()["products"][0]["quantity"].get<std::string>(), "5.5");
        // No answer yet, since the dialog is still open.
        QVERIFY(!rig.result->has_value());
    }

    // A receipt of a delivery shows itself only until it has loaded; then the delivery's dialog
    // takes its place, and the whole call answers what that one does.
    void aGroupedReceiptGivesWayToItsDelivery() {
        KdtRig rig;
        // The receipt names delivery 40, and both need a reply: the receipt loads first, and its
        // group id then leads to the delivery.
        rig.invoiceIs(8, kdtInvoice(8, {kdtLine(81, "Un 50kg")}, 40));
        rig.groupIs(40, kdtGroup({kdtInvoice(8, {kdtLine(81, "Un 50kg")}, 40)}));
        // Called directly and not through openInvoice, which settles first: by then the delivery
        // has taken over, and the receipt's short-lived dialog could not be seen.
        spawn(kdtKeep(kirim::showKirimInvoiceDialog(rig.container(), rig.window.get(), 8), rig.result));
        QVERIFY(rig.top<KirimInvoiceDialog>());
        rig.tc->settle();
        // One dialog, not two: the delivery replaces the receipt and does not lie on top of it.
        QCOMPARE(rig.host->dialogs().size(), 1);
        KirimDeliveryGroupDialog* g = rig.top<KirimDeliveryGroupDialog>();
        QVERIFY(g);
        QCOMPARE(g->titleLabel()->text(), u"Yetkazib berish #40"_s);
        // The caller's single call spans both dialogs, so closing the first one must not produce
        // an answer.
        QVERIFY(!rig.result->has_value());
        // Only asks at first; the request goes out once the confirmation is answered with yes.
        g->cancelDelivery();
        rig.tc->settle();
        const QStringList asked = rig.answer(true);
        QVERIFY2(asked.contains(u"Kirim #40 bekor qilinsinmi?"_s), qPrintable(asked.join(u" | ")));
        QCOMPARE(rig.bodyOf("POST", kdtGroups + u"/{id}/cancel"_s), uR"({"sold_lock_aware":true})"_s);
        QCOMPARE(*rig.result, std::optional<bool>(true));
        QCOMPARE(rig.toasts(), QStringList{u"Kirim bekor qilindi"_s});
    }

    // With neither id nothing opens and the answer is false at once.
    void nothingToOpen() {
        KdtRig rig;
        spawn(
            kdtKeep(kirim::openKirimDetail(rig.container(), rig.window.get(), std::nullopt, std::nullopt), rig.result));
        // Checked without settling, so the answer must be there as soon as spawn returns.
        QCOMPARE(*rig.result, std::optional<bool>(false));
        QCOMPARE(rig.host->dialogs().size(), 0);
        rig.invoiceIs(7, kdtInvoice(7, {kdtLine(71, "Un 50kg")}));
        // The last argument is the receipt's id; given alone, it opens the receipt's dialog.
        spawn(kdtKeep(kirim::openKirimDetail(rig.container(), rig.window.get(), std::nullopt, 7), rig.result));
        rig.tc->settle();
        QVERIFY(rig.top<KirimInvoiceDialog>());
        rig.top<KirimInvoiceDialog>()->closeButton()->click();
        rig.tc->settle();
        QCOMPARE(*rig.result, std::optional<bool>(false));
    }
};

class KirimDeliveryGroupDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The delivery's totals (a currency none of its receipts has shows its raw id), each receipt
    // with its lines and payment, and the lock's tooltip as the owner reads it.
    void showsTheDelivery() {
        KdtRig rig;
        Json usdLine = kdtLine(92, "Kofe", "2.5");
        // Currency 7 has no code anywhere, so this line's price is expected bare, as "3 qop ×
        // 2.50".
        usdLine["currency_id"] = 7;
        Json usd = kdtInvoice(9, {kdtLine(91, "Un 50kg", "12000", true), usdLine}, 40);
        // The builder makes receipts in UZS. Both the id and the nested currency are replaced, so
        // that they agree.
        usd["currency_id"] = 2;
        usd["currency"] = {{"id", 2}, {"code", "USD"}};
        rig.groupIs(40, kdtGroup({kdtInvoice(8, {kdtLine(81, "Shakar")}, 40), usd}));
        KirimDeliveryGroupDialog* g = rig.openGroup(40);
        QVERIFY(g);
        const QStringList shown = overlaytest::labelTexts(g->body());
        // Unlike the line's price, the total in currency 9 keeps its id: "7.50 9". The payment
        // reads paid / remaining, and 09:30 UTC is shown as 14:30, five hours ahead.
        for (const QString& s :
             {u"250 000 UZS"_s, u"7.50 9"_s, u"Baraka Savdo · UZS"_s, u"Baraka Savdo · USD"_s, u"3 qop × 12 000 UZS"_s,
              u"3 qop × 2.50"_s, u"100 000 / 150 000 USD"_s, u"01.03.2026 14:30"_s})
            QVERIFY2(shown.contains(s), qPrintable(s + u" in: "_s + shown.join(u" | ")));
        auto* lock = g->findChild<IconWidget*>(u"kirimCostLocked"_s);
        QVERIFY(lock);
        QCOMPARE(lock->toolTip(), u"2 sotilgan. Tan narxini o\u2018zgartirish foydani qayta hisoblaydi."_s);
        l10n::setLanguage(u"ru");
        // Delivers the events that the language change has queued, so the open dialog can change
        // its texts.
        QCoreApplication::processEvents();
        QCOMPARE(g->titleLabel()->text(), u"Поставка #40"_s);
        QCOMPARE(g->editButton()->text(), u"Изменить"_s);
        // Found anew and not reused: the earlier pointer is good only if the dialog kept the same
        // icon through the language change.
        lock = g->findChild<IconWidget*>(u"kirimCostLocked"_s);
        QVERIFY(lock);
        QCOMPARE(lock->toolTip(), u"Продано 2. Изменение себестоимости пересчитает прибыль."_s);
    }

    // Cancel and edit show only for a loaded delivery with receipts, none cancelled, to a user
    // who may manage deliveries; cancel also only to the owner or when no line is sold.
    void theActionsFollowTheDelivery_data() {
        QTest::addColumn<QString>("userType");
        QTest::addColumn<bool>("mayManage");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("oneCancelled");
        QTest::addColumn<int>("receipts");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("edit");
        QTest::newRow("owner, sold line") << u"OWNER"_s << false << true << false << 2 << true << true;
        // A sold line bars the seller from cancelling the delivery but not from editing it.
        QTest::newRow("seller, sold line") << u"SELLER"_s << true << true << false << 2 << false << true;
        QTest::newRow("seller, nothing sold") << u"SELLER"_s << true << false << false << 2 << true << true;
        QTest::newRow("seller without the right") << u"SELLER"_s << false << false << false << 2 << false << false;
        QTest::newRow("one cancelled") << u"OWNER"_s << true << false << true << 2 << false << false;
        // The delivery loads without trouble, but with no receipts there is nothing to cancel or
        // edit, even for the owner.
        QTest::newRow("no receipts") << u"OWNER"_s << true << false << false << 0 << false << false;
    }
    void theActionsFollowTheDelivery() {
        QFETCH(QString, userType);
        QFETCH(bool, mayManage);
        QFETCH(bool, locked);
        QFETCH(bool, oneCancelled);
        QFETCH(int, receipts);
        QFETCH(bool, cancel);
        QFETCH(bool, edit);
        KdtRig rig(KdtOptions{.userType = userType, .mayManage = mayManage});
        Json invoices = Json::array();
        if (receipts > 0) invoices.push_back(kdtInvoice(8, {kdtLine(81, "Shakar")}, 40));
        // The sold line and the cancelled mark both sit on the second receipt, so the dialog has
        // to look beyond the first to get the buttons right.
        if (receipts > 1) invoices.push_back(kdtInvoice(9, {kdtLine(91, "Un", "12000", locked)}, 40, oneCancelled));
        rig.groupIs(40, kdtGroup(invoices));
        KirimDeliveryGroupDialog* g = rig.openGroup(40);
        QVERIFY(g);
        QCOMPARE(g->stack()->currentIndex(), 2);
        QCOMPARE(g->cancelButton()->isVisible(), cancel);
        QCOMPARE(g->editButton()->isVisible(), edit);
        QVERIFY(g->closeButton()->isVisible());
        QCOMPARE(g->findChild<StatusChip*>() != nullptr, oneCancelled);
        // The seller's tooltip says that only the owner may change this cost, where the owner's
        // warns that profit will be recalculated.
        if (locked && userType == u"SELLER")
            QCOMPARE(g->findChild<IconWidget*>(u"kirimCostLocked"_s)->toolTip(),
                     u"2 sotilgan. Tan narxini faqat ega o\u2018zgartiradi."_s);
    }

    // Editing closes the dialog with false and opens the form on the delivery's lines, each with
    // a key of its own, the payment type "transfer" as the method "bank_hisob".
    void editingOpensTheForm() {
        KdtRig rig;
        Json first = kdtInvoice(8, {kdtLine(81, "Shakar"), kdtLine(82, "Tuz", "700.50", true)}, 40);
        first["payment_type"] = "transfer";
        // The quantity as entered wins over the line's quantity of 3: the form is expected to get
        // "2.5".
        first["items"][0]["entered_quantity"] = "2.500";
        rig.groupIs(40, kdtGroup({first, kdtInvoice(9, {kdtLine(91, "Un")}, 40)}));
        KirimDeliveryGroupDialog* g = rig.openGroup(40);
        QVERIFY(g);
        g->editButton()->click();
        rig.tc->settle();
        // Going to the form has changed nothing yet, so the answer is false and not true.
        QCOMPARE(*rig.result, std::optional<bool>(false));
        QCOMPARE(rig.host->dialogs().size(), 0);
        QCOMPARE(rig.nav.moves(), QStringList{u"push /kirim/new"_s});
        // The form's arguments travel in the route's extra value. If it held another type, value()
        // would give default arguments and the checks below would fail.
        const auto args = rig.nav.calls.back().extra.value<KirimFormArgs>();
        QCOMPARE(args.revisionGroupId, std::optional<qint64>(40));
        QCOMPARE(args.paymentMethod, std::optional<QString>(u"bank_hisob"_s));
        // Each of the two receipts has 100000 paid, and the form gets 100000, not their sum.
        QCOMPARE(args.paidAmount, std::optional<QString>(u"100000"_s));
        QCOMPARE(args.supplier->id, 5);
        QCOMPARE(args.supplier->name, u"Baraka Savdo"_s);
        QCOMPARE(args.supplier->phoneNumber, std::optional<QString>(u"+998901112233"_s));
        QCOMPARE(args.source, u"manual"_s);
        // Two lines from receipt 8 followed by one from receipt 9, in the delivery's order.
        QCOMPARE(args.lines.size(), 3);
        QCOMPARE(args.lines[0].quantity, u"2.5"_s);
        QCOMPARE(args.lines[0].name, u"Shakar"_s);
        QCOMPARE(args.lines[0].cost, u"12000"_s);
        QCOMPARE(args.lines[1].cost, u"700.5"_s);
        QCOMPARE(args.lines[1].initialCost(), u"700.5"_s);
        QVERIFY(args.lines[1].costLocked);
        // The sold quantity is passed on as the service sent it, zeros included, while costs and
        // quantities are trimmed for editing.
        QCOMPARE(args.lines[1].soldQuantity, std::optional<QString>(u"2.000"_s));
        QCOMPARE(args.lines[1].currencyId, std::optional<qint64>(1));
        QCOMPARE(args.lines[2].product->id, 191);
        QVERIFY(args.lines[0].lineKey != args.lines[1].lineKey && args.lines[1].lineKey != args.lines[2].lineKey);
        QCOMPARE(args.lines[0].lineKey.size(), 36);
    }

    // A delivery that did not load says why and loads again on "Qayta urinish"; a refused
    // cancellation keeps the dialog with the service's message.
    void failuresStayInTheDialog() {
        KdtRig rig;
        // The first load gets the 404 and the retry gets the delivery, so one dialog passes
        // through both states.
        rig.service.sequence(
            "GET", kdtGroups + u"/40"_s,
            {Reply::json(404, Json{{"message", "Kirim topilmadi"}}),
             Reply::json(200, Json{{"data", kdtGroup({kdtInvoice(8, {kdtLine(81, "Shakar")}, 40)})}})});
        rig.service.reply("POST", kdtGroups + u"/{id}/cancel"_s,
                          Reply::json(409, Json{{"message", "Kirim allaqachon bekor qilingan"}}));
        KirimDeliveryGroupDialog* g = rig.openGroup(40);
        QVERIFY(g);
        // Page 1 is the load error, with its own label and retry button; a refused cancellation
        // later uses errorLabel on the loaded page instead.
        QCOMPARE(g->stack()->currentIndex(), 1);
        QCOMPARE(g->loadErrorLabel()->text(), u"Kirim topilmadi"_s);
        QCOMPARE(g->retryButton()->text(), u"Qayta urinish"_s);
        QVERIFY(!g->editButton()->isVisible());
        g->retryButton()->click();
        rig.tc->settle();
        QCOMPARE(g->stack()->currentIndex(), 2);
        g->cancelButton()->click();
        rig.tc->settle();
        // The cancellation is sent only after this yes, and the 409 scripted above then refuses
        // it.
        rig.answer(true);
        QCOMPARE(rig.top<KirimDeliveryGroupDialog>(), g);
        QCOMPARE(g->errorLabel()->text(), u"Kirim allaqachon bekor qilingan"_s);
        QVERIFY(g->errorLabel()->isVisible());
        QVERIFY(!g->isBusy() && g->cancelButton()->isEnabled());
        QVERIFY(!rig.result->has_value());
    }
};

// Both dialogs at the smallest window, in both languages: nothing cut, nothing wider than it.
class KirimDetailDialogsLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    void everythingFits_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("uz") << u"uz"_s;
        QTest::newRow("ru") << u"ru"_s;
    }
    void everythingFits() {
        QFETCH(QString, language);
        l10n::setLanguage(language);
        KdtRig rig(KdtOptions{}, {1024, 640});
        Json items = Json::array();
        for (qint64 i = 1; i <= 6; ++i)
            items.push_back(
                kdtLine(70 + i, i == 1 ? "Kungaboqar yog'i \"Oltin\" 5 litrli idishda" : "Shakar", "12000", i == 2));
        rig.invoiceIs(7, kdtInvoice(7, items));
        rig.groupIs(40, kdtGroup({kdtInvoice(8, items, 40), kdtInvoice(9, {kdtLine(91, "Un")}, 40)}));
        QStringList problems;
        KirimInvoiceDialog* d = rig.openInvoice(7);
        QVERIFY(d);
        // A cost of 0 makes the save stop with an error that names the line, so the layout is
        // measured with the error text showing.
        d->costField(75)->setText(u"0"_s);
        d->save();
        rig.tc->settle();
        // Taken before any fit check can fail, so there is a picture to look at when one does.
        testkit::saveScreenshot(rig.window.get(), u"kirim_invoice_dialog_1024x640_%1"_s.arg(language));
        problems << testkit::textFitProblems(d) << testkit::squeezedButtons(d) << testkit::widerThanTheirView(d);
        d->closeButton()->click();
        rig.tc->settle();
        KirimDeliveryGroupDialog* g = rig.openGroup(40);
        QVERIFY(g);
        testkit::saveScreenshot(rig.window.get(), u"kirim_group_dialog_1024x640_%1"_s.arg(language));
        problems << testkit::textFitProblems(g) << testkit::squeezedButtons(g) << testkit::widerThanTheirView(g);
        // Findings from both dialogs are gathered first, so one failure lists them all.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const QRect frame = rig.host->topDialog()->frame()->geometry();
        QVERIFY(rig.window->rect().contains(frame));
    }
};

// Registers the classes with the test runner. They declare Q_OBJECT in a .cpp file, so the
// generated .moc has to be included at its end.
BEXLORA_TEST(KirimInvoiceDialogTest)
BEXLORA_TEST(KirimDeliveryGroupDialogTest)
BEXLORA_TEST(KirimDetailDialogsLayoutTest)
#include "kirim_detail_dialogs_test.moc"
