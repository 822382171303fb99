#pragma once
// One connection to the realtime server (the Pusher Channels protocol, version 7, over a
// WebSocket), never reused once disposed. It reports what happens and decides nothing about
// recovery: the service above it chooses when to reconnect and when to retry a channel.
#include "core/network/api_result.h"
#include "core/realtime/realtime_config.h"
#include "core/time/clock.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <map>
#include <optional>

class QWebSocket;

class RealtimeTransport : public QObject {
    Q_OBJECT
public:
    // How the service should recover from a connection failure, by the server's error code.
    enum class Recovery { backoff, immediately, never };

    struct Callbacks {
        std::function<void()> connected;
        std::function<void(const QString& message, Recovery recovery)> failed;
        std::function<void(const QString& channel, const QString& event, const Json& data)> event;
        std::function<void(const QString& channel)> subscribed;
        // A failure of one channel only; the transport has already let the channel go.
        std::function<void(const QString& channel, const QString& message)> channelFailed;
        // A frame was dropped unread (too large): any channel may have missed an event.
        std::function<void()> eventsLost;
    };
    // Gives the "auth" text for a private channel on this socket.
    using Authorize = std::function<QCoro::Task<ApiResult<QString>>(QString socketId, QString channel)>;

    static constexpr qint64 connectTimeoutMs = 15'000;
    static constexpr qint64 subscribeTimeoutMs = 15'000;
    static constexpr qint64 pongTimeoutMs = 30'000;
    static constexpr qint64 defaultActivityTimeoutMs = 120'000;
    static constexpr const char* clientName = "bexlora-desktop";
    static constexpr const char* clientVersion = "1.4.55";

    RealtimeTransport(Clock& clock, Authorize authorize, QObject* parent = nullptr);
    ~RealtimeTransport() override;

    static QUrl urlFor(const RealtimeConnectionConfig& config);
    // The recovery an error code of the protocol asks for (4000-4099 never, 4100-4199 after the
    // backoff, 4200-4299 at once); nothing for other codes.
    static std::optional<Recovery> recoveryForCode(int code);

    void connectTo(const RealtimeConnectionConfig& config, Callbacks callbacks);
    // Does nothing before the connection is established or while the channel is held.
    void subscribe(const QString& channel);
    void unsubscribe(const QString& channel);
    void dispose();

    bool isConnected() const { return !socketId_.isEmpty(); }
    QString socketId() const { return socketId_; }
    bool holds(const QString& channel) const { return channels_.count(channel) > 0; }

private:
    struct Channel {
        quint64 attempt = 0;
        bool subscribed = false;
        Timer timer;
    };

    void onText(const QString& text);
    void onClosed();
    void fail(const QString& message, Recovery recovery);
    void failChannel(const QString& channel, const QString& message);
    void send(const Json& frame);
    void sendSubscribe(const QString& channel, const QString& auth);
    void restartActivityTimer();

    Clock& clock_;
    Authorize authorize_;
    Callbacks callbacks_;
    QPointer<QWebSocket> socket_;
    QString socketId_;
    qint64 activityTimeoutMs_ = defaultActivityTimeoutMs;
    std::map<QString, Channel> channels_;
    quint64 nextAttempt_ = 1;
    Timer connectTimer_;
    Clock::RealWork connecting_;  // from open() to the handshake's end
    Timer activityTimer_;
    Timer pongTimer_;
    bool failed_ = false;
    bool disposed_ = false;
};
