/*
 * Builds the JSON that the campaign's requests are answered with, and a signed-in rig to serve it
 * from. The helpers return plain values, so a test can alter a field before handing them on;
 * Rig::campaign() puts a campaign and its eligibility under one "data" object and scripts the GET
 * with it. Rig::file() supplies something to pick as a video.
 */
#pragma once
// The rig of the video campaign's tests: the fake service, scripted or with the demo data, and a
// run of the program signed in over it.
#include "core/shop/shop_test_support.h"
#include "features/engagement/ugc/ugc_controller.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "shared/models/json_io.h"

namespace ugctest {

inline const QString campaignRoute = QStringLiteral("api/mobile/ugc/active-campaign");
inline const QString submissionsRoute = QStringLiteral("api/mobile/ugc/submissions");
inline const QString showcaseRoute = QStringLiteral("api/mobile/ugc/showcase");
inline const QString usefulRoute = QStringLiteral("api/mobile/ugc/showcase/{id}/useful");
inline const QString viewRoute = QStringLiteral("api/mobile/ugc/showcase/{id}/view");

inline Json templateJson(qint64 id, const char* type, qint64 reward) {
    return Json{{"id", id},
                {"title", "Uslub"},
                {"template_type", type},
                {"script", "Salom! Bu mening do'konim."},
                {"example_video_url", nullptr},
                {"reward_amount", reward}};
}

// The two templates differ in id, type and reward (1 with 50000, 2 with 30000), so a test can tell
// which one was taken.
inline Json campaignJson(qint64 min = 15, qint64 max = 60) {
    return Json{{"id", 3},
                {"name", "Ambassador"},
                {"min_duration_sec", min},
                {"max_duration_sec", max},
                {"templates", Json::array({templateJson(1, "with_face", 50000), templateJson(2, "shop", 30000)})}};
}

// A reason or day count left out is sent as JSON null, not dropped. The cooldown is fixed at 0: a
// test of it must overwrite that field in the result.
inline Json eligibilityJson(bool eligible, Json reason = nullptr, Json days = nullptr) {
    return Json{{"is_eligible", eligible},
                {"reason", std::move(reason)},
                {"days_until_eligible", std::move(days)},
                {"cooldown_remaining_days", 0}};
}

inline Json showcaseItemJson(qint64 id, bool useful = false, qint64 views = 10, qint64 usefulCount = 2) {
    return Json{{"id", id},
                {"template_type", "with_face"},
                {"views_count", views},
                {"useful_count", usefulCount},
                {"is_useful", useful},
                {"video_url", "http://127.0.0.1/v.mp4"},
                {"poster_url", nullptr},
                {"first_name", "Aziz"},
                {"shop_name", "Bozor"},
                {"city", "Toshkent"}};
}

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}

    ugc::UgcRepository& repo() { return container().read(ugc::ugcRepositoryProvider); }

    void campaign(Json campaign, Json eligibility) {
        // Each inner pair starts with a string, so the nested braces become a JSON object and not
        // an array.
        service.reply(
            "GET", campaignRoute,
            testkit::Reply::json(
                200, Json{{"data", {{"campaign", std::move(campaign)}, {"eligibility", std::move(eligibility)}}}}));
    }

    // A small file under the rig's folder.
    QString file(const QString& name, QByteArray bytes = "VIDEODATA") {
        // The name must not contain a folder, since none is created and a failed open aborts the
        // run. The file is closed, and so flushed, when f goes out of scope on return.
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write a file");
        f.write(bytes);
        return path;
    }
    // Removes its folder and the files in it when the rig is destroyed.
    QTemporaryDir files;
};

}  // namespace ugctest
