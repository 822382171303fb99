/*
 * Runs one WebSocket conversation with a Pusher-protocol server and turns it into callbacks.
 * connectTo opens the socket, and the handshake frame handled in onText supplies the socket id,
 * which is what makes isConnected true and lets subscribe work. Later frames are routed by event
 * name in onText, and traffic from the server keeps the ping timers from firing. Trouble with the
 * connection ends in fail, which reports once and ignores later frames; trouble with one channel
 * ends in failChannel, which drops that channel and leaves the connection running.
 */
#include "core/realtime/realtime_transport.h"

#include "core/network/request_client.h"
#include "core/state/spawn.h"
#include "shared/models/json_read.h"

#include <QtCore/QUrlQuery>
#include <QtWebSockets/QWebSocket>

#include "shared/models/json_io.h"
#include "shared/models/json_parse.h"

using namespace Qt::StringLiterals;

namespace {
// A missing key and a value that is not a string both give an empty string, so callers test
// isEmpty() and never meet a type error.
QString textOf(const Json& frame, const char* key) {
    auto it = frame.find(key);
    return it != frame.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Only an integer counts: 4200 is read, but "4200" as text or 4200.5 gives nothing. An error frame
// without a channel is then only logged by onText.
std::optional<int> codeOf(const Json& data) {
    if (!data.is_object()) return std::nullopt;
    auto it = data.find("code");
    if (it == data.end() || !it->is_number_integer()) return std::nullopt;
    return jsonread::fitting<int>(jsonread::toInt(*it));
}
}  // namespace

RealtimeTransport::RealtimeTransport(Clock& clock, Authorize authorize, QObject* parent)
    : QObject(parent), clock_(clock), authorize_(std::move(authorize)) {}

RealtimeTransport::~RealtimeTransport() { dispose(); }

QUrl RealtimeTransport::urlFor(const RealtimeConnectionConfig& config) {
    QUrl url;
    url.setScheme(config.socketScheme());
    url.setHost(config.host);
    url.setPort(config.port);
    url.setPath(u"/app/"_s + config.key);
    QUrlQuery query;
    query.addQueryItem(u"protocol"_s, u"7"_s);
    query.addQueryItem(u"client"_s, QString::fromLatin1(clientName));
    query.addQueryItem(u"version"_s, QString::fromLatin1(clientVersion));
    query.addQueryItem(u"flash"_s, u"false"_s);
    url.setQuery(query);
    return url;
}

// Both ends of each range belong to it. An ordinary close code such as 1000 gives nothing, and the
// callers differ on that: onClosed falls back to backoff, while onText leaves the connection up.
std::optional<RealtimeTransport::Recovery> RealtimeTransport::recoveryForCode(int code) {
    if (code >= 4000 && code <= 4099) return Recovery::never;
    if (code >= 4100 && code <= 4199) return Recovery::backoff;
    if (code >= 4200 && code <= 4299) return Recovery::immediately;
    return std::nullopt;
}

void RealtimeTransport::connectTo(const RealtimeConnectionConfig& config, Callbacks callbacks) {
    // socket_ stays set after a failure, so a second call on the same object is ignored along with
    // its callbacks. A reconnect needs a new transport.
    if (disposed_ || socket_) return;
    callbacks_ = std::move(callbacks);
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    // Refused while it arrives, so a runaway message is never held whole.
    socket->setMaxAllowedIncomingFrameSize(quint64(RequestClient::maxRealtimeMessageBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(RequestClient::maxRealtimeMessageBytes));
    // Connected before open(), so an error raised while opening already reaches fail().
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeTransport::onText);
    connect(socket, &QWebSocket::disconnected, this, &RealtimeTransport::onClosed);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                fail(u"Realtime connection error: "_s + (socket_ ? socket_->errorString() : QString()),
                     Recovery::backoff);
            });
    // Held until the handshake completes or until fail() or dispose() ends the attempt; a new way
    // out of connecting must release it too.
    connecting_ = clock_.realWork();
    // Covers the wait for the handshake frame, not just the opening of the socket. A server that
    // accepts the socket but then stays silent still fails after 15 seconds.
    connectTimer_ =
        clock_.after(connectTimeoutMs, this, [this] { fail(u"Realtime connection timed out"_s, Recovery::backoff); });
    const QUrl url = urlFor(config);
    if (!url.isValid() || config.host.isEmpty()) {
        // Reported from the loop, never inside the caller's own code.
        QMetaObject::invokeMethod(
            this, [this] { fail(u"Realtime address is not valid"_s, Recovery::backoff); }, Qt::QueuedConnection);
        return;
    }
    socket_->open(url);
}

