/*
 * Keeps one connection for many listeners and shares a channel's subscription among those that
 * name it. subscribe loads the settings if needed, records the listener and lets ensureConnection
 * open a transport; the transport's callbacks then fan out to the listeners. A generation number,
 * raised by disconnect, marks callbacks and timers of an earlier connection as stale. Failures go
 * through onFailed, which tears the connection down and plans the next attempt, while a refused
 * channel is retried alone. The callbacks may subscribe, unsubscribe or dispose, so the loops
 * check their state again as they go.
 */
#include "core/realtime/realtime_service.h"

#include "core/network/api_client.h"
#include "core/state/spawn.h"

#include <QtCore/QDebug>

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

RealtimeService::RealtimeService(ApiClient& api, Clock& clock, qint64 userId, QObject* parent)
    : QObject(parent), api_(api), clock_(clock), userId_(userId) {}

RealtimeService::~RealtimeService() { dispose(); }

// Doubles from one second and stops at 30: 0 failures give 1000 ms, 3 give 8000, and 5 or more
// give 30000, as 32 is cut to 30. The clamp also keeps the shift in range.
qint64 RealtimeService::baseBackoffMs(int failures) {
    const int exponent = std::clamp(failures, 0, 5);
    return std::min<qint64>(qint64(1) << exponent, 30) * 1000;
}

// The jitter spreads out clients that lost the same server at the same moment.
qint64 RealtimeService::backoffMs(int failures) { return baseBackoffMs(failures) + clock_.jitter(maxJitterMs); }

int RealtimeService::channelFailures(const QString& channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? 0 : it->second.failures;
}

// Answers at once, inside this call, when the settings are already loaded. Otherwise the callers
// queue up behind a single read. A failed read is not stored, so the next call asks the service
// again.
void RealtimeService::config(ConfigFn done) {
    if (loadedConfig_) {
        done(ApiResult<RealtimeConnectionConfig>(*loadedConfig_));
        return;
    }
    configWaiters_.push_back(std::move(done));
    if (configLoading_) return;
    configLoading_ = true;
    // reset raises the epoch, so an answer to a read begun before it is dropped and cannot fill
    // the new state.
    const quint64 epoch = configEpoch_;
    auto loaded = [this, epoch](ApiResult<RealtimeConnectionConfig> result) {
        if (epoch != configEpoch_) return;
        configLoading_ = false;
        if (result.isSuccess()) loadedConfig_ = result.data();
        // The queue is emptied before the waiters run, so one that calls config again does not
        // change the list being walked.
        std::vector<ConfigFn> waiters = std::exchange(configWaiters_, {});
        for (const ConfigFn& waiter : waiters) waiter(result);
    };
    spawn(loadRealtimeConfig(api_), this, loaded);
}

RealtimeSubscription RealtimeService::subscribe(QString channel, QString event, EventFn onEvent,
                                                SubscribedFn onSubscribed, ErrorFn onError, ResyncFn onResync) {
    struct Pending {
        bool cancelled = false;
        RealtimeSubscription inner;
    };
    // The settings may arrive before or after the caller lets go, so both sides share this state:
    // cancelled stops a listener that is not yet registered, inner releases one that is. With
    // cached settings inner is filled before this method returns.
    auto pending = std::make_shared<Pending>();
    auto report = [onError](const QString& message) {
        qDebug().noquote() << "Realtime config failed: " + message;
        if (onError) onError(message);
    };
    if (disposed_) {
        report(u"Realtime service is disposed"_s);
        return {};
    }
    QPointer<RealtimeService> self(this);
    config([self, pending, channel, event, onEvent, onSubscribed, onError, onResync,
            report](const ApiResult<RealtimeConnectionConfig>& result) {
        if (pending->cancelled || !self) return;
        if (!result.isSuccess()) {
            report(result.failure().message);
            return;
        }
        if (self->disposed_) {
            report(u"Realtime service is disposed"_s);
            return;
        }
        pending->inner = self->subscribe(channel, result.data(), event, onEvent, onSubscribed, onError, onResync);
    });
    return RealtimeSubscription([pending] {
        pending->cancelled = true;
        pending->inner.dispose();
    });
}

