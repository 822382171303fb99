/*
 * Drives a RealtimeService against a scripted realtime server on a manual clock, so timeouts,
 * backoff and recovery are asserted to the exact virtual millisecond. A test registers listeners,
 * provokes a fault on the server, then runs virtual time until a listener's record shows the
 * outcome. The same outcome is also read from the server's side: subscribe frames, accepted
 * connections and HTTP calls, which reveal needless traffic that listeners would not notice.
 * Faults meant for the first connection or subscription have to be set before the first listener
 * is added. The last test leaves the socket out and checks how the provider replaces the service
 * when the user changes.
 */
#include "core/realtime/realtime_service.h"

#include "core/network/api_client_provider.h"
#include "core/network/network_test_support.h"
#include "core/network/request_client.h"
#include "core/realtime/realtime_provider.h"
#include "devserver/realtime_server.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using devserver::RealtimeServer;
using testkit::Reply;

namespace {
// The 7 is the user id RtRig gives the service. The private- prefix sends this channel through the
// authorisation endpoint, so with the public one below both ways of subscribing are covered.
const QString notifications = u"private-user-notifications.7"_s;
const QString banners = u"in-app-banners"_s;
// Not zero, so a wait that left the jitter out would fail the exact comparisons: the first retry
// is due after 1000 + 123 = 1123 ms. It lies within the 0 to 499 ms the service allows.
constexpr int jitterMs = 123;

// What one listener heard.
struct Probe {
    QList<Json> events;
    // A count rather than a flag: 2 means the channel was subscribed again after a loss, which is
    // how the tests recognise a completed reconnect.
    int subscribed = 0;
    QStringList errors;
    // Parallel to errors: both are appended in the same callback, so index i is the virtual time
    // of error i and the difference of two neighbours is one full retry cycle.
    QList<qint64> errorTimes;
    int resyncs = 0;
    QList<qint64> resyncTimes;
    // Ties the listener to the probe: when the last shared_ptr to the probe goes, the listener is
    // removed from the service. Tests therefore keep the result of listen() in a variable.
    RealtimeSubscription subscription;
};

// Member order matters. The server reference points into rig, and the service keeps references to
// rig's api and clock, so rig comes first and the service, declared last, is destroyed before what
// it uses.
struct RtRig {
    RtRig() {
        rig.setToken(u"token-7"_s);
        // Ignores its argument and gives the same value on each draw, which makes each wait
        // computable.
        rig.clock.jitterSource = [](int) { return jitterMs; };
    }
    nettest::Rig rig;
    RealtimeServer& server = rig.service.realtime();
    RealtimeService service{rig.api, rig.clock, 7};

    ManualClock& clock() { return rig.clock; }
    // Adds a listener whose six arguments all feed one Probe. Probes are declared after the rig in
    // the tests, so they are destroyed first and their subscriptions end while the service still
    // exists.
    std::shared_ptr<Probe> listen(const QString& channel, const QString& event = u"changed"_s) {
        auto probe = std::make_shared<Probe>();
        // The service stores the callbacks, and the probe owns the handle that removes them. A
        // shared_ptr captured here would keep the probe alive through its own listener, and
        // dropping the probe in a test would no longer end the subscription.
        std::weak_ptr<Probe> weak = probe;
        ManualClock* clock = &rig.clock;
        // A callback may run before subscribe() returns, as the refusal by a disposed service
        // does. The probe is complete by then, so it records the call although its subscription is
        // not yet assigned.
        probe->subscription = service.subscribe(
            channel, event,
            [weak](const Json& payload) {
                if (auto p = weak.lock()) p->events.append(payload);
            },
            [weak] {
                if (auto p = weak.lock()) ++p->subscribed;
            },
            [weak, clock](const QString& e) {
                if (auto p = weak.lock()) {
                    p->errors.append(e);
                    p->errorTimes.append(clock->nowMs());
                }
            },
            [weak, clock] {
                if (auto p = weak.lock()) {
                    ++p->resyncs;
                    p->resyncTimes.append(clock->nowMs());
                }
            });
        return probe;
    }
    // Returns false when the limit passes without the condition holding, so the result has to be
    // checked. The limit is virtual time; long retry series pass a larger one.
    bool until(const std::function<bool()>& pred, qint64 maxVirtualMs = 10 * 60 * 1000) {
        return testkit::runUntil(rig.clock, pred, maxVirtualMs);
    }
    // Runs time without a condition, for showing that something does not happen: a second resync,
    // another connection, a late error.
    void advance(qint64 ms) { testkit::advance(rig.clock, ms); }
    bool subscribedOnServer(const QString& channel) const { return server.subscribedChannels().contains(channel); }
    // Counts frames over the whole test, whereas subscribedOnServer() tells only the present
    // state. Only the count can show that a channel was subscribed twice.
    int subscribeFrames(const QString& channel) const { return server.count(u"pusher:subscribe"_s, channel); }
};
}  // namespace

