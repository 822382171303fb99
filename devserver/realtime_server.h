#pragma once
// The realtime side of the fake service: a WebSocket server on a loopback port speaking the
// Pusher Channels protocol (version 7). It checks each private subscription's signature
// (HMAC-SHA256 of "socket_id:channel" with the app secret) and lets a test push events, drop
// connections, refuse or ignore subscriptions and stay silent after the handshake.
//
//   devserver::RealtimeServer realtime;          // key and secret are settings of the fake
//   realtime.listen();
//   realtime.installRoutes(fakeServer);         // "realtime" config and the "broadcasting/auth" endpoints
//   realtime.push(u"in-app-banners"_s, u"banners.changed"_s, Json{{"id", 1}});
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace devserver {

class FakeServer;
struct Request;

class RealtimeServer : public QObject {
    Q_OBJECT
public:
    struct Frame {
        int connection = 0;  // 1 for the first connection accepted, 2 for the next, ...
        QString event;
        QString channel;
        Json data() const;  // the frame's "data"
        QByteArray raw;
    };

    explicit RealtimeServer(QString appKey = QStringLiteral("bexlora-fake-key"),
                            QString appSecret = QStringLiteral("bexlora-fake-secret"), QObject* parent = nullptr);
    ~RealtimeServer() override;

    bool listen();
    void close();
    quint16 port() const;
    QString key() const;
    QString secret() const;

    // "key:hex(HMAC-SHA256(secret, socket_id:channel))", what the service answers.
    QString sign(const QString& socketId, const QString& channel) const;
    // The answer to GET "api/mobile/realtime" for this server.
    Json configBody(bool enabled = true) const;
    // The config route and the three authorisation endpoints on the HTTP fake.
    void installRoutes(FakeServer& http);

    // Behaviour switches.
    void setSilent(bool silent);                                     // accept, but never say connection_established
    void setActivityTimeoutSeconds(int seconds);                     // announced in connection_established
    void setAnswerPings(bool answer);                                // pusher:ping -> pusher:pong
    void refuseChannel(const QString& channel, bool refuse = true);  // subscription_error on subscribe
    void ignoreChannel(const QString& channel, bool ignore = true);  // no answer to subscribe
    void refuseAuth(const QString& channel, bool refuse = true);     // the HTTP endpoint answers 403
    // Which requests to the authorisation endpoints count as signed in (401 otherwise); by
    // default any non-empty bearer token.
    void setBearerCheck(std::function<bool(const Request&)> check);
    // Which private channels a signed-in request may join (403 otherwise); by default any
    // channel of the endpoint asked.
    void setChannelCheck(std::function<bool(const Request&, const QString& channel)> check);

    // Faults of the wire between the service and a client, for the events pushed from now on.
    void setDuplicateEvents(bool duplicate);  // every event goes out twice
    void holdEvents(bool hold);               // events wait until released
    // Sends what waits to the connections still open, the newest first or in order; gives how
    // many frames went out.
    int releaseHeld(bool newestFirst = true);
    // The next event goes nowhere: every open connection breaks off while it is on its way.
    void dropDuringNextEvent();
    // The open connections go quiet both ways and stay open: no event, no answer to a ping or a
    // subscription, no close. Connections accepted later work.
    void muteOpenConnections();
    // The next event's frame is padded to about this many bytes.
    void padNextEvent(qsizetype bytes);

    // Sends an event to every connection subscribed to the channel; returns how many got it.
    int push(const QString& channel, const QString& event, const Json& data);
    // Same with the data field exactly as given (a text the client must decode, or not).
    int pushRaw(const QString& channel, const QString& event, const QByteArray& dataJson);
    // Sends a frame to every open connection.
    void broadcast(const Json& frame);
    // Breaks every connection off without a close frame.
    void dropAll();
    // Closes every connection with this close code.
    void closeAll(int code, const QString& reason = {});

    int openConnections() const;
    int acceptedConnections() const;
    // Open connections never told connection_established (accepted while silent).
    int silentConnections() const;
    QList<QUrl> connectionUrls() const;
    // Channels subscribed on any open connection.
    QSet<QString> subscribedChannels() const;
    QList<Frame> frames() const;
    int count(const QString& event, const QString& channel = {}) const;
    void clearFrames();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace devserver
