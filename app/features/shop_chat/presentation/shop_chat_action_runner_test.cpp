/*
 * Drives the conversation's actions against a fake service: a test starts a coroutine with
 * spawn(), lets it run to its next wait with settle(), presses a button in the sheet on top,
 * settles again, and then checks requests, toasts, navigation and outcome. RunnerRig supplies chat
 * 7 of shop 3 with a two-member sale card and two text messages. DecisionRig builds on it by
 * listening to other features' lists, so that their reloads can be counted. A reply has to be
 * registered before the step that sends its request, and a settle() has to stand between a press
 * and its checks.
 */
#include "features/shop_chat/presentation/shop_chat_action_runner.h"

#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "features/debtors/debtors_controller.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_sheets.h"
#include "features/shop_chat/presentation/widgets/confirm_action_sheet.h"
#include "features/shop_chat/presentation/widgets/message_sheets.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Routes are templates: replies and counts are looked up by the template, while Request::path
// holds the filled address. One reply on this route therefore serves messages 5 and 6 alike, and
// the tests tell the two requests apart by their paths.
const QString runnerActionRoute = u"api/mobile/shops/{shop}/chats/{chat}/messages/{id}/actions/{key}"_s;
const QString runnerMessageRoute = u"api/mobile/shops/{shop}/chats/{chat}/messages/{id}"_s;
const QString runnerInfoRoute = u"api/mobile/shops/{shop}/chats/{chat}/messages/{id}/info"_s;
const QString runnerChangesRoute = u"api/mobile/shops/{shop}/chats/{chat}/messages/{id}/changes"_s;
const QString runnerReportRoute = u"api/mobile/shops/{shop}/chats/{chat}/messages/{id}/report"_s;
const QString runnerShareRoute = u"api/mobile/shops/{shop}/chats/{chat}/share-photos"_s;

// A sale from the partner's side with one "accept" action that has to be confirmed. Everything but
// the id and expected_version is the same for each member, so a merged confirmation has equal rows
// to fold together, while the versions still show which member's block a request was built from.
Json runnerSaleMember(qint64 id, qint64 version) {
    return Json{{"id", id},
                {"kind", "sale"},
                {"side", "theirs"},
                {"amount", "1000"},
                {"currency", {{"code", "UZS"}}},
                {"preview", {{"invoice_id", 77}}},
                {"author", {{"id", 50}, {"name", "Aziz"}}},
                {"created_at", "2025-03-07T09:40:00"},
                {"actions", Json::array({{{"key", "accept"},
                                          {"type", "mutate"},
                                          {"label", "Tasdiqlash"},
                                          {"confirm",
                                           {{"title", "Sotuvni tasdiqlaysizmi?"},
                                            {"summary", Json::array({Json::array({"Summa", "1 000 UZS"})})},
                                            {"on_confirm", Json::array({"Daftaringizga yoziladi"})},
                                            {"on_cancel", "Hech narsa o'zgarmaydi"},
                                            {"confirm_label", "Tasdiqlash"},
                                            {"requires_reason", true},
                                            {"expected_version", version}}}}})}};
}

