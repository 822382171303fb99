#pragma once
// The two appearance choices the whole program follows: the interface language and the theme
// mode. Kept in the main store ("lang", "theme"), both surviving logout.
#include "core/state/notifier.h"

#include <QtCore/QString>

#include <optional>

enum class ThemeMode { light, dark, system };

// "light", "dark" or "system".
QString themeModeName(ThemeMode mode);
// "dark" and "system" by their exact names; anything else (also "Dark") is light.
ThemeMode themeModeFromName(QStringView name);

struct AppSettings {
    QString locale = QStringLiteral("uz");  // a language code, used as stored
    ThemeMode themeMode = ThemeMode::light;

    AppSettings copyWith(std::optional<QString> locale = std::nullopt,
                         std::optional<ThemeMode> themeMode = std::nullopt) const;
    bool operator==(const AppSettings&) const = default;
};

class AppSettingsController : public Notifier<AppSettings> {
public:
    // Each stores the choice first and changes the state once the write has completed.
    QCoro::Task<void> setLocale(QString code);
    QCoro::Task<void> setThemeMode(ThemeMode mode);

protected:
    AppSettings build(Ref ref) override;
};

// Lives for the whole run; the root view applies it to the application.
extern const NotifierProvider<AppSettingsController> appSettingsProvider;