// Qt Test runs a slot with a _data twin once for each row. The rig is a local of the slot, so
// neither server faults nor backoff carry over from one row to the next.
class RealtimeServiceTest : public QObject {
    Q_OBJECT
private slots:
    void listenersShareOneSubscription() {
        RtRig t;
        auto created = t.listen(notifications, u"notification.created"_s);
        auto changed = t.listen(notifications, u"permissions.changed"_s);
        QVERIFY(t.until([&] { return created->subscribed == 1 && changed->subscribed == 1; }));
        QCOMPARE(t.subscribeFrames(notifications), 1);
        // The private channel is authorised once per subscription, not once per listener.
        QCOMPARE(t.rig.service.count("POST", u"api/mobile/notifications/broadcasting/auth"_s), 1);

        QCOMPARE(t.server.push(notifications, u"notification.created"_s, Json{{"type", "shop_permissions_updated"}}),
                 1);
        t.server.push(notifications, u"permissions.changed"_s, Json{{"id", 3}});
        QVERIFY(t.until([&] { return created->events.size() == 1 && changed->events.size() == 1; }));
        QCOMPARE(created->events.first().dump(), Json({{"type", "shop_permissions_updated"}}).dump());
        QCOMPARE(changed->events.first().dump(), Json({{"id", 3}}).dump());

        // A late listener hears of the subscription without a second one on the wire.
        auto late = t.listen(notifications, u"notification.created"_s);
        QVERIFY(t.until([&] { return late->subscribed == 1; }));
        QCOMPARE(t.subscribeFrames(notifications), 1);
        t.server.push(notifications, u"notification.created"_s, Json{{"n", 2}});
        QVERIFY(t.until([&] { return late->events.size() == 1 && created->events.size() == 2; }));
        // The third event went over the same channel but under the other name, so this count
        // stays: events are sorted to listeners by name within the channel.
        QCOMPARE(changed->events.size(), 1);
    }

