#pragma once
// The social task screens' rig: the social tasks rig with a window for the pages and their
// dialogs, a navigator and a link opener that write down what they were asked, and a picker
// that hands out the paths a test sets.
#include "core/desktop/url_opener.h"
#include "features/engagement/social_tasks/presentation/task_submit_dialog.h"
#include "features/engagement/social_tasks/social_tasks_test_support.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtCore/QUrl>

namespace socialtaskstest {

inline QCoro::Task<QStringList> pickedNow(QStringList paths) { co_return paths; }

struct UiRig {
    explicit UiRig(bool demo = false, QSize window = {1280, 800}, qint64 userId = 1) : rig(demo, false), host(window) {
        rig.extraOverrides = {
            navigatorProvider.overrideWithInstance(nav),
            urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
                opened << url.toString();
                return openerTakes;
            })),
            socialtasks::taskProofPickerProvider.overrideWithValue(socialtasks::TaskProofPicker{[this](QWidget*) {
                ++picks;
                return pickedNow(picked);
            }}),
        };
        rig.start();
        rig.signIn(userId);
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

    testkit::RecordingNavigator nav;
    QStringList opened;
    bool openerTakes = true;
    QStringList picked;
    int picks = 0;
    Rig rig;
    widgettest::HostFixture host;
};

}  // namespace socialtaskstest
