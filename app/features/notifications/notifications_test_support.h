/*
 * Provides JSON builders for the service's replies and a rig that starts the program over the fake
 * service. The constructor does everything in order, from overrides to start to sign-in, so a test
 * gets a running program and only has to script replies.
 */
#pragma once
// The rig of the notifications tests: the fake service and a run of the program over it.
#include "core/shop/shop_test_support.h"
#include "features/notifications/notifications_controller.h"

#include "shared/models/json_io.h"

namespace notificationstest {

using testkit::Reply;

inline const QString feedRoute = QStringLiteral("api/mobile/notifications/get-all");
inline const QString countRoute = QStringLiteral("api/mobile/notifications/get-all-count");
inline const QString seenRoute = QStringLiteral("api/mobile/notifications/{user}/{id}/change-show");

inline Json item(qint64 id, bool seen = false, const char* type = "debt_reminder", const char* title = "Ali") {
    Json n{{"id", id}, {"is_show", seen}, {"title", title}, {"body", "Qarz eslatmasi"}};
    // A null type is written as an explicit JSON null, so the key is present either way.
    n["type"] = type ? Json(type) : Json(nullptr);
    return n;
}

inline Json feed(Json items, std::optional<int> retention = std::nullopt) {
    Json body{{"data", std::move(items)}};
    // Without a retention the key is left out, not set to null.
    if (retention) body["retention_days"] = *retention;
    return body;
}

struct Rig : shoptest::Rig {
    // The base is told not to start, because the overrides and the realtime part have to be in
    // place before start() runs.
    explicit Rig(bool demo = false, bool signedIn = true, std::vector<Override> more = {}, bool realtime = false)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = realtime, .start = false}) {
        extraOverrides = std::move(more);
        if (realtime) (void)service.realtime();
        start();
        // The user id is 7, or 1 in demo mode; expected request paths rely on it.
        if (signedIn) signIn(demo ? 1 : 7);
    }
    notifications::NotificationsRepository& repo() {
        return container().read(notifications::notificationsRepositoryProvider);
    }
    void replyFeed(Json body) { service.reply("GET", feedRoute, Reply::json(200, std::move(body))); }
    // The read number is derived so that the three always agree: 5 in all with 2 unread gives 3
    // read.
    void replyCount(int all, int unread) {
        service.reply("GET", countRoute,
                      Reply::json(200, Json{{"all", all}, {"read", all - unread}, {"unread", unread}}));
    }
};

}  // namespace notificationstest
