/*
 * Builds the JSON answers a fake service gives to the community pages, and a running signed-in
 * setup in which one page can be shown and watched. The PagesRig constructor does the whole
 * start-up. A test then scripts replies on rig.service, passes a page to show, and reads the
 * effects from nav, toasts and count.
 */
#pragma once
// The rig of the community pages' tests: the scripted fake service, a run signed in as user 1
// with shop 5 stored as the selected one, a recording navigator and a window with toasts.
#include "core/state/container.h"
#include "features/community/community_test_support.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtCore/QCoreApplication>

#include "shared/models/json_io.h"

namespace communitytest {

inline const QString shopRoute = QStringLiteral("api/mobile/shops/{shop}");

inline Json categoriesJson() {
    return Json{{"data", Json::array({Json{{"id", 1}, {"name", "Oziq-ovqat"}}, Json{{"id", 2}, {"name", "Kiyim"}}})}};
}
inline Json contextJson(Json latitude, Json longitude) {
    return Json{
        {"data",
         {{"id", 5}, {"name", "Demo"}, {"latitude", std::move(latitude)}, {"longitude", std::move(longitude)}}}};
}
// For n = 1 this gives the name "Biznes 1" and a distance of 2.5. Without a distance the key is
// absent, not null.
inline Json businessJson(int n, bool withDistance = true) {
    Json b{{"id", n}, {"name", "Biznes " + std::to_string(n)}, {"category_name", "Kiyim"}};
    if (withDistance) b["distance_km"] = 1.5 + n;
    b["phone"] = "+998 90 123 45 67";
    return b;
}
// Ids run on from first: searchJson(2, 3, 2, 3) is page 2 of 3 with businesses 3 and 4.
inline Json searchJson(int page, int lastPage, int count = 2, int first = 1, bool withDistance = true) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) rows.push_back(businessJson(first + i, withDistance));
    return Json{{"data", rows}, {"meta", {{"current_page", page}, {"last_page", lastPage}}}};
}

struct PagesRig {
    explicit PagesRig(qint64 storedShop = 5, std::vector<Override> overrides = {}, bool russian = true)
        : more(std::move(overrides)), rig(false), host({1200, 800}) {
        l10n::setLanguage(russian ? u"ru" : u"uz");
        // The overrides are handed over before start, so the run begins with the recording
        // navigator in place.
        rig.extraOverrides = extraOverrides();
        rig.start();
        rig.signIn(1);
        // A storedShop of 0 stores nothing, which gives a run without a selected shop.
        if (storedShop) rig.run(rig.store().setSelectedShopId(storedShop));
        rig.service.reply("GET", unreadRoute, devserver::Reply::json(200, unreadJson(0)));
    }
    // The language outlives the rig, so the next test gets Uzbek back whatever this one used.
    ~PagesRig() { l10n::setLanguage(u"uz"); }

    std::vector<Override> extraOverrides() {
        std::vector<Override> o{navigatorProvider.overrideWithInstance(nav)};
        o.insert(o.end(), more.begin(), more.end());
        return o;
    }
    // First waits until no real work is in flight, then settles the test clock, and last delivers
    // the Qt events which that queued.
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
        QCoreApplication::processEvents();
    }
    // The same while an answer is held on the service's clock: that one is not waited for.
    void settleHeld() {
        rig.tc->settleAnswers();
        QCoreApplication::processEvents();
    }
    template <typename W>
    W* show(W* page) {
        W* shown = host.setContent(page);
        settle();
        return shown;
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    int count(QByteArrayView method, const QString& route) const { return rig.service.count(method, route); }

    // nav and more stand before rig because members are destroyed in reverse order: the host goes
    // first, then the run, then the navigator its override refers to.
    testkit::RecordingNavigator nav;
    std::vector<Override> more;
    Rig rig;
    widgettest::HostFixture host;
};

}  // namespace communitytest
