/*
 * Asks again for a seller's permissions and invalidates capabilitiesProvider when they differ from
 * the rights in force. The provider at the end creates and starts the watcher; the timer, a focus
 * gain and the channel's last callback lead through startCheck to check, while a matching notice
 * invalidates directly. busy_ keeps checks from overlapping, and disposed_ stops late callbacks
 * and answers from acting. The watcher must be owned by a shared_ptr before start, as checks and
 * socket callbacks take their pointers from it.
 */
#include "core/permissions/permissions_watcher.h"

#include "core/network/api_client_provider.h"
#include "core/permissions/capabilities.h"
#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/models/json_read.h"

#include <QtCore/QDebug>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

PermissionsWatcher::PermissionsWatcher(ProviderContainer& container, qint64 userId, qint64 shopId)
    : container_(container), userId_(userId), shopId_(shopId) {}

PermissionsWatcher::~PermissionsWatcher() { dispose(); }

QString PermissionsWatcher::channelFor(qint64 userId) {
    return u"private-user-notifications."_s + QString::number(userId);
}

void PermissionsWatcher::start(std::shared_ptr<RealtimeService> realtime) {
    if (disposed_) return;
    timer_ = container_.clock().every(periodMs, this, [this] { startCheck(); });
    // The cast gives null when the application has no GUI, and then the focus trigger is left out.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        focus_ = connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            // Qt passes null when focus leaves the program's windows, which is no reason to check.
            if (window) onWindowFocus();
        });
    listenSocket(std::move(realtime));
}

// Runs again from the destructor after the provider's own call, so its steps must bear repeating.
void PermissionsWatcher::dispose() {
    disposed_ = true;
    timer_.cancel();
    subscription_.dispose();
    QObject::disconnect(focus_);
}

void PermissionsWatcher::onWindowFocus() { startCheck(); }

void PermissionsWatcher::startCheck() {
    if (busy_ || disposed_) return;
    // The running check holds the watcher, so the provider may drop it meanwhile.
    auto self = shared_from_this();
    // The watcher is a parameter, not a capture: the coroutine frame keeps its parameters, while
    // captures would end with the lambda.
    auto run = [](std::shared_ptr<PermissionsWatcher> w) -> QCoro::Task<void> { co_await w->check(); };
    spawn(run(std::move(self)), this);
}

void PermissionsWatcher::listenSocket(std::shared_ptr<RealtimeService> service) {
    if (!service) return;
    // The callbacks hold weak pointers so that a subscription does not keep its own watcher alive.
    std::weak_ptr<PermissionsWatcher> weak = weak_from_this();
    QPointer<RealtimeService> target(service.get());
    service->config([weak, target](const ApiResult<RealtimeConnectionConfig>& config) {
        auto self = weak.lock();
        // Without settings the timer and the focus still check.
        if (!self || self->disposed_ || !target || config.isFailure() || !config.data().userNotifications) return;
        self->subscription_ = target->subscribe(
            channelFor(self->userId_), config.data(), QString::fromLatin1(noticeEvent),
            [weak](const Json& payload) {
                if (auto w = weak.lock()) w->onRealtimeEvent(payload);
            },
            {}, {},
            [weak] {
                // A notice may have gone by: ask the service.
                if (auto w = weak.lock()) w->startCheck();
            });
    });
}

void PermissionsWatcher::onRealtimeEvent(const Json& payload) {
    if (disposed_ || !payload.is_object()) return;
    const auto type = payload.find("type");
    if (type == payload.end() || !type->is_string() || type->get<std::string>() != noticeType) return;
    const auto shop = payload.find("shop_id");
    // A missing or null shop_id counts as meant for this shop. Otherwise it is compared as text,
    // so for shop 3 both 3 and "3" pass and 5 is dropped.
    if (shop != payload.end() && !shop->is_null()) {
        const std::optional<QString> named = jsonread::toText(*shop);
        if (!named || *named != QString::number(shopId_)) return;
    }
    container_.invalidate(capabilitiesProvider);
}

QCoro::Task<void> PermissionsWatcher::check() {
    if (busy_ || disposed_) co_return;
    busy_ = true;
    auto self = shared_from_this();
    try {
        const AsyncValue<Capabilities> caps = container_.read(capabilitiesProvider);
        const Capabilities* inForce = caps.valueIf();
        // During a load or a shop switch the capabilities may be absent or belong to another shop;
        // comparing against them would be meaningless, so no request is made.
        if (inForce && !inForce->isOwner && inForce->shopId == shopId_) {
            const SellerPermissions before = inForce->permissions;
            ApiClient& api = container_.read(apiClientProvider);
            const ApiResult<SellerPermissions> fetched = co_await fetchSellerPermissions(api, shopId_);
            // Tested again because the watcher may have been disposed during the wait, for example
            // by a shop switch.
            if (!disposed_ && fetched.isSuccess() && fetched.data().toJson() != before.toJson())
                container_.invalidate(capabilitiesProvider);
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << u"Permissions check failed: "_s + QString::fromUtf8(e.what());
    }
    // Reached after a failed request or a caught exception too; otherwise later checks would be
    // refused.
    busy_ = false;
}

namespace {
// Keeps "not loaded" apart from "not an owner": the provider compares with false, so an empty
// result creates no watcher.
std::optional<bool> loadedOwnerFlag(const AsyncValue<Capabilities>& caps) {
    const Capabilities* c = caps.valueIf();
    return c ? std::optional<bool>(c->isOwner) : std::nullopt;
}
}  // namespace

const Provider<std::shared_ptr<PermissionsWatcher>> permissionsWatcherProvider([](Ref ref) {
    const auto [signedIn, userId] = ref.watch(sessionProvider.select(&Session::signedInUser));
    const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
    const std::optional<bool> owner = ref.watch(capabilitiesProvider.select(&loadedOwnerFlag));
    if (!signedIn || userId == 0 || !shopId || owner != false) return std::shared_ptr<PermissionsWatcher>();
    auto watcher = std::make_shared<PermissionsWatcher>(ref.container(), userId, *shopId);
    watcher->start(ref.read(realtimeServiceProvider));
    // A running check may still hold the watcher, so dropping the provider's pointer would not be
    // enough to stop it.
    ref.onDispose([watcher] { watcher->dispose(); });
    return watcher;
});
