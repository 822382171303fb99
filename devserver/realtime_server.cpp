/*
 * Plays the server side of a Pusher-style realtime service over a loopback WebSocket, with
 * switches for making it misbehave. An accepted socket gets a Connection record and, unless
 * silent, a greeting with its socket id; the client then asks the HTTP routes from installRoutes
 * to sign that id with a private channel and subscribes with the signature. Events pushed to a
 * channel go to the unmuted connections subscribed to it. Frames from clients are logged before
 * they are acted on, so the log also shows those left unanswered. All state sits in Impl, and the
 * switches are read when an event, connection or request comes up.
 */
#include "devserver/realtime_server.h"

#include "core/realtime/realtime_config.h"
#include "devserver/fake_server.h"

#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {
std::string str(const QString& s) { return s.toStdString(); }

// Yields a null string when the value is not an object, the key is absent or its value is not a
// string, so malformed client frames need no checks by the caller.
QString textOf(const Json& o, const char* key) {
    if (!o.is_object()) return {};
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
}  // namespace

Json RealtimeServer::Frame::data() const {
    // Parsing without exceptions gives a discarded value on bad input, which is not an object and
    // so ends up as null.
    const Json frame = Json::parse(raw.toStdString(), nullptr, false);
    return frame.is_object() && frame.contains("data") ? frame["data"] : Json();
}

struct RealtimeServer::Impl {
    struct Connection {
        int number = 0;
        // Turns null when the socket is deleted, so it is checked before use.
        QPointer<QWebSocket> socket;
        QString socketId;
        QSet<QString> channels;
        bool established = false;
        bool muted = false;
    };
    // An event kept back by holdEvents, already addressed to one socket and fully written out.
    struct Held {
        QPointer<QWebSocket> socket;
        QString frame;
    };

    QString key;
    QString secret;
    QWebSocketServer server{u"bexlora-fake-realtime"_s, QWebSocketServer::NonSecureMode};
    QList<std::shared_ptr<Connection>> connections;
    // Grows with each accepted connection and keeps the entry after it closes, unlike connections.
    QList<QUrl> urls;
    QList<Frame> frames;
    int accepted = 0;
    bool silent = false;
    bool answerPings = true;
    int activityTimeout = 120;
    // These three sets act at different points: refused gets an error frame on subscribing,
    // ignored gets no answer at all, and refusedAuth is turned down earlier, by the HTTP route
    // that signs.
    QSet<QString> refused;
    QSet<QString> ignored;
    QSet<QString> refusedAuth;
    // While empty, any non-empty bearer token will do.
    std::function<bool(const Request&)> bearerCheck;
    std::function<bool(const Request&, const QString&)> channelCheck;
    bool duplicate = false;
    bool holding = false;
    QList<Held> held;
    bool dropNext = false;
    qsizetype padNext = 0;

    static void sendFrame(QWebSocket* socket, const Json& frame) {
        if (socket) socket->sendTextMessage(QString::fromStdString(frame.dump()));
    }
    static Json eventFrame(const QString& event, const QString& channel, const Json& data) {
        Json frame = {{"event", str(event)}};
        if (!channel.isEmpty()) frame["channel"] = str(channel);
        frame["data"] = data;
        return frame;
    }
};

