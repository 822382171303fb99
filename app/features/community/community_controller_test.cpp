/*
 * Checks the unread counter against a scripted service and a clock the tests move themselves. A
 * typical test scripts a reply, builds the counter by reading it or taking its notifier, lets the
 * work settle, then compares the number of requests with the count shown. The realtime tests also
 * push events and count the change signals, which shows whether one subscription is live or two.
 * The last test runs the message preview and one route path on plain text.
 */
#include "features/community/community_controller.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/storage/local_storage.h"
#include "devserver/realtime_server.h"
#include "features/community/community_routes.h"
#include "features/community/community_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace communitytest;
using namespace community;

namespace {
// These two must match the defaults of unreadReply below: the counter subscribes to what the reply
// names, and the tests push to these.
const QString channel = u"community-chat"_s;
const QString roomEvent = u"message.created"_s;

devserver::Reply unreadReply(qint64 count, qint64 delayMs = 0, const char* ch = "community-chat",
                             const char* ev = "message.created") {
    devserver::Reply r = devserver::Reply::json(200, unreadJson(count, ch, ev));
    r.delayMs = delayMs;
    return r;
}
// A refresh ends some time after the call that started it, so counts are compared only once
// nothing is in flight.
void settle(Rig& rig) {
    rig.tc->runUntil([&] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
    rig.tc->settle();
}
}  // namespace

class CommunityUnreadTest : public QObject {
    Q_OBJECT
private slots:
    void signedOutAsksNothing() {
        Rig rig;
        rig.service.reply("GET", unreadRoute, unreadReply(2));
        (void)rig.container().read(communityUnreadProvider);
        // Five whole periods pass: a timer started for a signed-out user would have asked by now.
        rig.tc->advance(5 * 60'000);
        QCOMPARE(rig.service.count("GET", unreadRoute), 0);
    }

    // The first count is asked right after the build, before any period passed.
    void theFirstRefreshFollowsTheBuild() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", unreadRoute, unreadReply(3));
        // The build itself gives 0; the first refresh is only queued and needs the event loop to
        // turn.
        QCOMPARE(rig.container().read(communityUnreadProvider), 0);
        settle(rig);
        QCOMPARE(rig.service.count("GET", unreadRoute), 1);
        QCOMPARE(rig.container().read(communityUnreadProvider), 3);
        // One millisecond short of the period, so still one request; the single millisecond below
        // completes it and brings the second.
        rig.tc->advance(CommunityUnreadNotifier::refreshEveryMs - 1);
        settle(rig);
        QCOMPARE(rig.service.count("GET", unreadRoute), 1);
        rig.tc->advance(1);
        settle(rig);
        QCOMPARE(rig.service.count("GET", unreadRoute), 2);
    }

    // Signing out ends the period and the room's subscription; signing in again starts one
    // period and one subscription, not a second beside the first.
    void signingOutStopsTheCounter() {
        Rig rig(true);
        rig.signIn(3);
        devserver::RealtimeServer& realtime = rig.service.realtime();
        rig.service.reply("GET", unreadRoute, unreadReply(4));
        auto& unread = rig.container().notifier(communityUnreadProvider);
        // Sign-out and sign-in rebuild the same notifier, so this reference and the spy stay good
        // to the end of the test.
        QSignalSpy changes(&unread.changes(), &CommunityChanges::changed);
        QVERIFY(rig.tc->runUntil([&] { return realtime.subscribedChannels().contains(channel); }, 0));
        QCOMPARE(rig.container().read(communityUnreadProvider), 4);

        // Nothing reads the counter meanwhile: it follows the session by itself.
        rig.run(rig.container().notifier(sessionProvider).logout());
        settle(rig);
        QCOMPARE(unread.state(), 0);
        // The requests so far are the baseline; three signed-out periods must add none.
        const int asked = rig.service.count("GET", unreadRoute);
        rig.tc->advance(3 * CommunityUnreadNotifier::refreshEveryMs);
        settle(rig);
        QCOMPARE(rig.service.count("GET", unreadRoute), asked);

        // Half a period puts the new timer out of step with any left from before. Ticking
        // together, the two could pass for one, as a refresh is skipped while another runs.
        rig.tc->advance(CommunityUnreadNotifier::refreshEveryMs / 2);
        rig.run(rig.container()
                    .notifier(sessionProvider)
                    .activate(StoredSession{.token = u"test-token"_s, .id = 3, .userType = u"OWNER"_s}));
        QVERIFY(rig.tc->runUntil([&] { return realtime.subscribedChannels().contains(channel); }, 0));
        // Loaded, then asked again once the channel is on, for what went by before it.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", unreadRoute) == asked + 2; }, 0));
        const int again = rig.service.count("GET", unreadRoute);
        rig.tc->advance(4 * CommunityUnreadNotifier::refreshEveryMs);
        settle(rig);
        // Four periods bring four requests; a second timer running beside the first would add its
        // own.
        QCOMPARE(rig.service.count("GET", unreadRoute), again + 4);
        const int heard = int(changes.count());
        QCOMPARE(realtime.push(channel, roomEvent, Json::object()), 1);
        QVERIFY(rig.tc->runUntil([&] { return changes.count() > heard; }, 0));
        settle(rig);
        // Exactly one signal for one push: two live subscriptions would each have raised it.
        QCOMPARE(changes.count(), heard + 1);
    }

