// The chat state on the manual clock against the fake service: the thread of an open chat (its
// paging, read reports, sending, mode and summary), the sync of the list and the thread by
// realtime and polling, and the sidebar's counts.
#include "features/shop_chat/shop_chat_controller.h"

#include "core/shop/shop_test_support.h"
#include "core/state/spawn.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"
#include "features/shop_chat/chat_counts.h"
#include "testkit/pump.h"
#include "testkit/stall.h"
#include "testkit/test_registry.h"

#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Route patterns, not paths: counting by one of these lumps every shop and chat together. Where
// the ids matter, a case compares the request's path, such as
// "api/mobile/shops/3/chats/7/messages" for shop 3 and chat 7.
const QString csChatsRoute = u"api/mobile/shops/{shop}/chats"_s;
const QString csSummaryRoute = u"api/mobile/shops/{shop}/chats/{chat}"_s;
const QString csMessagesRoute = u"api/mobile/shops/{shop}/chats/{chat}/messages"_s;
const QString csReadRoute = u"api/mobile/shops/{shop}/chats/{chat}/read"_s;
const QString csSettingsRoute = u"api/mobile/shops/{shop}/chats/{chat}/settings"_s;
const QString csInvitationsRoute = u"api/mobile/chat-invitations"_s;
const QString csAcceptRoute = u"api/mobile/chat-invitations/{id}/accept"_s;
const QString csDeclineRoute = u"api/mobile/chat-invitations/{id}/decline"_s;
const QString csEntryRoute = u"api/mobile/shops/{shop}/chats/entry"_s;
const QString csInviteRoute = u"api/mobile/shops/{shop}/chat-invitations"_s;
const QString csShareRoute = u"api/mobile/shops/{shop}/chats/{chat}/share-photos"_s;
// The cases also spell this id out in expected paths ("chats/7/...") and in a pushed event, so
// changing it here means changing those literals too.
constexpr qint64 csChat = 7;

// The side, the author's id and is_me all follow from mine, so they can't contradict each other;
// author 1 is the user the rig signs in. No client_id is set: a case that needs one in the answer
// adds it itself.
Json csMessage(qint64 id, bool mine, const char* body = "salom") {
    return Json{{"id", id},
                {"kind", "text"},
                {"side", mine ? "mine" : "theirs"},
                {"author", {{"id", mine ? 1 : 2}, {"name", mine ? "Men" : "Ali"}, {"is_me", mine}}},
                {"body", body},
                {"created_at", "2025-03-04T10:00:00"}};
}

// Ids go out in the order given, and the callers pass them newest first, as the thread lists them.
Json csPage(std::initializer_list<qint64> partnerIds, std::optional<const char*> cursor = std::nullopt) {
    Json list = Json::array();
    for (qint64 id : partnerIds) list.push_back(csMessage(id, false));
    Json body{{"data", list}};
    // Without a cursor the key is left out altogether, which the thread reads as "no older page".
    if (cursor) body["next_cursor"] = *cursor;
    return body;
}

// Unstored messages are included with their ids of zero or below, so cases with a failed message
// on top cut it off with mid(1) before comparing.
QList<qint64> csIds(const ShopChatThreadState& s) {
    QList<qint64> ids;
    for (const ChatMessage& m : s.messages) ids << m.id;
    return ids;
}

// User 1 with shops 3 and 4, shop 3 selected; chat 7 with a summary and one page of two
// messages; realtime only when asked for.
struct ChatStateRig : shoptest::Rig {
    // The base is told not to start by itself, so that the realtime server can be asked for before
    // start() runs.
    explicit ChatStateRig(bool realtime = false)
        : shoptest::Rig(shoptest::RigOptions{.realtime = realtime, .start = false}) {
        if (realtime) (void)service.realtime();
        // The base's start() without arguments. The template start(task) further down would hide
        // it, hence the using declaration beside that one.
        start();
        signIn(1);
        service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", Json::array({Json{{"id", 3}, {"name", "Bir"}},
                                                                  Json{{"id", 4}, {"name", "Ikki"}}})}}));
        service.reply("GET", csChatsRoute, Reply::json(200, Json{{"data", Json::array()}, {"chats_enabled", true}}));
        service.reply("GET", csInvitationsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // The thread takes its starting mode, "client", from this summary. The pattern matches
        // whichever chat is asked for, so chat 8 gets this same answer.
        service.reply("GET", csSummaryRoute,
                      Reply::json(200, Json{{"data", {{"id", csChat}, {"name", "Baraka"}, {"mode", "client"}}}}));
        // No cursor here, so by default the chat consists of messages 5 and 4 and loadMore has
        // nothing to ask for.
        service.reply("GET", csMessagesRoute, Reply::json(200, csPage({5, 4})));
        service.reply("POST", csReadRoute, Reply::json(200, Json{{"success", true}}));
        service.reply("PATCH", csSettingsRoute, Reply::json(200, Json{{"success", true}}));
        // Comes last, once the replies above are in place, so that what loads for the selected
        // shop finds its answers.
        selectShop(3);
    }

    void settle() {
        // Replies delayed with after() stay in flight until the service's clock moves, so waiting
        // for zero would never end. The wait is over once nothing but those is left: with one
        // delayed page, 1 <= 1.
        testkit::waitFor([this] { return tc->clock().realWorkInFlight() <= service.pendingReplies(); });
        tc->settle();
    }
    // The service's delayed answers go out.
    void release(qint64 ms) {
        // Moves the service's clock alone. The thread's own timers (poll, read report, highlight)
        // run on tc's clock, so letting an answer out doesn't bring a poll closer.
        serviceClock.advance(ms);
        settle();
    }
    // The caller has to keep the returned subscription: the thread is disposed when nobody watches
    // it, so dropping the result closes the chat again.
    Subscription open(qint64 chatId = csChat) {
        Subscription s = container().listen(shopChatThreadProvider(chatId), [] {});
        settle();
        return s;
    }
    ShopChatThreadNotifier& thread(qint64 chatId = csChat) {
        return container().notifier(shopChatThreadProvider(chatId));
    }
    // Returns a copy. A state kept in a variable stays as it was at that moment; a case reads
    // again after each step to see the change.
    ShopChatThreadState state(qint64 chatId = csChat) { return container().read(shopChatThreadProvider(chatId)); }
    template <class T>
    void start(QCoro::Task<T> task) {
        // Returns once the request is out and whatever could be answered has been. With a delayed
        // reply the task is still suspended here, which is how the cases catch states such as
        // loadingMore or a message being sent.
        spawn(std::move(task));
        settle();
    }
    using shoptest::Rig::start;
    // The task's result once the service has answered it.
    template <class T>
    std::optional<T> answer(QCoro::Task<T> task) {
        // The slot is shared with the callback, since a task whose answer is delayed may finish
        // after this function has returned. In that case the result is empty, so callers check it
        // before looking inside.
        auto out = std::make_shared<std::optional<T>>();
        spawn(std::move(task), nullptr, [out](T value) { *out = std::move(value); });
        settle();
        return *out;
    }
    // Counts from the rig's creation on, loads on opening included, so most cases note the number
    // first and compare the difference.
    int asked(QByteArrayView method, const QString& route) const { return service.count(method, route); }
    // With the default argument it counts loads of the newest page, which carry no cursor; with
    // "c2" it counts loads of that one older page. Refreshes and paging can so be told apart on
    // the same route.
    int pagesAsked(const QString& cursor = {}) const {
        int n = 0;
        for (const testkit::Request& r : service.requests("GET", csMessagesRoute))
            if (r.queryValue(u"cursor"_s) == cursor) ++n;
        return n;
    }
};

}  // namespace

