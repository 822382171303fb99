/*
 * Drives the chat notifier against a scripted HTTP service and checks the thread it shows, its
 * flags and the requests it sends. Each test builds its own rig, which signs in and keeps the chat
 * provider listened to, then scripts the history and ask routes. Asks and refreshes run through
 * the rig, and the thread is compared as short strings that tell server ids, local messages and
 * failures apart. Time moves by hand on two clocks: the container's drives polls and backoff, the
 * service's releases delayed replies. Scripts must be in place before the first run or settle,
 * because that is when the first history load is served.
 */
#include "features/ai_support/ai_support_controller.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "devserver/realtime_server.h"
#include "features/ai_support/ai_support_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace aisupporttest;
using namespace ai_support;

namespace {

// Both texts come back as the content of a failed local reply: this one after a plain failure such
// as a 500, the other after a 429.
const QString failedText = u"Ответ не получен. Попробуйте снова."_s;
const QString throttledText = u"Слишком много запросов. Попробуйте через минуту."_s;

// Fills the text fields only, so the attachment and voice ids stay empty. The notifier gets the
// failure texts from its caller and shows them as they are.
AiSupportNotifier::AskInput question(const QString& text) {
    AiSupportNotifier::AskInput in;
    in.message = text;
    in.failedText = failedText;
    in.throttledText = throttledText;
    return in;
}

// The first load gets `first`, every later one (with after_id) gets `later`.
void scriptHistory(AiRig& rig, Json first, std::shared_ptr<Json> later) {
    // The count lives on the heap because the handler is a const lambda that can be copied.
    // `later` is shared for the same reason and read on each request, so a test can change the
    // next history after scripting it.
    auto served = std::make_shared<int>(0);
    rig.service.handle("GET", messagesRoute, [first, later, served](const devserver::Request&) {
        return devserver::Reply::json(200, historyJson((*served)++ == 0 ? first : *later));
    });
}

// One string per message: the server id or "-" while it has none, then the content, then "!" if it
// failed. A stored question 3 gives "3:slow", a failed local reply "-:text!".
QStringList shown(const AiSupportState& s) {
    QStringList out;
    for (const ChatMessagePtr& m : s.messages)
        out << (m->id ? QString::number(*m->id) : u"-"_s) + u':' + m->content + (m->failed ? u"!"_s : QString());
    return out;
}

// A signed-in rig with the chat provider alive. The order matters: the realtime server is asked
// for before sign-in, and sign-in comes before the listen that first builds the notifier for that
// user.
struct ChatRig : AiRig {
    explicit ChatRig(bool realtime = false) : AiRig(realtime) {
        if (realtime) (void)service.realtime();
        signIn();
        keep = container().listen(aiSupportProvider, [] {});
    }
    AiSupportNotifier& chat() { return container().notifier(aiSupportProvider); }
    AiSupportState state() { return container().read(aiSupportProvider); }
    // Held for the rig's whole life: the provider is auto-disposed, so without a listener its
    // thread could be lost between two reads.
    Subscription keep;
};

}  // namespace

// Qt Test runs each private slot as a test of its own, so no state passes from one to the next
// except what the file's constants hold.
class AiSupportControllerTest : public QObject {
    Q_OBJECT
private slots:
    void firstAskWaitsForHistoryAndAnchors() {
        ChatRig rig;
        auto later = std::make_shared<Json>(Json::array());
        scriptHistory(rig, Json::array({messageJson(1, "user", "q"), messageJson(2, "assistant", "old")}), later);
        rig.service.reply("POST", askRoute, Reply::json(200, Json{{"success", true}, {"data", {{"answer", "new"}}}}));
        // Asked before anything has settled, so the first history load is still open. The padded "
        // q " also shows that the question is trimmed before it is shown.
        rig.run(rig.chat().ask(question(u" q "_s)));
        QCOMPARE(rig.service.count("GET", messagesRoute), 1);
        // The ask reply named no ids, so the new turn stays local under the two stored messages
        // although its text equals message 1.
        QCOMPARE(shown(rig.state()), (QStringList{u"1:q"_s, u"2:old"_s, u"-:q"_s, u"-:new"_s}));
        QCOMPARE(rig.chat().lastCompletion->turn, 1);

        // The older "q" (1) is below the anchor: the turn pairs with 3 only.
        *later = Json::array({messageJson(3, "user", "q"), messageJson(4, "assistant", "new")});
        rig.run(rig.chat().refresh());
        // The refresh asks only for what follows the highest server id known, here 2 from the
        // first load.
        QCOMPARE(rig.service.requests("GET", messagesRoute).at(1).queryValue(u"after_id"_s), u"2"_s);
        QCOMPARE(shown(rig.state()), (QStringList{u"1:q"_s, u"2:old"_s, u"3:q"_s, u"4:new"_s}));
    }