// One loaded chat with a stand-alone page widget for the actions to work over. The page is
// separate from the window so that a test can delete it while the window, the dialogs and the
// toasts stay.
struct RunnerRig : chatpagestest::Rig {
    explicit RunnerRig(const std::function<void(LedgerReloads&)>& moreReloads = {})
        : chatpagestest::Rig({1280, 800}, moreReloads) {
        world->chats = {chatpagestest::chat(7, "Baraka")};
        // Newest first, the order the thread keeps: a message sent later in a test turns up at
        // messages.first().
        world->messages[7] = {runnerSaleMember(6, 9), runnerSaleMember(5, 4), chatpagestest::message(3, true, "Salom"),
                              chatpagestest::message(2, false, "Va alaykum")};
        page = new QWidget;
        // The layout gives the page to the window as its child, so the window deletes it unless a
        // test has done so earlier.
        window->layout()->addWidget(page);
        // Listening plays the part of an open conversation and starts the first load. The settle()
        // after it lets the load finish; without it stored() would find no messages yet.
        open = container().listen(shopChatThreadProvider(7), [] {});
        settle();
    }
    ShopChatActionScope scope() {
        // The counterparty is what a "navigate" action to "client" resolves to: type client with
        // id 107 becomes /clients/107.
        return ShopChatActionScope{.page = page,
                                   .container = &container(),
                                   .chatId = 7,
                                   .counterparty = ChatCounterparty{.type = u"client"_s, .id = 107}};
    }
    ShopChatThreadState state() { return container().read(shopChatThreadProvider(7)); }
    // Looks the message up in the state as it is now, so a call after an action sees its effects.
    // An unknown id gives a default ChatMessage instead of failing here, and shows only in the
    // checks that follow.
    ChatMessage stored(qint64 id) {
        const ShopChatThreadState s = state();
        for (const ChatMessage& m : s.messages)
            if (m.id == id) return m;
        return {};
    }
    // The sale card of members 5 and 6.
    ChatMessage card() {
        // The card takes its own fields, its actions included, from member 6, but lists the
        // members as 5, 6. Requests follow groupMembers, so 5 with version 4 goes out before 6
        // with version 9.
        ChatMessage c = stored(6);
        c.groupMembers = {stored(5), stored(6)};
        return c;
    }
    template <class Sheet>
    Sheet* sheet() {
        // Searches only the dialog on top, and gives null when none is open or when it holds
        // another kind of sheet. Tests that use the result without a check rely on the sheet
        // having been opened by the settle() before.
        OverlayDialog* d = host->topDialog();
        return d ? d->findChild<Sheet*>() : nullptr;
    }
    void run(QCoro::Task<ShopChatMutateOutcome> task) {
        // Clears the result of an earlier run, so a test that calls run() twice can't read the
        // first outcome as the second.
        outcome.reset();
        // The callback fires when the task ends. A task that waits on a sheet is still unfinished
        // when run() returns, so outcome stays empty until the test presses a button and settles
        // again.
        spawn(std::move(task), page, [this](ShopChatMutateOutcome o) { outcome = o; });
        settle();
    }

    // Owned by the window; a test that deletes it has to set this to null, since scope() hands it
    // out again.
    QWidget* page = nullptr;
    Subscription open;
    // Empty while the task is still waiting, which keeps "not finished" apart from cancelled,
    // failed, changed and done.
    std::optional<ShopChatMutateOutcome> outcome;
};

// The chat beside what the other features show of the same books, each with its loaders in the
// reload table as the program binds them and each shown: the pending confirmations, the
// suppliers and the debtors.
const QString runnerPendingRoute = u"api/mobile/transaction-confirmations/pending"_s;
const QString runnerSuppliersRoute = u"api/mobile/shops/{shop}/suppliers"_s;
const QString runnerDebtorsRoute = u"api/mobile/shops/{shop}/shop-clients"_s;

// Makes reloads in other features visible as extra GET requests, by showing their lists beside the
// chat.
struct DecisionRig : RunnerRig {
    DecisionRig()
        : RunnerRig([](LedgerReloads& reloads) {
              // The loaders are passed down to the base constructor because they are part of
              // setting up the rig; the body below only adds the replies and the listeners.
              addTransactionConfirmationLedgerReloads(reloads);
              addSuppliersLedgerReloads(reloads);
              addDebtorsLedgerReloads(reloads);
          }) {
        // These replies come before the listen() calls, because listening is what sends the first
        // requests. Empty lists are enough, as only the number of requests is looked at.
        service.reply("GET", runnerPendingRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", runnerSuppliersRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", runnerDebtorsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // The callback has nothing to do; the listening itself is what counts as the list being
        // shown.
        const auto quiet = [](const auto&) {};
        shown += container().listen(pendingConfirmationsProvider, quiet);
        shown += container().listen(suppliersListProvider, quiet);
        shown += container().listen(debtorsProvider, quiet);
        settle();
    }
    // How often each was asked for: confirmations, suppliers, debtors, the chat's summary.
    QList<int> loads() const {
        return {service.count("GET", runnerPendingRoute), service.count("GET", runnerSuppliersRoute),
                service.count("GET", runnerDebtorsRoute), service.count("GET", chatpagestest::summaryRoute)};
    }
    // Held for the whole test, so the three lists still count as shown when the decision is made.
    // As a member of the derived struct it is released before the base rig is torn down.
    Subscriptions shown;
};

// Just enough of an action to be routed by type and key. It has no confirmation and no target; a
// test of navigation sets targetScreen itself.
ChatAction runnerAction(const char* type, const char* key) {
    ChatAction a;
    a.type = QString::fromLatin1(type);
    a.key = QString::fromLatin1(key);
    a.label = u"Ochish"_s;
    return a;
}

}  // namespace