// Each case builds its own rig, so replies and request counts never carry over. Subscriptions are
// declared after the rig and are therefore released before it, while the container they belong to
// still exists.
class ShopChatControllerTest : public QObject {
    Q_OBJECT

private slots:
    // The summary and the newest page of 30; a first page that fails shows the service's message.
    void openingLoadsTheSummaryAndTheNewestPage() {
        ChatStateRig rig;
        Subscription open = rig.open();
        const ShopChatThreadState s = rig.state();
        QVERIFY(!s.loading);
        QVERIFY(!s.loadError);
        QCOMPARE(csIds(s), (QList<qint64>{5, 4}));
        QCOMPARE(s.summary->name, u"Baraka"_s);
        // Nobody called setMode: the direction comes from the loaded summary.
        QCOMPARE(s.mode, std::optional<QString>(u"client"_s));
        const testkit::Request page = rig.service.requests("GET", csMessagesRoute).constLast();
        QCOMPARE(page.path, u"api/mobile/shops/3/chats/7/messages"_s);
        QCOMPARE(page.queryValue(u"limit"_s), u"30"_s);
        // Checks that the item is absent, not merely empty; queryValue alone couldn't tell the two
        // apart.
        QVERIFY(!page.query.hasQueryItem(u"cursor"_s));

        // Affects later requests only. Chat 7 has its page already, so just chat 8, opened next,
        // runs into the error.
        rig.service.reply("GET", csMessagesRoute, Reply::json(422, Json{{"message", "Xato yuz berdi"}}));
        Subscription other = rig.open(8);
        const ShopChatThreadState failed = rig.state(8);
        QVERIFY(!failed.loading);
        QVERIFY(failed.loadError);
        QCOMPARE(failed.loadError->message, u"Xato yuz berdi"_s);
        // The status is kept beside the message; it is optional because a call that got no answer
        // has none.
        QCOMPARE(failed.loadError->statusCode, std::optional<int>(422));
    }

    // One older page at a time, without repeats; without a cursor nothing is asked; a failure
    // only ends the loading.
    void loadMoreAsksForOneOlderPageAtATime() {
        ChatStateRig rig;
        // Both pages contain message 4, as happens when the list shifts between two loads. The
        // older page is held back for 1000 ms of the service's clock to leave time for a second
        // call.
        rig.service.handle("GET", csMessagesRoute, [](const testkit::Request& r) {
            if (r.queryValue(u"cursor"_s) == u"c2") return Reply::json(200, csPage({4, 3, 2})).after(1000);
            return Reply::json(200, csPage({5, 4}, "c2"));
        });
        Subscription open = rig.open();
        QCOMPARE(rig.state().nextCursor, std::optional<QString>(u"c2"_s));
        rig.start(rig.thread().loadMore());
        QVERIFY(rig.state().loadingMore);
        // The first call is still waiting, so this one must return without a request: the count
        // for "c2" stays 1.
        rig.start(rig.thread().loadMore());
        QCOMPARE(rig.pagesAsked(u"c2"_s), 1);
        rig.release(1000);
        const ShopChatThreadState s = rig.state();
        QVERIFY(!s.loadingMore);
        // {5, 4} and {4, 3, 2} joined give 5, 4, 3, 2, with the shared 4 listed once.
        QCOMPARE(csIds(s), (QList<qint64>{5, 4, 3, 2}));
        QVERIFY(!s.nextCursor);
        // The older page came without a cursor, so the end is reached. All page requests are
        // counted here, whatever their cursor, so a mistaken reload of the newest page would show
        // as well.
        const int before = rig.asked("GET", csMessagesRoute);
        rig.start(rig.thread().loadMore());
        QCOMPARE(rig.asked("GET", csMessagesRoute), before);

        // A failed older page: the flag goes, the cursor and the list stay.
        ChatStateRig failing;
        failing.service.handle("GET", csMessagesRoute, [](const testkit::Request& r) {
            if (r.queryValue(u"cursor"_s) == u"c2") return Reply::json(404, Json::object());
            return Reply::json(200, csPage({5, 4}, "c2"));
        });
        Subscription openFailing = failing.open();
        failing.start(failing.thread().loadMore());
        QVERIFY(!failing.state().loadingMore);
        // The cursor has to survive the failure, or the older messages could no longer be reached
        // by another loadMore.
        QCOMPARE(failing.state().nextCursor, std::optional<QString>(u"c2"_s));
        QCOMPARE(csIds(failing.state()), (QList<qint64>{5, 4}));
    }

    // The partner's stored ids, each once; 600 ms after the last batch one POST.
    void visibleBatchesWithin600msMakeOneReadPost() {
        ChatStateRig rig;
        Subscription open = rig.open();
        const QDateTime at = rig.tc->clock().now();
        // Message 10 is the partner's and stored, 11 is mine and -1 isn't stored yet, so of the
        // first batch only 10 may be queued.
        ChatMessage theirs10 = ChatMessage::fromJson(csMessage(10, false), at);
        ChatMessage mine11 = ChatMessage::fromJson(csMessage(11, true), at);
        ChatMessage theirs12 = ChatMessage::fromJson(csMessage(12, false), at);
        ChatMessage unsaved = ChatMessage::fromJson(csMessage(-1, false), at);
        rig.thread().markVisible({theirs10, mine11, unsaved});
        rig.tc->advance(400);
        // The second batch starts the 600 ms over and adds only 12, since 10 is already queued.
        // The report is now due at 400 + 600 = 1000 ms, not at 600.
        rig.thread().markVisible({theirs12, theirs10});
        // 400 + 599 = 999 ms: one short of the report. A timer running from the first batch would
        // have fired at 600.
        rig.tc->advance(599);
        QCOMPARE(rig.asked("POST", csReadRoute), 0);
        rig.tc->advance(1);
        rig.settle();
        QCOMPARE(rig.asked("POST", csReadRoute), 1);
        const Json body = rig.service.requests("POST", csReadRoute).constLast().json();
        // Compares the whole body, so a repeated 10, a stray 11 or -1, or another order would
        // fail.
        QVERIFY(body == (Json{{"message_ids", {10, 12}}}));

        // Already reported, mine or unsaved: nothing more.
        rig.thread().markVisible({theirs10, mine11, unsaved});
        // Well past the 600 ms delay, so a timer started by the call above would have run out by
        // now.
        rig.tc->advance(2000);
        QCOMPARE(rig.asked("POST", csReadRoute), 1);
    }

