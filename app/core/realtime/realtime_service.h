#pragma once
// The one realtime connection of the signed-in user. Features subscribe a listener to one event
// of one channel; the service holds a channel while it has listeners (one subscription however
// many listen), connects only while someone listens and the server enables realtime, and
// recovers on its own: a failed connection is retried after min(2^n, 30) s plus up to 499 ms,
// and a channel that fails (refused, unauthorised, unanswered) is retried on the same schedule
// by itself, without disturbing the connection or the other channels. Every third failed
// connection in a row reads the configuration again before the next attempt, so a realtime
// server that moved or was re-keyed while it was away is found.
//
// Events are notices, and a notice can be lost: published while the socket was down or before
// the channel was on, or dropped unread. So a listener is told to resync, to fetch what it shows
// once, each time its channel's subscription succeeds (the first time too: the view's own load
// may have gone out before it) and whenever an event may have been lost; a late listener of a
// channel already on is not, as nothing passed it by.
//
//   RealtimeSubscription s = service.subscribe(u"private-user-notifications.7"_s, u"notification.created"_s,
//       [](const Json& payload) { ... }, [] { /* subscribed */ }, [](const QString& error) { ... },
//       [] { /* fetch what the view shows */ });
#include "core/realtime/realtime_config.h"
#include "core/realtime/realtime_transport.h"
#include "core/time/clock.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ApiClient;

// Ends one listener, once: by dispose() or by going out of scope.
class RealtimeSubscription {
public:
    RealtimeSubscription() = default;
    explicit RealtimeSubscription(std::function<void()> remove) : remove_(std::move(remove)) {}
    RealtimeSubscription(RealtimeSubscription&& other) noexcept : remove_(std::exchange(other.remove_, {})) {}
    RealtimeSubscription& operator=(RealtimeSubscription&& other) noexcept {
        if (this != &other) {
            dispose();
            remove_ = std::exchange(other.remove_, {});
        }
        return *this;
    }
    RealtimeSubscription(const RealtimeSubscription&) = delete;
    RealtimeSubscription& operator=(const RealtimeSubscription&) = delete;
    ~RealtimeSubscription() { dispose(); }

    void dispose() {
        if (auto remove = std::exchange(remove_, {})) remove();
    }
    bool active() const { return bool(remove_); }

private:
    std::function<void()> remove_;
};

class RealtimeService : public QObject {
    Q_OBJECT
public:
    using EventFn = std::function<void(const Json& payload)>;
    using SubscribedFn = std::function<void()>;
    using ErrorFn = std::function<void(const QString& message)>;
    using ResyncFn = std::function<void()>;
    using ConfigFn = std::function<void(const ApiResult<RealtimeConnectionConfig>&)>;

    static constexpr qint64 stableConnectionMs = 60'000;  // connected this long: the backoff starts over
    static constexpr int maxJitterMs = 500;
    static constexpr int configRefreshEvery = 3;  // failed connections in a row

    RealtimeService(ApiClient& api, Clock& clock, qint64 userId, QObject* parent = nullptr);
    ~RealtimeService() override;

    // Loads the configuration once (a failed load is tried again by the next caller), then
    // listens. A failed load or a disposed service reaches onError and the debug line.
    RealtimeSubscription subscribe(QString channel, QString event, EventFn onEvent, SubscribedFn onSubscribed = {},
                                   ErrorFn onError = {}, ResyncFn onResync = {});
    // Listens with a configuration the caller already has.
    RealtimeSubscription subscribe(QString channel, const RealtimeConnectionConfig& config, QString event,
                                   EventFn onEvent, SubscribedFn onSubscribed = {}, ErrorFn onError = {},
                                   ResyncFn onResync = {});

    // The cached configuration, loading it when there is none; done may run before this returns.
    void config(ConfigFn done);

    // Forgets every listener (without telling them), the configuration and the backoff.
    void reset();
    // reset(), and refuses every later subscription.
    void dispose();

    qint64 userId() const { return userId_; }
    bool isConnected() const { return connected_; }
    bool isDisposed() const { return disposed_; }
    int connectionFailures() const { return failures_; }
    int channelFailures(const QString& channel) const;
    // min(2^min(n, 5), 30) s plus jitter of the clock.
    qint64 backoffMs(int failures);

    static qint64 baseBackoffMs(int failures);

private:
    struct Listener {
        QString channel;
        QString event;
        EventFn onEvent;
        SubscribedFn onSubscribed;
        ErrorFn onError;
        ResyncFn onResync;
    };
    struct ChannelState {
        bool subscribed = false;
        int failures = 0;
        Timer retry;
    };

    bool hasListener(const QString& channel) const;
    bool isSubscribed(const QString& channel) const;
    std::vector<int> listenerIds() const;
    void removeListener(int id);
    void ensureConnection();
    // The next attempt after a failure: at times with the configuration read again first.
    void reconnect();
    void disconnect();
    bool current(quint64 generation, const RealtimeTransport* transport) const;
    void onConnected(quint64 generation, RealtimeTransport* transport);
    void onFailed(quint64 generation, RealtimeTransport* transport, const QString& message,
                  RealtimeTransport::Recovery recovery);
    void onChannelSubscribed(quint64 generation, RealtimeTransport* transport, const QString& channel);
    void onChannelFailed(quint64 generation, RealtimeTransport* transport, const QString& channel,
                         const QString& message);
    void onEvent(quint64 generation, RealtimeTransport* transport, const QString& channel, const QString& event,
                 const Json& data);
    // Every listener of a subscribed channel resyncs, once.
    void onEventsLost(quint64 generation, RealtimeTransport* transport);

    ApiClient& api_;
    Clock& clock_;
    qint64 userId_;
    std::map<int, Listener> listeners_;
    std::map<QString, ChannelState> channels_;
    QPointer<RealtimeTransport> transport_;
    std::optional<RealtimeConnectionConfig> config_;
    std::optional<RealtimeConnectionConfig> loadedConfig_;
    std::vector<ConfigFn> configWaiters_;
    bool configLoading_ = false;
    quint64 configEpoch_ = 0;
    Timer reconnectTimer_;
    Timer stableTimer_;
    int nextListenerId_ = 0;
    int failures_ = 0;
    quint64 generation_ = 0;
    bool connected_ = false;
    bool immediateUsed_ = false;  // one at-once reconnect per stable period
    bool halted_ = false;         // the server said not to come back
    bool disposed_ = false;
};
