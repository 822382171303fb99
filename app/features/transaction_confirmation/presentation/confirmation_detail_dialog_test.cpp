/*
 * Checks the confirmation dialog and the shared confirmation widgets from outside: rows, buttons,
 * toasts and requests after each step. Most dialog tests plant replies on the test service through
 * DetailRig, open the dialog with ids only and let the details fill it in; delayed replies arrive
 * when release() moves time on. The lost-answer test uses DemoDecisionRig instead, where an accept
 * changes stored state that can be read back afterwards. Tests that compare Russian texts switch
 * the language themselves, and cleanup() puts it back to Uzbek.
 */
#include "features/transaction_confirmation/presentation/confirmation_detail_dialog.h"

#include "features/suppliers/presentation/supplier_sale_card.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/widgets/spinner.h"

#include "core/state/spawn.h"
#include "devserver/demo/world.h"
#include "features/transaction_confirmation/presentation/confirmation_item_card.h"
#include "features/transaction_confirmation/presentation/confirmation_widgets.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "features/transaction_confirmation/transaction_confirmation_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/network_picture.h"
#include "shared/widgets/profile_widgets.h"
#include "testkit/lost_answer.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using confirmationtest::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Stores the dialog's result where the test can look at it. An empty slot means the dialog has not
// ended, false that it ended undecided. The shared pointer is held by value, because the coroutine
// outlives the call that started it.
QCoro::Task<void> detailKeep(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// Wraps a confirmation in the shape of a details answer, with a fixed sender the tests look for.
// The phone is bare digits here; the dialog shows it as "+998 90 111 22 33".
Json detailsOf(const Json& confirmation) {
    return Json{{"data",
                 {{"sender_user", {{"name", "Aziz"}, {"phone", "998901112233"}}},
                  {"sender_shop", {{"name", "Ulgurji Baza"}, {"address", "Chorsu 5"}}},
                  {"transaction_confirmation", confirmation}}}};
}

// Opens the dialog against planted replies. The details reply has to be planted before open(),
// since the dialog asks for it as soon as it is built.
struct DetailRig : confirmationtest::Rig {
    using confirmationtest::Rig::Rig;

    ConfirmationDetailDialog* open(TransactionConfirmation c) {
        // The coroutine runs until its first wait, which comes after the overlay was opened, so
        // the next line already finds the dialog on top.
        spawn(detailKeep(showConfirmationDetailDialog(screen.window.get(), container(), std::move(c)), answer));
        dialog = qobject_cast<ConfirmationDetailDialog*>(top()->content());
        settle();
        return dialog;
    }
    // The least a dialog can be opened with. Everything else shown later must have come from the
    // details.
    TransactionConfirmation only(qint64 id, qint64 shop) {
        TransactionConfirmation c;
        c.id = id;
        c.clientShopId = shop;
        return c;
    }
    void details(const Json& confirmation, qint64 delayMs = 0) {
        // With a delay the answer stays away until the test releases that much time, which leaves
        // room to check the dialog while it loads.
        service.reply("GET", confirmationtest::detailsRoute, Reply::json(200, detailsOf(confirmation)).after(delayMs));
    }
    QStringList visibleButtons() const {
        QStringList out;
        // Asked relative to the dialog, so a button counts as shown even if the window itself is
        // not on screen. The order is fixed: close, reject, accept.
        for (AppButton* b : {dialog->closeButton(), dialog->rejectButton(), dialog->acceptButton()})
            if (b->isVisibleTo(dialog)) out << b->text();
        return out;
    }

    ConfirmationDetailDialog* dialog = nullptr;
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
};

// The dialog on the demo service, signed in as its owner with the owned shop selected.
struct DemoDecisionRig : shoptest::Rig {
    // Created without starting, so that the overrides below are in place before the container is
    // used.
    DemoDecisionRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}) {
        LedgerReloads reloads;
        addTransactionConfirmationLedgerReloads(reloads);
        // The right to decide is granted here; without it the dialog would hide the accept button
        // this rig is meant to press.
        extraOverrides = {ledgerReloadsProvider.overrideWithValue(reloads),
                          currentCapabilitiesProvider.overrideWithValue(confirmationtest::confirmationRights(true))};
        start();
        signIn();
        selectShop(devserver::demoOwnedShopId);
    }
    // The window goes first and its queued events run while the service and the container of the
    // base rig still exist.
    ~DemoDecisionRig() {
        screen.window.reset();
        QCoreApplication::processEvents();
    }
    // Waits for real work to finish, except for the replies the service itself is still holding
    // back. Waiting for zero might never end, as those replies come only when the clock moves on.
    void settle() {
        testkit::waitFor([this] { return tc->clock().realWorkInFlight() <= service.pendingReplies(); });
        tc->settle();
    }
    // Takes the first pending confirmation of the owned shop. Nothing is returned when the request
    // fails or none is waiting, and the test checks that before it goes on.
    std::optional<TransactionConfirmation> firstPending() {
        const auto page = run(container().read(confirmationRepositoryProvider).pending());
        if (!page || page->isFailure()) return std::nullopt;
        for (const TransactionConfirmation& c : page->data().items)
            if (c.clientShopId == devserver::demoOwnedShopId && c.status == u"pending"_s) return c;
        return std::nullopt;
    }
    // Asks the repository directly, past the provider the dialog uses, so the status is what the
    // service holds now and not a cached answer. A failed read also gives nothing, which cannot
    // equal an expected status.
    std::optional<QString> statusNow(qint64 id) {
        const auto read = run(container().read(confirmationRepositoryProvider).details(id, devserver::demoOwnedShopId));
        if (!read || read->isFailure() || !read->data().transactionConfirmation) return std::nullopt;
        return read->data().transactionConfirmation->status;
    }
    void click(QWidget* root, const QString& name) {
        QAbstractButton* b = overlaytest::button(root, name);
        // In a helper this returns from the helper only: the test is marked as failed but runs on.
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    widgettest::HostFixture screen;
    std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
};

}  // namespace

class ConfirmationDetailDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // The language is shared by the whole process, so a test that switched to Russian would
    // otherwise change the texts the next one expects.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Kind and colour of what goes into the books, from type, direction and intake.
    void theKindAndColour_data() {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("intake");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("color");
        // In these rows the colour follows the type alone: debt is red, repayment green. The kind
        // turns round with the direction, so a debt is "Доход" without one and "Расход" with
        // supplier_to_client. A warehouse intake replaces the kind but leaves the colour.
        const QColor red = AppColors::errorColor();
        const QColor green = AppColors::positive();
        QTest::newRow("debt") << QString() << u"debt"_s << false << u"Доход"_s << red;
        QTest::newRow("repayment") << QString() << u"repayment"_s << false << u"Расход"_s << green;
        QTest::newRow("to client, repayment")
            << u"supplier_to_client"_s << u"repayment"_s << false << u"Доход"_s << green;
        QTest::newRow("to client, debt") << u"supplier_to_client"_s << u"debt"_s << false << u"Расход"_s << red;
        QTest::newRow("intake") << u"supplier_to_client"_s << u"repayment"_s << true << u"Приход на склад"_s << green;
        QTest::newRow("intake of a debt") << QString() << u"debt"_s << true << u"Приход на склад"_s << red;
    }
    void theKindAndColour() {
        QFETCH(QString, direction);
        QFETCH(QString, type);
        QFETCH(bool, intake);
        QFETCH(QString, kind);
        QFETCH(QColor, color);
        Json j{{"id", 1}, {"type", type.toStdString()}, {"is_warehouse_intake", intake}};
        // An empty direction in the table means the field is missing from the JSON, not sent as an
        // empty string.
        if (!direction.isEmpty()) j["direction"] = direction.toStdString();
        const TransactionConfirmation c = TransactionConfirmation::fromJson(j);
        l10n::setLanguage(u"ru");
        QCOMPARE(confirmationKindLabel(c), kind);
        QCOMPARE(confirmationColor(c), color);
        ConfirmationAmountBlock block(c, false);
        QCOMPARE(block.kindLabel()->text(), u"Будет записано в ваш учёт: "_s + kind);
    }

    // The pill's text and colour; only a rejection explains itself, and only with a reason.
    void theStatusPill_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("tooltip");
        // The reason "x" is there on purpose: an accepted confirmation must not show it as a
        // tooltip.
        QTest::newRow("accepted") << u"accepted"_s << u"x"_s << u"Qabul qilingan"_s << AppColors::positive()
                                  << QString();
        QTest::newRow("auto") << u"auto_accepted"_s << QString() << u"Qabul qilingan"_s << AppColors::positive()
                              << QString();
        QTest::newRow("rejected") << u"rejected"_s << u"Summa xato"_s << u"Rad etilgan"_s << AppColors::errorColor()
                                  << u"Summa xato"_s;
        QTest::newRow("rejected, no reason")
            << u"rejected"_s << QString() << u"Rad etilgan"_s << AppColors::errorColor() << QString();
        QTest::newRow("cancelled") << u"cancelled"_s << QString() << u"Bekor qilingan"_s << AppColors::muted()
                                   << QString();
        QTest::newRow("pending") << u"pending"_s << QString() << u"Kutilmoqda"_s << AppColors::returned() << QString();
        // The pill reads a missing status as pending, whereas the dialog's status row shows a dash
        // for it.
        QTest::newRow("none") << QString() << QString() << u"Kutilmoqda"_s << AppColors::returned() << QString();
    }
    void theStatusPill() {
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(QString, tooltip);
        // Empty strings in the table stand for absent values.
        ConfirmationStatusPill pill(status.isEmpty() ? std::nullopt : std::optional<QString>(status),
                                    reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
        QCOMPARE(pill.text(), text);
        QCOMPARE(pill.color(), color);
        QCOMPARE(pill.toolTip(), tooltip);
    }

    // Opened with ids only (as from a notification): placeholders until the details arrive,
    // asked for the confirmation's own shop; the decision buttons only then.
    void idsOnlyFillInWhenTheDetailsArrive() {
        DetailRig rig;
        l10n::setLanguage(u"ru");
        Json c = confirmationtest::pendingItem(7, 4, "debt", 1250.5);
        // The delay holds the answer back, so the checks up to release() see the dialog with ids
        // only.
        rig.details(c, 500);
        rig.open(rig.only(7, 4));
        QVERIFY(rig.dialog->titleSpinner()->isVisible());
        QVERIFY(rig.dialog->rows().contains(u"Имя: —"_s));
        QVERIFY(rig.dialog->rows().contains(u"Магазин: —"_s));
        // With neither type nor direction known, kind and colour come out as for a repayment:
        // "Расход" and, below, the positive colour. The details turn it into a debt, and the row
        // becomes "Доход".
        QVERIFY(rig.dialog->rows().contains(u"Тип: Расход"_s));
        QVERIFY(rig.dialog->rows().contains(u"Статус: —"_s));
        QVERIFY(rig.dialog->rows().contains(u"Время: —"_s));
        auto* block = rig.dialog->body()->findChild<ConfirmationAmountBlock*>();
        QCOMPARE(block->color(), AppColors::positive());
        // Close alone: no details have arrived and the status is unknown.
        QCOMPARE(rig.visibleButtons(), QStringList{u"Закрыть"_s});

        rig.release(500);
        const auto asked = rig.service.lastRequest("GET", confirmationtest::detailsRoute);
        QVERIFY(asked);
        // Shop 4 is the confirmation's own. The rig's selected shop is 3, as the retry test shows,
        // so a 3 here would mean the wrong source was used.
        QVERIFY2(asked->path.endsWith(u"shop/4/transaction-confirmations/7"), qPrintable(asked->path));
        QVERIFY(!rig.dialog->titleSpinner()->isVisible());
        QVERIFY(rig.dialog->rows().contains(u"Имя: Aziz"_s));
        QVERIFY(rig.dialog->rows().contains(u"Телефон номер: +998 90 111 22 33"_s));
        QVERIFY(rig.dialog->rows().contains(u"Магазин: Ulgurji Baza"_s));
        QVERIFY(rig.dialog->rows().contains(u"Адрес: Chorsu 5"_s));
        // The type "debt" from the details has replaced the placeholder kind, so the body was
        // built again.
        QVERIFY(rig.dialog->rows().contains(u"Тип: Доход"_s));
        QVERIFY(rig.dialog->rows().contains(u"Статус: Ожидает"_s));
        QCOMPARE(rig.visibleButtons(), (QStringList{u"Закрыть"_s, u"Отклонить"_s, u"Подтвердить"_s}));
    }

    // Without its own shop the selected one is asked; a failure shows the note, whose retry
    // asks again, and no decision is offered.
    void failedDetailsOfferARetry() {
        DetailRig rig;
        rig.service.reply("GET", confirmationtest::detailsRoute, Reply::json(422, Json{{"message", "Xato"}}));
        // No client shop is set, which makes the dialog fall back to the selected shop, 3, in the
        // path checked below.
        TransactionConfirmation c;
        c.id = 9;
        rig.open(c);
        QVERIFY(rig.dialog->errorNote()->isVisible());
        QVERIFY(rig.service.lastRequest("GET", confirmationtest::detailsRoute)
                    ->path.endsWith(u"shop/3/transaction-confirmations/9"));
        QCOMPARE(rig.visibleButtons(), QStringList{u"Yopish"_s});
        // Planted over the failing reply before the click, so that the retry meets a good answer.
        rig.details(confirmationtest::pendingItem(9, 3));
        rig.click(rig.dialog->errorNote(), u"confirmationRetry"_s);
        QVERIFY(!rig.dialog->errorNote()->isVisible());
        // Close, reject and accept: the answer is pending and the rig has the right to decide.
        QCOMPARE(rig.visibleButtons().size(), 3);
    }

    // Who may decide, and what a status reads as: a seller without the right only closes.
    void decisionsFollowStatusAndRight_data() {
        QTest::addColumn<bool>("mayDecide");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("row");
        QTest::newRow("pending") << true << u"pending"_s << 3 << u"Статус: Ожидает"_s;
        QTest::newRow("no right") << false << u"pending"_s << 1 << u"Статус: Ожидает"_s;
        // An automatic accept reads the same as a manual one and offers no decision.
        QTest::newRow("accepted") << true << u"auto_accepted"_s << 1 << u"Статус: Подтверждено"_s;
        // The dialog has no wording of its own for this status and shows the raw value.
        QTest::newRow("cancelled") << true << u"cancelled"_s << 1 << u"Статус: cancelled"_s;
    }
    void decisionsFollowStatusAndRight() {
        QFETCH(bool, mayDecide);
        QFETCH(QString, status);
        QFETCH(int, buttons);
        QFETCH(QString, row);
        DetailRig rig(mayDecide);
        l10n::setLanguage(u"ru");
        Json c = confirmationtest::pendingItem(7, 3);
        // The status goes into the details answer, not into what the dialog is opened with, so the
        // row and the buttons both depend on the loaded confirmation.
        c["status"] = status.toStdString();
        rig.details(c);
        rig.open(rig.only(7, 3));
        QCOMPARE(rig.visibleButtons().size(), buttons);
        QVERIFY2(rig.dialog->rows().contains(row), qPrintable(rig.dialog->rows().join(u'|')));
    }

    // A rejection with a reason shows it as its own row.
    void aRejectionShowsItsReason() {
        DetailRig rig;
        Json c = confirmationtest::pendingItem(7, 3);
        c["status"] = "rejected";
        c["rejection_reason"] = "Summa xato";
        rig.details(c);
        rig.open(rig.only(7, 3));
        // No language is set in this test, so the label is the Uzbek one.
        QVERIFY(rig.dialog->rows().contains(u"Rad etish sababi: Summa xato"_s));
    }

    // Accepting asks first, then sends, closes with true, reloads and toasts.
    void acceptingClosesReloadsAndToasts() {
        DetailRig rig;
        rig.details(confirmationtest::pendingItem(7, 3));
        // The answer is held back for 300 so that the locked buttons can be checked while the
        // accept is on its way.
        rig.service.reply("POST", confirmationtest::acceptRoute, Reply::json(200, Json{{"ok", true}}).after(300));
        // Keeps the pending count in use, so invalidating it after the accept leads to a new
        // request. The number of requests is noted once the first load has settled.
        Subscription counting = rig.container().listen(pendingConfirmationsCountProvider, [](const auto&) {});
        rig.settle();
        const int counted = rig.service.count("GET", confirmationtest::countRoute);
        rig.open(rig.only(7, 3));
        rig.click(rig.dialog, u"confirmationAccept"_s);
        // The question comes before anything is sent, and it names the sender's shop and user
        // taken from the loaded details.
        QCOMPARE(rig.top()->content()->objectName(), u"confirmAcceptDialog"_s);
        QVERIFY(overlaytest::labelTexts(rig.top()->content()).contains(u"Ulgurji Baza"_s));
        QVERIFY(overlaytest::labelTexts(rig.top()->content()).contains(u"Aziz"_s));
        rig.click(rig.top()->content(), u"confirmAcceptButton"_s);
        // Between the yes and the answer every way to decide or close by button is locked.
        QVERIFY(rig.dialog->isBusy());
        QVERIFY(!rig.dialog->closeButton()->isEnabled());
        QVERIFY(!rig.dialog->rejectButton()->isEnabled());
        rig.release(300);
        QCOMPARE(rig.service.count("POST", confirmationtest::acceptRoute), 1);
        QCOMPARE(*rig.answer, std::optional<bool>(true));
        QCOMPARE(rig.toasts(), QStringList{u"Tranzaksiya tasdiqlandi"_s});
        // Only that more requests were made is checked, not how many.
        QVERIFY(rig.service.count("GET", confirmationtest::countRoute) > counted);
    }

    // An accept whose answer is lost is settled by reading the confirmation back: accepted there,
    // it is done; still waiting, it may be accepted again; unknown, it is said to be uncertain.
    // Never "no connection" for an accept that may have gone in.
    void aLostAcceptIsSettledByReadingItBack_data() { testkit::addLostAnswerRows(); }
    void aLostAcceptIsSettledByReadingItBack() {
        QFETCH(int, fault);
        QFETCH(bool, checkFails);
        QFETCH(int, settled);
        DemoDecisionRig rig;
        l10n::setLanguage(u"ru");
        // A waiting confirmation in the demo data is a precondition; without one the test stops
        // here.
        const std::optional<TransactionConfirmation> waiting = rig.firstPending();
        QVERIFY(waiting && waiting->id);
        spawn(detailKeep(showConfirmationDetailDialog(rig.screen.window.get(), rig.container(), *waiting), rig.answer));
        rig.settle();
        // A settled accept closes the dialog and may delete it, so later checks need a pointer
        // that turns null.
        QPointer<ConfirmationDetailDialog> dialog =
            qobject_cast<ConfirmationDetailDialog*>(rig.screen.host->topDialog()->content());
        QVERIFY(dialog && dialog->acceptButton()->isVisibleTo(dialog));

        // Planted only after the dialog has loaded, so the fault hits the accept and not the
        // opening.
        testkit::plantLostAnswer(rig.service, "POST", confirmationtest::acceptRoute, fault);
        // Reading the confirmation back is itself a details request; making it fail leaves the
        // outcome unknown.
        if (checkFails)
            rig.service.reply("GET", confirmationtest::detailsRoute, Reply::json(500, Json{{"message", "Xato"}}));
        rig.click(dialog, u"confirmationAccept"_s);
        rig.click(rig.screen.host->topDialog()->content(), u"confirmAcceptButton"_s);
        // Done when the dialog is gone, when it has given its result or when it is no longer busy.
        // The last covers the outcomes that leave it open.
        const auto answered = [&] { return !dialog || rig.answer->has_value() || !dialog->isBusy(); };
        (void)rig.tc->runUntil(answered, 5 * 60 * 1000);
        rig.settle();
        QVERIFY(answered());
        // Settling only reads: the accept must not be sent a second time on its own.
        QCOMPARE(rig.service.count("POST", confirmationtest::acceptRoute), 1);

        const QStringList toasts = overlaytest::toastTexts(*rig.screen.host);
        // The message expected for an unknown outcome is that of a network failure marked as
        // uncertain, the same mark runAccept() sets.
        ApiFailure lost = ApiFailure::networkFailure();
        lost.uncertain = true;
        switch (WriteState(settled)) {
        case WriteState::found:
            QCOMPARE(*rig.answer, std::optional<bool>(true));
            QCOMPARE(toasts, QStringList{u"Транзакция подтверждена"_s});
            break;
        // The accept did not take effect, so the dialog stays open with its button ready for
        // another try.
        case WriteState::notMade:
            QVERIFY(!rig.answer->has_value());
            QCOMPARE(toasts, QStringList{settledWriteMessage(WriteState::notMade)});
            QVERIFY(dialog->acceptButton()->isEnabled());
            break;
        // Not known either way: no result is given, and the toast says that the outcome is
        // uncertain.
        case WriteState::unsettled:
            QVERIFY(!rig.answer->has_value());
            QCOMPARE(toasts, QStringList{localizedMessage(lost)});
            break;
        default: QFAIL("no such row");
        }
        // Takes the planted failure away, so the read below reaches the demo service again.
        rig.service.removeRoute("GET", confirmationtest::detailsRoute);
        // Both a found and an unsettled accept did go in; in the unsettled case the dialog just
        // could not find out. Only notMade leaves the confirmation pending.
        const bool accepted = WriteState(settled) != WriteState::notMade;
        QCOMPARE(rig.statusNow(*waiting->id), std::optional<QString>(accepted ? u"accepted"_s : u"pending"_s));
    }

    // A refused accept keeps the dialog open for another try; declining the question sends nothing.
    void aRefusedAcceptStaysOpen() {
        DetailRig rig;
        rig.details(confirmationtest::pendingItem(7, 3));
        rig.service.reply("POST", confirmationtest::acceptRoute, Reply::json(422, Json{{"message", "Allaqachon"}}));
        rig.open(rig.only(7, 3));
        rig.click(rig.dialog, u"confirmationAccept"_s);
        // The first round is declined, and the count of zero shows that the question alone sends
        // nothing.
        rig.click(rig.top()->content(), u"cancelButton"_s);
        QCOMPARE(rig.service.count("POST", confirmationtest::acceptRoute), 0);
        rig.click(rig.dialog, u"confirmationAccept"_s);
        rig.click(rig.top()->content(), u"confirmAcceptButton"_s);
        // The service's own message is shown as it came.
        QCOMPARE(rig.toasts(), QStringList{u"Allaqachon"_s});
        QVERIFY(!rig.answer->has_value());
        // Both buttons work again, so the busy flag was cleared after the refusal.
        QVERIFY(rig.dialog->acceptButton()->isEnabled());
        QVERIFY(rig.dialog->closeButton()->isEnabled());
    }

    // The reason must hold more than spaces; it goes trimmed.
    void rejectingNeedsAReason() {
        DetailRig rig;
        rig.details(confirmationtest::pendingItem(7, 3));
        rig.service.reply("POST", confirmationtest::rejectRoute, Reply::json(200, Json::object()));
        rig.open(rig.only(7, 3));
        rig.click(rig.dialog, u"confirmationReject"_s);
        QWidget* asking = rig.top()->content();
        auto* edit = asking->findChild<QPlainTextEdit*>(u"rejectReasonEdit"_s);
        // The reason can be typed at once, without a click into the field first.
        QVERIFY(edit->hasFocus());
        auto* send = asking->findChild<AppButton*>(u"rejectReasonButton"_s);
        // Spaces alone must leave the button off, since the text is trimmed before it is checked.
        QTest::keyClicks(edit, u"   "_s);
        QVERIFY(!send->isEnabled());
        // The field now holds "   Summa xato ", with spaces on both sides; what is sent has
        // neither.
        QTest::keyClicks(edit, u"Summa xato "_s);
        QVERIFY(send->isEnabled());
        rig.click(asking, u"rejectReasonButton"_s);
        const auto sent = rig.service.lastRequest("POST", confirmationtest::rejectRoute);
        QVERIFY(sent);
        // The whole body is compared, so the request carries the reason and nothing else.
        QCOMPARE(QString::fromStdString(sent->json().dump()), uR"({"reason":"Summa xato"})"_s);
        QCOMPARE(*rig.answer, std::optional<bool>(true));
        QCOMPARE(rig.toasts(), QStringList{u"Tranzaksiya rad etildi"_s});
    }

    // Closed meanwhile (a click outside): the late answer toasts nothing.
    void aDialogClosedMeanwhileStaysQuiet() {
        DetailRig rig;
        rig.details(confirmationtest::pendingItem(7, 3));
        // Held back, so that the dialog can be closed before the answer comes.
        rig.service.reply("POST", confirmationtest::acceptRoute, Reply::json(200, Json::object()).after(300));
        rig.open(rig.only(7, 3));
        rig.click(rig.dialog, u"confirmationAccept"_s);
        rig.click(rig.top()->content(), u"confirmAcceptButton"_s);
        // The question has ended by now, so the top dialog is the confirmation itself. Its close
        // button is locked during the write, but a click outside still dismisses it.
        overlaytest::clickOutside(rig.top());
        rig.settle();
        // The result is given at the moment of closing and stays false, although the accept is
        // still on its way.
        QCOMPARE(*rig.answer, std::optional<bool>(false));
        rig.release(300);
        QVERIFY(rig.toasts().isEmpty());
    }

    // Addresses another business sent open only as web addresses of the service; the photo
    // comes without the token.
    void attachmentsOpenOnlyAsWebAddresses_data() {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("opened");  // empty: refused with the toast
        QTest::newRow("ftp") << u"ftp://h.test/v"_s << QString();
        // Begins with "http" but is another scheme, so a check of the prefix alone would let it
        // through.
        QTest::newRow("httpx") << u"httpx://x"_s << QString();
        // A relative address is opened below the service's base URL, which the test puts in front
        // of it when comparing.
        QTest::newRow("relative") << u"storage/v.m4a"_s << u"storage/v.m4a"_s;
        QTest::newRow("absolute") << u"https://cdn.test/v.m4a"_s << u"https://cdn.test/v.m4a"_s;
    }
    void attachmentsOpenOnlyAsWebAddresses() {
        QFETCH(QString, voice);
        QFETCH(QString, opened);
        DetailRig rig;
        Json c = confirmationtest::pendingItem(7, 3);
        c["voice_url"] = voice.toStdString();
        c["image_url"] = "storage/p.png";
        rig.details(c);
        // The answer succeeds and claims to be an image, but its content cannot be decoded, which
        // makes the picture fail.
        rig.service.reply("GET", u"storage/p.png"_s, Reply::text(200, "not a picture", "image/png"));
        rig.open(rig.only(7, 3));
        rig.click(rig.dialog->body(), u"confirmationVoice"_s);
        if (opened.isEmpty()) {
            // Nothing was handed to the opener; the toast is all that happens.
            QVERIFY(rig.opened->isEmpty());
            QCOMPARE(rig.toasts(), QStringList{u"Faylni ochib bo'lmadi"_s});
        } else {
            const QString expected = opened.startsWith(u"http") ? opened : rig.service.baseUrl() + opened;
            QCOMPARE(*rig.opened, QStringList{expected});
        }
        const auto photo = rig.service.lastRequest("GET", u"storage/p.png"_s);
        QVERIFY(photo);
        // The photo is loaded without the user's authorization header.
        QVERIFY(!photo->hasHeader("Authorization"));
        auto* picture = rig.dialog->body()->findChild<NetworkPicture*>();
        // The failure shows only after the answer has been processed, so this waits for it instead
        // of checking once.
        QTRY_VERIFY(picture->hasFailed());
        // The failed photo has shrunk from its height of 220.
        QCOMPARE(picture->height(), 60);
    }

    // A sale: the sale card in place of the amount and description, the accept labelled by it,
    // and the question still shows the amount; the look at both sizes.
    void aSaleShowsItsCard() {
        DetailRig rig;
        l10n::setLanguage(u"ru");
        Json c = confirmationtest::pendingItem(7, 3, "debt", 250000);
        c["is_warehouse_intake"] = true;
        // Set so that its absence as a separate block below means something.
        c["description"] = "Un 10 qop";
        // Amounts that agree with each other: 250000 in goods less 50000 paid leaves 200000.
        c["sale_summary"] = {{"reference", "S-12"},
                             {"goods_amount", 250000},
                             {"paid_amount", 50000},
                             {"remaining_amount", 200000},
                             {"currency_code", "UZS"}};
        rig.details(c);
        rig.open(rig.only(7, 3));
        // The card stands in for the amount block in the body. The question opened at the end
        // still has that block, so it is looked for there as well.
        QVERIFY(!rig.dialog->body()->findChild<ConfirmationAmountBlock*>());
        QVERIFY(rig.dialog->body()->findChild<SupplierSaleCard*>());
        QVERIFY(!rig.dialog->body()->findChild<QLabel*>(u"confirmationDescription"_s));
        const TransactionConfirmation shown = rig.dialog->shown();
        QVERIFY(shown.saleSummary);
        // The expected label is computed from the loaded sale, since it depends on the summary and
        // is not the plain accept text.
        QCOMPARE(rig.dialog->acceptButton()->text(), saleAcceptLabel(*shown.saleSummary));
        testkit::saveScreenshot(rig.screen.window.get(), u"confirmation_detail_sale_ru"_s);
        rig.click(rig.dialog, u"confirmationAccept"_s);
        QVERIFY(rig.top()->content()->findChild<ConfirmationAmountBlock*>());
    }
};

BEXLORA_TEST(ConfirmationDetailDialogTest)
#include "confirmation_detail_dialog_test.moc"