RealtimeSubscription RealtimeService::subscribe(QString channel, const RealtimeConnectionConfig& config, QString event,
                                                EventFn onEvent, SubscribedFn onSubscribed, ErrorFn onError,
                                                ResyncFn onResync) {
    if (disposed_) {
        qDebug().noquote() << "Realtime config failed: Realtime service is disposed";
        if (onError) onError(u"Realtime service is disposed"_s);
        return {};
    }
    // Other settings replace the connection but not the listeners: they stay, and their channels
    // are subscribed again once the new transport connects. This also lifts a halt, because the
    // refusal concerned the old settings.
    if (!config_ || config_->connectionIdentity() != config.connectionIdentity()) {
        disconnect();
        halted_ = false;
        failures_ = 0;
        config_ = config;
    }
    // Must be asked before the listener is stored, or the answer would always be yes and the
    // channel would not be subscribed.
    const bool channelHeld = hasListener(channel);
    const int id = nextListenerId_++;
    listeners_[id] = Listener{channel,
                              std::move(event),
                              std::move(onEvent),
                              std::move(onSubscribed),
                              std::move(onError),
                              std::move(onResync)};
    if (!channelHeld) channels_.try_emplace(channel);
    // Without a connection nothing is sent here; onConnected subscribes the channels of the
    // listeners present by then.
    if (connected_ && !channelHeld && transport_) transport_->subscribe(channel);
    if (isSubscribed(channel)) {
        // A late listener hears of the subscription too, from the loop.
        const quint64 generation = generation_;
        const RealtimeTransport* transport = transport_;
        QMetaObject::invokeMethod(
            this,
            [this, generation, transport, channel, id] {
                if (!current(generation, transport) || !connected_ || !isSubscribed(channel)) return;
                auto it = listeners_.find(id);
                // The listener may have been removed between posting and running, hence the lookup
                // by id rather than a captured callback.
                if (it == listeners_.end()) return;
                if (SubscribedFn notify = it->second.onSubscribed) notify();
            },
            Qt::QueuedConnection);
    }
    ensureConnection();
    QPointer<RealtimeService> self(this);
    return RealtimeSubscription([self, id] {
        if (self) self->removeListener(id);
    });
}

bool RealtimeService::isSubscribed(const QString& channel) const {
    auto it = channels_.find(channel);
    return it != channels_.end() && it->second.subscribed;
}

bool RealtimeService::hasListener(const QString& channel) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const auto& entry) { return entry.second.channel == channel; });
}

// A snapshot for the loops that call out: listeners_ may change under them, so they walk the ids
// and look each one up again. A listener added during a loop is not visited by it.
std::vector<int> RealtimeService::listenerIds() const {
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (const auto& entry : listeners_) ids.push_back(entry.first);
    return ids;
}

// Harmless for an id that is already gone. The channel is given up with its last listener, and the
// connection with the last listener of the service.
void RealtimeService::removeListener(int id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    const QString channel = it->second.channel;
    listeners_.erase(it);
    if (!hasListener(channel)) {
        channels_.erase(channel);
        if (connected_ && transport_) transport_->unsubscribe(channel);
    }
    if (listeners_.empty()) disconnect();
}

// May be called at any time: it does nothing while a transport exists, even one still connecting,
// or when there is no listener, no enabled configuration, or a halt.
void RealtimeService::ensureConnection() {
    if (disposed_ || halted_ || listeners_.empty() || transport_ || !config_ || !config_->enabled) return;
    reconnectTimer_.cancel();
    // The signing function captures the API client and not the service, since it needs nothing
    // else.
    auto* transport = new RealtimeTransport(
        clock_, [&api = api_](QString socketId, QString channel) { return authorizeChannel(api, socketId, channel); },
        this);
    transport_ = transport;
    // The callbacks carry this number and their transport's address, and current compares both
    // before the handlers act.
    const quint64 generation = generation_;
    RealtimeTransport::Callbacks callbacks;
    callbacks.connected = [this, generation, transport] { onConnected(generation, transport); };
    callbacks.failed = [this, generation, transport](const QString& message, RealtimeTransport::Recovery recovery) {
        onFailed(generation, transport, message, recovery);
    };
    callbacks.event = [this, generation, transport](const QString& channel, const QString& event, const Json& data) {
        onEvent(generation, transport, channel, event, data);
    };
    callbacks.subscribed = [this, generation, transport](const QString& channel) {
        onChannelSubscribed(generation, transport, channel);
    };
    callbacks.channelFailed = [this, generation, transport](const QString& channel, const QString& message) {
        onChannelFailed(generation, transport, channel, message);
    };
    callbacks.eventsLost = [this, generation, transport] { onEventsLost(generation, transport); };
    transport->connectTo(*config_, std::move(callbacks));
}

