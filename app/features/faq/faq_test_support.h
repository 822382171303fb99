/*
 * Scripts the fake service's FAQ endpoints and builds the entries they answer with. A test scripts
 * the list and the details first, then opens the page or reads a provider, and calls settle()
 * before it checks what came of it.
 */
#pragma once
// The FAQ tests' rig: the fake service, scripted, a window for the page and a signed-in run.
#include "core/shop/shop_test_support.h"
#include "features/faq/faq_controller.h"
#include "shared/widgets/widget_test_support.h"

#include "shared/models/json_io.h"

namespace faqtest {

inline const QString listRoute = QStringLiteral("api/mobile/faqs");
inline const QString detailRoute = QStringLiteral("api/mobile/faqs/{id}");
inline const QString viewRoute = QStringLiteral("api/mobile/faqs/{id}/increase-mobile-view-count");

inline Json faqJson(std::optional<qint64> id, const char* question, const char* answer = "A", qint64 views = 0) {
    Json j{{"question", question}, {"answer", answer}, {"mobile_view_count", views}, {"language", "ru"}, {"order", 1}};
    // The id is always present, as null when none is given, so the case of an entry without an id
    // can be tested.
    j["id"] = id ? Json(*id) : Json(nullptr);
    return j;
}

struct Rig : shoptest::Rig {
    Rig() : shoptest::Rig(shoptest::RigOptions{.realtime = false}) {}
    void scriptList(Json items) {
        service.reply("GET", listRoute, testkit::Reply::json(200, Json{{"data", std::move(items)}}));
    }
    void scriptDetails() {
        // Answers for whatever id the path ends with: ".../faqs/7" gives entry 7 with the text
        // "Question 7", so a test can see which entry was loaded.
        service.handle("GET", detailRoute, [](const devserver::Request& r) {
            const QString id = r.path.section(u'/', -1);
            const std::string text = "Question " + id.toStdString();
            return devserver::Reply::json(200, Json{{"data", faqJson(id.toLongLong(), text.c_str(), "Answer")}});
        });
        // Loading a detail also counts a view, so that request needs an answer too.
        service.reply("POST", viewRoute, testkit::Reply::json(200, Json{{"success", true}}));
    }
    // Waits for the real work in flight to finish first, then lets the run settle on its results.
    void settle() {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; }, 0);
        tc->settle();
    }
};

}  // namespace faqtest
