/*
 * Drives the fake realtime server from outside, over a real WebSocket and, for signing, through
 * the HTTP endpoints of the fake service. Socket collects the frames the server sends; a test
 * waits for one by event name, then checks its content or the server's own counts. A client has to
 * go in order: connect, learn its socket id from the handshake, subscribe (with a signature over
 * that id if the channel is private), and only then receive pushed events. Each test builds its
 * own server, so switches set in one don't reach the next.
 */
#include "devserver/realtime_server.h"

#include "core/time/clock.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWebSockets/QWebSocket>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using devserver::RealtimeServer;

namespace {
// A bare protocol client, so the server is tested on its own.
struct Socket {
    // The handler captures this, so a Socket must stay where it was built. It is connected before
    // open() so that the handshake frame can't be missed.
    explicit Socket(const RealtimeServer& server) {
        QObject::connect(&ws, &QWebSocket::textMessageReceived, [this](const QString& text) {
            // With exceptions off, text that isn't JSON is kept as a discarded value. It still
            // counts in frames.size(), and readers must check is_object() before looking inside.
            frames.append(Json::parse(text.toStdString(), nullptr, false));
        });
        ws.open(QUrl(u"ws://127.0.0.1:%1/app/%2?protocol=7"_s.arg(server.port()).arg(server.key())));
    }
    // Gives the first matching frame at or after index from, or null after five seconds. The
    // pointer leads into frames, and a later append may move the list's storage, so use it before
    // waiting again.
    const Json* await(const std::string& event, std::size_t from = 0) {
        const Json* found = nullptr;
        testkit::waitFor(
            [&] {
                // Every poll scans again from the start index, so a frame that came before the
                // call is found too. value() throws on anything but an object, hence the
                // is_object() test first.
                for (std::size_t i = from; i < std::size_t(frames.size()); ++i)
                    if (frames[qsizetype(i)].is_object() && frames[qsizetype(i)].value("event", "") == event) {
                        found = &frames[qsizetype(i)];
                        return true;
                    }
                return false;
            },
            5000);
        return found;
    }
    // Empty when no handshake came. The frame's data field is a string holding JSON, so it needs a
    // second parse.
    QString socketId() {
        const Json* established = await("pusher:connection_established");
        if (!established) return {};
        const Json data = Json::parse((*established)["data"].get<std::string>());
        return QString::fromStdString(data["socket_id"].get<std::string>());
    }
    // Without a signature the auth field is left out altogether, as for a public channel. Here
    // data goes out as a plain object, not as a string of JSON.
    void subscribe(const QString& channel, const QString& auth = {}) {
        Json data = {{"channel", channel.toStdString()}};
        if (!auth.isEmpty()) data["auth"] = auth.toStdString();
        ws.sendTextMessage(QString::fromStdString(Json{{"event", "pusher:subscribe"}, {"data", data}}.dump()));
    }
    QWebSocket ws;
    QList<Json> frames;
};
}  // namespace

class RealtimeServerTest : public QObject {
    Q_OBJECT
private slots:
    // The expected digest is a fixed text, so this is the check that doesn't lean on the server's
    // own sign(), which the other tests use to make or compare signatures.
    void signsAsTheProtocolDefines() {
        // The protocol's published example.
        RealtimeServer server(u"278d425bdf160c739803"_s, u"7ad3773142a6692b25b8"_s);
        QCOMPARE(server.sign(u"1234.1234"_s, u"private-foobar"_s),
                 u"278d425bdf160c739803:58df8b0c36d6982b82c3ecf6b4662e34fe8c25bba48f5369f135bf843651c3a4"_s);
    }