    // Two turns with the same text and no ids can't be told apart by content. Each must take its
    // own pair of server copies in order, 3 and 4 for the first, 5 and 6 for the second; sharing a
    // copy would leave a local duplicate.
    void identicalQuestionsArePairedEach() {
        ChatRig rig;
        auto later = std::make_shared<Json>(Json::array());
        scriptHistory(rig, Json::array(), later);
        rig.service.reply("POST", askRoute, Reply::json(200, Json{{"success", true}, {"data", {{"answer", "a"}}}}));
        rig.run(rig.chat().ask(question(u"same"_s)));
        rig.run(rig.chat().ask(question(u"same"_s)));
        *later = Json::array({messageJson(3, "user", "same"), messageJson(4, "assistant", "a"),
                              messageJson(5, "user", "same"), messageJson(6, "assistant", "a")});
        rig.run(rig.chat().refresh());
        QCOMPARE(shown(rig.state()), (QStringList{u"3:same"_s, u"4:a"_s, u"5:same"_s, u"6:a"_s}));
    }

    // A queued reply ends the sending state but not the turn: the question takes id 3 at once,
    // while the answer is awaited from a later history.
    void queuedAnswerCompletesFromHistory() {
        ChatRig rig;
        auto later = std::make_shared<Json>(Json::array());
        scriptHistory(rig, Json::array(), later);
        rig.service.reply(
            "POST", askRoute,
            Reply::json(200, Json{{"success", true}, {"data", {{"status", "queued"}, {"user_message_id", 3}}}}));
        rig.run(rig.chat().ask(question(u"slow"_s)));
        QVERIFY(!rig.state().isSending);
        QVERIFY(rig.state().awaitingReply);
        QCOMPARE(rig.state().awaitingReply->userMessageId, 3);
        QCOMPARE(shown(rig.state()), QStringList{u"3:slow"_s});
        QVERIFY(!rig.chat().lastCompletion);

        Json answer = messageJson(4, "assistant", "done");
        // The ask reply brought no rating token, so the completion has to take it from the history
        // message that answers the question.
        answer["rating_token"] = "tok";
        *later = Json::array({messageJson(3, "user", "slow"), answer});
        rig.run(rig.chat().refresh());
        QCOMPARE(shown(rig.state()), (QStringList{u"3:slow"_s, u"4:done"_s}));
        QVERIFY(!rig.state().awaitingReply);
        QCOMPARE(rig.chat().lastCompletion->ratingToken, u"tok"_s);
        QCOMPARE(rig.chat().lastCompletion->userMessageId, 3);
    }

    // A 429 can still name the stored question. That question keeps id 7 with a failed local reply
    // below it, and the real answer 8 later takes the place of that reply instead of joining it.
    void throttledQuestionKeepsItsIdUntilAnswered() {
        ChatRig rig;
        auto later = std::make_shared<Json>(Json::array());
        scriptHistory(rig, Json::array(), later);
        rig.service.reply("POST", askRoute, Reply::json(429, Json{{"data", {{"user_message_id", 7}}}}));
        rig.run(rig.chat().ask(question(u"many"_s)));
        QVERIFY(rig.state().isRateLimited);
        QCOMPARE(shown(rig.state()), (QStringList{u"7:many"_s, u"-:"_s + throttledText + u"!"_s}));
        // The failed reply carries the question's text, so a retry can be offered from that
        // message alone.
        QCOMPARE(rig.state().messages.last()->retryText, u"many"_s);

        *later = Json::array({messageJson(7, "user", "many"), messageJson(8, "assistant", "late")});
        rig.run(rig.chat().refresh());
        QCOMPARE(shown(rig.state()), (QStringList{u"7:many"_s, u"8:late"_s}));
        QCOMPARE(rig.chat().lastCompletion->userMessageId, 7);
    }

    void retryDropsFailedReplyAndUnstoredQuestion() {
        ChatRig rig;
        scriptHistory(rig, Json::array(), std::make_shared<Json>(Json::array()));
        rig.service.sequence(
            "POST", askRoute,
            {Reply::empty(500), Reply::json(200, Json{{"success", true}, {"data", {{"answer", "ok"}}}})});
        rig.run(rig.chat().ask(question(u"q"_s)));
        QCOMPARE(shown(rig.state()), (QStringList{u"-:q"_s, u"-:"_s + failedText + u"!"_s}));
        // The last message is the failed reply. Retrying it removes both halves of the old turn,
        // since the question never got an id, and then asks again as turn 2.
        rig.run(rig.chat().retry(rig.state().messages.last(), question(u"q"_s)));
        QCOMPARE(shown(rig.state()), (QStringList{u"-:q"_s, u"-:ok"_s}));
        QCOMPARE(rig.chat().turnCounter, 2);
    }

