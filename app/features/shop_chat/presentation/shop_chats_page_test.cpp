/*
 * Drives the chats page as a user would, by clicks, keys and the callbacks of its bubbles, against
 * a scripted service, and then checks the views, the recorded navigation or the requests sent. A
 * test first fills the rig's world, then shows the page, which loads from it. Time stands still
 * until a test moves it: the rig's clock runs pauses, retries and animations, while the service
 * clock releases delayed answers. After each step that starts work, settle lets it finish before
 * the checks.
 */
#include "features/shop_chat/presentation/shop_chats_page.h"
#include "features/shop_chat/presentation/widgets/direction_cards.h"
#include "features/shop_chat/presentation/widgets/opening_balance_card.h"

#include "core/state/spawn.h"
#include "features/shop_chat/presentation/shop_chat_list_model.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_composer.h"
#include "features/shop_chat/presentation/widgets/chat_header.h"
#include "features/shop_chat/presentation/widgets/chat_message_list.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/inline_action_buttons.h"
#include "features/shop_chat/presentation/widgets/media_contents.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/image_viewer.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using chatpagestest::Rig;
using testkit::Reply;

namespace {

// The type is set only together with a counterparty, so chatArgs(1) names the chat alone and
// chatArgs(1, 101) also the client record behind it.
ShopChatRouteArgs chatArgs(std::optional<qint64> chatId = std::nullopt, std::optional<qint64> cp = std::nullopt) {
    ShopChatRouteArgs args;
    args.chatId = chatId;
    if (cp) {
        args.type = u"client"_s;
        args.counterpartyId = cp;
    }
    return args;
}

// Each view's text: a bubble's body, "pill:" and the kind of a service pill.
QStringList chatMessageTexts(const ShopChatsPage* page) {
    // Views come oldest first, so the first text belongs to the top of the conversation. Anything
    // that is not a bubble counts as a pill, and a bubble without a body gives an empty string.
    QStringList out;
    for (QWidget* v : page->messageViews()) {
        if (auto* b = qobject_cast<ChatBubble*>(v))
            out << b->message().body.value_or(QString());
        else
            out << u"pill"_s;
    }
    return out;
}

// Null when the index is out of range or the view there is not a bubble. Most callers use the
// result directly, so they must know which views the page has built.
ChatBubble* chatBubbleAt(const ShopChatsPage* page, int i) {
    return qobject_cast<ChatBubble*>(page->messageViews().value(i));
}

}  // namespace