    // "  hi " shows as "hi" at once on top, the reply target goes with it and is cleared; the
    // answer stored under its client id takes its place.
    void sendTextShowsAtOnceAndIsSettledByItsAnswer() {
        ChatStateRig rig;
        // The stored message echoes the client id it was sent under, and the delay leaves the
        // optimistic message on screen long enough to be examined.
        rig.service.handle("POST", csMessagesRoute, [](const testkit::Request& r) {
            Json stored = csMessage(50, true, "hi");
            stored["client_id"] = r.json().value("client_id", "");
            return Reply::json(200, Json{{"success", true}, {"data", stored}}).after(1000);
        });
        Subscription open = rig.open();
        // The list is 5, 4, so index 1 is message 4.
        rig.thread().setReply(rig.state().messages.at(1));
        // Only blanks: after trimming nothing is left to send. The reply target isn't used up
        // either, as the next text still goes out as a reply to message 4.
        rig.start(rig.thread().sendText(u"   "_s));
        QCOMPARE(rig.asked("POST", csMessagesRoute), 0);

        rig.start(rig.thread().sendText(u"  hi "_s));
        const ShopChatThreadState sending = rig.state();
        // Messages 5 and 4 plus the optimistic one on top.
        QCOMPARE(sending.messages.size(), 3);
        const ChatMessage& top = sending.messages.first();
        QCOMPARE(top.body, std::optional<QString>(u"hi"_s));
        // Stored ids are above zero, so an id of zero or below can't clash with one and marks the
        // message as not stored.
        QVERIFY(top.id <= 0);
        QVERIFY(top.mine && top.author.isMe);
        QCOMPARE(top.sendState, ChatSendState::sending);
        QVERIFY(top.retryClientId);
        QVERIFY(!sending.replyTo);
        // The composer's target is already cleared, but the message keeps its own copy so that the
        // quote shows while it is being sent.
        QCOMPARE(top.replyTo->id, 4);

        const Json body = rig.service.requests("POST", csMessagesRoute).constLast().json();
        // The same id in the list and in the request is what links the answer to the message it
        // settles.
        QCOMPARE(QString::fromStdString(body.value("client_id", "")), *top.retryClientId);
        // QUuid::fromString gives a null id for malformed text, so this checks the format and not
        // just that something was sent.
        QVERIFY(!QUuid::fromString(*top.retryClientId).isNull());
        QVERIFY(body.value("body", "") == "hi");
        QVERIFY(body.value("reply_to_id", 0) == 4);

        rig.release(1000);
        const ShopChatThreadState settled = rig.state();
        // Three messages again, not four: the stored 50 replaces the optimistic one instead of
        // joining it.
        QCOMPARE(csIds(settled), (QList<qint64>{50, 5, 4}));
        QCOMPARE(settled.messages.first().sendState, ChatSendState::sent);
    }

    // A failed send stays marked; its retry goes out under the same client id.
    void aFailedSendIsRetriedUnderTheSameClientId() {
        ChatStateRig rig;
        // Answers in turn: the first POST fails, the second is stored. The stored message carries
        // no client_id.
        rig.service.sequence("POST", csMessagesRoute,
                             {Reply::json(500, Json{{"message", "Server xatosi"}}),
                              Reply::json(200, Json{{"success", true}, {"data", csMessage(51, true, "qayta")}})});
        Subscription open = rig.open();
        rig.start(rig.thread().sendText(u"qayta"_s));
        // Copied out of the state, because retry needs the failed message after the list has moved
        // on.
        const ChatMessage failed = rig.state().messages.first();
        QCOMPARE(failed.sendState, ChatSendState::failed);

        // A message never sent has nothing to retry.
        rig.start(rig.thread().retry(rig.state().messages.at(1)));
        // Index 1 is the partner's message 5. Retrying it changes nothing, so the failed first
        // send is still the only POST.
        QCOMPARE(rig.asked("POST", csMessagesRoute), 1);

        rig.start(rig.thread().retry(failed));
        const QList<testkit::Request> posts = rig.service.requests("POST", csMessagesRoute);
        QCOMPARE(posts.size(), 2);
        // Both attempts stand for one message; a new id for the second would make it a different
        // one.
        QVERIFY(posts[1].json().value("client_id", "") == posts[0].json().value("client_id", ""));
        QVERIFY(posts[1].json().value("body", "") == "qayta");
        // The failed entry is gone rather than left beside 51. The answer named no client id, so
        // it was matched by the id the request went out under.
        QCOMPARE(csIds(rig.state()), (QList<qint64>{51, 5, 4}));
    }

    // Photos show at once with their files and the upload's progress; a failure is retried with
    // the same files under the same client id, and the answer settles it.
    void photosShowTheirUploadAndAreRetriedWithTheirFiles() {
        ChatStateRig rig;
        const QString path = rig.dir.filePath(u"olma.png"_s);
        // A real file on disk, since sending uploads its contents; its 8 by 6 pixels agree with
        // the size given to sendPhotos.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        // The first answer is delayed so that the upload can be seen running, the second comes at
        // once.
        rig.service.sequence("POST", csMessagesRoute,
                             {Reply::json(422, Json{{"message", "Katta"}}).after(500),
                              Reply::json(200, Json{{"success", true}, {"data", csMessage(60, true, "rasm")}})});
        Subscription open = rig.open();
        rig.start(rig.thread().sendPhotos({ChatPhotoFile{path, 8, 6}}, u" rasm "_s));
        const ChatMessage sending = rig.state().messages.first();
        QCOMPARE(sending.kind, u"photo"_s);
        QCOMPARE(sending.body, std::optional<QString>(u"rasm"_s));
        QCOMPARE(sending.attachments.size(), 1);
        QCOMPARE(sending.attachments.first().localPath, path);
        // Progress is kept under the client id and not the message id, which is only a placeholder
        // until the photo is stored.
        QVERIFY(rig.state().uploadProgress.contains(*sending.retryClientId));
        rig.release(500);
        const ChatMessage failed = rig.state().messages.first();
        QCOMPARE(failed.sendState, ChatSendState::failed);
        // The entry goes when the upload ends, also when it fails; otherwise the failed photo
        // would go on showing progress.
        QVERIFY(rig.state().uploadProgress.isEmpty());

        rig.start(rig.thread().retry(failed));
        const QList<testkit::Request> posts = rig.service.requests("POST", csMessagesRoute);
        QCOMPARE(posts.size(), 2);
        for (const testkit::Request& post : posts) {
            // Searched as raw bytes, since the body holds the file besides its fields. Both
            // attempts must carry the client id and the file's name.
            QVERIFY(post.body.contains(failed.retryClientId->toUtf8()));
            QVERIFY(post.body.contains("olma.png"));
        }
        QCOMPARE(csIds(rig.state()), (QList<qint64>{60, 5, 4}));
    }

    // The newest page replaces what it holds; older pages and unsettled messages of mine stay,
    // and the older pages keep their cursor.
    void aRefreshMergesTheNewestPage() {
        ChatStateRig rig;
        // Opening gives 5, 4 with cursor "c2"; loadMore then adds 3, 2 and moves the cursor on to
        // "c3".
        rig.service.handle("GET", csMessagesRoute, [](const testkit::Request& r) {
            if (r.queryValue(u"cursor"_s) == u"c2") return Reply::json(200, csPage({3, 2}, "c3"));
            return Reply::json(200, csPage({5, 4}, "c2"));
        });
        // Makes the text sent below fail, which leaves an unsettled message of mine on top for
        // every refresh that follows.
        rig.service.reply("POST", csMessagesRoute, Reply::json(500, Json::object()));
        Subscription open = rig.open();
        rig.start(rig.thread().loadMore());
        rig.start(rig.thread().sendText(u"yetmadi"_s));
        QCOMPARE(rig.state().messages.first().sendState, ChatSendState::failed);

        Json newest = csPage({6, 5, 4}, "c9");
        // Item 1 of the page is message 5, which is already listed: the refresh has to take its
        // new text, not only add the new message 6.
        newest["data"][1]["body"] = "tahrirlangan";
        rig.service.reply("GET", csMessagesRoute, Reply::json(200, newest));
        rig.start(rig.thread().refresh());
        const ShopChatThreadState s = rig.state();
        // The failed message, then 6, 5, 4 from the page and 3, 2 from the older one.
        QCOMPARE(s.messages.size(), 6);
        QCOMPARE(s.messages.first().sendState, ChatSendState::failed);
        QCOMPARE(csIds(s).mid(1), (QList<qint64>{6, 5, 4, 3, 2}));
        // Index 0 is the failed message and index 1 is message 6, so index 2 is the edited message
        // 5.
        QCOMPARE(s.messages.at(2).body, std::optional<QString>(u"tahrirlangan"_s));
        // The cursor stays at "c3", below message 2. Taking the page's "c9" would send paging back
        // to just below 4, over messages already listed.
        QCOMPARE(s.nextCursor, std::optional<QString>(u"c3"_s));

        // A newest page with more below it that reaches none of them would leave a hole: what is
        // listed below goes, and paging goes on from the page.
        rig.service.reply("GET", csMessagesRoute, Reply::json(200, csPage({22, 21, 20}, "c20")));
        // None of 22, 21 and 20 was listed, and "c20" says that more lies below 20. Keeping 6 and
        // older would hide whatever stands between 20 and 6.
        rig.start(rig.thread().refresh());
        QCOMPARE(csIds(rig.state()).mid(1), (QList<qint64>{22, 21, 20}));
        QCOMPARE(rig.state().nextCursor, std::optional<QString>(u"c20"_s));
        // A page with nothing below it is the whole chat.
        rig.service.reply("GET", csMessagesRoute, Reply::json(200, csPage({23, 21})));
        rig.start(rig.thread().refresh());
        // This page overlaps the list at 21, yet 22 and 20 go too: without a cursor the page is
        // the complete chat, so a listed message missing from it no longer exists.
        QCOMPARE(csIds(rig.state()).mid(1), (QList<qint64>{23, 21}));
        QCOMPARE(rig.state().nextCursor, std::nullopt);
        // My failed message outlives all three refreshes, since no page from the service can
        // contain it.
        QCOMPARE(rig.state().messages.first().sendState, ChatSendState::failed);
    }