void RealtimeService::disconnect() {
    // Raised first, so that whatever the steps below set off already counts as stale.
    ++generation_;
    reconnectTimer_.cancel();
    stableTimer_.cancel();
    connected_ = false;
    for (auto& [name, c] : channels_) {
        c.subscribed = false;
        c.retry.cancel();
    }
    if (RealtimeTransport* old = transport_.data()) {
        // Forgotten before it is disposed, so that a callback from the dispose no longer matches.
        // deleteLater is needed because this can run inside a callback of that same transport.
        transport_.clear();
        old->dispose();
        old->deleteLater();
    }
}

bool RealtimeService::current(quint64 generation, const RealtimeTransport* transport) const {
    return !disposed_ && generation == generation_ && transport && transport == transport_.data();
}

void RealtimeService::onConnected(quint64 generation, RealtimeTransport* transport) {
    if (!current(generation, transport)) return;
    connected_ = true;
    // The failure count is cleared only after the connection has held for a while. A server that
    // accepts and soon drops the connection therefore still meets growing delays.
    stableTimer_ = clock_.after(stableConnectionMs, this, [this, generation, transport] {
        if (!current(generation, transport)) return;
        failures_ = 0;
        immediateUsed_ = false;
    });
    // Several listeners can share a channel, which is subscribed just once.
    QStringList seen;
    for (int id : listenerIds()) {
        if (!current(generation, transport)) return;
        auto it = listeners_.find(id);
        if (it == listeners_.end() || seen.contains(it->second.channel)) continue;
        seen.append(it->second.channel);
        transport->subscribe(it->second.channel);
    }
}

void RealtimeService::onChannelSubscribed(quint64 generation, RealtimeTransport* transport, const QString& channel) {
    if (!current(generation, transport)) return;
    auto state = channels_.find(channel);
    if (state == channels_.end()) return;
    // The state is set before the listeners are told: one that subscribes to the same channel from
    // its callback then takes the late listener's path and still gets its notice.
    state->second.failures = 0;
    state->second.subscribed = true;
    state->second.retry.cancel();
    for (int id : listenerIds()) {
        if (!current(generation, transport)) return;
        auto it = listeners_.find(id);
        if (it == listeners_.end() || it->second.channel != channel) continue;
        // Callbacks are copied before they are called, because the listener may remove itself and
        // so destroy the stored one while it runs.
        if (SubscribedFn notify = it->second.onSubscribed) notify();
        // Whatever was published before this subscription went by the listener.
        if (!current(generation, transport)) return;
        // onSubscribed may have removed this listener, so the iterator from before the call cannot
        // be used.
        it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        if (ResyncFn resync = it->second.onResync) resync();
    }
}

void RealtimeService::onEvent(quint64 generation, RealtimeTransport* transport, const QString& channel,
                              const QString& event, const Json& data) {
    if (!current(generation, transport)) return;
    for (int id : listenerIds()) {
        if (!current(generation, transport)) return;
        auto it = listeners_.find(id);
        if (it == listeners_.end() || it->second.channel != channel || it->second.event != event) continue;
        if (EventFn deliver = it->second.onEvent) deliver(data);
    }
}

void RealtimeService::onEventsLost(quint64 generation, RealtimeTransport* transport) {
    if (!current(generation, transport)) return;
    for (int id : listenerIds()) {
        if (!current(generation, transport)) return;
        auto it = listeners_.find(id);
        // Listeners of a channel not subscribed yet are passed over; they get their resync when
        // the subscription completes.
        if (it == listeners_.end() || !isSubscribed(it->second.channel)) continue;
        if (ResyncFn resync = it->second.onResync) resync();
    }
}