void RealtimeTransport::subscribe(const QString& channel) {
    if (disposed_ || !isConnected() || channels_.count(channel)) return;
    Channel& state = channels_[channel];
    // Tells this try from a later one for the same name. If "private-a" is subscribed as attempt
    // 1, dropped, and subscribed again as attempt 2, the late authorization for 1 finds 2 in the
    // map and is ignored.
    state.attempt = nextAttempt_++;
    const quint64 attempt = state.attempt;
    // One limit for both the authorization and the server's answer; it is cancelled when the
    // subscription is confirmed.
    state.timer = clock_.after(subscribeTimeoutMs, this,
                               [this, channel] { failChannel(channel, u"Realtime subscription timed out"_s); });
    // Other channels skip authorize_ and pass an empty auth, which sendSubscribe leaves out of the
    // frame.
    if (!channel.startsWith(u"private-"_s)) {
        sendSubscribe(channel, QString());
        return;
    }
    QCoro::Task<ApiResult<QString>> auth = authorize_(socketId_, channel);
    auto answered = [this, channel, attempt](ApiResult<QString> result) {
        // Looked up again by name, since the entry may have been erased while the authorization
        // was pending.
        auto it = channels_.find(channel);
        if (disposed_ || it == channels_.end() || it->second.attempt != attempt) return;
        if (!result.isSuccess()) {
            failChannel(channel, result.failure().message);
            return;
        }
        sendSubscribe(channel, result.data());
    };
    spawn(std::move(auth), this, answered);
}

void RealtimeTransport::unsubscribe(const QString& channel) {
    // The entry goes first, so events still on their way for this channel are dropped in onText
    // before the server has acted on the frame.
    if (channels_.erase(channel) > 0 && isConnected() && !disposed_)
        send(Json{{"event", "pusher:unsubscribe"}, {"data", {{"channel", channel.toStdString()}}}});
}

void RealtimeTransport::dispose() {
    if (disposed_) return;
    // Set before the cleanup, so a queued call or a late authorization that still runs returns at
    // its own disposed_ check.
    disposed_ = true;
    connectTimer_.cancel();
    connecting_.release();
    activityTimer_.cancel();
    pongTimer_.cancel();
    channels_.clear();
    // A callback may itself call dispose(). That is why callers copy the function out of
    // callbacks_ before calling it: clearing it here would otherwise destroy the function while it
    // runs.
    callbacks_ = {};
    if (QWebSocket* socket = socket_.data()) {
        socket_.clear();
        socket->disconnect(this);
        // Its signals are cut first, so closing never calls back into the caller.
        socket->close();
        // dispose() can be reached from inside one of this socket's own signals, so the deletion
        // waits for the event loop.
        socket->deleteLater();
    }
}

void RealtimeTransport::send(const Json& frame) {
    if (socket_) socket_->sendTextMessage(QString::fromStdString(frame.dump()));
}

void RealtimeTransport::sendSubscribe(const QString& channel, const QString& auth) {
    Json data = {{"channel", channel.toStdString()}};
    if (!auth.isEmpty()) data["auth"] = auth.toStdString();
    send(Json{{"event", "pusher:subscribe"}, {"data", data}});
}

// Starts the silence count afresh and drops a pending wait for a pong, so other traffic answers a
// ping as well as pusher:pong does. With the defaults, a silent server is pinged after 120 seconds
// and the connection fails 30 seconds later, at 150.
void RealtimeTransport::restartActivityTimer() {
    pongTimer_.cancel();
    activityTimer_ = clock_.after(activityTimeoutMs_, this, [this] {
        send(Json{{"event", "pusher:ping"}, {"data", Json::object()}});
        pongTimer_ = clock_.after(pongTimeoutMs, this,
                                  [this] { fail(u"Realtime server did not answer a ping"_s, Recovery::backoff); });
    });
}