RealtimeServer::RealtimeServer(QString appKey, QString appSecret, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
    d->key = std::move(appKey);
    d->secret = std::move(appSecret);
    connect(&d->server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = d->server.nextPendingConnection()) {
            // A socket starts out as a child of the WebSocket server; from here on it belongs to
            // this object.
            socket->setParent(this);
            auto conn = std::make_shared<Impl::Connection>();
            conn->number = ++d->accepted;
            conn->socket = socket;
            // A random six-digit part and the connection's number, such as "123456.1"; the number
            // keeps ids distinct within one server.
            conn->socketId = u"%1.%2"_s.arg(QRandomGenerator::global()->bounded(100000, 999999)).arg(conn->number);
            d->connections.append(conn);
            d->urls.append(socket->requestUrl());
            // The list holds the owning pointer. Once dropAll has taken a connection out of it,
            // late signals of its socket find nothing to work on.
            std::weak_ptr<Impl::Connection> weak = conn;
            connect(socket, &QWebSocket::disconnected, this, [this, weak, socket] {
                d->connections.removeIf([&](const auto& c) { return c == weak.lock(); });
                socket->deleteLater();
            });
            connect(socket, &QWebSocket::textMessageReceived, this, [this, weak](const QString& text) {
                auto c = weak.lock();
                if (!c || !c->socket) return;
                const Json frame = Json::parse(text.toStdString(), nullptr, false);
                Frame f;
                f.connection = c->number;
                f.raw = text.toUtf8();
                f.event = textOf(frame, "event");
                const Json data = frame.is_object() && frame.contains("data") ? frame["data"] : Json();
                f.channel = textOf(data, "channel");
                d->frames.append(f);
                // A muted connection stays open and its frames are still logged, but it gets no
                // reply and its subscriptions no longer change.
                if (c->muted) return;
                if (f.event == u"pusher:ping"_s) {
                    if (d->answerPings) Impl::sendFrame(c->socket, {{"event", "pusher:pong"}, {"data", "{}"}});
                } else if (f.event == u"pusher:subscribe"_s) {
                    const QString channel = f.channel;
                    // Checked before refusal and signature, so an ignored channel gets no answer
                    // even if it is refused too.
                    if (d->ignored.contains(channel)) return;
                    const bool isPrivate = channel.startsWith(u"private-"_s);
                    // The signature is worked out anew with this connection's own id, so one
                    // issued for another socket or channel fails. Channels without the "private-"
                    // prefix need none.
                    const bool signedOk = !isPrivate || textOf(data, "auth") == sign(c->socketId, channel);
                    if (d->refused.contains(channel) || !signedOk) {
                        Json error = {{"type", "AuthError"},
                                      {"error", signedOk ? "Subscription refused" : "Invalid signature"},
                                      {"status", 403}};
                        Impl::sendFrame(c->socket, Impl::eventFrame(u"pusher:subscription_error"_s, channel, error));
                        return;
                    }
                    c->channels.insert(channel);
                    Impl::sendFrame(c->socket,
                                    Impl::eventFrame(u"pusher_internal:subscription_succeeded"_s, channel, "{}"));
                } else if (f.event == u"pusher:unsubscribe"_s) {
                    c->channels.remove(f.channel);
                }
            });
            // Read at accept time: a connection taken in while silent gets no greeting later, and
            // silentConnections goes on counting it.
            if (!d->silent) {
                conn->established = true;
                // The data goes out as a string that itself holds JSON, hence the separate dump.
                const Json established = {{"socket_id", str(conn->socketId)}, {"activity_timeout", d->activityTimeout}};
                Impl::sendFrame(socket, Impl::eventFrame(u"pusher:connection_established"_s, {}, established.dump()));
            }
        }
    });
}

// Closes while Impl still exists, because the disconnect handlers reach into it.
RealtimeServer::~RealtimeServer() { close(); }

// Calling it again while listening changes nothing and keeps the port.
bool RealtimeServer::listen() { return d->server.isListening() || d->server.listen(QHostAddress::LocalHost, 0); }

void RealtimeServer::close() {
    d->server.close();
    dropAll();
}

quint16 RealtimeServer::port() const { return d->server.serverPort(); }
QString RealtimeServer::key() const { return d->key; }
QString RealtimeServer::secret() const { return d->secret; }

// HMAC-SHA256 over "socketId:channel" with the secret as key, for example over
// "123456.1:private-a". The result is the app key, a colon and the digest in hex, which
// subscribing compares as a whole.
QString RealtimeServer::sign(const QString& socketId, const QString& channel) const {
    const QByteArray mac = QMessageAuthenticationCode::hash((socketId + u':' + channel).toUtf8(), d->secret.toUtf8(),
                                                            QCryptographicHash::Sha256);
    return d->key + u':' + QString::fromLatin1(mac.toHex());
}

// The port is looked up at each call, so it is the real one only while the server listens.
Json RealtimeServer::configBody(bool enabled) const {
    return Json{{"data",
                 {{"enabled", enabled},
                  {"user_notifications", enabled},
                  {"key", str(d->key)},
                  {"host", "127.0.0.1"},
                  {"scheme", "http"},
                  {"port", port()},
                  {"server_time", "2026-01-01T00:00:00Z"}}}};
}