    // Each listener is told to resync, once, whenever events of its channel may have gone by:
    // when the channel comes on, again after the socket was lost or went silent, and when a
    // frame was too large to read. A late listener of a channel already on is not.
    void listenersResyncWhenEventsMayHaveGoneBy_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("connections");  // accepted by the server in the end
        QTest::newRow("socket dropped") << u"drop"_s << 2;
        QTest::newRow("socket silent both ways") << u"mute"_s << 2;
        // The two size limits differ in their cost. Over the event limit the frame is dropped and
        // the connection stays, hence 1; over the socket's message limit the connection itself is
        // lost and a second one is needed.
        QTest::newRow("event over the limit") << u"large"_s << 1;
        QTest::newRow("message over the socket's limit") << u"huge"_s << 2;
    }
    void listenersResyncWhenEventsMayHaveGoneBy() {
        QFETCH(QString, fault);
        QFETCH(int, connections);
        RtRig t;
        auto a = t.listen(banners);
        auto b = t.listen(notifications);
        QVERIFY(t.until([&] { return a->resyncs == 1 && b->resyncs == 1; }));
        auto late = t.listen(banners);
        QVERIFY(t.until([&] { return late->subscribed == 1; }));
        // Gives a wrongly sent resync a second to arrive before the counts are compared.
        t.advance(1000);
        QCOMPARE(late->resyncs, 0);
        QCOMPARE(a->resyncs, 1);

        const qint64 faultAt = t.clock().nowMs();
        if (fault == u"drop"_s) t.server.dropAll();
        if (fault == u"mute"_s) t.server.muteOpenConnections();
        if (fault == u"large"_s) {
            // Has to precede the push: the expectation covers only later messages, and the test
            // fails if the line is never printed.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Realtime frame dropped unread"_s));
            t.server.padNextEvent(RequestClient::maxRealtimeEventBytes + 1024);
            QCOMPARE(t.server.push(banners, u"changed"_s, Json{{"id", 1}}), 1);
        }
        if (fault == u"huge"_s) {
            t.server.padNextEvent(2 * RequestClient::maxRealtimeMessageBytes);
            QCOMPARE(t.server.push(banners, u"changed"_s, Json{{"id", 1}}), 1);
        }
        // The late listener now resyncs too, as it was on the channel when the fault came. So does
        // b, although the oversized event was for the other channel: a frame dropped unread cannot
        // be assigned to one, so each subscribed channel counts as affected.
        QVERIFY(t.until([&] { return a->resyncs == 2 && b->resyncs == 2 && late->resyncs == 1; }));
        t.advance(1000);
        QCOMPARE(a->resyncs, 2);
        QCOMPARE(b->resyncs, 2);
        QVERIFY(a->events.isEmpty());
        QCOMPARE(t.server.acceptedConnections(), connections);
        // Silence gives only an upper bound, as the activity timeout may already have been running
        // before the fault. A lost socket is noticed at once, so that resync comes exactly 1000 +
        // 123 = 1123 ms later, and a dropped frame costs no wait at all.
        if (fault == u"mute"_s)
            // The server's activity timeout, the ping's wait, then the first step of the backoff.
            QVERIFY(a->resyncTimes.last() - faultAt <= 120'000 + RealtimeTransport::pongTimeoutMs + 1000 + jitterMs);
        else if (fault != u"large"_s)
            QCOMPARE(a->resyncTimes.last() - faultAt, 1000 + jitterMs);
        else
            QCOMPARE(a->resyncTimes.last(), faultAt);

        // The connection in force carries the next event.
        t.server.push(banners, u"changed"_s, Json{{"id", 2}});
        // One event, and it is id 2: the lost event is not delivered afterwards, which is why the
        // resync is needed.
        QVERIFY(t.until([&] { return a->events.size() == 1; }));
        QCOMPARE(a->events.first().dump(), Json({{"id", 2}}).dump());
    }

    void lastListenerLeavingUnsubscribesAndDisconnects() {
        RtRig t;
        auto a = t.listen(notifications);
        auto b = t.listen(notifications);
        auto c = t.listen(banners);
        QVERIFY(t.until([&] { return t.subscribedOnServer(notifications) && t.subscribedOnServer(banners); }));

        a->subscription.dispose();
        // Runs what is already due without moving the clock, so an unsubscribe frame sent too
        // early would be counted below.
        t.advance(0);
        QCOMPARE(t.server.count(u"pusher:unsubscribe"_s, notifications), 0);
        b->subscription.dispose();
        QVERIFY(t.until([&] { return !t.subscribedOnServer(notifications); }));
        QCOMPARE(t.server.count(u"pusher:unsubscribe"_s, notifications), 1);
        // The listener on the other channel still holds the connection; leaving one channel must
        // not close it.
        QCOMPARE(t.server.openConnections(), 1);

        c->subscription.dispose();
        QVERIFY(t.until([&] { return t.server.openConnections() == 0; }));
        QVERIFY(!t.service.isConnected());

        // A new listener later connects again.
        auto d = t.listen(banners);
        QVERIFY(t.until([&] { return d->subscribed == 1; }));
        // Counts accepted connections over the whole test: the closed one and the new one.
        QCOMPARE(t.server.acceptedConnections(), 2);
    }

    void silentServerIsRetriedWithBackoff() {
        RtRig t;
        // The server accepts the socket but never completes the handshake, so each attempt ends by
        // the connect timeout rather than by a refusal.
        t.server.setSilent(true);
        auto a = t.listen(banners);
        auto b = t.listen(notifications);
        // Eight errors give the seven gaps checked below, enough to reach the 30 s cap twice. From
        // first to last that is 7 x 15 s + 91 s + 7 x 123 ms = 196.861 s.
        QVERIFY(t.until([&] { return a->errors.size() == 8; }, 60LL * 60 * 1000));
        // A failed connection is reported to the listeners of each held channel, once per attempt.
        QCOMPARE(b->errors.size(), 8);
        QCOMPARE(a->subscribed, 0);
        // 15 s to give up, then 1, 2, 4, 8, 16, 30, 30 s plus the jitter.
        const qint64 waits[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
        // Each gap is the wait before the next attempt plus the time that attempt takes to give
        // up: 1000 + 123 + 15000 = 16123 ms for i = 0, and 45123 ms for i = 5, the first capped
        // one.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(a->errorTimes[i + 1] - a->errorTimes[i],
                     RealtimeTransport::connectTimeoutMs + waits[i] + jitterMs);
        QCOMPARE(t.server.acceptedConnections(), 8);
        const QUrlQuery query(t.server.connectionUrls().first());
        QCOMPARE(query.queryItemValue(u"protocol"_s), u"7"_s);
        QCOMPARE(t.server.connectionUrls().first().path(), u"/app/"_s + t.server.key());
    }

    // Failures of one channel stay with it: the connection and the other channel live on, and the
    // channel is tried again at 1, 2, 4 ... s.
    void failingChannelStaysWithItself_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("how");
        QTest::newRow("refused by the server") << notifications << u"refuse"_s;
        QTest::newRow("authorisation refused") << notifications << u"auth403"_s;
        QTest::newRow("bad signature") << notifications << u"badsig"_s;
        QTest::newRow("auth answer without auth") << notifications << u"noauth"_s;
        QTest::newRow("never answered") << notifications << u"ignore"_s;
        // A private channel for which no authorisation endpoint is known. The empty text installs
        // no fault, as the name alone makes it fail.
        QTest::newRow("no endpoint") << u"private-elsewhere.7"_s << QString();
        QTest::newRow("public channel refused") << u"public-updates"_s << u"refuse"_s;
    }
    void failingChannelStaysWithItself() {
        QFETCH(QString, channel);
        QFETCH(QString, how);
        RtRig t;
        const QString endpoint = u"api/mobile/notifications/broadcasting/auth"_s;
        // The faults go in before the first listener, so the very first attempt at the channel
        // meets them.
        if (how == u"refuse"_s) t.server.refuseChannel(channel);
        if (how == u"auth403"_s) t.server.refuseAuth(channel);
        if (how == u"badsig"_s) t.rig.service.reply("POST", endpoint, Reply::json(200, Json{{"auth", "x:0000"}}));
        if (how == u"noauth"_s) t.rig.service.reply("POST", endpoint, Reply::json(200, Json::object()));
        if (how == u"ignore"_s) t.server.ignoreChannel(channel);

        auto good = t.listen(banners);
        auto bad = t.listen(channel);
        QVERIFY(t.until([&] { return bad->errors.size() == 4; }, 30LL * 60 * 1000));
        // Still 1: had the connection been restarted for the failing channel, this one would have
        // been subscribed a second time.
        QCOMPARE(good->subscribed, 1);
        QVERIFY(good->errors.isEmpty());
        QCOMPARE(t.server.acceptedConnections(), 1);
        QVERIFY(t.service.isConnected());
        QCOMPARE(bad->subscribed, 0);
        // Each attempt fails after the same delay (0, or 15 s when unanswered), so the gaps are the backoff.
        const qint64 attempt = how == u"ignore"_s ? RealtimeTransport::subscribeTimeoutMs : 0;
        const qint64 waits[] = {1000, 2000, 4000};
        // With an unanswered subscription the gaps are 16123, 17123 and 19123 ms; otherwise the
        // attempt itself takes no virtual time and they are 1123, 2123 and 4123 ms.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(bad->errorTimes[i + 1] - bad->errorTimes[i], attempt + waits[i] + jitterMs);

        t.server.push(banners, u"changed"_s, Json{{"still", "here"}});
        QVERIFY(t.until([&] { return good->events.size() == 1; }));

        // Once allowed, the next retry subscribes it and its backoff starts over.
        t.server.refuseChannel(channel, false);
        t.server.refuseAuth(channel, false);
        t.server.ignoreChannel(channel, false);
        // Takes away whatever answers at the endpoint, canned reply or the server's own, so
        // installRoutes() has to follow or the next authorisation would find no route.
        t.rig.service.removeRoute("POST", endpoint);
        t.server.installRoutes(t.rig.service);
        if (how.isEmpty()) return;  // a name without an endpoint never succeeds
        QVERIFY(t.until([&] { return bad->subscribed == 1; }, 30LL * 60 * 1000));
        QCOMPARE(t.service.channelFailures(channel), 0);
        // The recovery used the connection that was open all along.
        QCOMPARE(t.server.acceptedConnections(), 1);
    }

    void droppedConnectionResubscribesHeldChannels() {
        RtRig t;
        auto a = t.listen(banners);
        auto b = t.listen(notifications);
        auto gone = t.listen(u"public-left"_s);
        QVERIFY(t.until([&] { return a->subscribed == 1 && b->subscribed == 1 && gone->subscribed == 1; }));
        // Leaves before the drop; the set of channels compared at the end shows that the reconnect
        // brings back only channels that still have listeners.
        gone->subscription.dispose();

        const qint64 droppedAt = t.clock().nowMs();
        t.server.dropAll();
        QVERIFY(t.until([&] { return a->subscribed == 2 && b->subscribed == 2; }));
        // One error for the one loss; the successful reconnect adds none.
        QCOMPARE(a->errors.size(), 1);
        QCOMPARE(b->errors.size(), 1);
        QCOMPARE(t.clock().nowMs() - droppedAt, 1000 + jitterMs);
        QCOMPARE(t.server.acceptedConnections(), 2);
        QCOMPARE(t.server.subscribedChannels(), (QSet<QString>{banners, notifications}));

        t.server.push(notifications, u"changed"_s, Json{{"after", "drop"}});
        QVERIFY(t.until([&] { return b->events.size() == 1; }));
    }

    // The service came back on its port, its realtime server on another one: after three failed
    // connections in a row the configuration is read again, once, and names the new port.
    void aMovedServerIsFoundThroughTheConfiguration() {
        RtRig t;
        auto a = t.listen(banners);
        QVERIFY(t.until([&] { return a->subscribed == 1; }));
        // Taken after the first load, so the later comparison counts only reads caused by the
        // failures.
        const int configReads = t.rig.service.count("GET", u"api/mobile/realtime"_s);
        const quint16 before = t.server.port();
        // Listening again may yield the same port. The client would then get through at the old
        // address and the test would prove nothing, so it repeats until the port differs.
        do {
            t.server.close();
            QVERIFY(t.server.listen());
        } while (t.server.port() == before);
        // Until the configuration is read again, the client knocks at the old port.
        QVERIFY(t.until([&] { return a->subscribed == 2; }));
        // The drop is failure 1 and two attempts at the old port are 2 and 3; the third triggers
        // the read, and the next attempt succeeds. The count is still 3 after that success because
        // only a stable minute clears it.
        QCOMPARE(t.service.connectionFailures(), RealtimeService::configRefreshEvery);
        QCOMPARE(t.rig.service.count("GET", u"api/mobile/realtime"_s), configReads + 1);
        QCOMPARE(t.server.subscribedChannels(), QSet<QString>{banners});
    }

    // Quick drops do not reset the backoff, even though the channels subscribe each time; only a
    // connection that lasted 60 s does.
    void backoffStartsOverOnlyAfterAStableMinute() {
        RtRig t;
        auto a = t.listen(banners);
        QList<qint64> gaps;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(t.until([&] { return a->subscribed == i + 1; }));
            // Far below the stable minute, so the failure count survives each of these
            // connections.
            t.advance(1000);
            const qint64 droppedAt = t.clock().nowMs();
            t.server.dropAll();
            QVERIFY(t.until([&] { return a->subscribed == i + 2; }));
            gaps.append(t.clock().nowMs() - droppedAt);
        }
        // Drops count as failures 1, 2 and 3, which doubles the wait each time.
        QCOMPARE(gaps, (QList<qint64>{1000 + jitterMs, 2000 + jitterMs, 4000 + jitterMs}));

        // The third reconnect now lasts the full minute, which clears the count. Without that the
        // next gap would be 8123 ms instead of 1123.
        t.advance(RealtimeService::stableConnectionMs);
        const qint64 droppedAt = t.clock().nowMs();
        t.server.dropAll();
        QVERIFY(t.until([&] { return a->subscribed == 5; }));
        QCOMPARE(t.clock().nowMs() - droppedAt, 1000 + jitterMs);
    }

    void unansweredPingIsAConnectionFailure() {
        RtRig t;
        // The client takes its idle limit from the server: after 10 s without traffic it sends a
        // ping and waits for the pong.
        t.server.setActivityTimeoutSeconds(10);
        t.server.setAnswerPings(false);
        auto a = t.listen(banners);
        QVERIFY(t.until([&] { return a->subscribed == 1; }));
        const qint64 subscribedAt = t.clock().nowMs();
        QVERIFY(t.until([&] { return !a->errors.isEmpty(); }));
        // A single ping goes out; when it stays unanswered the connection is given up, not pinged
        // again.
        QCOMPARE(t.server.count(u"pusher:ping"_s), 1);
        QCOMPARE(a->errorTimes.first() - subscribedAt, 10'000 + RealtimeTransport::pongTimeoutMs);

        // Answered pings keep it alive.
        t.server.setAnswerPings(true);
        QVERIFY(t.until([&] { return a->subscribed == 2; }));
        t.advance(5 * 60 * 1000);
        QCOMPARE(a->errors.size(), 1);
        // A ping about each 10 s makes some 30 in five minutes; the loose bound does not depend on
        // the exact phase.
        QVERIFY(t.server.count(u"pusher:ping"_s) > 10);
    }

    // The server's error codes choose the recovery: 4000-4099 never, 4100-4199 after the
    // backoff, 4200-4299 at once.
    void serverErrorCodesChooseTheRecovery_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("asFrame");           // a pusher:error frame instead of a close frame
        QTest::addColumn<qint64>("reconnectAfter");  // -1: never
        QTest::newRow("close 4001") << 4001 << false << -1LL;
        QTest::newRow("close 4100") << 4100 << false << 1000LL + jitterMs;
        QTest::newRow("close 4201") << 4201 << false << 0LL;
        // Outside the three ranges, so it is treated like an ordinary loss, with the backoff.
        QTest::newRow("close 1006-like other code") << 4500 << false << 1000LL + jitterMs;
        QTest::newRow("error 4009") << 4009 << true << -1LL;
        // 4199 and 4200 are neighbours on both sides of a range border, so an off-by-one in the
        // comparison would swap their results.
        QTest::newRow("error 4199") << 4199 << true << 1000LL + jitterMs;
        QTest::newRow("error 4200") << 4200 << true << 0LL;
    }
    void serverErrorCodesChooseTheRecovery() {
        QFETCH(int, code);
        QFETCH(bool, asFrame);
        QFETCH(qint64, reconnectAfter);
        RtRig t;
        auto a = t.listen(banners);
        QVERIFY(t.until([&] { return a->subscribed == 1; }));
        const qint64 failedAt = t.clock().nowMs();
        if (asFrame)
            t.server.broadcast(Json{{"event", "pusher:error"}, {"data", {{"code", code}, {"message", "go away"}}}});
        else
            t.server.closeAll(code, u"go away"_s);
        // The listener hears of the failure whichever recovery follows, even when no reconnect
        // will come.
        QVERIFY(t.until([&] { return a->errors.size() == 1; }));
        if (reconnectAfter < 0) {
            // Twenty times the longest backoff, so a scheduled retry would have shown as a second
            // connection.
            t.advance(10 * 60 * 1000);
            QCOMPARE(t.server.acceptedConnections(), 1);
            QCOMPARE(a->subscribed, 1);
            return;
        }
        QVERIFY(t.until([&] { return a->subscribed == 2; }));
        QCOMPARE(t.clock().nowMs() - failedAt, reconnectAfter);
        QCOMPARE(t.server.acceptedConnections(), 2);
    }

    // A server that keeps asking for an at-once reconnect is not hammered: only the first
    // request within a stable minute is served at once.
    void repeatedAtOnceReconnectsFallBackToTheBackoff() {
        RtRig t;
        auto a = t.listen(banners);
        QList<qint64> gaps;
        // The server closes as soon as the channel is back, so no stable minute passes. The first
        // close is served at once and takes no step of the backoff: the second waits 1123 ms, not
        // 2123.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(t.until([&] { return a->subscribed == i + 1; }));
            const qint64 closedAt = t.clock().nowMs();
            t.server.closeAll(4200);
            QVERIFY(t.until([&] { return a->subscribed == i + 2; }));
            gaps.append(t.clock().nowMs() - closedAt);
        }
        QCOMPARE(gaps, (QList<qint64>{0, 1000 + jitterMs, 2000 + jitterMs}));
    }

    // Whatever the server sends, nothing crashes and the connection stays.
    void badFramesAndPayloadsAreHarmless() {
        RtRig t;
        auto a = t.listen(banners);
        QVERIFY(t.until([&] { return a->subscribed == 1; }));
        // In turn: not an object, a numeric event name, no event name, a numeric channel, an error
        // without a code, and a second handshake with cut-off data.
        const Json junk[] = {Json::array({1, 2}),
                             Json{{"event", 5}},
                             Json{{"channel", banners.toStdString()}},
                             Json{{"event", "changed"}, {"channel", 7}, {"data", "x"}},
                             Json{{"event", "pusher:error"}, {"data", "not an object"}},
                             Json{{"event", "pusher:connection_established"}, {"data", "{"}}};
        for (const Json& frame : junk) t.server.broadcast(frame);
        // The data is a string holding incomplete JSON. It still reaches the listener, as the
        // plain string.
        t.server.pushRaw(banners, u"changed"_s, "\"{\\\"broken\\\":\"");
        t.server.pushRaw(banners, u"changed"_s, "12.5");
        t.server.pushRaw(banners, u"changed"_s, R"("plain words")");
        // No listener has this event name, so five pushes make four deliveries.
        t.server.pushRaw(banners, u"other"_s, R"("for nobody")");
        t.server.pushRaw(banners, u"changed"_s, R"({"id":1})");
        QVERIFY(t.until([&] { return a->events.size() == 4; }));
        QCOMPARE(a->events[0].dump(), Json("{\"broken\":").dump());
        QCOMPARE(a->events[1].dump(), std::string("12.5"));
        QCOMPARE(a->events[2].dump(), Json("plain words").dump());
        QCOMPARE(a->events[3].dump(), Json({{"id", 1}}).dump());
        // The error frame without a usable code is not taken as a connection failure.
        QVERIFY(a->errors.isEmpty());
        QCOMPARE(t.server.acceptedConnections(), 1);
    }

    void configurationDecidesWhetherToConnect() {
        RtRig t;
        // The first load fails and the second succeeds with realtime switched off, so each answer
        // is met by a different listener.
        t.rig.service.sequence(
            "GET", u"api/mobile/realtime"_s,
            {Reply::json(404, Json{{"message", "nope"}}), Reply::json(200, t.server.configBody(false))});
        auto failed = t.listen(banners);
        QVERIFY(t.until([&] { return !failed->errors.isEmpty(); }));
        // The failed load is not cached: the next listener loads again, and a disabled
        // configuration keeps the service idle.
        auto idle = t.listen(banners);
        QVERIFY(t.until([&] { return t.rig.service.count("GET", u"api/mobile/realtime"_s) == 2; }));
        t.advance(60'000);
        QCOMPARE(t.server.acceptedConnections(), 0);
        // Being switched off is a valid answer, not a failure: the listener stays registered and
        // hears neither an error nor a subscription.
        QVERIFY(idle->errors.isEmpty());
        QCOMPARE(idle->subscribed, 0);
        auto third = t.listen(banners);
        t.advance(1000);
        // The answer that realtime is off is cached like any other, so the third listener causes
        // no further read.
        QCOMPARE(t.rig.service.count("GET", u"api/mobile/realtime"_s), 2);
    }

    void disposedServiceRefusesAndGoesQuiet() {
        RtRig t;
        // Makes the first attempt fail, so that a retry is pending when dispose() is called; ten
        // quiet minutes then show that it was cancelled.
        t.server.setSilent(true);
        auto a = t.listen(banners);
        QVERIFY(t.until([&] { return a->errors.size() == 1; }));
        t.service.dispose();
        t.advance(10 * 60 * 1000);
        QCOMPARE(a->errors.size(), 1);
        QCOMPARE(t.server.acceptedConnections(), 1);
        auto after = t.listen(banners);
        // Checked without running the clock: the refusal arrives within subscribe() itself.
        QCOMPARE(after->errors, QStringList{u"Realtime service is disposed"_s});
        a->subscription.dispose();  // harmless after dispose
    }

    void providerFollowsTheUser() {
        // Shared with the override, which reads the current value each time it runs. A new value
        // takes effect only once the provider is invalidated.
        auto user = std::make_shared<std::optional<qint64>>();
        nettest::Rig rig;
        // Declared before the container, so the api handed to it outlives the services built on
        // it.
        testkit::TestContainer tc({realtimeUserProvider.overrideWith([user](Ref) { return *user; }),
                                   apiClientProvider.overrideWithInstance(rig.api)});
        QVERIFY(!tc->read(realtimeServiceProvider));
        *user = 7;
        tc->invalidate(realtimeUserProvider);
        // Held here so the old service can still be examined after the provider has let go of it.
        std::shared_ptr<RealtimeService> first = tc->read(realtimeServiceProvider);
        QVERIFY(first);
        QCOMPARE(first->userId(), 7);
        *user = 8;
        tc->invalidate(realtimeUserProvider);
        std::shared_ptr<RealtimeService> second = tc->read(realtimeServiceProvider);
        // Lets the container finish its pending work before the old service is asked whether it
        // was disposed.
        tc.settle();
        QVERIFY(second && second != first);
        QVERIFY(first->isDisposed());
        *user = std::nullopt;
        tc->invalidate(realtimeUserProvider);
        QVERIFY(!tc->read(realtimeServiceProvider));
        tc.settle();
        QVERIFY(second->isDisposed());
    }
};

BEXLORA_TEST(RealtimeServiceTest)
#include "realtime_service_test.moc"
