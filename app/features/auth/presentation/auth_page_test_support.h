#pragma once
// The rig of the auth page tests: the fake service with the demo data and a run of the program
// (authtest::Rig), a window with the in-window layer, and a navigator that records where the
// page asked to go.
#include "core/session/session.h"
#include "features/auth/auth_controller.h"
#include "core/settings/app_settings.h"
#include "features/auth/auth_test_support.h"
#include "features/auth/presentation/auth_form.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "shared/widgets/app_button.h"

#include <QtWidgets/QToolButton>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <nlohmann/json.hpp>

#include <memory>

// Scripted answers as test data.
Q_DECLARE_METATYPE(devserver::Reply)

namespace authpagetest {

struct NavCall {
    QString kind;  // "push", "replace", "go" or "pop"
    QString location;
    QVariant extra;
};

struct PageRig {
    explicit PageRig(QSize size = {1280, 800}, bool demo = true) : rig(demo), host(size) {}

    AuthNavigator navigator() {
        AuthNavigator nav;
        auto* log = &calls;
        nav.push = [log](const QString& to, const QVariant& extra) { log->push_back({QStringLiteral("push"), to, extra}); };
        nav.replace = [log](const QString& to, const QVariant& extra) { log->push_back({QStringLiteral("replace"), to, extra}); };
        nav.go = [log](const QString& to, const QVariant& extra) { log->push_back({QStringLiteral("go"), to, extra}); };
        nav.canPop = [this] { return canPop; };
        nav.pop = [log] { log->push_back({QStringLiteral("pop"), {}, {}}); };
        return nav;
    }

    template <class Page, class... Args>
    Page* open(Args&&... args) {
        auto* page = new Page(rig.container(), navigator(), std::forward<Args>(args)...);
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
    QString lastLocation() const { return calls.empty() ? QString() : calls.back().location; }

    authtest::Rig rig;
    widgettest::HostFixture host;
    std::vector<NavCall> calls;
    bool canPop = false;
};

// Types text into a line edit as the user would (key by key).
inline void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// JSON as text, for comparisons that print well.
inline QString dump(const Json& j) { return QString::fromStdString(j.dump()); }

}  // namespace authpagetest
