#pragma once
// The settings screens' rig: the settings rig with a window for pages and dialogs, the
// recording navigator, and a system opener that writes down what it was handed.
#include "core/desktop/url_opener.h"
#include "features/settings/presentation/settings_page.h"
#include "features/settings/settings_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtCore/QUrl>

#include <functional>

namespace settingstest {

struct UiRig {
    // role: the user's role in shop 3; accountType: the session's own type.
    explicit UiRig(const char* role = "OWNER", QString accountType = QStringLiteral("OWNER"), int shops = 1,
                   bool demo = false, QSize size = {1280, 800})
        : rig(demo, false), host(size) {
        rig.extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        rig.extraOverrides.push_back(urlOpenerProvider.overrideWithValue(UrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return accepts(url);
        })));
        rig.start();
        if (!demo) rig.selectShop3(role, accountType, shops);
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() { rig.tc->settleAnswers(); }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    OverlayDialog* dialog() const { return overlaytest::topDialog(*host.host); }
    // The page on its own in the window (the one before it closed).
    settings::SettingsPage* show(settings::SettingsPage* next) {
        delete page;
        page = host.setContent(next);
        settle();
        return page;
    }
    settings::SettingsPage* open(std::optional<settings::SettingsSection> section = std::nullopt) {
        return show(new settings::SettingsPage(container(), section));
    }

    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    QStringList opened;
    std::function<bool(const QUrl&)> accepts = [](const QUrl&) { return true; };
    Rig rig;
    widgettest::HostFixture host;
    settings::SettingsPage* page = nullptr;
};

}  // namespace settingstest