void RealtimeServer::installRoutes(FakeServer& http) {
    // The routes may live on in the HTTP server after this object is gone; they then answer 503.
    QPointer<RealtimeServer> self(this);
    http.handle("GET", QString::fromLatin1(realtimeConfigPath),
                [self](const Request&) { return self ? Reply::json(200, self->configBody()) : Reply::empty(503); });
    const QString endpoints[] = {u"api/mobile/ai-support/broadcasting/auth"_s,
                                 u"api/mobile/shop-chats/broadcasting/auth"_s,
                                 u"api/mobile/notifications/broadcasting/auth"_s};
    for (const QString& endpoint : endpoints) {
        http.handle("POST", endpoint, [self, endpoint](const Request& request) {
            if (!self) return Reply::empty(503);
            const QByteArray authorization = request.header("Authorization");
            // "Bearer " is seven characters, so a longer header is needed for there to be a token
            // at all.
            const bool signedIn = self->d->bearerCheck
                                      ? self->d->bearerCheck(request)
                                      : authorization.startsWith("Bearer ") && authorization.size() > 7;
            if (!signedIn) return Reply::json(401, Json{{"message", "Unauthenticated."}});
            const Json body = request.json();
            const QString socketId = textOf(body, "socket_id");
            const QString channel = textOf(body, "channel_name");
            const std::optional<QString> owner = authEndpointFor(channel);
            // A channel is signed only by the endpoint it belongs to. Both paths are normalised
            // first, so the "mobile" form and the short one count as equal. The channel check
            // comes last and sees only requests that passed the rest.
            if (socketId.isEmpty() || !owner ||
                FakeServer::normalisedPath(*owner) != FakeServer::normalisedPath(endpoint) ||
                self->d->refusedAuth.contains(channel) ||
                (self->d->channelCheck && !self->d->channelCheck(request, channel)))
                return Reply::json(403, Json{{"message", "This action is unauthorized."}});
            return Reply::json(200, Json{{"auth", str(self->sign(socketId, channel))}});
        });
    }
}

void RealtimeServer::setBearerCheck(std::function<bool(const Request&)> check) { d->bearerCheck = std::move(check); }
void RealtimeServer::setChannelCheck(std::function<bool(const Request&, const QString&)> check) {
    d->channelCheck = std::move(check);
}
void RealtimeServer::setSilent(bool silent) { d->silent = silent; }
void RealtimeServer::setActivityTimeoutSeconds(int seconds) { d->activityTimeout = seconds; }
void RealtimeServer::setAnswerPings(bool answer) { d->answerPings = answer; }

void RealtimeServer::refuseChannel(const QString& channel, bool refuse) {
    if (refuse)
        d->refused.insert(channel);
    else
        d->refused.remove(channel);
}
void RealtimeServer::ignoreChannel(const QString& channel, bool ignore) {
    if (ignore)
        d->ignored.insert(channel);
    else
        d->ignored.remove(channel);
}
void RealtimeServer::refuseAuth(const QString& channel, bool refuse) {
    if (refuse)
        d->refusedAuth.insert(channel);
    else
        d->refusedAuth.remove(channel);
}

int RealtimeServer::push(const QString& channel, const QString& event, const Json& data) {
    // Dumped twice on purpose: the object {"a":1} becomes a JSON string with that text inside, the
    // form in which clients expect event data.
    return pushRaw(channel, event, QByteArray::fromStdString(Json(data.dump()).dump()));
}

