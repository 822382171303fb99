#pragma once
// The video tab's rig: the video campaign rig with a window for the tab and its dialogs, a link
// opener that writes down what it was asked, and a picker that hands out the path a test sets.
#include "core/desktop/url_opener.h"
#include "features/engagement/ugc/presentation/ugc_view_new_video.h"
#include "features/engagement/ugc/ugc_test_support.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"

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

struct UiRig {
    explicit UiRig(bool demo = false, QSize window = {1280, 800}) : rig(demo), host(window) {
        rig.extraOverrides = {
            urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
                opened << url.toString();
                return true;
            })),
            ugc::ugcVideoPickerProvider.overrideWithValue(ugc::UgcVideoPicker{[this](QWidget*) {
                ++picks;
                return ugcPickedNow(picked);
            }}),
        };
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

    QStringList opened;
    std::optional<QString> picked;
    int picks = 0;
    ugctest::Rig rig;
    widgettest::HostFixture host;
};

}  // namespace ugcviewtest
