/*
 * Loads the notification counts and reduces them to the unread number for the badge.
 * notificationCountProvider asks the service and reads the answer through
 * NotificationCount::fromJson; unreadNotificationsCountProvider watches it and maps its loading,
 * failed and loaded states to a plain int. Since the session's sign-in state is watched, a change
 * of it runs the request provider again.
 */
#include "features/notifications/notification_count.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {
int countOf(const Json& o, const char* key) {
    const qint64 n = jsonread::readInt(o, key, 0);
    return n < 0 ? 0 : static_cast<int>(std::min<qint64>(n, std::numeric_limits<int>::max()));
}
}  // namespace

NotificationCount NotificationCount::fromJson(const Json& body) {
    // The order of the tests matters: reading a missing key of a const Json is undefined. A "data"
    // that is no object leaves the body itself to be read.
    const Json& data = body.is_object() && body.contains("data") && body["data"].is_object() ? body["data"] : body;
    if (!data.is_object()) return {};
    return {countOf(data, "all"), countOf(data, "read"), countOf(data, "unread")};
}

const FutureProvider<NotificationCount> notificationCountProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<NotificationCount>> {
        const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
        if (!signedIn) co_return NotificationCount{};
        ApiClient& api = ref.read(apiClientProvider);
        auto request = [](RequestClient& c) { return c.get(u"api/mobile/notifications/get-all-count"_s); };
        co_return co_await api.call(request, &NotificationCount::fromJson);
    });

const Provider<int> unreadNotificationsCountProvider([](Ref ref) {
    const AsyncValue<NotificationCount> count = ref.watch(notificationCountProvider);
    // Tested before the value, so a failed count gives 0 whatever valueIf would return.
    if (count.hasError()) return 0;
    const NotificationCount* c = count.valueIf();
    return c ? c->unread : 0;
});
