/*
 * Builds the locale and theme from the local store and writes later choices back to it. A setter
 * awaits the store's write and only then replaces the state, so the state never runs ahead of the
 * store. Names unknown to the theme reader fall back to light.
 */
#include "core/settings/app_settings.h"

#include "core/storage/local_storage_provider.h"

using namespace Qt::StringLiterals;

const NotifierProvider<AppSettingsController> appSettingsProvider;

QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::dark: return u"dark"_s;
    case ThemeMode::system: return u"system"_s;
    case ThemeMode::light: break;
    }
    return u"light"_s;
}

ThemeMode themeModeFromName(QStringView name) {
    if (name == u"dark") return ThemeMode::dark;
    if (name == u"system") return ThemeMode::system;
    return ThemeMode::light;
}

AppSettings AppSettings::copyWith(std::optional<QString> newLocale, std::optional<ThemeMode> newThemeMode) const {
    AppSettings next = *this;
    if (newLocale) next.locale = std::move(*newLocale);
    if (newThemeMode) next.themeMode = *newThemeMode;
    return next;
}

AppSettings AppSettingsController::build(Ref ref) {
    const LocalStorage& store = ref.read(localStorageProvider);
    return AppSettings{store.getLang(), themeModeFromName(store.getTheme())};
}

QCoro::Task<void> AppSettingsController::setLocale(QString code) {
    // Taken before the wait, because it has to tell whether a build replaced the state during the
    // write. state() is read only after the wait, so a theme changed meanwhile is kept in the
    // copy.
    const StateGuard guard = this->guard();
    LocalStorage& store = ref().read(localStorageProvider);
    co_await store.setLang(code);
    // A build that ran meanwhile read the store, which already holds the new code.
    if (!guard.current()) co_return;
    setState(state().copyWith(code));
}

QCoro::Task<void> AppSettingsController::setThemeMode(ThemeMode mode) {
    const StateGuard guard = this->guard();
    LocalStorage& store = ref().read(localStorageProvider);
    co_await store.setTheme(themeModeName(mode));
    if (!guard.current()) co_return;
    setState(state().copyWith(std::nullopt, mode));
}
