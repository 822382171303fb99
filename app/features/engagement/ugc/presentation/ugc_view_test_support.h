#pragma once
// The video tabs' rig: the video campaign's rig with a window for the tabs and their dialogs, a
// navigator and a link opener that write down what they were asked.
#include "core/desktop/url_opener.h"
#include "features/engagement/ugc/ugc_test_support.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtCore/QUrl>

namespace ugcviewtest {

inline Json submissionJson(qint64 id, const char* status, Json reward, Json bonus = nullptr, Json shareStatus = "none",
                           Json shareReason = nullptr) {
    Json s{{"id", id},
           {"campaign_name", "Bexlora ambassadorlari"},
           {"template_type", "with_face"},
           {"status", status},
           {"duration_sec", 32},
           {"submitted_at", "2026-03-01T11:00:00"},
           {"reward_amount", std::move(reward)},
           {"rejection_reason", nullptr},
           {"is_showcased", false},
           {"video_url", "https://cdn.example.test/v.mp4"},
           {"bonus_amount", std::move(bonus)}};
    if (!shareStatus.is_null()) s["share_proof_status"] = std::move(shareStatus);
    s["share_proof_rejection_reason"] = std::move(shareReason);
    return s;
}

// A JSON value as text, keys in their order: what a comparison of request bodies reads.
inline QString dumped(const Json& json) { return QString::fromStdString(json.dump()); }

inline Json listBody(Json items) {
    return Json{{"data", std::move(items)}, {"meta", {{"current_page", 1}, {"last_page", 1}}}};
}

struct UiRig {
    // recordOpener false: links go to the system's own opener.
    explicit UiRig(bool demo = false, QSize window = {1280, 800}, bool recordOpener = true) : rig(demo), host(window) {
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        if (recordOpener)
            rig.extraOverrides.push_back(urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
                opened << url.toString();
                return openerTakes;
            })));
        rig.start();
        rig.signIn();
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
    }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    template <typename W>
    W* show(W* w) {
        host.setContent(w);
        settle();
        return w;
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    OverlayDialog* dialog() const { return overlaytest::topDialog(*host.host); }
    qsizetype count(QByteArrayView method, const QString& route) const {
        return rig.service.requests(method, route).size();
    }

    testkit::RecordingNavigator nav;
    QStringList opened;
    bool openerTakes = true;
    ugctest::Rig rig;
    widgettest::HostFixture host;
};

}  // namespace ugcviewtest
