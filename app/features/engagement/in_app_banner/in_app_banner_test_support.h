/*
 * Answers the three banner routes from the start: no active banner, a dismissal that succeeds, and
 * uploads accepted in full. A test then scripts its own banner with active() and counts the loads
 * with gets().
 */
#pragma once
// The rig of the banner tests: the fake service scripted per test and a run of the program
// signed in over it, with realtime on so the host can subscribe.
#include "core/shop/shop_test_support.h"

#include "shared/models/json_io.h"

namespace inappbannertest {

inline const QString activeRoute = QStringLiteral("api/mobile/in-app-banners/active");
inline const QString dismissRoute = QStringLiteral("api/mobile/in-app-banners/{id}/dismiss");
inline const QString eventsRoute = QStringLiteral("api/mobile/in-app-banners/{id}/events");

// The only target is the deep link, and the null label makes the card use goText(). With a delay
// of 0 it can be closed at once.
inline Json bannerJson(qint64 id, bool engagement = false, int delay = 0) {
    return Json{{"id", id},
                {"title", "Savollaringiz bormi?"},
                {"cta_label", nullptr},
                {"deep_link", "bexlora://faq"},
                {"external_url", nullptr},
                {"severity", "info"},
                {"is_dismissible", true},
                {"dismiss_after_seconds", delay},
                {"ends_at", nullptr},
                {"slug", nullptr},
                {"engagement_enabled", engagement},
                {"modal", nullptr}};
}

struct Rig : shoptest::Rig {
    explicit Rig(bool realtime = false, std::vector<Override> more = {})
        : shoptest::Rig(shoptest::RigOptions{.realtime = realtime, .start = false}) {
        // The base is built with start off, so the overrides are stored before start() runs.
        extraOverrides = std::move(more);
        start();
        service.reply("GET", activeRoute, testkit::Reply::json(200, Json{{"data", nullptr}}));
        service.reply("POST", dismissRoute, testkit::Reply::json(200, Json{{"success", true}}));
        // Echoes each event_id back as accepted; a body without events gets an empty list.
        service.handle("POST", eventsRoute, [](const devserver::Request& r) {
            const Json body = r.json();
            Json ids = Json::array();
            if (body.is_object() && body.contains("events"))
                for (const Json& e : body["events"]) ids.push_back(e["event_id"]);
            return testkit::Reply::json(200, Json{{"data", {{"accepted_event_ids", ids}}}});
        });
    }

    // Replaces the reply for later loads only; a shown banner stays until the host asks again.
    // Json(nullptr) means no banner.
    void active(Json banner) {
        service.reply("GET", activeRoute, testkit::Reply::json(200, Json{{"data", std::move(banner)}}));
    }
    int gets() const { return service.count("GET", activeRoute); }
};

}  // namespace inappbannertest