    void backoffWhileDown() {
        ChatRig rig;
        auto times = std::make_shared<QList<qint64>>();
        auto status = std::make_shared<int>(503);
        ManualClock& clock = rig.tc->clock();
        rig.service.handle("GET", messagesRoute, [times, status, &clock](const devserver::Request&) {
            times->push_back(clock.nowMs());
            if (*status != 200) return devserver::Reply::empty(*status);
            return devserver::Reply::json(200, historyJson(Json::array()));
        });
        rig.tc->settle();
        // Six loads give five gaps, 30 + 60 + 120 + 240 + 480 = 930 s, well within the hour
        // allowed. The doubling stays below the 600 s ceiling here.
        rig.tc->runUntil([&] { return times->size() == 6; }, 3600'000);
        QList<qint64> gaps;
        for (qsizetype i = 1; i < times->size(); ++i) gaps << (times->at(i) - times->at(i - 1)) / 1000;
        QCOMPARE(gaps, (QList<qint64>{30, 60, 120, 240, 480}));
        QVERIFY(rig.state().serviceDown);
        QVERIFY(!rig.chat().pollRunning());

        *status = 200;
        rig.tc->runUntil([&] { return times->size() == 9; }, 3600'000);
        // Load 6, counted from zero, is the first to get a 200. It ends the backoff, so the gaps
        // from there on are the poll's 15 s.
        QCOMPARE((times->at(7) - times->at(6)) / 1000, 15);
        QCOMPARE((times->at(8) - times->at(7)) / 1000, 15);
        QVERIFY(!rig.state().serviceDown);

        // Not down: the poll goes on.
        *status = 404;
        rig.tc->runUntil([&] { return times->size() == 11; }, 3600'000);
        QCOMPARE((times->at(10) - times->at(9)) / 1000, 15);
        QVERIFY(rig.state().historyFailed);
        QVERIFY(!rig.state().serviceDown);
    }

    // With a null channel the capabilities are taken but the messages are not, and message 1 must
    // not move the known id either: the last refresh still sends no after_id.
    void historyWithoutChannelChangesFlagsOnly() {
        ChatRig rig;
        Json body{
            {"success", true},
            {"data",
             {{"channel", nullptr}, {"capabilities", {{"files", true}}}, {"messages", {messageJson(1, "user", "x")}}}}};
        rig.service.reply("GET", messagesRoute, Reply::json(200, body));
        rig.tc->settle();
        rig.run(rig.chat().refresh());
        QVERIFY(rig.state().messages.isEmpty());
        QVERIFY(rig.state().capabilities.files);
        rig.run(rig.chat().refresh());
        QVERIFY(!rig.service.lastRequest("GET", messagesRoute)->query.hasQueryItem(u"after_id"_s));
    }

    void operatorShowsWhileAskPending() {
        ChatRig rig;
        auto later = std::make_shared<Json>(Json::array());
        scriptHistory(rig, Json::array({messageJson(1, "assistant", "hi")}), later);
        rig.tc->settle();
        rig.run(rig.chat().refresh());
        *later = Json::array({messageJson(2, "operator", "human")});
        rig.service.handle("POST", askRoute, [&rig](const devserver::Request&) {
            // The poll lands while the question is on its way.
            spawn(rig.chat().refresh());
            devserver::Reply r = devserver::Reply::json(200, Json{{"success", true}, {"data", {{"answer", "a"}}}});
            r.delayMs = 1000;
            return r;
        });
        auto ask = rig.chat().ask(question(u"q"_s));
        rig.tc->runUntil([&] { return rig.state().messages.size() == 3; });
        // While the question is on its way, the operator's message joins below it. Once the answer
        // is in, the stored messages come first and the id-less turn moves under them.
        QCOMPARE(shown(rig.state()), (QStringList{u"1:hi"_s, u"-:q"_s, u"2:human"_s}));
        // The reply is held for 1000 ms on the service's clock, so the ask can't finish before
        // this step.
        rig.serviceClock.advance(1000);
        rig.run(std::move(ask));
        QCOMPARE(shown(rig.state()), (QStringList{u"1:hi"_s, u"2:human"_s, u"-:q"_s, u"-:a"_s}));
    }

    // The history's channel is subscribed once however often it comes; the subscription and
    // every change event on it load the history again.
    void theChannelIsSubscribedOnceAndReloads() {
        ChatRig rig(true);
        const QString channel = u"private-ai-support.user.1"_s;
        devserver::RealtimeServer& realtime = rig.service.realtime();
        rig.service.reply("GET", messagesRoute, devserver::Reply::json(200, historyJson(Json::array())));
        // A limit of 0 leaves no time for the 15 s poll, so the loads counted here come from the
        // channel and not from a timer.
        QVERIFY(rig.tc->runUntil([&] { return realtime.subscribedChannels().contains(channel); }, 0));
        // The load that named the channel, then the one its subscription brought.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", messagesRoute) == 2; }, 0));
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", messagesRoute), 2);

        rig.run(rig.chat().refresh());
        rig.run(rig.chat().refresh());
        rig.tc->settle();
        // Two loads so far plus two refreshes make 4. A second subscription would have brought a
        // load of its own and shown up as 5.
        QCOMPARE(rig.service.count("GET", messagesRoute), 4);
        QCOMPARE(realtime.count(u"pusher:subscribe"_s, channel), 1);

        QCOMPARE(realtime.push(channel, u"ai-support.messages.changed"_s, Json{{"id", 5}}), 1);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", messagesRoute) == 5; }, 0));
        // Another event of the channel is not ours: frames come in order, so the next change
        // event is the only load that follows.
        QCOMPARE(realtime.push(channel, u"ai-support.other"_s, Json::object()), 1);
        QCOMPARE(realtime.push(channel, u"ai-support.messages.changed"_s, Json::object()), 1);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", messagesRoute) == 6; }, 0));
        rig.tc->settle();
        // 5 before the two pushes and 6 after: had the other event loaded too, this would be 7.
        QCOMPARE(rig.service.count("GET", messagesRoute), 6);
        QCOMPARE(realtime.count(u"pusher:subscribe"_s, channel), 1);
    }

    // A history naming another channel moves the subscription there on the same connection:
    // the old channel is let go, the new one subscribed and its subscription loads again.
    void anotherChannelReplacesTheSubscription() {
        ChatRig rig(true);
        const QString first = u"private-ai-support.user.1"_s;
        // The first name is a prefix of this one, so only a comparison of whole names keeps the
        // two channels apart.
        const QString second = u"private-ai-support.user.11"_s;
        devserver::RealtimeServer& realtime = rig.service.realtime();
        // The handler reads the name on each request, so changing it here changes the channel that
        // the next history names.
        auto channel = std::make_shared<std::string>(first.toStdString());
        rig.service.handle("GET", messagesRoute, [channel](const devserver::Request&) {
            return devserver::Reply::json(200, historyJson(Json::array(), channel->c_str()));
        });
        QVERIFY(rig.tc->runUntil([&] { return realtime.subscribedChannels().contains(first); }, 0));
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", messagesRoute) == 2; }, 0));
        rig.tc->settle();

        *channel = second.toStdString();
        rig.run(rig.chat().refresh());
        QCOMPARE(rig.state().channel, second);
        QVERIFY(rig.tc->runUntil([&] { return realtime.subscribedChannels() == QSet<QString>{second}; }, 0));
        // The subscription of the new channel brings one more load.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", messagesRoute) == 4; }, 0));
        rig.tc->settle();
        // Two loads for the first channel, one refresh that names the second and one from its
        // subscription make 4.
        QCOMPARE(rig.service.count("GET", messagesRoute), 4);
        QCOMPARE(realtime.count(u"pusher:unsubscribe"_s, first), 1);
        QCOMPARE(realtime.count(u"pusher:subscribe"_s, second), 1);
        QCOMPARE(realtime.acceptedConnections(), 1);

        // A push returns how many subscriptions it reached: 0 on the channel let go, 1 on the new
        // one.
        QCOMPARE(realtime.push(first, u"ai-support.messages.changed"_s, Json::object()), 0);
        QCOMPARE(realtime.push(second, u"ai-support.messages.changed"_s, Json::object()), 1);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", messagesRoute) == 5; }, 0));
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", messagesRoute), 5);
    }

    void anotherUserDropsTheLateAnswer() {
        ChatRig rig;
        scriptHistory(rig, Json::array(), std::make_shared<Json>(Json::array()));
        rig.service.handle("POST", askRoute, [](const devserver::Request&) {
            devserver::Reply r = devserver::Reply::json(200, Json{{"success", true}, {"data", {{"answer", "late"}}}});
            r.delayMs = 1000;
            return r;
        });
        rig.tc->settle();
        rig.run(rig.chat().refresh());
        auto ask = rig.chat().ask(question(u"q"_s));
        // Waits until the question has reached the service, so the user changes while its answer
        // is held back and not before it was sent.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", askRoute) == 1; }, 1000));
        rig.signIn(2);
        rig.container().invalidate(sessionProvider);
        rig.tc->settle();
        // The new user's state is not sending although the old request is still open.
        QVERIFY(!rig.state().isSending);
        rig.serviceClock.advance(1000);
        // The old ask must run to its end here; only then has the late answer arrived, and the
        // checks below prove that it left no message and no completion.
        rig.run(std::move(ask));
        QVERIFY(rig.state().messages.isEmpty());
        QVERIFY(!rig.chat().lastCompletion);
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it for its meta-object code to be built.
BEXLORA_TEST(AiSupportControllerTest)
#include "ai_support_controller_test.moc"
