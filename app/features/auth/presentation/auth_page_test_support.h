#pragma once
// The rig of the auth page tests: the fake service with the demo data and a run of the program
// (authtest::Rig), a window with the in-window layer, and the recording navigator.
#include "core/session/session.h"
#include "core/settings/app_settings.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "features/auth/presentation/auth_form.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QToolButton>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include "shared/models/json_io.h"

#include <memory>

// Scripted answers as test data.

namespace authpagetest {

struct PageRig {
    explicit PageRig(QSize size = {1280, 800}, bool demo = true)
        : rig(demo, {navigatorProvider.overrideWithInstance(nav)}), host(size) {}

    template <class Page, class... Args>
    Page* open(Args&&... args) {
        auto* page = new Page(rig.container(), std::forward<Args>(args)...);
        host.setContent(page);
        testkit::settle();
        return page;
    }

    // The app's language as the root view sets it: the setting and the texts.
    void setLanguage(const QString& code) {
        rig.run(rig.container().notifier(appSettingsProvider).setLocale(code));
        l10n::setLanguage(code);
        testkit::settle();
    }

    // Real events only: the manual clock stays where it is.
    bool waitFor(const std::function<bool()>& pred) { return testkit::waitFor(pred); }
    bool signedIn() { return rig.container().read(sessionProvider).isLoggedIn; }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    QString lastLocation() const { return nav.lastLocation(); }

    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    std::vector<testkit::NavCall>& calls = nav.calls;
    bool& canPop = nav.poppable;
    authtest::Rig rig;
    widgettest::HostFixture host;
};

// Types text into a line edit as the user would (key by key).
inline void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// JSON as text, for comparisons that print well.
inline QString dump(const Json& j) { return QString::fromStdString(j.dump()); }

}  // namespace authpagetest