    void markReadZeroesAtOnce() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", unreadRoute, unreadReply(4));
        rig.service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}}));
        (void)rig.container().read(communityUnreadProvider);
        settle(rig);
        rig.container().notifier(communityUnreadProvider).markRead(41);
        // Compared before anything settles, so the zero cannot come from the service's answer.
        QCOMPARE(rig.container().read(communityUnreadProvider), 0);
        settle(rig);
        QCOMPARE(rig.bodyOf("POST", readRoute), R"({"message_id":41})");
    }

    // One subscription while the service names the same channel and event; each event signals
    // the open chat and refreshes, and signals during a running refresh start no second one.
    void theRoomsChannelSignalsAndRefreshes() {
        Rig rig(true);
        rig.signIn();
        devserver::RealtimeServer& realtime = rig.service.realtime();
        rig.service.reply("GET", unreadRoute, unreadReply(1));
        auto& unread = rig.container().notifier(communityUnreadProvider);
        QSignalSpy changes(&unread.changes(), &CommunityChanges::changed);
        QVERIFY(rig.tc->runUntil([&] { return realtime.subscribedChannels().contains(channel); }, 0));
        // Once on, the channel's subscription asks again for what went by before it, and tells
        // the open room.
        QVERIFY(
            rig.tc->runUntil([&] { return rig.service.count("GET", unreadRoute) == 2 && changes.count() == 1; }, 0));
        rig.tc->advance(60'000);
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", unreadRoute), 3);
        // Three answers have named the same channel and event by now, yet only the first
        // subscribed.
        QCOMPARE(realtime.count(u"pusher:subscribe"_s, channel), 1);

        // The delay holds the fourth request open, so that the next push arrives while it is still
        // running.
        rig.service.reply("GET", unreadRoute, unreadReply(2, 1000));
        QCOMPARE(realtime.push(channel, roomEvent, Json::object()), 1);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", unreadRoute) == 4; }, 0));
        QCOMPARE(realtime.push(channel, roomEvent, Json{{"id", 1}}), 1);
        // The second push raises the third signal, but the request count below stays at 4 because
        // the refresh was busy.
        QVERIFY(rig.tc->runUntil([&] { return changes.count() == 3; }, 0));
        // The reply's delay runs on the service's clock, so moving that one releases the held
        // answer and its count of 2.
        rig.serviceClock.advance(1000);
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", unreadRoute), 4);
        QCOMPARE(rig.container().read(communityUnreadProvider), 2);

        // An answer without an event keeps the subscription; another event renews it.
        rig.service.reply("GET", unreadRoute, unreadReply(2, 0, "community-chat", nullptr));
        rig.tc->advance(60'000);
        rig.tc->settle();
        QCOMPARE(realtime.count(u"pusher:subscribe"_s, channel), 1);
        QCOMPARE(realtime.push(channel, roomEvent, Json::object()), 1);
        QVERIFY(rig.tc->runUntil([&] { return changes.count() == 4; }, 0));
        rig.service.reply("GET", unreadRoute, unreadReply(2, 0, "community-chat", "other.event"));
        rig.tc->advance(60'000);
        rig.tc->settle();
        QVERIFY(rig.tc->runUntil([&] { return realtime.push(channel, u"other.event"_s, Json::object()) == 1; }, 0));
        // The new event's subscription resyncs too, then its event comes.
        QVERIFY(rig.tc->runUntil([&] { return changes.count() == 6; }, 0));
        // The former event no longer reaches the counter: its subscription was disposed when the
        // new key replaced it, so the signals stay at 6.
        QCOMPARE(realtime.push(channel, roomEvent, Json::object()), 1);
        rig.tc->settle();
        QCOMPARE(changes.count(), 6);
    }

    void plainPreview() {
        // The second and third cases differ only by the full stop: emphasis is dropped when
        // whitespace, a dollar sign or one of . , ! ? follows it. In the sixth, hashes inside a
        // line stay, while those that open a line go.
        const QList<std::pair<QString, QString>> cases{
            {u"**Hi** _there_ friend\n# Title"_s, u"Hi there friend Title"_s},
            {u"see *this*"_s, u"see *this*"_s},
            {u"see *this*."_s, u"see this."_s},
            {u"cost *high*$"_s, u"cost high$"_s},
            {u"*bold start* and"_s, u"bold start and"_s},
            {u"a#b ## not a heading\n## Heading"_s, u"a#b ## not a heading Heading"_s},
            {u"`code` ~~gone~~ __u__"_s, u"code gone u"_s},
            {u"  one \n\n  two  "_s, u"one two"_s},
        };
        for (const auto& [in, out] : cases) QCOMPARE(communityPlainPreview(in), out);
        QCOMPARE(CommunityRoutes::member(42), u"/community/members/42"_s);
    }
};

BEXLORA_TEST(CommunityUnreadTest)
#include "community_controller_test.moc"
