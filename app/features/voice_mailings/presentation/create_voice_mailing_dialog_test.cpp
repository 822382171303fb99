/*
 * Exercises the dialog that creates a voice mailing, from the overage arithmetic to the outcome of
 * a send. Apart from overage(), the tests open the dialog through DialogRig, which runs it as a
 * coroutine and stores what it returns in result. They choose recipients, press buttons and call
 * settle() so that pending work finishes before anything is compared. Service answers have to be
 * scripted before the press that needs them. Outcomes are read from three places: the returned
 * value, the requests the service saw and the toasts.
 */
#include "features/voice_mailings/presentation/create_voice_mailing_dialog.h"

#include "core/network/request_client.h"
#include "core/network/settled_write.h"
#include "core/state/spawn.h"
#include "core/storage/unsettled_writes.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/mailings_common/presentation/recipient_picker.h"
#include "features/voice_mailings/presentation/voice_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace voicepagestest;
using namespace mailings;
using voicemailingstest::MailingBook;

// QTest keeps column values as QVariant, so both enums need a metatype for addColumn and QFETCH;
// the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(MailingBook::Fault)
Q_DECLARE_METATYPE(WriteState)

namespace {

// Adds the dialog's outcome to the page rig. The coroutine writes into this object through a plain
// pointer, so the rig must stay where it is while a dialog is open.
struct DialogRig : PageRig {
    // The inner value is the mailing's id, or nullopt when the dialog closed without one. An empty
    // outer value means that it is still open.
    std::optional<std::optional<qint64>> result;  // outer: the dialog completed
    using PageRig::PageRig;

    // Being static with its inputs as parameters, the coroutine keeps the template in its own
    // frame. The result is assigned after the dialog's task ends, so a test can tell "still open"
    // from "closed".
    static QCoro::Task<void> await(QWidget* context, ProviderContainer& container, std::optional<VoiceTemplate> t,
                                   DialogRig* rig) {
        auto showing = showCreateVoiceMailingDialog(context, container, std::move(t));
        rig->result = co_await std::move(showing);
    }
    // Template 7 is the default, which takes the dialog straight to the recipients; nullopt starts
    // it at the template step. The result is null if no dialog is on top or the top one holds
    // other content.
    CreateVoiceMailingDialog* open(std::optional<VoiceTemplate> t = VoiceTemplate::fromJson(templateJson(7, true))) {
        spawn(await(window.get(), container(), std::move(t), this), window.get());
        settle();
        OverlayDialog* top = host->topDialog();
        return top ? dynamic_cast<CreateVoiceMailingDialog*>(top->content()) : nullptr;
    }
    // The confirmation lies over the mailing dialog, so it is looked up in the topmost one. With
    // no dialog or no such label the string is empty, and a comparison fails instead of crashing.
    QString confirmMessage() const {
        OverlayDialog* top = host->topDialog();
        auto* label = top ? top->findChild<QLabel*>(u"confirmMessage"_s) : nullptr;
        return label ? label->text() : QString();
    }
    QString confirmTitle() const {
        OverlayDialog* top = host->topDialog();
        auto* label = top ? top->findChild<QLabel*>(u"confirmTitle"_s) : nullptr;
        return label ? label->text() : QString();
    }
};

// in_place fills the outer optional with an empty inner one. A bare std::nullopt would leave the
// outer one empty, which reads as "still open".
const std::optional<std::optional<qint64>> closedWithoutResult{std::in_place, std::nullopt};

}  // namespace

class CreateVoiceMailingDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Calls over the limit are the clients beyond what is left of the quota. In the first row 10 -
    // 8 leaves 2, so 5 clients give 3 calls over, and at a rate of 500 the user is asked.
    void overage_data() {
        QTest::addColumn<Json>("quota");
        QTest::addColumn<qint64>("clients");
        QTest::addColumn<qint64>("calls");
        QTest::addColumn<bool>("asks");
        QTest::newRow("3 over at 500") << Json{{"voice_call_count", 10},
                                               {"used_voice_calls", 8},
                                               {"tariff", {{"voice_rate", 500}}}}
                                       << qint64(5) << qint64(3) << true;
        // With 9 used of 2, what is left counts as zero and not as -7: 4 clients give 4 calls
        // over, not 11.
        QTest::newRow("used beyond the count")
            << Json{{"voice_call_count", 2}, {"used_voice_calls", 9}, {"tariff", {{"voice_rate", 100}}}} << qint64(4)
            << qint64(4) << true;
        // A missing used count reads as zero, so 1 call is left and 4 of 5 are over. They cost
        // nothing, hence no question.
        QTest::newRow("rate 0") << Json{{"voice_call_count", 1}, {"tariff", {{"voice_rate", 0}}}} << qint64(5)
                                << qint64(4) << false;
        // Without voice_call_count there is no limit to exceed, whatever the rate.
        QTest::newRow("no call limit") << Json{{"tariff", {{"voice_rate", 500}}}} << qint64(5) << qint64(0) << false;
        // The boundary: 10 clients use up exactly 10 calls and none is over.
        QTest::newRow("within the limit")
            << Json{{"voice_call_count", 10}, {"tariff", {{"voice_rate", 500}}}} << qint64(10) << qint64(0) << false;
    }
    void overage() {
        QFETCH(Json, quota);
        QFETCH(qint64, clients);
        QFETCH(qint64, calls);
        QFETCH(bool, asks);
        const VoiceOverage o = voiceOverage(MailingQuota::fromJson(quota), clients);
        QCOMPARE(o.calls, calls);
        QCOMPARE(o.needsConfirmation(), asks);
        // A quota that is not known must not raise a question either, even for 50 clients.
        QVERIFY(!voiceOverage(std::nullopt, 50).needsConfirmation());
    }

    // The question names both the calls and the price: 3 calls at 500 make 1 500, written with
    // no-break spaces. The language is set before the dialog opens, so its texts are built in it.
    void confirmsTheCostAndDeclineSendsNothing() {
        for (const auto& [language, title, message] :
             {std::tuple{u"ru", u"Звонки сверх лимита",
                         u"3 звонков сверх лимита тарифа — с кошелька спишется 1\u00A0500\u00A0сум. Продолжить?"},
              std::tuple{u"uz", u"Limitdan tashqari qo'ng'iroq",
                         u"3 ta qo'ng'iroq tarif limitidan tashqarida — hamyondan 1\u00A0500\u00A0so'm yechiladi. "
                         u"Davom etasizmi?"}}) {
            DialogRig rig;
            l10n::setLanguage(language);
            rig.service.reply("POST", voicemailingstest::sendRoute,
                              Reply::json(201, Json{{"voice_call_action", {{"id", 31}}}}));
            CreateVoiceMailingDialog* dialog = rig.open();
            QVERIFY(dialog);
            QCOMPARE(dialog->step(), CreateVoiceMailingDialog::Step::Recipients);
            dialog->setSelectedIds({1, 2, 3, 4, 5});
            dialog->sendButton()->click();
            rig.settle();
            QCOMPARE(rig.confirmTitle(), QString::fromUtf16(title));
            QCOMPARE(rig.confirmMessage(), QString::fromUtf16(message));
            QVERIFY(rig.press(u"cancelButton"_s));
            // Declining leaves the mailing dialog as it was: no request went out, no result is set
            // and the five recipients are still chosen.
            QCOMPARE(rig.requests("POST", voicemailingstest::sendRoute), 0);
            QVERIFY(!rig.result);
            QCOMPARE(dialog->selectedIds().size(), 5);
            // Asked again on the next press; yes sends.
            dialog->sendButton()->click();
            rig.settle();
            QVERIFY(rig.press(u"confirmButton"_s));
            QCOMPARE(rig.bodyOf("POST", voicemailingstest::sendRoute), R"({"template_id":7,"client_ids":[1,2,3,4,5]})");
            QCOMPARE(rig.result, (std::optional<std::optional<qint64>>(std::in_place, 31)));
            QCOMPARE(rig.toasts(),
                     QStringList{language == u"ru" ? u"Голосовая рассылка создана"_s : u"Ovozli jo'natma yaratildi"_s});
        }
    }

    // The single call of the quota is used, so all five are over the limit, yet at rate 0 one
    // press sends at once with no confirmation between.
    void zeroRateAsksNothing() {
        DialogRig rig(true, Json{{"voice_call_count", 1}, {"used_voice_calls", 1}, {"tariff", {{"voice_rate", 0}}}});
        rig.service.reply("POST", voicemailingstest::sendRoute, Reply::json(201, Json::object()));
        CreateVoiceMailingDialog* dialog = rig.open();
        dialog->setSelectedIds({1, 2, 3, 4, 5});
        dialog->sendButton()->click();
        rig.settle();
        QCOMPARE(rig.requests("POST", voicemailingstest::sendRoute), 1);
        // No id in the answer still counts as created.
        QCOMPARE(rig.result, (std::optional<std::optional<qint64>>(std::in_place, 0)));
    }

    // A definite refusal by the service differs from a lost answer: its message is shown and the
    // user can press again.
    void failedSendStaysOpen() {
        DialogRig rig(true, Json::object());
        rig.service.reply("POST", voicemailingstest::sendRoute, Reply::json(422, Json{{"message", "Limit tugadi"}}));
        CreateVoiceMailingDialog* dialog = rig.open();
        QVERIFY(!dialog->sendButton()->isEnabled());  // nobody chosen
        // A disabled button ignores clicks, so submit() is called directly to show that it checks
        // for an empty choice itself.
        dialog->submit();
        rig.settle();
        QCOMPARE(dialog->errorText(), u"Получатели не выбраны"_s);
        dialog->setSelectedIds({6});
        // Choosing a recipient clears the earlier complaint.
        QVERIFY(!dialog->errorText());
        dialog->sendButton()->click();
        rig.settle();
        QCOMPARE(dialog->errorText(), u"Limit tugadi"_s);
        QVERIFY(!dialog->isSending());
        QVERIFY(dialog->sendButton()->isEnabled());
        QVERIFY(!rig.result);
    }

    // A send whose answer was lost is looked for among the shop's mailings while the dialog says
    // so and offers nothing to press; whatever the screen offers afterwards, the service holds
    // the mailing once. The same mailing an hour old and another to other clients just now are
    // not it.
    void aLostAnswerIsNeverSentTwice_data() {
        // The state column is what the check should conclude. The last row loses the answer as
        // "drop" does but makes the list fail too, so the check cannot decide.
        QTest::addColumn<MailingBook::Fault>("fault");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<WriteState>("state");
        QTest::newRow("drop") << MailingBook::Fault::drop << false << WriteState::found;
        QTest::newRow("cut") << MailingBook::Fault::cut << false << WriteState::found;
        QTest::newRow("hang") << MailingBook::Fault::hang << false << WriteState::found;
        QTest::newRow("not made") << MailingBook::Fault::notMade << false << WriteState::notMade;
        QTest::newRow("the check fails") << MailingBook::Fault::drop << true << WriteState::unsettled;
    }
    void aLostAnswerIsNeverSentTwice() {
        QFETCH(MailingBook::Fault, fault);
        QFETCH(bool, listFails);
        QFETCH(WriteState, state);
        DialogRig rig(true, Json::object());
        MailingBook book(rig.service, rig.serviceClock, voicemailingstest::voiceChannel);
        // Two decoys for the check: the same template and clients 3 600 000 ms (one hour) earlier,
        // and the same template just now for client 1. The mailing sent below therefore becomes
        // the third record.
        book.seed(7, {2, 4}, rig.serviceClock.nowMs() - 3'600'000);
        book.seed(7, {1}, rig.serviceClock.nowMs());
        // A slow list keeps the dialog in its settling state long enough to be inspected; the
        // service clock releases the answer further down.
        book.book().listDelayMs = 1000;
        book.book().listFails = listFails;
        CreateVoiceMailingDialog* dialog = rig.open();
        dialog->setSelectedIds({2, 4});
        book.arm(fault);
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        rig.settle();
        // A hanging request brings neither answer nor error, so the dialog is still sending.
        // Settling starts after the clock has moved 61 seconds.
        if (fault == MailingBook::Fault::hang) {
            QVERIFY(dialog->isSending() && !dialog->isSettling());
            rig.tc->advance(61'000);
            rig.settle();
        }

        QVERIFY(dialog->isSettling());
        QCOMPARE(dialog->errorLabel()->text(), settlingWriteMessage());
        QVERIFY(!dialog->sendButton()->isEnabled());
        QVERIFY(!dialog->picker()->isEnabled());
        // While the check runs the choice is frozen, even for a call from code: a changed
        // selection would no longer match the mailing being looked for.
        dialog->setSelectedIds({1});
        QCOMPARE(dialog->selectedIds(), (QList<qint64>{2, 4}));
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        rig.serviceClock.advance(1000);
        rig.settle();
        // Two clocks take turns here. Moving rig.tc by the retry delay starts the next lookup, and
        // moving the service clock by 1000 ms lets its delayed answer out. settle() in between
        // gets the request to the service first.
        for (const qint64 retryMs : RequestClient::retryDelaysMs) {
            if (!listFails) break;
            rig.tc->advance(retryMs);
            rig.settle();
            rig.serviceClock.advance(1000);
            rig.settle();
        }

        // The dialog stays open just for "not made", where sending again is right. When the
        // mailing was found or its fate is unknown it closes, so there is no button left to send a
        // second copy.
        const bool open = rig.host->topDialog() != nullptr;
        QCOMPARE(open, state == WriteState::notMade);
        if (open) {
            QCOMPARE(dialog->errorLabel()->text(), settledWriteMessage(WriteState::notMade));
            QVERIFY(dialog->sendButton()->isEnabled());
            QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
            rig.settle();
        }
        // The two decoys plus one. In the "not made" row the first POST recorded nothing, so two
        // requests still leave a single new mailing.
        QCOMPARE(book.recorded(), 3);
        QCOMPARE(rig.requests("POST", voicemailingstest::sendRoute), open ? 2 : 1);
        // An undecided write is kept in the store, where it can be found after the dialog has
        // gone; a settled one leaves nothing behind.
        const QList<UnsettledWrite> kept = readUnsettledWrites(rig.store(), u"voice_mailing"_s, 3);
        QCOMPARE(kept.size(), state == WriteState::unsettled ? 1 : 0);
        if (state == WriteState::unsettled) {
            QCOMPARE(rig.result, closedWithoutResult);
            QCOMPARE(rig.toasts(), QStringList{settledWriteMessage(state)});
            QVERIFY(kept.first().title.startsWith(u"Звонки · "_s));
        } else {
            // Id 3 follows from the two seeded records. It is returned both when the check finds
            // the mailing and when the second press creates it.
            QCOMPARE(rig.result, (std::optional<std::optional<qint64>>(std::in_place, 3)));
            QCOMPARE(rig.toasts(), QStringList{state == WriteState::found ? settledWriteMessage(state)
                                                                          : u"Голосовая рассылка создана"_s});
        }
    }

    void templateStep() {
        DialogRig rig;
        // The answer lists 7 before 9 while the cards are expected as 9, then 7, so the order is
        // not simply that of the service.
        rig.service.reply(
            "GET", voicemailingstest::templatesRoute,
            Reply::json(200, Json{{"templates", {templateJson(7, true), templateJson(9, false, false)}}}));
        CreateVoiceMailingDialog* dialog = rig.open(std::nullopt);
        QCOMPARE(dialog->step(), CreateVoiceMailingDialog::Step::Template);
        QCOMPARE(dialog->titleLabel()->text(), u"Выберите шаблон"_s);
        const QList<VoiceTemplateCard*> cards = dialog->templateStep()->cards();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0]->voiceTemplate().id, 9);  // the shop's own first
        QVERIFY(!cards[0]->isEnabled());            // inactive
        // Choosing a card moves on to the recipients, now with a way back and a preview of the
        // template's audio and text.
        cards[1]->click();
        rig.settle();
        QCOMPARE(dialog->step(), CreateVoiceMailingDialog::Step::Recipients);
        QVERIFY(dialog->backButton()->isVisible());
        QVERIFY(dialog->audioPreview());
        QVERIFY(dialog->previewText()->text().contains(u"<b>150 000</b>"_s));
        QVERIFY(dialog->noteLabel()->text().startsWith(u"Если должник не ответит"_s));
    }

    // Debtors by their per-currency balances only; the creditors' caption is the voice one.
    void debtorsWithoutFallback() {
        // A plain balance of 500 does not make a debtor here.
        MailingClient byBalance;
        byBalance.balance = 500;
        QVERIFY(!byBalance.isDebtor());
        DialogRig rig;
        l10n::setLanguage(u"uz");
        CreateVoiceMailingDialog* dialog = rig.open();
        QVERIFY(overlaytest::button(dialog, u"Kreditorlar"_s));
    }

    // The other shop's clients and template must not be sent from it.
    void shopSwitchCloses() {
        DialogRig rig;
        CreateVoiceMailingDialog* dialog = rig.open();
        QVERIFY(dialog);
        // Selecting another shop closes the dialog by itself, with an empty inner result and no
        // request. If shop 4 were not in the list nothing would be selected, and the result check
        // would fail.
        const UserShops shops = rig.container().read(userShopsProvider).value();
        for (const UserShop& shop : shops.data)
            if (shop.id == 4) rig.run(rig.container().notifier(selectedShopProvider).select(shop));
        rig.settle();
        QCOMPARE(rig.result, closedWithoutResult);
        QCOMPARE(rig.requests("POST", voicemailingstest::sendRoute), 0);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
BEXLORA_TEST(CreateVoiceMailingDialogTest)
#include "create_voice_mailing_dialog_test.moc"
