#pragma once
// The video tabs' rig: the video campaign's rig with a window for the tabs and their dialogs, a
// navigator and a link opener that write down what they were asked, and a picker that hands out
// the path a test sets.
#include "core/desktop/url_opener.h"
#include "features/engagement/ugc/presentation/ugc_view_new_video.h"
#include "features/engagement/ugc/ugc_test_support.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtCore/QUrl>
#include <QtCore/QtEndian>

namespace ugcviewtest {

inline QCoro::Task<std::optional<QString>> ugcPickedNow(std::optional<QString> path) { co_return path; }

// The smallest file the duration reader accepts: a file-type box and a movie header of the
// given length in milliseconds, padded with filler bytes.
inline QByteArray ugcClipBytes(quint32 ms, qsizetype filler = 0) {
    auto box = [](const char* type, const QByteArray& payload) {
        QByteArray out(4, '\0');
        qToBigEndian(quint32(payload.size() + 8), out.data());
        return out + QByteArray(type, 4) + payload;
    };
    QByteArray header(100, '\0');
    qToBigEndian(quint32(1000), header.data() + 12);
    qToBigEndian(ms, header.data() + 16);
    QByteArray out = box("ftyp", QByteArray("isom\0\0\2\0isommp41", 16)) + box("moov", box("mvhd", header));
    if (filler > 0) out += box("free", QByteArray(filler, 'x'));
    return out;
}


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
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav),
                              ugc::ugcVideoPickerProvider.overrideWithValue(ugc::UgcVideoPicker{[this](QWidget*) {
                                  ++picks;
                                  return ugcPickedNow(picked);
                              }})};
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
    std::optional<QString> picked;
    int picks = 0;
    ugctest::Rig rig;
    widgettest::HostFixture host;
};

}  // namespace ugcviewtest