    void authEndpointsSignOnlyTheirOwnChannels_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::newRow("notifications") << u"api/mobile/notifications/broadcasting/auth"_s
                                       << u"private-user-notifications.7"_s << true << 200;
        QTest::newRow("desktop path") << u"api/notifications/broadcasting/auth"_s << u"private-user-notifications.7"_s
                                      << true << 200;
        QTest::newRow("chat") << u"api/mobile/shop-chats/broadcasting/auth"_s << u"private-shop-chat.1.shop.2"_s << true
                              << 200;
        QTest::newRow("without a token") << u"api/mobile/notifications/broadcasting/auth"_s
                                         << u"private-user-notifications.7"_s << false << 401;
        // Has a token, so it gets past the 401 check; the 403 comes from asking the wrong endpoint
        // for this channel.
        QTest::newRow("channel of another endpoint")
            << u"api/mobile/ai-support/broadcasting/auth"_s << u"private-user-notifications.7"_s << true << 403;
        // The endpoint and token are right here; only the refuseAuth() call in the test body turns
        // this one away.
        QTest::newRow("refused channel") << u"api/mobile/notifications/broadcasting/auth"_s
                                         << u"private-user-notifications.9"_s << true << 403;
    }
    void authEndpointsSignOnlyTheirOwnChannels() {
        QFETCH(QString, endpoint);
        QFETCH(QString, channel);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        testkit::FakeService service(Clock::system());
        RealtimeServer& realtime = service.realtime();
        realtime.refuseAuth(u"private-user-notifications.9"_s);
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(service.baseUrl() + endpoint));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (withToken) request.setRawHeader("Authorization", "Bearer t");
        const Json body = {{"socket_id", "1.2"}, {"channel_name", channel.toStdString()}};
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
        QVERIFY(testkit::waitFor([&] { return reply->isFinished(); }));
        // A 401 or 403 also finishes the reply, as an error, so the status attribute is compared
        // and not the reply's error.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        if (status == 200) {
            const Json answer = Json::parse(reply->readAll().toStdString());
            // The signature depends only on key, secret, socket id and channel, so signing the
            // same "1.2" again must give the same text.
            QCOMPARE(QString::fromStdString(answer["auth"].get<std::string>()), realtime.sign(u"1.2"_s, channel));
        }
        reply->deleteLater();
    }

    void checksSignaturesAndDeliversToSubscribers() {
        RealtimeServer server;
        QVERIFY(server.listen());
        Socket a(server);
        Socket b(server);
        // Both ids are awaited before subscribing, because a signature covers the socket id and
        // the server accepts no other.
        const QString idA = a.socketId();
        QVERIFY(!idA.isEmpty());
        QVERIFY(!b.socketId().isEmpty());
        const QString channel = u"private-user-notifications.7"_s;
        a.subscribe(channel, server.sign(idA, channel));
        b.subscribe(channel, server.sign(idA, channel));  // signed for another socket
        QVERIFY(a.await("pusher_internal:subscription_succeeded"));
        const Json* refused = b.await("pusher:subscription_error");
        QVERIFY(refused);
        QCOMPARE((*refused)["channel"].get<std::string>(), channel.toStdString());
        QCOMPARE(server.subscribedChannels(), QSet<QString>{channel});

        // One receiver, not two: the refused subscription left b off the channel.
        QCOMPARE(server.push(channel, u"notification.created"_s, Json{{"id", 5}}), 1);
        const Json* event = a.await("notification.created");
        QVERIFY(event);
        QCOMPARE(Json::parse((*event)["data"].get<std::string>())["id"].get<int>(), 5);

        server.dropAll();
        QVERIFY(testkit::waitFor([&] { return a.ws.state() == QAbstractSocket::UnconnectedState; }));
        QCOMPARE(server.openConnections(), 0);
    }

    void staysSilentWhenTold() {
        RealtimeServer server;
        QVERIFY(server.listen());
        // Set before the client connects, since the handshake is sent on accepting.
        server.setSilent(true);
        Socket a(server);
        // Waiting for the accept first means the 100 ms that follow measure silence, not a slow
        // connect.
        QVERIFY(testkit::waitFor([&] { return server.openConnections() == 1; }));
        testkit::settle(100);
        QVERIFY(a.frames.isEmpty());
    }

    // The faults a client's tests put on the wire: duplicates, reordering, padding, silence and
    // a break while an event is on its way.
    void bendsTheWireWhenTold() {
        RealtimeServer server;
        QVERIFY(server.listen());
        Socket a(server);
        QVERIFY(!a.socketId().isEmpty());
        const QString channel = u"in-app-banners"_s;
        a.subscribe(channel);
        QVERIFY(a.await("pusher_internal:subscription_succeeded"));
        // Ids of the "changed" events in order of arrival, repeats included; each call reads the
        // frames collected by then.
        const auto ids = [&a] {
            QList<int> out;
            for (const Json& f : a.frames)
                if (f.is_object() && f.value("event", "") == "changed")
                    out << Json::parse(f["data"].get<std::string>())["id"].get<int>();
            return out;
        };
        const auto push = [&](int id) { return server.push(channel, u"changed"_s, Json{{"id", id}}); };

        server.setDuplicateEvents(true);
        // push() counts connections, not frames: still 1, though the event goes out twice.
        QCOMPARE(push(1), 1);
        server.setDuplicateEvents(false);
        server.holdEvents(true);
        push(2);
        push(3);
        testkit::settle(50);
        // Only the doubled event 1 has arrived; 2 and 3 are waiting in the server.
        QCOMPARE(ids(), (QList<int>{1, 1}));
        server.holdEvents(false);
        // Ending the hold doesn't send what waits, so both events are still there to release, 3
        // before 2.
        QCOMPARE(server.releaseHeld(true), 2);
        server.padNextEvent(100'000);
        push(4);
        QVERIFY(testkit::waitFor([&] { return ids().size() == 5; }));
        QCOMPARE(ids(), (QList<int>{1, 1, 3, 2, 4}));
        // dump() writes the parsed frame anew without loose whitespace, so the padding must be
        // part of the JSON content.
        QVERIFY(a.frames.last().dump().size() >= 100'000);

        server.muteOpenConnections();
        a.ws.sendTextMessage(u"{\"event\":\"pusher:ping\",\"data\":{}}"_s);
        push(5);
        testkit::settle(100);
        QCOMPARE(a.frames.size(), qsizetype(7));  // the handshake, the subscription, five events
        QCOMPARE(a.ws.state(), QAbstractSocket::ConnectedState);
        // A muted connection is still read: the ping is recorded, just not answered.
        QCOMPARE(server.count(u"pusher:ping"_s), 1);

        // Connected after the muting, so b gets its handshake and subscription as usual.
        Socket b(server);
        QVERIFY(!b.socketId().isEmpty());
        b.subscribe(channel);
        QVERIFY(b.await("pusher_internal:subscription_succeeded"));
        server.dropDuringNextEvent();
        // Nobody receives event 6, so b stays at two frames. The break takes the muted connection
        // of a as well, which is why no open one remains.
        QCOMPARE(push(6), 0);
        QVERIFY(testkit::waitFor([&] { return b.ws.state() == QAbstractSocket::UnconnectedState; }));
        QCOMPARE(b.frames.size(), qsizetype(2));
        QCOMPARE(server.openConnections(), 0);
    }
};

BEXLORA_TEST(RealtimeServerTest)
#include "realtime_server_test.moc"
