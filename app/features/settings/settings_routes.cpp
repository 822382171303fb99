/*
 * Ties each settings section to a path segment and builds the page's routes on that. Links go out
 * through slug, and a matched path comes back through fromSlug, which searches slug itself, so the
 * two directions cannot drift apart.
 */
#include "features/settings/settings_routes.h"

#include "features/settings/presentation/settings_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

namespace settings {

QString slug(SettingsSection section) {
    switch (section) {
    case SettingsSection::profile: return u"profile"_s;
    case SettingsSection::wallet: return u"wallet"_s;
    case SettingsSection::security: return u"security"_s;
    case SettingsSection::devices: return u"devices"_s;
    case SettingsSection::referral: return u"referral"_s;
    case SettingsSection::smsTariff: return u"sms"_s;
    case SettingsSection::smsHistory: return u"sms-history"_s;
    case SettingsSection::balanceHistory: return u"referral-history"_s;
    case SettingsSection::appearance: return u"appearance"_s;
    case SettingsSection::sidebar: return u"sidebar"_s;
    case SettingsSection::keyboard: return u"keyboard"_s;
    case SettingsSection::notifications: return u"notifications"_s;
    case SettingsSection::printer: return u"printer"_s;
    case SettingsSection::support: return u"support"_s;
    }
    // Reached only by a value outside the enum. With no default above, the compiler can warn about
    // a new member that has no case.
    return {};
}

std::optional<SettingsSection> fromSlug(const QString& text) {
    // Relies on the members running from 0 without gaps and on support being the last; one added
    // after it would not be found.
    for (int i = 0; i < settingsSectionCount; ++i)
        if (slug(SettingsSection(i)) == text) return SettingsSection(i);
    return std::nullopt;
}

bool ownerOnly(SettingsSection section) {
    switch (section) {
    case SettingsSection::wallet:
    case SettingsSection::referral:
    case SettingsSection::smsTariff:
    case SettingsSection::smsHistory:
    case SettingsSection::balanceHistory: return true;
    // A new section is not owner-only until it is listed above.
    default: return false;
    }
}

QString SettingsPaths::of(SettingsSection section) { return u"/settings/"_s + slug(section); }

QList<RouteDef> settingsExtraRoutes() {
    return {{QStringView(SettingsPaths::sectionPattern).toString(),
             [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 const QString param = m.param(u"section"_s);
                 // An unknown segment opens the page as the root does, without a section, but
                 // keeps its own key: "/settings/foo" gives nullopt and "settings-foo".
                 return new SettingsPage(c, fromSlug(param), u"settings-"_s + param);
             }}};
}

RouteDef settingsRootRoute() {
    return {QStringView(SettingsPaths::root).toString(),
            [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new SettingsPage(c, std::nullopt); }};
}

}  // namespace settings
