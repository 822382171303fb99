/*
 * Builds the service from the watched user id, so that a new id means a new service, and ties its
 * disposal to the provider; the client and the clock are only read while building.
 */
#include "core/realtime/realtime_provider.h"

#include "core/network/api_client_provider.h"
#include "core/state/container.h"

const Provider<std::optional<qint64>> realtimeUserProvider([](Ref) { return std::optional<qint64>(); });

const Provider<std::shared_ptr<RealtimeService>> realtimeServiceProvider([](Ref ref) {
    const std::optional<qint64> user = ref.watch(realtimeUserProvider);
    if (!user) return std::shared_ptr<RealtimeService>();
    auto service = std::make_shared<RealtimeService>(ref.read(apiClientProvider), ref.read(clockProvider), *user);
    ref.onDispose([service] { service->dispose(); });
    return service;
});