    // The current mode is what counts, wherever it came from: first the summary's "client", later
    // the one set here. Only a switch away from it reaches the service.
    void setModePatchesOnlyOnAChange() {
        ChatStateRig rig;
        Subscription open = rig.open();
        rig.start(rig.thread().setMode(u"client"_s));
        QCOMPARE(rig.asked("PATCH", csSettingsRoute), 0);
        rig.start(rig.thread().setMode(u"supplier"_s));
        QCOMPARE(rig.asked("PATCH", csSettingsRoute), 1);
        // The body holds the mode and nothing else, so other chat settings aren't touched by the
        // switch.
        QVERIFY(rig.service.requests("PATCH", csSettingsRoute).constLast().json() == (Json{{"mode", "supplier"}}));
        QCOMPARE(rig.state().mode, std::optional<QString>(u"supplier"_s));
        // Compared with the mode just kept, not with the summary's "client"; otherwise every
        // repeat would send another PATCH.
        rig.start(rig.thread().setMode(u"supplier"_s));
        QCOMPARE(rig.asked("PATCH", csSettingsRoute), 1);
    }

    // A failed summary keeps the old one; the messages load again either way.
    void reloadDirectionsKeepsTheOldSummaryOnFailure() {
        ChatStateRig rig;
        Subscription open = rig.open();
        // A different name, so that the later check can tell this summary from the one loaded on
        // opening.
        rig.service.reply("GET", csSummaryRoute,
                          Reply::json(200, Json{{"data", {{"id", csChat}, {"name", "Yangi nom"}}}}));
        rig.start(rig.thread().reloadDirections());
        QCOMPARE(rig.state().summary->name, u"Yangi nom"_s);
        rig.service.reply("GET", csSummaryRoute, Reply::json(404, Json{{"message", "Xato"}}));
        // Counted after the successful reload, so the one extra page below belongs to the failed
        // one alone.
        const int pages = rig.pagesAsked();
        rig.start(rig.thread().reloadDirections());
        QCOMPARE(rig.state().summary->name, u"Yangi nom"_s);
        QCOMPARE(rig.pagesAsked(), pages + 1);
    }

    // An action is marked running on its message until its answer; a success loads the chat
    // again. A highlight goes after 1200 ms, unless a later one replaced it.
    void actionsRunMarkedAndHighlightsFade() {
        ChatStateRig rig;
        const QString actionRoute = u"api/mobile/shops/{shop}/chats/{chat}/messages/{id}/actions/{key}"_s;
        // The 500 ms delay keeps the action open long enough to see it marked as running.
        rig.service.reply("POST", actionRoute,
                          Reply::json(200, Json{{"success", true}, {"data", Json::object()}}).after(500));
        Subscription open = rig.open();
        const ChatMessage card = rig.state().messages.first();
        rig.start(rig.thread().runAction(card, u"accept"_s, u"mos"_s, 3));
        // The state stores "5:accept"; runningKeysFor gives back the bare key for the ids asked,
        // so message 4 has none running.
        QCOMPARE(rig.state().runningKeysFor({5}), QSet<QString>{u"accept"_s});
        QVERIFY(rig.state().runningKeysFor({4}).isEmpty());
        const testkit::Request sent = rig.service.requests("POST", actionRoute).constLast();
        QCOMPARE(sent.path, u"api/mobile/shops/3/chats/7/messages/5/actions/accept"_s);
        QVERIFY(sent.json() == (Json{{"reason", "mos"}, {"expected_version", 3}}));
        // Taken while the answer is still held back, so the extra load below can only follow it
        // and not the call itself.
        const int pages = rig.pagesAsked();
        rig.release(500);
        QVERIFY(rig.state().runningActions.isEmpty());
        QCOMPARE(rig.pagesAsked(), pages + 1);

        // Message 5 is highlighted at 0 ms and 4 at 1000 ms. The first highlight's end at 1200 ms
        // must not clear the second: at 2199 ms message 4 is still marked, at 2200 ms nothing is.
        rig.thread().highlight(5);
        rig.tc->advance(1000);
        rig.thread().highlight(4);
        rig.tc->advance(1199);
        QCOMPARE(rig.state().highlightedId, std::optional<qint64>(4));
        rig.tc->advance(1);
        QVERIFY(!rig.state().highlightedId);
    }

    // Sharing my private photos loads the chat again once the service took it, not before.
    void sharingPhotosRefreshesOnlyWhenItWorked() {
        ChatStateRig rig;
        Subscription open = rig.open();
        const int pages = rig.pagesAsked();
        rig.service.reply("POST", csShareRoute, Reply::json(422, Json{{"message", "Rasm topilmadi"}}));
        // A refusal comes back as a result with the service's message, so the caller can show it;
        // it isn't lost inside the task.
        const auto refused = rig.answer(rig.thread().sharePhotos(5));
        QVERIFY(refused && !refused->isSuccess());
        QCOMPARE(refused->message, std::optional<QString>(u"Rasm topilmadi"_s));
        QCOMPARE(rig.pagesAsked(), pages);

        rig.service.reply("POST", csShareRoute, Reply::json(200, Json{{"success", true}}));
        const auto shared = rig.answer(rig.thread().sharePhotos(5));
        QVERIFY(shared && shared->isSuccess());
        QCOMPARE(rig.pagesAsked(), pages + 1);
        const testkit::Request sent = rig.service.requests("POST", csShareRoute).constLast();
        QCOMPARE(sent.path, u"api/mobile/shops/3/chats/7/share-photos"_s);
        // The message's id travels in the body; the path names only the shop and the chat.
        QVERIFY(sent.json() == (Json{{"message_id", 5}}));
    }