// Leaves the connection and the other channels alone, and tells the listeners of this channel
// before planning its retry.
void RealtimeService::onChannelFailed(quint64 generation, RealtimeTransport* transport, const QString& channel,
                                      const QString& message) {
    if (!current(generation, transport)) return;
    auto state = channels_.find(channel);
    if (state == channels_.end()) return;
    state->second.subscribed = false;
    for (int id : listenerIds()) {
        if (!current(generation, transport)) return;
        auto it = listeners_.find(id);
        if (it == listeners_.end() || it->second.channel != channel) continue;
        if (ErrorFn tell = it->second.onError) tell(message);
    }
    state = channels_.find(channel);  // a listener may have left meanwhile
    if (state == channels_.end() || !current(generation, transport)) return;
    // The count is raised after use, so the first refusal waits 1 second plus jitter and the
    // second one 2. A successful subscription sets it back to 0.
    const qint64 delay = backoffMs(state->second.failures++);
    state->second.retry = clock_.after(delay, this, [this, generation, transport, channel] {
        if (!current(generation, transport) || !connected_ || !hasListener(channel)) return;
        transport->subscribe(channel);
    });
}

void RealtimeService::onFailed(quint64 generation, RealtimeTransport* transport, const QString& message,
                               RealtimeTransport::Recovery recovery) {
    if (!current(generation, transport)) return;
    qDebug().noquote() << "Realtime connection failed:" << message;
    disconnect();
    // Taken after disconnect has raised the number. A different value later means that an error
    // callback has itself torn down or replaced the connection, and then no retry is planned here.
    const quint64 after = generation_;
    for (int id : listenerIds()) {
        if (disposed_ || generation_ != after) return;
        auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        if (ErrorFn tell = it->second.onError) tell(message);
    }
    if (disposed_ || generation_ != after || listeners_.empty()) return;
    switch (recovery) {
    // Stays halted until settings with another identity are subscribed or the service is reset;
    // further listeners with the same settings do not reopen it.
    case RealtimeTransport::Recovery::never: halted_ = true; return;
    case RealtimeTransport::Recovery::immediately:
        if (immediateUsed_) {
            // A server that keeps asking for an at-once reconnect gets the backoff instead.
            reconnectTimer_ = clock_.after(backoffMs(failures_++), this, [this] { reconnect(); });
            return;
        }
        // Allows one reconnect without delay; the flag is cleared when a connection proves stable,
        // or by reset. The zero timer still lets the failing transport's call unwind first.
        immediateUsed_ = true;
        reconnectTimer_ = clock_.after(0, this, [this] { ensureConnection(); });
        return;
    case RealtimeTransport::Recovery::backoff:
        reconnectTimer_ = clock_.after(backoffMs(failures_++), this, [this] { reconnect(); });
        return;
    }
}

// The count has already been raised by onFailed, so when it reaches a multiple of
// configRefreshEvery the settings are read anew before connecting; otherwise the known ones are
// used.
void RealtimeService::reconnect() {
    if (failures_ == 0 || failures_ % configRefreshEvery != 0) {
        ensureConnection();
        return;
    }
    // The address, port or key may have changed while the server was away: the listeners stay,
    // the connection goes to what the service names now. A failed read keeps the last one.
    loadedConfig_.reset();
    // The read takes time: if the connection was torn down meanwhile, or a new subscription has
    // already opened a transport, the answer is ignored.
    const quint64 generation = generation_;
    QPointer<RealtimeService> self(this);
    config([self, generation](const ApiResult<RealtimeConnectionConfig>& result) {
        if (!self || self->disposed_ || generation != self->generation_ || self->transport_) return;
        if (result.isSuccess()) self->config_ = result.data();
        self->ensureConnection();
    });
}

// Drops the listeners without telling them, but leaves the service usable for new subscriptions,
// unlike dispose.
void RealtimeService::reset() {
    listeners_.clear();
    channels_.clear();
    config_.reset();
    loadedConfig_.reset();
    // Together with clearing the loading flag, this lets a new read start while an old one is
    // still under way, whose answer is then discarded.
    ++configEpoch_;
    configLoading_ = false;
    configWaiters_.clear();
    failures_ = 0;
    immediateUsed_ = false;
    halted_ = false;
    disconnect();
}

// Final: later subscriptions only report an error. A second call does nothing, so the destructor
// may follow an explicit dispose.
void RealtimeService::dispose() {
    if (disposed_) return;
    reset();
    disposed_ = true;
}
