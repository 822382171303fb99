#pragma once
// The rig of the onboarding page tests: the auth rig (fake service, store, container), a
// window (1280 x 800 unless given), the language applied as the root view does it, and the recording
// navigator.
#include "core/settings/app_settings.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "features/onboarding/presentation/onboarding_frame.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"

#include "shared/models/json_io.h"

namespace onbtest {

struct PageRig {
    explicit PageRig(bool demo = true, QSize size = {1280, 800})
        : rig(demo, {navigatorProvider.overrideWithInstance(nav)}), host(size) {
        language = rig.container().listen(
            appSettingsProvider, [](const AppSettings& s) { l10n::setLanguage(s.locale); }, {.fireImmediately = true});
    }
    ~PageRig() { l10n::setLanguage(u"uz"); }

    // Where the page went: a go as its location, a pop as "<pop>".
    QStringList gone() const { return nav.moves(); }

    void setLanguage(const QString& code) {
        rig.run(rig.container().notifier(appSettingsProvider).setLocale(code));
        rig.tc->settle();
    }

    void signIn(qint64 id, bool existing) {
        rig.service.reply(
            "GET", QStringLiteral("api/mobile/users/info"),
            testkit::Reply::json(
                200,
                Json{{"data", {{"onboarding_quiz", {{"should_show_quiz", true}, {"is_existing_user", existing}}}}}}));
        const SignInResponse r =
            SignInResponse::fromJson(Json{{"data", {{"token", "tok-" + std::to_string(id)}, {"user", {{"id", id}}}}}});
        rig.run(rig.container().read(authControllerProvider).completeLogin(r));
    }

    void shoot(const QString& name) {
        rig.tc->settle();
        testkit::saveScreenshot(host.window.get(), name);
    }

    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    bool& canPop = nav.poppable;
    authtest::Rig rig;
    widgettest::HostFixture host;
    Subscription language;
};

}  // namespace onbtest