void RealtimeTransport::onText(const QString& text) {
    if (disposed_ || failed_) return;
    // A UTF-16 unit takes at least one byte of UTF-8, so the cheap count rules out most first.
    constexpr qint64 limit = RequestClient::maxRealtimeEventBytes;
    QByteArray utf8;
    if (qint64(text.size()) <= limit) utf8 = text.toUtf8();
    if (qint64(text.size()) > limit || qint64(utf8.size()) > limit) {
        qDebug().noquote() << u"Realtime frame dropped unread: over %1 bytes"_s.arg(limit);
        // Even a dropped frame shows that the server is alive.
        if (isConnected()) restartActivityTimer();
        if (auto lost = callbacks_.eventsLost) lost();
        return;
    }
    const Json frame = parseJson(std::string_view(utf8.constData(), size_t(utf8.size()))).value_or(Json());
    if (!frame.is_object()) {
        qDebug().noquote() << "Realtime frame ignored: not a JSON object";
        return;
    }
    const QString event = textOf(frame, "event");
    const QString channel = textOf(frame, "channel");
    Json data = frame.contains("data") ? decodeRealtimePayload(frame["data"]) : Json();
    // Before the handshake only the connect timer is in charge.
    if (isConnected()) restartActivityTimer();

    if (event == u"pusher:connection_established"_s) {
        // A repeated handshake changes nothing: the first id stays, because channels were
        // authorized with it.
        if (isConnected()) return;
        const QString id = data.is_object() ? textOf(data, "socket_id") : QString();
        if (id.isEmpty()) {
            fail(u"Realtime handshake without a socket id"_s, Recovery::backoff);
            return;
        }
        if (data.is_object() && data.contains("activity_timeout") && data["activity_timeout"].is_number()) {
            const double seconds = data["activity_timeout"].get<double>();
            // The server can shorten the wait but not stretch it past the default: 30 gives 30,000
            // ms, 300 is cut to 120,000 ms, and 0.5 or 7200 is ignored.
            if (seconds >= 1 && seconds <= 3600)
                activityTimeoutMs_ = std::min<qint64>(qint64(seconds * 1000), defaultActivityTimeoutMs);
        }
        // Makes isConnected() true, so it must come before the connected callback, which may
        // subscribe at once.
        socketId_ = id;
        connectTimer_.cancel();
        connecting_.release();
        restartActivityTimer();
        if (auto cb = callbacks_.connected) cb();
        return;
    }
    if (event == u"pusher:ping"_s) {
        send(Json{{"event", "pusher:pong"}, {"data", Json::object()}});
        return;
    }
    if (event == u"pusher:pong"_s) return;
    if (event == u"pusher:error"_s || event == u"pusher:subscription_error"_s ||
        event == u"pusher_internal:subscription_error"_s) {
        const QString message = data.is_object() ? textOf(data, "message") : QString();
        const QString detail = message.isEmpty() && data.is_object() ? textOf(data, "error") : message;
        // A channel name confines the failure to that channel. Without one the code decides: 4201
        // fails the connection with immediate recovery, while 4301 or no code is only logged.
        if (!channel.isEmpty()) {
            failChannel(channel, detail.isEmpty() ? u"Realtime subscription refused"_s : detail);
            return;
        }
        const std::optional<int> code = codeOf(data);
        const std::optional<Recovery> recovery = code ? recoveryForCode(*code) : std::nullopt;
        if (recovery)
            fail(u"Realtime server error %1: %2"_s.arg(*code).arg(detail), *recovery);
        else
            qDebug().noquote() << "Realtime server error:" << detail;
        return;
    }
    if (event == u"pusher_internal:subscription_succeeded"_s) {
        auto it = channels_.find(channel);
        // Skips a confirmation for a channel dropped meanwhile, and a repeated one.
        if (it == channels_.end() || it->second.subscribed) return;
        it->second.subscribed = true;
        it->second.timer.cancel();
        if (auto cb = callbacks_.subscribed) cb(channel);
        return;
    }
    // The whole "pusher" prefix is reserved for the protocol: an application event named that way
    // would not be delivered.
    if (event.startsWith(u"pusher"_s) || channel.isEmpty()) return;
    auto it = channels_.find(channel);
    // Events that come before the confirmation are dropped too.
    if (it == channels_.end() || !it->second.subscribed) return;
    if (auto cb = callbacks_.event) cb(channel, event, data);
}

void RealtimeTransport::onClosed() {
    if (disposed_ || !socket_) return;
    const int code = socket_->closeCode();
    if (code == QWebSocketProtocol::CloseCodeTooMuchData)
        qDebug().noquote() << u"Realtime message refused: over %1 bytes, the socket closes"_s.arg(
            RequestClient::maxRealtimeMessageBytes);
    const std::optional<Recovery> recovery = recoveryForCode(code);
    fail(u"Realtime connection closed (%1)"_s.arg(code), recovery.value_or(Recovery::backoff));
}

void RealtimeTransport::fail(const QString& message, Recovery recovery) {
    // The first failure wins. A socket error followed by the disconnected signal gives one report,
    // with the recovery of the first.
    if (disposed_ || failed_) return;
    failed_ = true;
    connectTimer_.cancel();
    connecting_.release();
    activityTimer_.cancel();
    pongTimer_.cancel();
    // Without this, channels still waiting would keep timers running after the connection has
    // failed. The entries themselves stay until dispose() or unsubscribe().
    for (auto& [name, c] : channels_) c.timer.cancel();
    if (auto failed = callbacks_.failed) failed(message, recovery);
}

void RealtimeTransport::failChannel(const QString& channel, const QString& message) {
    if (disposed_ || failed_ || !channels_.count(channel)) return;
    // Dropped before the callback, so the caller can subscribe to the same channel again from
    // inside it; with the entry still held, subscribe() would do nothing.
    unsubscribe(channel);
    if (auto failed = callbacks_.channelFailed) failed(channel, message);
}