// Every slot builds its own rig, so request counts, toasts and thread state start afresh. A slot
// whose name ends in _data fills the table for the slot of the same name, which then runs once per
// row.
class ShopChatActionRunnerTest : public QObject {
    Q_OBJECT
private slots:
    // One confirmation for the card; then each member in order with the reason and its own
    // block's version.
    void mutateRunsEveryMemberWithItsVersion() {
        RunnerRig rig;
        // One registered reply answers the requests of both members.
        rig.service.reply("POST", runnerActionRoute,
                          Reply::json(200, Json{{"success", true}, {"data", Json::object()}}));
        const ChatMessage card = rig.card();
        rig.run(shopChatRunInlineAction(rig.scope(), card, card.actions.first()));
        auto* sheet = rig.sheet<ConfirmActionSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->block().summary.size(), 1);  // the members' equal rows once
        // The sheet is open and nothing has been sent: the requests wait for the confirm button.
        QCOMPARE(rig.service.count("POST", runnerActionRoute), 0);
        // The spaces around the text show that the reason is trimmed: both requests carry "kech
        // keldi".
        sheet->reasonField()->setPlainText(u"  kech keldi  "_s);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        rig.settle();
        const QList<testkit::Request> sent = rig.service.requests("POST", runnerActionRoute);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].path, u"api/mobile/shops/3/chats/7/messages/5/actions/accept"_s);
        QVERIFY(sent[0].json() == (Json{{"reason", "kech keldi"}, {"expected_version", 4}}));
        QCOMPARE(sent[1].path, u"api/mobile/shops/3/chats/7/messages/6/actions/accept"_s);
        QVERIFY(sent[1].json() == (Json{{"reason", "kech keldi"}, {"expected_version", 9}}));
        // Success is told by the outcome alone; no toast goes with it.
        QCOMPARE(rig.outcome, std::optional(ShopChatMutateOutcome::done));
        QVERIFY(rig.toasts().isEmpty());
    }

    void refusedFirstMemberStopsTheRun() {
        RunnerRig rig;
        rig.service.reply("POST", runnerActionRoute, Reply::json(422, Json{{"message", "Versiya eskirgan"}}));
        const ChatMessage card = rig.card();
        rig.run(shopChatRunInlineAction(rig.scope(), card, card.actions.first()));
        QTest::mouseClick(rig.sheet<ConfirmActionSheet>()->confirmButton(), Qt::LeftButton);
        rig.settle();
        // The card has two members, but the refusal of member 5 ends the run, so member 6 is never
        // sent.
        QCOMPARE(rig.service.count("POST", runnerActionRoute), 1);
        // The reason field was left untouched, and an empty reason goes out as JSON null, not as
        // an empty string.
        QVERIFY(rig.service.lastRequest("POST", runnerActionRoute)->json() ==
                (Json{{"reason", nullptr}, {"expected_version", 4}}));
        // The refusal is shown in the service's own words, once, and the outcome is failed instead
        // of cancelled.
        QCOMPARE(rig.toasts(), QStringList{u"Versiya eskirgan"_s});
        QCOMPARE(rig.outcome, std::optional(ShopChatMutateOutcome::failed));
    }

    // Deciding a card in the chat reloads what the same decision reloads on the confirmations
    // page (the confirmations, the suppliers, the debtors) and the chat's balances; a refused
    // one reloads nothing and says why.
    void aDecisionReloadsWhatItChanged_data() {
        QTest::addColumn<QString>("refusal");  // empty: the service takes it
        QTest::newRow("accepted") << QString();
        QTest::newRow("refused") << u"Versiya eskirgan"_s;
    }
    void aDecisionReloadsWhatItChanged() {
        QFETCH(QString, refusal);
        DecisionRig rig;
        rig.service.reply("POST", runnerActionRoute,
                          refusal.isEmpty() ? Reply::json(200, Json{{"success", true}, {"data", Json::object()}})
                                            : Reply::json(422, Json{{"message", refusal.toStdString()}}));
        // Taken after the first loads and before the decision, so the comparison below counts only
        // what the decision caused.
        const QList<int> before = rig.loads();
        // A zero would mean that a list was never shown; its first load could then pass for a
        // reload.
        QVERIFY(!before.contains(0));
        const ChatMessage card = rig.card();
        rig.run(shopChatRunInlineAction(rig.scope(), card, card.actions.first()));
        QTest::mouseClick(rig.sheet<ConfirmActionSheet>()->confirmButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.toasts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        QList<int> expected;
        // With counts of 1, 1, 1, 1 before, an accepted card has to give 2, 2, 2, 2 and a refused
        // one 1, 1, 1, 1. The card sends two decisions, yet each list is asked for just once more,
        // so the reload belongs to the run and not to the single member.
        for (const int n : before) expected << n + (refusal.isEmpty() ? 1 : 0);
        QCOMPARE(rig.loads(), expected);
    }

    void backSendsNothing() {
        RunnerRig rig;
        const ChatMessage card = rig.card();
        rig.run(shopChatRunInlineAction(rig.scope(), card, card.actions.first()));
        // Going back ends the waiting task with cancelled, which is neither a failure nor a reason
        // for a request.
        QTest::mouseClick(rig.sheet<ConfirmActionSheet>()->backButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("POST", runnerActionRoute), 0);
        QCOMPARE(rig.outcome, std::optional(ShopChatMutateOutcome::cancelled));
    }

    // A card that changed meanwhile says so, in the service's words when it gives some.
    void changedCardIsReported_data() {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::newRow("own text") << QString() << ShopChatStrings::messageChanged();
        QTest::newRow("service's") << u"Summa o'zgardi"_s << u"Summa o'zgardi"_s;
    }
    void changedCardIsReported() {
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        Json data{{"changed", true}};
        // The key is added only when there is a notice, so the first row tests an answer without
        // it, not one with an empty text.
        if (!notice.isEmpty()) data["notice"] = notice.toStdString();
        RunnerRig rig;
        rig.service.reply("POST", runnerActionRoute, Reply::json(200, Json{{"success", true}, {"data", data}}));
        // A plain message without groupMembers: an action also works on a message that is not part
        // of a card.
        const ChatMessage member = rig.stored(5);
        rig.run(shopChatRunInlineAction(rig.scope(), member, member.actions.first()));
        QTest::mouseClick(rig.sheet<ConfirmActionSheet>()->confirmButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.toasts(), QStringList{toast});
        // The answer has success true, yet the outcome is changed and not done: the "changed" mark
        // in the data decides.
        QCOMPARE(rig.outcome, std::optional(ShopChatMutateOutcome::changed));
    }

    void clientAndNavigateActions() {
        RunnerRig rig;
        const ChatMessage text = rig.stored(2);
        // Replying is settled inside the thread's state, with no sheet to answer, so the target is
        // there as soon as run() returns.
        rig.run(shopChatRunInlineAction(rig.scope(), text, runnerAction("client", "reply")));
        QVERIFY(rig.state().replyTo && rig.state().replyTo->id == 2);

        ChatAction record = runnerAction("navigate", "open");
        // A screen name without an id: the record comes from the scope's counterparty, here client
        // 107.
        record.targetScreen = u"client"_s;
        rig.run(shopChatRunInlineAction(rig.scope(), text, record));
        ChatAction path = runnerAction("navigate", "open");
        // A target that is already a path is opened as it stands.
        path.targetScreen = u"/sales/12"_s;
        rig.run(shopChatRunInlineAction(rig.scope(), text, path));
        // Two calls for three actions, since the reply did not navigate.
        QCOMPARE(rig.nav.calls.size(), 2);
        QCOMPARE(rig.nav.calls[0].location, u"/clients/107"_s);
        QCOMPARE(rig.nav.calls[1].location, u"/sales/12"_s);
    }

    void sharePhotosPostsAndReloads() {
        RunnerRig rig;
        rig.service.reply("POST", runnerShareRoute, Reply::json(200, Json{{"success", true}}));
        // A local copy is given the photo; the thread's own message 3 stays without one. That is
        // enough, because the request carries only the message id.
        ChatMessage mine = rig.stored(3);
        ChatAttachment photo;
        photo.id = 8;
        photo.isMine = true;
        // The offer needs a photo of mine that is still private to my shop. Changing only the
        // visibility further down is enough to take it away.
        photo.visibility = u"own_shop"_s;
        mine.attachments = {photo};
        const QList<ChatAction> actions = shopChatActionsWithShare(mine);
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first().label, u"Rasmlarni ulashish"_s);
        // The message has no other actions, so the added button starts at row 0.
        QCOMPARE(actions.first().row, 0);
        // The first load has already asked for messages, so the reload after sharing is checked as
        // one more than this count.
        const int pages = rig.service.count("GET", chatpagestest::messagesRoute);
        rig.run(shopChatRunInlineAction(rig.scope(), mine, actions.first()));
        QVERIFY(rig.service.lastRequest("POST", runnerShareRoute)->json() == (Json{{"message_id", 3}}));
        QCOMPARE(rig.service.count("GET", chatpagestest::messagesRoute), pages + 1);
        // A partner's message, or a shared photo, offers nothing.
        photo.visibility = u"shared"_s;
        mine.attachments = {photo};
        QVERIFY(!shopChatOffersSharePhotos(mine));
        QVERIFY(!shopChatOffersSharePhotos(rig.stored(2)));
    }

    void writableRule() {
        ShopChatThreadState state;
        QVERIFY(shopChatWritable(state));  // not loaded yet
        // A default summary leaves the chat writable. That makes it the starting point for the
        // next checks, which switch off one condition at a time.
        state.summary = ShopChatSummary{};
        QVERIFY(shopChatWritable(state));
        state.summary->canWrite = false;
        QVERIFY(!shopChatWritable(state));
        // Put back to true first, so that the ended status alone has to make the chat read-only.
        state.summary->canWrite = true;
        state.summary->status = u"ended"_s;
        QVERIFY(!shopChatWritable(state));
    }

    void menuCopiesWithAToast() {
        RunnerRig rig;
        spawn(shopChatOpenMessageMenu(rig.scope(), rig.stored(2)), rig.page);
        rig.settle();
        auto* menu = rig.sheet<MessageMenuSheet>();
        QVERIFY(menu);
        // In a writable chat the menu of a partner's message starts with the reply entry.
        QCOMPARE(menu->entries().first().action, MessageMenuAction::reply);
        // Choosing answers the sheet that the task is waiting on. The copying happens only after
        // the task resumes, so the clipboard is read after settle().
        menu->choose(MessageMenuAction::copy);
        rig.settle();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Va alaykum"_s);
        QCOMPARE(rig.toasts(), QStringList{u"Nusxalandi"_s});
        QVERIFY(!rig.host->topDialog());
    }

    void deleteAsksFirst() {
        RunnerRig rig;
        rig.service.reply("DELETE", runnerMessageRoute, Reply::json(200, Json{{"success", true}}));
        spawn(shopChatRunMenuAction(rig.scope(), rig.stored(3), MessageMenuAction::deleteMessage), rig.page);
        rig.settle();
        // The first round declines: the prompt is answered, but no DELETE may follow. The second
        // round below repeats the same call and confirms, so the two differ only in the button
        // pressed.
        QTest::mouseClick(rig.sheet<ChatPromptSheet>()->secondaryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.count("DELETE", runnerMessageRoute), 0);

        spawn(shopChatRunMenuAction(rig.scope(), rig.stored(3), MessageMenuAction::deleteMessage), rig.page);
        rig.settle();
        auto* prompt = rig.sheet<ChatPromptSheet>();
        // The delete prompt only asks; a text field belongs to the report prompt.
        QVERIFY(!prompt->field());
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.lastRequest("DELETE", runnerMessageRoute)->path,
                 u"api/mobile/shops/3/chats/7/messages/3"_s);
    }

    void reportTakesFiveHundredCharacters() {
        RunnerRig rig;
        rig.service.reply("POST", runnerReportRoute, Reply::json(200, Json{{"success", true}}));
        spawn(shopChatRunMenuAction(rig.scope(), rig.stored(2), MessageMenuAction::report), rig.page);
        rig.settle();
        auto* prompt = rig.sheet<ChatPromptSheet>();
        QVERIFY(prompt && prompt->field());
        // 600 characters go in and the field keeps chatReportMaxLength of them. The request below
        // carries exactly 500, so the cut is made in the field and the text is sent as shown.
        prompt->field()->setPlainText(QString(600, u'a'));
        QCOMPARE(prompt->field()->toPlainText().size(), chatReportMaxLength);
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.service.lastRequest("POST", runnerReportRoute)->path,
                 u"api/mobile/shops/3/chats/7/messages/2/report"_s);
        QVERIFY(rig.service.lastRequest("POST", runnerReportRoute)->json() ==
                (Json{{"reason", std::string(500, 'a')}}));
        QCOMPARE(rig.toasts(), QStringList{u"Shikoyat yuborildi"_s});
    }

    // Info and history come from the service before their sheet; a failure only toasts.
    void infoAndChangesFetchFirst() {
        RunnerRig rig;
        rig.service.reply("GET", runnerInfoRoute,
                          Reply::json(200, Json{{"success", true}, {"data", {{"read_at", "2025-03-07T10:00:00"}}}}));
        // The history request fails while the info request succeeds, which covers both ways out of
        // a fetch in one rig.
        rig.service.reply("GET", runnerChangesRoute, Reply::json(404, Json{{"message", "Topilmadi"}}));
        spawn(shopChatRunMenuAction(rig.scope(), rig.stored(2), MessageMenuAction::info), rig.page);
        rig.settle();
        auto* info = rig.sheet<MessageInfoSheet>();
        QVERIFY(info);
        QCOMPARE(info->rowsShown().size(), 3);
        QCOMPARE(rig.service.lastRequest("GET", runnerInfoRoute)->path,
                 u"api/mobile/shops/3/chats/7/messages/2/info"_s);
        // Closed before the second part, because the check for "no dialog" there would otherwise
        // find this sheet.
        rig.host->topDialog()->dismiss();
        rig.settle();

        spawn(shopChatRunMenuAction(rig.scope(), rig.stored(5), MessageMenuAction::changes), rig.page);
        rig.settle();
        // The failed fetch opens no empty sheet; the service's message is shown as a toast
        // instead.
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(rig.toasts(), QStringList{u"Topilmadi"_s});
        QCOMPARE(rig.service.lastRequest("GET", runnerChangesRoute)->path,
                 u"api/mobile/shops/3/chats/7/messages/5/changes"_s);
    }

    // The page goes while the answer is on its way: no sheet and no toast come after.
    void closedPageGetsNothingLate() {
        RunnerRig rig;
        // The answer is held back by 500 ms of the test clock, which leaves time to remove the
        // page. It is a failure on purpose: with the page alive it would raise a toast, so silence
        // means that the page was checked.
        rig.service.reply("GET", runnerInfoRoute, Reply::json(404, Json{{"message", "Topilmadi"}}).after(500));
        spawn(shopChatRunMenuAction(rig.scope(), rig.stored(2), MessageMenuAction::info), rig.page);
        rig.settle();
        // The scope kept by the waiting task holds a QPointer, which turns null here; the task
        // sees that when the answer arrives.
        delete rig.page;
        rig.page = nullptr;
        // Only now does the answer arrive, after the page has gone.
        rig.tc->advance(500);
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
        QVERIFY(!rig.host->topDialog());
    }

    void retryAndDiscardAFailedMessage() {
        RunnerRig rig;
        // Stays in force for the retry as well, so the message fails twice and is still there to
        // be discarded.
        rig.service.reply("POST", chatpagestest::messagesRoute, Reply::json(422, Json{{"message", "Xato"}}));
        auto sending = rig.container().notifier(shopChatThreadProvider(7)).sendText(u"Yana"_s);
        spawn(std::move(sending), rig.page);
        rig.settle();
        // The unsent message stands first, as the newest one.
        const ChatMessage failed = rig.state().messages.first();
        QCOMPARE(failed.sendState, ChatSendState::failed);
        // A failed message has a short menu of two entries, even though the chat is writable.
        QCOMPARE(messageMenuEntries(failed, true).size(), 2);
        spawn(shopChatRunMenuAction(rig.scope(), failed, MessageMenuAction::retry), rig.page);
        rig.settle();
        // The first attempt and the retry make two requests; the retry sends at once, without
        // asking.
        QCOMPARE(rig.service.count("POST", chatpagestest::messagesRoute), 2);
        // Read again from the state, so that discard gets the message as it is after the second
        // failure and not the copy taken before the retry.
        spawn(shopChatRunMenuAction(rig.scope(), rig.state().messages.first(), MessageMenuAction::discard), rig.page);
        rig.settle();
        QVERIFY(!rig.state().byClientId(*failed.retryClientId));
    }
};

// Registers the class with the test runner. The moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp, and it has to come after the class.
BEXLORA_TEST(ShopChatActionRunnerTest)
#include "shop_chat_action_runner_test.moc"
