#pragma once
// The settings sections with their path segments, and the routes of the settings page:
// "/settings" (the profile) and "/settings/:section", which other features link to.
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct RouteDef;

namespace settings {

// In declaration order; the menu groups them in an order of their own.
enum class SettingsSection {
    profile,
    wallet,
    security,
    devices,
    referral,
    smsTariff,
    smsHistory,
    balanceHistory,
    appearance,
    sidebar,
    keyboard,
    notifications,
    printer,
    support,
};
inline constexpr int settingsSectionCount = int(SettingsSection::support) + 1;

// "sms" for smsTariff, "sms-history", "referral-history", else the member's name in lower case.
QString slug(SettingsSection section);
// The first member whose slug is exactly the text (case matters); absent for any other.
std::optional<SettingsSection> fromSlug(const QString& text);
// Wallet, referral and the SMS and balance histories.
bool ownerOnly(SettingsSection section);

struct SettingsPaths {
    static constexpr auto root = u"/settings";
    static constexpr auto sectionPattern = u"/settings/:section";
    // "/settings/" and the section's slug.
    static QString of(SettingsSection section);
};

// "/settings/:section": the page opened on the slug's section ("settings-" + slug its key).
QList<RouteDef> settingsExtraRoutes();
// The navigation item "/settings": the page on the profile.
RouteDef settingsRootRoute();

}  // namespace settings