    // A sent invitation loads the record's entry again; a refused one leaves it as it was.
    void invitingReloadsTheEntryOnlyWhenSent() {
        ChatStateRig rig;
        const ShopChatEntryKey key{u"supplier"_s, 12};
        rig.service.reply("GET", csEntryRoute,
                          Reply::json(200, Json{{"success", true}, {"data", {{"state", "available"}}}}));
        // Being watched, the entry loads at once. That first request is the baseline for the two
        // invitations below.
        Subscription watching = rig.container().listen(shopChatEntryProvider(key), [] {});
        rig.settle();
        QCOMPARE(rig.asked("GET", csEntryRoute), 1);

        rig.service.reply("POST", csInviteRoute, Reply::json(422, Json{{"message", "Mumkin emas"}}));
        const auto refused = rig.answer(inviteShopChatCounterparty(rig.container(), 3, key));
        QVERIFY(refused && !refused->isSuccess());
        QCOMPARE(rig.asked("GET", csEntryRoute), 1);

        // Both answers are changed before inviting, because the reload follows the successful POST
        // straight away and must already find "invited".
        rig.service.reply("POST", csInviteRoute,
                          Reply::json(200, Json{{"success", true}, {"data", {{"state", "invited"}}}}));
        rig.service.reply("GET", csEntryRoute,
                          Reply::json(200, Json{{"success", true}, {"data", {{"state", "invited"}}}}));
        const auto sent = rig.answer(inviteShopChatCounterparty(rig.container(), 3, key));
        QVERIFY(sent && sent->isSuccess());
        // The POST answers "invited" as well, so the state alone wouldn't prove a reload; the
        // second GET does.
        QCOMPARE(rig.asked("GET", csEntryRoute), 2);
        QCOMPARE(rig.container().read(shopChatEntryProvider(key)).valueIf()->state, u"invited"_s);
        const testkit::Request post = rig.service.requests("POST", csInviteRoute).constLast();
        QCOMPARE(post.path, u"api/mobile/shops/3/chat-invitations"_s);
        QVERIFY(post.json() == (Json{{"counterparty_type", "supplier"}, {"counterparty_id", 12}}));
    }

    // However the accept sheet ends, the list and the invitations load again exactly once: by
    // the accept or decline that went through, else after the sheet. A chat id then leads to
    // that chat when the service names its counterparty, else to "started" for a new chat.
    void answeringAnInvitationReloadsOnceAndFindsTheChat() {
        using Step = ShopChatInvitationNext::Step;
        // What the sheet sent to the service before it closed. With none, writeStatus isn't used.
        enum class Write { none, accept, decline };
        // closedWith is empty after a dismissal, 0 after a decline and otherwise a chat id.
        // namesCounterparty decides whether the summary looked up afterwards says who the other
        // side is.
        struct Case {
            const char* name;
            Write write;
            int writeStatus;
            std::optional<qint64> closedWith;
            bool namesCounterparty;
            Step step;
        };
        // The host already has chat 30, while 9 is new. With no counterparty known, 9 therefore
        // ends in "started" but 30 in staying put; with one known, both lead to their chat.
        const Case cases[] = {
            {"accepted", Write::accept, 200, 9, true, Step::openChat},
            {"accepted, no counterparty yet", Write::accept, 200, 9, false, Step::sayStarted},
            {"declined", Write::decline, 200, 0, false, Step::stay},
            {"accept refused, then dismissed", Write::accept, 422, std::nullopt, false, Step::stay},
            {"decline refused, then dismissed", Write::decline, 500, std::nullopt, false, Step::stay},
            {"back to the open chat", Write::none, 0, 30, false, Step::stay},
            {"back to the open chat, known", Write::none, 0, 30, true, Step::openChat},
        };
        for (const Case& c : cases) {
            ChatStateRig rig;
            Subscriptions watching;
            // Both are watched, so that each reload turns into a request that can be counted.
            watching += rig.container().listen(shopChatListProvider, [] {});
            watching += rig.container().listen(shopChatInvitationsProvider, [] {});
            rig.settle();
            const int lists = rig.asked("GET", csChatsRoute);
            const int invitations = rig.asked("GET", csInvitationsRoute);
            // 0 stands for both a dismissal and a decline: neither has a chat to look up.
            const qint64 chat = c.closedWith.value_or(0);
            Json summary{{"id", chat}, {"name", "Baraka"}};
            if (c.namesCounterparty) summary["counterparty"] = Json{{"type", "supplier"}, {"id", 12}};
            rig.service.reply("GET", csSummaryRoute, Reply::json(200, Json{{"data", summary}}));
            const Json failure{{"message", "Rad etildi"}};
            if (c.write == Write::accept) {
                // Only a status of 200 gets the success body with the new chat's id; other
                // statuses carry the refusal's message.
                rig.service.reply("POST", csAcceptRoute,
                                  c.writeStatus == 200
                                      ? Reply::json(200, Json{{"success", true}, {"data", {{"chat_id", 9}}}})
                                      : Reply::json(c.writeStatus, failure));
                const auto accepted =
                    rig.answer(acceptShopChatInvitation(rig.container(), 4, std::nullopt, std::nullopt, 3, u"v1"_s));
                QVERIFY2(accepted && accepted->isSuccess() == (c.writeStatus == 200), c.name);
                // The id is unwrapped from "chat_id" in the answer, and is what the sheet then
                // closes with.
                if (c.writeStatus == 200) QCOMPARE(accepted->data, std::optional<qint64>(9));
            } else if (c.write == Write::decline) {
                rig.service.reply("POST", csDeclineRoute,
                                  c.writeStatus == 200 ? Reply::json(200, Json{{"success", true}})
                                                       : Reply::json(c.writeStatus, failure));
                const auto declined = rig.answer(declineShopChatInvitation(rig.container(), 4, u"Kerak emas"_s));
                QVERIFY2(declined && declined->isSuccess() == (c.writeStatus == 200), c.name);
            }
            // {30} is the chat the shop had before. Whether the chat in closedWith is among these
            // separates "back to an old chat" from "a new chat".
            const auto next = rig.answer(afterShopChatInvitation(rig.container(), c.closedWith, {30}));
            QVERIFY2(next, c.name);
            QVERIFY2(next->step == c.step, c.name);
            // Chat 9 with supplier 12 gives "/chats/9?type=supplier&cp=12".
            if (c.step == Step::openChat) QCOMPARE(next->route, u"/chats/%1?type=supplier&cp=12"_s.arg(chat));
            // After a successful write the reload has already happened and the step after the
            // sheet must not add one; after a refusal or without a write it has to do it. Both
            // ways come to one.
            QVERIFY2(rig.asked("GET", csChatsRoute) == lists + 1, c.name);
            QVERIFY2(rig.asked("GET", csInvitationsRoute) == invitations + 1, c.name);
            // Only a chat id is looked up, in the selected shop.
            const std::optional<testkit::Request> looked = rig.service.lastRequest("GET", csSummaryRoute);
            // No thread is open in this case, so a summary request can only come from the lookup.
            // For chat 0 the path would end in "chats/0", which nobody may have asked for.
            const bool lookedUp = looked && looked->path == u"api/mobile/shops/3/chats/%1"_s.arg(chat);
            QVERIFY2(lookedUp == (chat != 0), c.name);
        }
    }

    // Only a partner's voice note not yet listened and stored is reported.
    void onlyTheirUnheardNotesAreReportedListened() {
        ChatStateRig rig;
        const QString listenedRoute = u"api/mobile/shops/{shop}/chats/{chat}/attachments/{id}/listened"_s;
        rig.service.reply("POST", listenedRoute, Reply::json(200, Json{{"success", true}}));
        Subscription open = rig.open();
        // A stored voice note of the partner's, unheard. The three copies below each differ from
        // it in one property, so each condition is tested by itself.
        ChatAttachment theirs;
        theirs.id = 9;
        theirs.type = u"voice"_s;
        ChatAttachment mine = theirs;
        mine.isMine = true;
        ChatAttachment heard = theirs;
        heard.listened = true;
        ChatAttachment unsaved = theirs;
        unsaved.id = -1;
        // Sent one after the other, with one check at the end: a single request from any of them
        // would make the count wrong.
        for (const ChatAttachment& a : {mine, heard, unsaved}) rig.start(rig.thread().markListened(a));
        QCOMPARE(rig.asked("POST", listenedRoute), 0);
        rig.start(rig.thread().markListened(theirs));
        QCOMPARE(rig.asked("POST", listenedRoute), 1);
        QCOMPARE(rig.service.requests("POST", listenedRoute).constLast().path,
                 u"api/mobile/shops/3/chats/7/attachments/9/listened"_s);
    }