// Places dataJson in the frame as it is, so a caller can also send data that push could not
// produce. Returns the number of connections addressed, not of frames.
int RealtimeServer::pushRaw(const QString& channel, const QString& event, const QByteArray& dataJson) {
    QByteArray frame = R"({"event":)" + QByteArray::fromStdString(Json(str(event)).dump()) + R"(,"channel":)" +
                       QByteArray::fromStdString(Json(str(channel)).dump()) + R"(,"data":)" + dataJson;
    // Used up by this event even if no padding is added. The filler brings the frame to the wanted
    // size before its own 14 bytes of syntax: a pad of 1000 gives 1014 bytes.
    if (const qsizetype pad = std::exchange(d->padNext, 0); pad > frame.size())
        frame += R"(,"padding":")" + QByteArray(pad - frame.size(), 'x') + '"';
    frame += '}';
    // Cuts off all connections, whatever the channel, and the event reaches nobody.
    if (std::exchange(d->dropNext, false)) {
        dropAll();
        return 0;
    }
    const QString text = QString::fromUtf8(frame);
    int sent = 0;
    for (const auto& c : std::as_const(d->connections)) {
        if (!c->socket || c->muted || !c->channels.contains(channel)) continue;
        for (int copy = d->duplicate ? 2 : 1; copy > 0; --copy) {
            if (d->holding)
                d->held.append(Impl::Held{c->socket, text});
            else
                c->socket->sendTextMessage(text);
        }
        // Counted once per connection, even when the event is doubled or only held back.
        ++sent;
    }
    return sent;
}

// Goes to unmuted connections whatever they subscribed to, past the switches for holding,
// doubling, padding and dropping.
void RealtimeServer::broadcast(const Json& frame) {
    for (const auto& c : std::as_const(d->connections))
        if (!c->muted) Impl::sendFrame(c->socket, frame);
}

void RealtimeServer::setDuplicateEvents(bool duplicate) { d->duplicate = duplicate; }
// Turning this off does not send what was held; that takes releaseHeld.
void RealtimeServer::holdEvents(bool hold) { d->holding = hold; }

// Empties the store first, then sends in order of arrival or reversed. Frames whose socket is gone
// are skipped and not counted, while the two copies of a doubled event count as two.
int RealtimeServer::releaseHeld(bool newestFirst) {
    QList<Impl::Held> held = std::exchange(d->held, {});
    if (newestFirst) std::reverse(held.begin(), held.end());
    int sent = 0;
    for (const Impl::Held& h : held) {
        if (!h.socket) continue;
        h.socket->sendTextMessage(h.frame);
        ++sent;
    }
    return sent;
}

void RealtimeServer::dropDuringNextEvent() { d->dropNext = true; }

// Touches only the connections open now, so a client that reconnects is served normally.
void RealtimeServer::muteOpenConnections() {
    for (const auto& c : std::as_const(d->connections)) c->muted = true;
}

void RealtimeServer::padNextEvent(qsizetype bytes) { d->padNext = bytes; }

void RealtimeServer::dropAll() {
    // Aborting a socket can run its disconnect handler at once, and that edits the list; hence the
    // loop over a copy and the list cleared beforehand.
    const auto connections = d->connections;
    d->connections.clear();
    for (const auto& c : connections)
        if (c->socket) c->socket->abort();
}

// Ends with a proper close frame carrying code and reason, where dropAll just cuts the line.
// Connections leave the list as their sockets report the disconnect.
void RealtimeServer::closeAll(int code, const QString& reason) {
    const auto connections = d->connections;
    for (const auto& c : connections)
        if (c->socket) c->socket->close(QWebSocketProtocol::CloseCode(code), reason);
}

int RealtimeServer::openConnections() const { return int(d->connections.size()); }
int RealtimeServer::acceptedConnections() const { return d->accepted; }
int RealtimeServer::silentConnections() const {
    return int(
        std::count_if(d->connections.cbegin(), d->connections.cend(), [](const auto& c) { return !c->established; }));
}
QList<QUrl> RealtimeServer::connectionUrls() const { return d->urls; }

QSet<QString> RealtimeServer::subscribedChannels() const {
    QSet<QString> all;
    for (const auto& c : d->connections) all.unite(c->channels);
    return all;
}

QList<RealtimeServer::Frame> RealtimeServer::frames() const { return d->frames; }

// An empty channel counts the event on every channel, including frames that name none.
int RealtimeServer::count(const QString& event, const QString& channel) const {
    return int(std::count_if(d->frames.begin(), d->frames.end(), [&](const Frame& f) {
        return f.event == event && (channel.isEmpty() || f.channel == channel);
    }));
}

void RealtimeServer::clearFrames() { d->frames.clear(); }

}  // namespace devserver
