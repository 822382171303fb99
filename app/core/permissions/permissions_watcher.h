#pragma once
// Keeps a seller's rights fresh while the program runs: asks the service for the seller's
// permissions every 60 s and whenever the window gains focus, and reacts at once to the
// realtime notice that they changed. Rights that differ from the ones in force invalidate
// capabilitiesProvider. Owners are never watched.
#include "core/realtime/realtime_service.h"
#include "core/state/provider.h"
#include "core/time/clock.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <memory>

class ProviderContainer;
class QWindow;

class PermissionsWatcher : public QObject, public std::enable_shared_from_this<PermissionsWatcher> {
    Q_OBJECT
public:
    static constexpr qint64 periodMs = 60'000;
    static constexpr const char* noticeEvent = "notification.created";
    static constexpr const char* noticeType = "shop_permissions_updated";

    PermissionsWatcher(ProviderContainer& container, qint64 userId, qint64 shopId);
    ~PermissionsWatcher() override;

    static QString channelFor(qint64 userId);

    qint64 userId() const { return userId_; }
    qint64 shopId() const { return shopId_; }
    bool isBusy() const { return busy_; }
    bool isDisposed() const { return disposed_; }
    bool isListening() const { return subscription_.active(); }

    // The timer, the focus listener and the realtime notice (when the user's service is given).
    void start(std::shared_ptr<RealtimeService> realtime);
    void dispose();

    void onWindowFocus();
    void onRealtimeEvent(const Json& payload);
    // Compares the service's permissions with the ones in force; a call while one runs is dropped.
    QCoro::Task<void> check();

private:
    void listenSocket(std::shared_ptr<RealtimeService> service);
    void startCheck();

    ProviderContainer& container_;
    qint64 userId_;
    qint64 shopId_;
    Timer timer_;
    RealtimeSubscription subscription_;
    QMetaObject::Connection focus_;
    bool busy_ = false;
    bool disposed_ = false;
};

// A watcher while a seller (isOwner exactly false) is signed in with a selected shop; else null.
extern const Provider<std::shared_ptr<PermissionsWatcher>> permissionsWatcherProvider;