    // Closed while its page is on the way: the answer is dropped and no poll follows.
    void aClosedThreadNeitherAppliesNorPolls() {
        ChatStateRig rig;
        // The page stays on its way while the chat is opened and closed again.
        rig.service.reply("GET", csMessagesRoute, Reply::json(200, csPage({5, 4})).after(1000));
        {
            // Lives only to the end of this block; releasing it there is what closes the chat.
            Subscription open = rig.open();
            QVERIFY(rig.state().loading);
        }
        // Disposal is given time to run before the check, and the held-back page is still not
        // answered.
        rig.settle();
        QVERIFY(!rig.container().exists(shopChatThreadProvider(csChat)));
        rig.release(1000);
        const int pages = rig.pagesAsked();
        // 600 s is longer than both poll intervals, so a timer left behind in either mode would
        // show up as another page.
        rig.tc->advance(2 * shopChatSubscribedPollMs);
        QCOMPARE(rig.pagesAsked(), pages);
    }

    // Without realtime the open chat polls every 60 s. Once its channel is on it loads at once
    // (for what went by before) and then polls every 300 s; an event on the channel loads it at
    // once; while the channel is down it polls every 60 s again.
    void theThreadPollsAndFollowsItsChannel() {
        ChatStateRig plain;
        Subscription openPlain = plain.open();
        const int first = plain.pagesAsked();
        // One millisecond short of the first poll, then exactly on it.
        plain.tc->advance(shopChatPollMs - 1);
        QCOMPARE(plain.pagesAsked(), first);
        plain.tc->advance(1);
        plain.settle();
        QCOMPARE(plain.pagesAsked(), first + 1);
        // The second poll shows that the timer is set again after each load and doesn't fire just
        // once.
        plain.tc->advance(shopChatPollMs);
        plain.settle();
        QCOMPARE(plain.pagesAsked(), first + 2);

        ChatStateRig rig(true);
        Subscription open = rig.open();
        const QString channel = shopChatThreadChannel(csChat, 3);
        // The limit of 30 s is below the 60 s poll, so the second page counted below comes from
        // the subscription and not from a poll.
        QVERIFY(rig.tc->runUntil([&] { return rig.state().subscribed; }, 30'000));
        QVERIFY(rig.service.realtime().subscribedChannels().contains(channel));
        rig.settle();
        QCOMPARE(rig.pagesAsked(), 2);
        int pages = rig.pagesAsked();
        // 299 s without a load proves that the 60 s interval no longer applies; one more second
        // completes the 300.
        rig.tc->advance(shopChatSubscribedPollMs - 1000);
        rig.settle();
        QCOMPARE(rig.pagesAsked(), pages);
        rig.tc->advance(1000);
        rig.settle();
        QCOMPARE(rig.pagesAsked(), pages + 1);

        const int summaries = rig.asked("GET", csSummaryRoute);
        // push returns how many subscribers got the event; 1 makes sure it really went out before
        // the case waits for its effect.
        QCOMPARE(rig.service.realtime().push(channel, QString::fromLatin1(shopChatChangedEvent), Json{{"chat_id", 7}}),
                 1);
        // 5 s is far below the poll of a subscribed chat, so only the event can have caused this
        // load.
        QVERIFY(rig.tc->runUntil([&] { return rig.pagesAsked() == pages + 2; }, 5'000));
        // The header's balances are asked again with the messages.
        QVERIFY(rig.tc->runUntil([&] { return rig.asked("GET", csSummaryRoute) == summaries + 1; }, 5'000));

        // The socket breaks and the channel is refused after it: the thread polls every minute.
        rig.service.realtime().refuseChannel(channel);
        // The refusal is set before the drop. The other way round, the client could reconnect and
        // subscribe again before the channel is closed to it.
        rig.service.realtime().dropAll();
        QVERIFY(rig.tc->runUntil([&] { return !rig.state().subscribed; }, 5'000));
        pages = rig.pagesAsked();
        const qint64 downAt = rig.tc->clock().nowMs();
        // Waits for two loads, because the first might have been under way already. Two within 120
        // s rule out the 300 s interval of a subscribed chat.
        QVERIFY(rig.tc->runUntil([&] { return rig.pagesAsked() == pages + 2; }, 3 * shopChatPollMs));
        QVERIFY(rig.tc->clock().nowMs() - downAt <= 2 * shopChatPollMs);
        QVERIFY(!rig.state().subscribed);
    }

    // In the demo, the partner answers a few seconds after a message of ours, and the open chat
    // shows it by its channel alone, long before a poll.
    void theDemoPartnersAnswerArrivesByRealtime() {
        // Uses the demo service itself instead of ChatStateRig's canned replies, because the
        // partner's answer has to be produced by the service.
        shoptest::Rig rig(shoptest::RigOptions{.demo = true, .start = false});
        (void)rig.service.realtime();
        rig.start();
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
        // The same wait as ChatStateRig::settle, which this plain rig doesn't have.
        const auto settle = [&rig] {
            testkit::waitFor([&rig] { return rig.tc->clock().realWorkInFlight() <= rig.service.pendingReplies(); });
            rig.tc->settle();
        };
        ProviderContainer& c = rig.container();
        Subscription open = c.listen(shopChatThreadProvider(devserver::demoClientChatId), [] {});
        const auto state = [&] { return c.read(shopChatThreadProvider(devserver::demoClientChatId)); };
        QVERIFY(rig.tc->runUntil([&] { return state().subscribed && !state().loading; }, 30'000));
        QVERIFY(!state().messages.isEmpty());
        spawn(c.notifier(shopChatThreadProvider(devserver::demoClientChatId)).sendText(u"Salom, bugun kelasizmi?"_s));
        // The optimistic message has an id of zero or below, so a positive one means that the
        // service has stored it.
        QVERIFY(rig.tc->runUntil([&] { return state().messages.first().id > 0; }, 5'000));
        const qint64 mine = state().messages.first().id;
        QVERIFY(state().messages.first().mine);
        // The partner's delay runs on the service's clock; the program's clock isn't moved by it
        // and no poll comes due.
        rig.serviceClock.advance(devserver::demoChatReplyDelayMs);
        settle();
        // Newest first, so the partner's answer is there once the top message isn't mine. The 5 s
        // limit is too short for any poll.
        QVERIFY(rig.tc->runUntil([&] { return !state().messages.first().mine; }, 5'000));
        QVERIFY(state().messages.first().id > mine);
        // Directly below the answer and only once there: the load triggered by the event didn't
        // list our message a second time.
        QCOMPARE(state().messages.at(1).id, mine);
    }

    // The user's channel reloads the list and the invitations; another chat's channel does not.
    void theListFollowsTheUsersChannel() {
        ChatStateRig rig(true);
        Subscriptions watching;
        // Only the counts are watched, as in the sidebar; they bring the list and the invitations
        // to load behind them.
        watching += rig.container().listen(unreadChatsCountProvider, [] {});
        watching += rig.container().listen(chatInvitationsCountProvider, [] {});
        rig.settle();
        const QString channel = shopChatUserChannel(1);
        // Asks the server which channels are on, since the states read here have no flag for the
        // user's channel. The settle after it lets the load that follows the subscription finish
        // before counting.
        QVERIFY(
            rig.tc->runUntil([&] { return rig.service.realtime().subscribedChannels().contains(channel); }, 30'000));
        rig.settle();
        const int lists = rig.asked("GET", csChatsRoute);
        const int invitations = rig.asked("GET", csInvitationsRoute);
        QCOMPARE(rig.service.realtime().push(channel, QString::fromLatin1(shopChatChangedEvent), Json::object()), 1);
        QVERIFY(rig.tc->runUntil([&] { return rig.asked("GET", csChatsRoute) == lists + 1; }, 5'000));
        QVERIFY(rig.tc->runUntil([&] { return rig.asked("GET", csInvitationsRoute) == invitations + 1; }, 5'000));

        // Back after a drop, the channel's subscription loads both again; refused, they poll
        // every minute, not every five.
        rig.service.realtime().dropAll();
        // One load for the event and one for coming back. An event could have been lost while the
        // socket was down, so subscribing again has to load by itself.
        QVERIFY(rig.tc->runUntil([&] { return rig.asked("GET", csChatsRoute) == lists + 2; }, 5'000));
        QVERIFY(rig.tc->runUntil([&] { return rig.asked("GET", csInvitationsRoute) == invitations + 2; }, 5'000));
        rig.service.realtime().refuseChannel(channel);
        rig.service.realtime().dropAll();
        QVERIFY(
            rig.tc->runUntil([&] { return !rig.service.realtime().subscribedChannels().contains(channel); }, 5'000));
        // Counted only after the channel is gone, so that both loads awaited below belong to the
        // time without it.
        const int before = rig.asked("GET", csChatsRoute);
        const qint64 downAt = rig.tc->clock().nowMs();
        QVERIFY(rig.tc->runUntil([&] { return rig.asked("GET", csChatsRoute) == before + 2; }, 3 * shopChatPollMs));
        QVERIFY(rig.tc->clock().nowMs() - downAt <= 2 * shopChatPollMs);
    }

    // Without realtime the list polls every 60 s.
    void theListPollsEveryMinute() {
        ChatStateRig rig;
        // Watching the unread count is enough to load the list and to keep it polling.
        Subscription watching = rig.container().listen(unreadChatsCountProvider, [] {});
        rig.settle();
        const int lists = rig.asked("GET", csChatsRoute);
        QCOMPARE(lists, 1);
        rig.tc->advance(shopChatPollMs - 1);
        QCOMPARE(rig.asked("GET", csChatsRoute), 1);
        rig.tc->advance(1);
        rig.settle();
        QCOMPARE(rig.asked("GET", csChatsRoute), 2);
    }

    // Unread 3 and 2 count, a chat muted until tomorrow does not, one muted until yesterday
    // does again; "chats_enabled" false turns chats off for that shop only.
    void theCountsFollowTheList() {
        ChatStateRig rig;
        // Taken from the manual clock, so that "tomorrow" and "yesterday" are relative to the time
        // the program sees.
        const QDateTime now = rig.tc->clock().now();
        const std::string tomorrow = now.addDays(1).toString(Qt::ISODate).toStdString();
        const std::string yesterday = now.addDays(-1).toString(Qt::ISODate).toStdString();
        rig.service.reply(
            "GET", csChatsRoute,
            Reply::json(
                200,
                Json{{"data", Json::array({Json{{"id", 1}, {"unread_count", 3}}, Json{{"id", 2}, {"unread_count", 2}},
                                           Json{{"id", 3}, {"unread_count", 4}, {"muted_until", tomorrow}},
                                           Json{{"id", 4}, {"unread_count", 1}, {"muted_until", yesterday}}})},
                     {"chats_enabled", false}}));
        rig.service.reply("GET", csInvitationsRoute,
                          Reply::json(200, Json{{"data", Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}}));
        Subscriptions watching;
        watching += rig.container().listen(unreadChatsCountProvider, [] {});
        watching += rig.container().listen(chatInvitationsCountProvider, [] {});
        watching += rig.container().listen(chatsEnabledProvider, [] {});
        // Before the first answer there is nothing to count, and chats are taken as on: a shop is
        // off only after its list has said so.
        QCOMPARE(rig.container().read(unreadChatsCountProvider), 0);
        QVERIFY(rig.container().read(chatsEnabledProvider));
        rig.settle();
        // 3 + 2 + 1 = 6. The 4 unread of the chat muted until tomorrow are left out, while the
        // mute that ended yesterday no longer holds back its 1.
        QCOMPARE(rig.container().read(unreadChatsCountProvider), 6);
        QCOMPARE(rig.container().read(chatInvitationsCountProvider), 2);
        QVERIFY(!rig.container().read(chatsEnabledProvider));

        // The answer for shop 4 leaves out "chats_enabled" altogether.
        rig.service.reply("GET", csChatsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        rig.selectShop(4);
        QVERIFY(rig.container().read(chatsEnabledProvider));
        // The 6 of shop 3 isn't carried over to the newly selected shop.
        QCOMPARE(rig.container().read(unreadChatsCountProvider), 0);
    }
};

// The chat list and an open chat against the demo service while the socket between them
// misbehaves. Each case sends a message, the partner's answer comes under the fault, and both
// views must end equal to what the service holds within a second of the socket being back
// (a silent socket: within the activity timeout and the ping's wait).
namespace {

// How the socket misbehaves while the partner answers. In the silent case the connection stays
// open and nothing reports a failure, so the client has to find out by its own timeout.
enum class Fault { none, duplicate, reorder, dropDuringReply, silent, largeEvent, hugeEvent };

// Watches the list and the thread together, because one answer reaches them over two channels: the
// user's and the chat's.
struct FaultRig : shoptest::Rig {
    static constexpr qint64 chat = devserver::demoClientChatId;
    static constexpr qint64 jitter = 100;

    FaultRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .start = false}) {
        (void)service.realtime();
        start();
        // Reconnect delays are normally varied at random. A fixed 100 ms makes them repeatable and
        // gives the silent case an exact upper limit.
        tc->clock().jitterSource = [](int) { return int(jitter); };
        signIn(devserver::demoUserId);
        selectShop(devserver::demoOwnedShopId);
        watching += container().listen(shopChatListProvider, [] {});
        watching += container().listen(shopChatThreadProvider(chat), [] {});
    }
    devserver::RealtimeServer& socket() { return service.realtime(); }
    ShopChatThreadState thread() { return container().read(shopChatThreadProvider(chat)); }
    // Everything must be in place at once: the thread loaded and on its channel, the user's
    // channel known to the server and the list filled. A fault set earlier would test the start-up
    // instead.
    bool listening() {
        return thread().subscribed && !thread().loading &&
               socket().subscribedChannels().contains(shopChatUserChannel(devserver::demoUserId)) &&
               container().read(shopChatListProvider).hasValue();
    }
    // Leaves out messages not yet stored, which the service can't know and which would make every
    // comparison fail.
    static QList<qint64> stored(const QList<ChatMessage>& messages) {
        QList<qint64> ids;
        for (const ChatMessage& m : messages)
            if (m.id > 0) ids << m.id;
        return ids;
    }
    QList<qint64> shownIds() { return stored(thread().messages); }
    std::optional<ShopChatList> shownList() {
        const AsyncValue<ShopChatList> list = container().read(shopChatListProvider);
        return list.hasValue() ? std::optional(list.value()) : std::nullopt;
    }
    // What the service holds (its newest hundred), asked past the program's state.
    QList<qint64> heldIds() {
        ShopChatRepository& repository = container().read(shopChatRepositoryProvider);
        // Asks for 100 and not for a page of 30, because the thread may list more than its newest
        // page.
        const auto page = run(repository.messages(devserver::demoOwnedShopId, chat, 100, std::nullopt));
        // If the request fails, {-1} can match nothing shown, as shown ids are above zero. An
        // empty list would wrongly count as equal to an empty thread.
        return page && page->data ? stored(page->data->messages) : QList<qint64>{-1};
    }
    std::optional<ShopChatList> heldList() {
        ShopChatRepository& repository = container().read(shopChatRepositoryProvider);
        const auto list = run(repository.chats(devserver::demoOwnedShopId));
        return list ? list->data : std::nullopt;
    }

    // A member of the derived rig, so it is released before the base with its container is torn
    // down.
    Subscriptions watching;
};

}  // namespace

// Lets the test table hold a Fault, since addColumn and QFETCH pass their values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(Fault)

class ShopChatRealtimeFaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with the test by the "_data" suffix and runs the test once per row; the
    // row's name also ends up in the line logged at the end.
    void viewsEqualTheServiceAfterEachFault_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("none") << Fault::none;
        QTest::newRow("duplicate events") << Fault::duplicate;
        QTest::newRow("events out of order") << Fault::reorder;
        QTest::newRow("socket dropped during the answer") << Fault::dropDuringReply;
        QTest::newRow("socket gone silent") << Fault::silent;
        QTest::newRow("200 kB event") << Fault::largeEvent;
        QTest::newRow("10 MB event") << Fault::hugeEvent;
    }
    void viewsEqualTheServiceAfterEachFault() {
        // The variable has to be named like the column, "fault", for the value to be found.
        QFETCH(Fault, fault);
        FaultRig rig;
        ManualClock& clock = rig.tc->clock();
        QVERIFY(rig.tc->runUntil([&] { return rig.listening(); }, 30'000));
        // Open a while: the first round of polling is behind.
        rig.tc->advance(shopChatPollMs + 1000);
        // The thread shows the newest page and what it listed before, all of it without a hole.
        const auto same = [](const QList<qint64>& shown, const QList<qint64>& held) {
            // With 100 held and 35 shown, the newest 35 must agree in order; with 12 held, all 12
            // must be shown. A gap or a repeat shifts the ids and fails, and so does showing more
            // than the service holds.
            return shown.size() >= std::min<qsizetype>(held.size(), ShopChatThreadNotifier::pageSize) &&
                   shown == held.mid(0, shown.size());
        };
        QVERIFY(rig.tc->runUntil([&] { return same(rig.shownIds(), rig.heldIds()); }, 5'000));

        // The newest message before the case adds its own; everything from here up is what the
        // logged line counts.
        const qint64 openedNewest = rig.shownIds().value(0);
        // Duplicating and holding back are switched on before our texts go out, so they cover all
        // events from here on. The other faults strike once and are set just before the answers.
        if (fault == Fault::duplicate) rig.socket().setDuplicateEvents(true);
        if (fault == Fault::reorder) rig.socket().holdEvents(true);
        // Two messages of ours; the partner answers each.
        for (const QString& text : {u"Bugun kelasizmi?"_s, u"Soat nechida?"_s}) {
            // The second text waits until the first is stored. The POST's own answer settles it,
            // so this works even while events are held back.
            spawn(rig.container().notifier(shopChatThreadProvider(FaultRig::chat)).sendText(text));
            QVERIFY(rig.tc->runUntil(
                [&] { return !rig.thread().messages.isEmpty() && rig.thread().messages[0].id > 0; }, 5'000));
        }

        // The partner answers under the fault.
        if (fault == Fault::dropDuringReply) rig.socket().dropDuringNextEvent();
        // Comes after both texts are stored, so that only the partner's answers are lost in the
        // silence.
        if (fault == Fault::silent) rig.socket().muteOpenConnections();
        if (fault == Fault::largeEvent) rig.socket().padNextEvent(200 * 1024);
        if (fault == Fault::hugeEvent) rig.socket().padNextEvent(10 * 1024 * 1024);
        const qint64 faultAt = clock.nowMs();
        // Measures the longest time the event loop was blocked while the answers, up to 10 MB,
        // came in. The value is only logged.
        testkit::Heartbeat heart;
        heart.start();
        // The service's clock stood still between our two texts, so both answers come due with
        // this one step.
        rig.serviceClock.advance(devserver::demoChatReplyDelayMs);
        rig.tc->settle();
        // The heartbeat keeps the loop from going quiet: it stops before the clock runs on.
        const double stallMs = heart.stopMs();
        if (fault == Fault::reorder) {
            // By now the service has stored both answers. The events come late and out of order,
            // so the views must end right whichever is handled last.
            rig.socket().holdEvents(false);
            const int released = rig.socket().releaseHeld(true);
            QCOMPARE(released, 4);  // each answer on the chat's and on the user's channel
        }
        // Taken once, after both answers: nothing more is added from here on, so it can serve as
        // the fixed goal of the waits below.
        const QList<qint64> held = rig.heldIds();
        const std::optional<ShopChatList> heldList = rig.heldList();
        QVERIFY(heldList);
        const auto caughtUp = [&] { return same(rig.shownIds(), held) && rig.shownList() == heldList; };

        // The socket is back at once, or once the client noticed the fault and connected again.
        const auto reconnected = [&] { return rig.socket().acceptedConnections() > 1 && rig.listening(); };
        QVERIFY(rig.tc->runUntil([&] { return caughtUp() || reconnected(); }, 10 * 60 * 1000));
        // Without a new connection the socket was never away, so the time allowed runs from the
        // fault itself.
        const qint64 backAt = reconnected() ? clock.nowMs() : faultAt;
        rig.tc->settle();
        // Kept before any further waiting. The checks at the end use this copy, so a view that
        // only catches up at a later poll doesn't pass.
        const QList<qint64> shownThen = rig.shownIds();
        // What the open chat shows of the messages the service holds since the chat opened.
        const QList<qint64> sinceOpened = held.mid(0, held.indexOf(openedNewest) + 1);
        const auto countShown = [&](const QList<qint64>& shown) {
            return std::count_if(sinceOpened.begin(), sinceOpened.end(), [&](qint64 id) { return shown.contains(id); });
        };
        const bool listThen = rig.shownList() == heldList;
        const bool ok = rig.tc->runUntil(caughtUp, 10 * 60 * 1000);
        // Logged before the checks below, so that the figures are there for a failed case as well.
        qInfo().noquote() << u"%1: svc %2 ui %3 list %4; caught up %5 ms after the socket was back, %6 ms after the "
                             u"fault; longest stall %7 ms"_s.arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .arg(sinceOpened.size())
                                 .arg(countShown(shownThen))
                                 .arg(listThen ? u"right"_s : u"behind"_s)
                                 .arg(ok ? QString::number(clock.nowMs() - backAt) : u"never"_s)
                                 .arg(ok ? QString::number(clock.nowMs() - faultAt) : u"never"_s)
                                 .arg(stallMs, 0, 'f', 0);
        QVERIFY(ok);
        // A poll can be up to 300 s away, so a second is only enough if the event or the new
        // subscription brings the messages.
        QVERIFY2(clock.nowMs() - backAt <= 1000, "not within a second of the socket being back");
        QVERIFY(same(shownThen, held));
        QVERIFY(listThen);
        if (fault == Fault::silent)
            // The server's activity timeout, the ping's wait, then the backoff's first step.
            QVERIFY(backAt - faultAt <= 120'000 + RealtimeTransport::pongTimeoutMs + 1000 + FaultRig::jitter);
        // An event of 200 kB must get through on the first connection; the case with 10 MB may end
        // in a new one.
        if (fault == Fault::largeEvent) QCOMPARE(rig.socket().acceptedConnections(), 1);
    }
};

// The .moc file included after these lines holds the meta-object code of the Q_OBJECT classes
// above. They are declared in a .cpp file, so it has to be included here, after their definitions.
BEXLORA_TEST(ShopChatControllerTest)
BEXLORA_TEST(ShopChatRealtimeFaultsTest)
#include "shop_chat_controller_test.moc"