// Every test builds its own Rig, so chats, clocks, recorded moves and request counts start fresh.
class ShopChatsPageTest : public QObject {
    Q_OBJECT
private slots:
    // Both rows must end in the same navigation; only the way the row is activated differs.
    void listShowsUnreadAndMutedChats_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void listShowsUnreadAndMutedChats() {
        QFETCH(bool, byKeys);
        Rig rig;
        // No last message is given, so this row differs from the first in its preview as well as
        // in its muted mark.
        Json muted = chatpagestest::chat(2, "Nur", 4);
        muted["is_muted"] = true;
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo", 3, "Ertaga olib ketaman"), muted};
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs()));
        QCOMPARE(page->listStack()->page(), AsyncStack::Page::Content);
        QCOMPARE(page->chatModel()->rowCount(), 2);
        const ShopChatListRow& first = page->chatModel()->at(0);
        QCOMPARE(first.name, u"Baraka Savdo"_s);
        QCOMPARE(first.preview, u"Ertaga olib ketaman"_s);
        QCOMPARE(first.unread, 3);
        QVERIFY(!first.muted);
        QVERIFY(page->chatModel()->at(1).muted);
        // No chat open: the other side asks to pick one.
        QVERIFY(page->pickChat()->isVisible());
        // The right side shows either the prompt or the conversation, so both are checked: one
        // visible, the other not.
        QVERIFY(!page->conversation()->isVisible());
        QCOMPARE(page->pickChat()->title(), u"Chatni tanlang"_s);
        // A row opens its chat with the record it stands for, clicked or by Enter.
        if (byKeys) {
            // Reaching the list by Tab first proves that it takes keyboard focus; the Enter that
            // follows would prove little without it.
            QVERIFY(widgettest::tabTo(page->chatList()));
            widgettest::keyOnRow(page->chatList(), 1, Qt::Key_Return);
        } else {
            QTest::mouseClick(page->chatList()->viewport(), Qt::LeftButton, {},
                              page->chatList()->visualRect(page->chatModel()->index(1)).center());
        }
        rig.settle();
        // The route is replaced, not pushed. Chat 2 stands for client record 102, and both the
        // type and that id travel in the query.
        QCOMPARE(rig.nav.moves(), QStringList{u"replace /chats/2?type=client&cp=102"_s});
    }

    void anEmptyListAndAFailedOne() {
        {
            // The inner scope destroys this rig and its page before the second rig is built with a
            // list that fails from the start.
            Rig rig;
            auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs()));
            QVERIFY(page->listEmpty()->isVisible());
            // An empty list is still loaded content: the empty state lies inside the Content page
            // of the stack, which is why the check after the failed reload looks at both.
            QCOMPARE(page->listEmpty()->title(), u"Hozircha chatlar yo'q"_s);
            // A loaded list stays through a failed reload.
            rig.world->listFailure = Reply::json(500, Json{{"message", "Server xatosi"}});
            QTest::mouseClick(page->findChild<QToolButton*>(u"chatsRefresh"_s), Qt::LeftButton);
            // A reload that fails is tried again for a while. Without moving the clock past that,
            // the check below could pass merely because the failure has not been delivered yet.
            rig.tc->advance(60'000);
            rig.settle();
            QCOMPARE(page->listStack()->page(), AsyncStack::Page::Content);
            QVERIFY(page->listEmpty()->isVisible());
        }
        Rig rig;
        // Set before the page is shown, so there is no earlier list to fall back on and the error
        // takes the whole stack.
        rig.world->listFailure = Reply::json(500, Json{{"message", "Server xatosi"}});
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs()));
        rig.tc->advance(60'000);  // past the loader's own retries
        rig.settle();
        QCOMPARE(page->listStack()->page(), AsyncStack::Page::Error);
        QCOMPARE(page->listStack()->errorView()->message(), u"Server xatosi"_s);
        // The failure has to go before the click, otherwise the retry would run into it again.
        rig.world->listFailure.reset();
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo")};
        QTest::mouseClick(page->listStack()->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->listStack()->page(), AsyncStack::Page::Content);
        QCOMPARE(page->chatModel()->rowCount(), 1);
    }

    void theOpenChatShowsItsMessagesOldestFirstAndSends() {
        Rig rig;
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo", 1)};
        // The service lists newest first, 12 before 11, while the page shows 11 on top and 12
        // below it.
        rig.world->messages[1] = {chatpagestest::message(12, false, "Qachon olib ketasiz?"),
                                  chatpagestest::message(11, true, "Salom")};
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs(1, 101)));
        QVERIFY(page->conversation()->isVisible());
        QCOMPARE(page->chatName()->text(), u"Baraka Savdo"_s);
        // The row of the open chat is marked in the list model too, which ties the two sides of
        // the page together.
        QVERIFY(page->chatModel()->data(page->chatModel()->index(0), ShopChatListModel::OpenRole).toBool());
        QCOMPARE(chatMessageTexts(page), (QStringList{u"Salom"_s, u"Qachon olib ketasiz?"_s}));
        QVERIFY(chatBubbleAt(page, 0)->message().mine);
        QCOMPARE(chatBubbleAt(page, 1)->message().author.name, u"Aziz"_s);
        QVERIFY(!page->endedNote()->isVisible());
        QVERIFY(page->composer()->isVisible());
        // Opening a chat puts the cursor in the composer, so the key presses below need no click
        // first.
        QCOMPARE(page->window()->focusWidget(), page->input());
        // The partner's message was on screen: reported read after the pause.
        rig.tc->advance(600);
        rig.settle();
        // Only 12 is reported. Message 11 was on screen just as long, but it is mine.
        QCOMPARE(rig.bodyOf("POST", chatpagestest::readRoute), R"({"message_ids":[12]})");

        // With an empty field there is nothing to send, so the button starts out disabled.
        QVERIFY(!page->sendButton()->isEnabled());
        // The blanks around the word are typed on purpose: the body that arrives at the service is
        // the bare word.
        QTest::keyClicks(page->input(), u"  Ertaga  "_s);
        QVERIFY(page->sendButton()->isEnabled());
        QTest::keyClick(page->input(), Qt::Key_Return);
        // Checked before settle: the field empties as soon as the message is handed over, not when
        // the service answers.
        QVERIFY(page->input()->toPlainText().isEmpty());
        rig.settle();
        QCOMPARE(rig.service.count("POST", chatpagestest::messagesRoute), 1);
        const Json sent = rig.service.lastRequest("POST", chatpagestest::messagesRoute)->json();
        QCOMPARE(sent["body"].get<std::string>(), "Ertaga");
        QCOMPARE(chatMessageTexts(page).last(), u"Ertaga"_s);
        // Two loaded messages and the sent one make three. A fourth would mean that the message
        // shown while sending stayed beside the one the service confirmed.
        QCOMPARE(page->messageViews().size(), 3);
        // Only blanks: nothing goes.
        QTest::keyClicks(page->input(), u"   "_s);
        // Both ways of sending are tried with three blanks in the field, the button and the
        // keypad's Enter; the count stays at the one earlier request.
        QTest::mouseClick(page->sendButton(), Qt::LeftButton);
        QTest::keyClick(page->input(), Qt::Key_Enter);
        rig.settle();
        QCOMPARE(rig.service.count("POST", chatpagestest::messagesRoute), 1);
        // The record behind the chat, from the header's menu.
        page->header()->choose(ChatHeaderMenu::normalMode);
        // Exactly one move, and its target carries record 101, the counterparty given in the
        // route.
        QCOMPARE(rig.nav.calls.size(), std::size_t(1));
        QVERIFY(rig.nav.lastLocation().contains(u"101"_s));
    }

    void anEndedChatCannotBeWrittenTo() {
        Rig rig;
        Json ended = chatpagestest::chat(1, "Baraka Savdo");
        ended["status"] = "ended";
        rig.world->chats = {ended};
        // Newest first again: the end of the chat, then an older sale. The sale has no body, hence
        // the empty string in the texts below.
        rig.world->messages[1] = {Json{{"id", 5}, {"kind", "chat_ended"}, {"is_service", true}},
                                  Json{{"id", 4},
                                       {"kind", "sale"},
                                       {"side", "theirs"},
                                       {"amount", "125000"},
                                       {"currency", {{"code", "UZS"}}},
                                       {"author", {{"name", "Aziz"}}}}};
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs(1)));
        QVERIFY(page->endedNote()->isVisible());
        QVERIFY(!page->composer()->isVisible());
        // The header gets the ended state through its own arguments, apart from the note and the
        // hidden composer.
        QVERIFY(!page->header()->args().isActive);
        QCOMPARE(chatMessageTexts(page), (QStringList{QString(), u"pill"_s}));
        QCOMPARE(chatBubbleAt(page, 0)->message().kind, u"sale"_s);
        // Nothing to answer in a chat that has ended.
        chatBubbleAt(page, 0)->args().onReply();
        // The bubble still carries a reply callback after the end, so the refusal has to show in
        // the thread's state: no quoted message is set.
        QVERIFY(!rig.container().read(shopChatThreadProvider(1)).replyTo);
        // The composer is hidden, so the text is set and sent from code. This shows that sending
        // itself is refused, not just that the field is out of reach.
        page->input()->setPlainText(u"salom"_s);
        page->sendTyped();
        rig.settle();
        QCOMPARE(rig.service.count("POST", chatpagestest::messagesRoute), 0);
    }

    void aFailedThreadOffersARetry() {
        Rig rig;
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo")};
        // A 422 shows as an error at once, with no clock moved, unlike the 500 in the list's test,
        // which is retried first.
        rig.world->messagesFailure = Reply::json(422, Json{{"message", "Xabarlar yuklanmadi"}});
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs(1)));
        QCOMPARE(page->threadStack()->page(), AsyncStack::Page::Error);
        QCOMPARE(page->threadStack()->errorView()->message(), u"Xabarlar yuklanmadi"_s);
        rig.world->messagesFailure.reset();
        // The message is added only now, so seeing it afterwards proves that the retry fetched the
        // thread again.
        rig.world->messages[1] = {chatpagestest::message(3, false, "Salom")};
        QTest::mouseClick(page->threadStack()->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->threadStack()->page(), AsyncStack::Page::Content);
        QCOMPARE(chatMessageTexts(page), QStringList{u"Salom"_s});
    }

    // The cards of a second direction and of the opening balance have views of their own.
    void theJoiningCardsDrawAsCards() {
        Rig rig;
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo")};
        // A proposal from the partner that is still open; the next message is an answer of my own.
        // Both kinds must lead to the same card type.
        Json proposed{{"id", 20},
                      {"kind", "direction_proposed"},
                      {"is_service", true},
                      {"side", "theirs"},
                      {"agreement", "one_sided"},
                      {"direction", {{"partner_role", "supplier"}}},
                      {"preview", {{"link_id", 4}}},
                      {"created_at", "2025-03-07T09:00:00"}};
        Json declined{{"id", 21},
                      {"kind", "direction_declined"},
                      {"is_service", true},
                      {"side", "mine"},
                      {"direction", {{"partner_role", "client"}}},
                      {"created_at", "2025-03-07T09:10:00"}};
        // The list of currencies is empty, and the opening balance must still draw its card.
        Json opening{{"id", 22},
                     {"kind", "opening_balance"},
                     {"is_service", true},
                     {"preview", {{"currencies", Json::array()}}},
                     {"created_at", "2025-03-07T09:20:00"}};
        rig.world->messages[1] = {opening, declined, proposed};
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs(1)));
        QVERIFY(qobject_cast<DirectionCard*>(page->messageView(u"msg-20"_s)));
        QVERIFY(qobject_cast<DirectionCard*>(page->messageView(u"msg-21"_s)));
        QVERIFY(qobject_cast<OpeningBalanceCard*>(page->messageView(u"msg-22"_s)));
        // Each message has one view. A bubble found anywhere would mean that a card kind fell
        // through to the default.
        QVERIFY(!page->findChild<ChatBubble*>());
    }

    // Pills for the chat's start and end, a bubble for the rest, each under its key.
    void theConversationDrawsEachMessage() {
        Rig rig;
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo")};
        // My photo, visible to my own shop only: these two facts together bring the sharing action
        // checked below.
        Json photo = chatpagestest::message(13, true, "");
        photo["kind"] = "photo";
        photo["attachments"] = Json::array({Json{{"id", 3},
                                                 {"type", "image"},
                                                 {"visibility", "own_shop"},
                                                 {"url", "storage/chat/a.jpg"},
                                                 {"width", 800},
                                                 {"height", 600}}});
        // A copy with the same private attachment. Only the id and the side change, so a
        // difference in actions can come from the side alone.
        Json theirPhoto = photo;
        theirPhoto["id"] = 14;
        theirPhoto["side"] = "theirs";
        Json voice = chatpagestest::message(15, false, "");
        voice["kind"] = "voice";
        voice["attachments"] = Json::array({Json{{"id", 9}, {"type", "voice"}, {"url", "storage/chat/v.m4a"}}});
        // The one message whose action comes from the service; its accept button is the one
        // watched while the action runs.
        Json card = Json{
            {"id", 16},
            {"kind", "debt"},
            {"side", "theirs"},
            {"amount", "1000"},
            {"currency", {{"code", "UZS"}}},
            {"author", {{"name", "Aziz"}}},
            {"created_at", "2025-03-07T09:40:00"},
            {"actions", Json::array({Json{
                            {"key", "accept"}, {"type", "mutate"}, {"label", "Tasdiqlash"}, {"style", "primary"}}})}};
        rig.world->messages[1] = {card,
                                  voice,
                                  theirPhoto,
                                  photo,
                                  chatpagestest::message(12, false, "Salom"),
                                  Json{{"id", 10}, {"kind", "chat_started"}, {"is_service", true}}};
        // Tall enough for every message to be built.
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs(1)), QSize(1280, 2400));
        // The order fixes the indexes used below: 0 is the pill, 1 the text 12, 2 my photo 13, 3
        // the partner's photo 14, 4 the voice note 15 and 5 the debt card 16. Photos, voice and
        // card have no text, so four empty strings close the list.
        QCOMPARE(chatMessageTexts(page),
                 (QStringList{u"pill"_s, u"Salom"_s, QString(), QString(), QString(), QString()}));
        auto* pill = qobject_cast<ServicePill*>(page->messageViews()[0]);
        QVERIFY(pill);
        QVERIFY(pill->text().startsWith(u"Chat boshlandi"_s));
        QVERIFY(page->messageView(u"msg-12"_s));
        // My private photo offers to share it, in row 0; the partner's does not.
        const QList<ChatAction> mineActions = chatBubbleAt(page, 2)->message().actions;
        // The service sent no actions with this photo; the page adds the single one found here
        // when it hands the message to its bubble.
        QCOMPARE(mineActions.size(), 1);
        QCOMPARE(mineActions[0].key, u"share_photos"_s);
        QCOMPARE(mineActions[0].type, u"client"_s);
        QCOMPARE(mineActions[0].row, 0);
        QCOMPARE(mineActions[0].label, u"Rasmlarni ulashish"_s);
        QVERIFY(chatBubbleAt(page, 3)->message().actions.isEmpty());
        chatBubbleAt(page, 1)->args().onReply();
        // The callback reaches the thread's state, where the quoted message is kept until
        // something is sent or it is dropped.
        QCOMPARE(rig.container().read(shopChatThreadProvider(1)).replyTo->id, 12);
        // The menu button opens the message's menu over the page.
        chatBubbleAt(page, 1)->menuButton()->click();
        rig.settle();
        QVERIFY(rig.host->topDialog());
        rig.host->topDialog()->dismiss();
        rig.settle();
        // A photo opens in the viewer; an index beyond the images does nothing.
        chatBubbleAt(page, 3)->album()->tap(0);
        rig.settle();
        QVERIFY(rig.host->topDialog() && rig.host->topDialog()->findChild<ImageViewer*>());
        rig.host->topDialog()->dismiss();
        rig.settle();
        // The photo message has one image, so 0 is the only valid index and 1 is just past the
        // end.
        page->openPhoto(chatBubbleAt(page, 3)->message(), 1);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        // A played note of the partner's is reported listened.
        const QString listened = u"api/mobile/shops/{shop}/chats/{chat}/attachments/{id}/listened"_s;
        // The route has to be scripted before the note is played, since the report goes out from
        // the callback.
        rig.service.reply("POST", listened, Reply::json(200, Json{{"success", true}}));
        chatBubbleAt(page, 4)->args().onVoicePlayed(chatBubbleAt(page, 4)->message().attachments[0]);
        rig.settle();
        QCOMPARE(rig.service.count("POST", listened), 1);
        // While the card's action runs, its buttons wait.
        const QString actionRoute = u"api/mobile/shops/{shop}/chats/{chat}/messages/{id}/actions/{key}"_s;
        // The answer waits 1000 ms on the service clock. That keeps the action running long enough
        // to look at the buttons; it reports no change, so the card itself stays as it was.
        rig.service.reply("POST", actionRoute,
                          Reply::json(200, Json{{"success", true}, {"data", {{"changed", false}}}}).after(1000));
        // The action is started on the thread's notifier instead of by a click, so the page learns
        // of it only through the shared state. The task is tied to the page.
        spawn(rig.container()
                  .notifier(shopChatThreadProvider(1))
                  .runAction(chatBubbleAt(page, 5)->message(), u"accept"_s, std::nullopt, std::nullopt),
              page);
        rig.settle();
        // Taken after settle: a bubble whose arguments changed is built again, so a pointer from
        // before the action could be stale.
        ChatBubble* running = chatBubbleAt(page, 5);
        QCOMPARE(running->args().runningKeys, QSet<QString>{u"accept"_s});
        QVERIFY(running->buttons()->buttons()[0]->spinner());
        rig.serviceClock.advance(1000);
        // The bubble is looked up anew on every pass, because the end of the action builds it
        // again and would leave the earlier pointer dangling.
        QVERIFY(rig.tc->runUntil([&] { return chatBubbleAt(page, 5)->args().runningKeys.isEmpty(); }, 5'000));
    }

    void salesRecordedTogetherShowAsOneCard() {
        Rig rig;
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo")};
        // The sales share invoice 4103, author and time; only id, amount and currency differ. That
        // is what lets them be folded into one card.
        auto sale = [](qint64 id, const char* amount, const char* code) {
            return Json{{"id", id},
                        {"kind", "sale"},
                        {"side", "mine"},
                        {"amount", amount},
                        {"currency", {{"code", code}}},
                        {"preview", {{"invoice_id", 4103}}},
                        {"balance_after", {{"amount", "-50"}}},
                        {"author", {{"name", "Men"}, {"is_me", true}}},
                        {"created_at", "2025-03-07T09:40:00"}};
        };
        rig.world->messages[1] = {sale(21, "50", "USD"), sale(20, "1200", "UZS"),
                                  chatpagestest::message(12, false, "Salom")};
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs(1)));
        // Three messages, two views: the text 12 and one card for sales 20 and 21.
        QCOMPARE(page->messageViews().size(), 2);
        ChatBubble* card = chatBubbleAt(page, 1);
        // The card goes by the key of its newest member, so msg-21 finds it.
        QCOMPARE(page->messageView(u"msg-21"_s), card);
        // The members include the message the card is keyed by, so two sales give two, not one.
        QCOMPARE(card->message().allMembers().size(), 2);
        QVERIFY(card->texts().contains(u"1 200 UZS"_s));
        QVERIFY(card->texts().contains(u"50 USD"_s));
        // A quote of the older member jumps to the card and lights it up.
        chatBubbleAt(page, 0)->args().onJumpTo(20);
        // The scroll runs on the rig's clock; moving it by the full jump time brings the card into
        // place and lit.
        rig.tc->advance(ChatMessageList::jumpMs);
        rig.settle();
        QVERIFY(chatBubbleAt(page, 1)->args().highlighted);
        // Long enough for the highlight to go out by itself. The bubble is fetched again
        // afterwards, as it is redrawn when its arguments change.
        rig.tc->advance(1200);
        rig.settle();
        QVERIFY(!chatBubbleAt(page, 1)->args().highlighted);
    }

    void aMessageOnItsWayIsKeyedByItsClientId() {
        Rig rig;
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo")};
        rig.world->messages[1] = {chatpagestest::message(12, false, "Salom")};
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs(1)));
        // Kept to compare the widget itself later: an equal pointer means that this bubble was
        // left alone when the new message came in.
        QWidget* before = page->messageView(u"msg-12"_s);
        // The failure is held back for 500 ms, so the message can be looked at while it is still
        // on its way.
        rig.service.reply("POST", chatpagestest::messagesRoute, Reply::json(500, Json{{"message", "Xato"}}).after(500));
        page->input()->setPlainText(u"Ertaga"_s);
        page->sendTyped();
        rig.settle();
        const ShopChatThreadState& state = rig.container().read(shopChatThreadProvider(1));
        // The thread's state is newest first, so index 0 is the message just sent. Its client id
        // exists before the service has given it any id.
        QVERIFY(state.messages[0].retryClientId);
        // Built as a string of its own, so it stays valid when the state changes, and it still
        // names the message after the failure below.
        const QString key = u"msg-"_s + *state.messages[0].retryClientId;
        QVERIFY(page->messageView(key));
        // The other bubbles were kept, not built again.
        QCOMPARE(page->messageView(u"msg-12"_s), before);
        rig.serviceClock.advance(500);
        QVERIFY(rig.tc->runUntil(
            [&] {
                // The cast gives null while no such bubble is built, and the wait then simply goes
                // on.
                auto* failed = qobject_cast<ChatBubble*>(page->messageView(key));
                return failed && failed->failedRow();
            },
            5'000));
        // Newest at the bottom, in view.
        QCOMPARE(page->messageList()->offset(), 0);
    }

    void aPageClosedWhileItLoadsStaysQuiet() {
        Rig rig;
        rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo")};
        rig.service.reply(
            "GET", chatpagestest::messagesRoute,
            Reply::json(200, Json{{"data", Json::array({chatpagestest::message(3, false, "Salom")})}}).after(1000));
        auto* page = rig.show(new ShopChatsPage(rig.container(), chatArgs(1)));
        // Makes sure the page really is closed in the middle of loading; with the content already
        // there the test would prove nothing.
        QCOMPARE(page->threadStack()->page(), AsyncStack::Page::Loading);
        // Deleting the page ends its subscriptions, while the container and the thread behind it
        // live on in the rig.
        delete page;
        rig.tc->advance(1000);
        rig.settle();
        QVERIFY(rig.toasts().isEmpty());
        // Message 3 is from the partner, so a page still at work could have reported it read. None
        // was shown, so nothing may be sent.
        QCOMPARE(rig.service.count("POST", chatpagestest::readRoute), 0);
    }
};

// The class with Q_OBJECT stands in a source file, so the moc include has to follow it here, or
// its meta-object would be missing at link time.
BEXLORA_TEST(ShopChatsPageTest)
#include "shop_chats_page_test.moc"
