#pragma once
// The localisation class in effect tells Uzbek from Russian for the few widgets that choose
// their text by it rather than by l10n::tr. It carries no texts itself.
#include <QtCore/QString>
#include <QtCore/QStringView>

class QLocale;
class QWidget;

class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    virtual QString localeName() const = 0;

    // The instance for the current language (always present). The context is where the
    // caller stands; the language is process-wide.
    static const AppLocalizations& of(const QWidget* context = nullptr);

protected:
    AppLocalizations() = default;
};

class AppLocalizationsUz final : public AppLocalizations {
public:
    QString localeName() const override;
};

class AppLocalizationsRu final : public AppLocalizations {
public:
    QString localeName() const override;
};

// What loading a locale gives: the instance, or the error naming the unsupported locale.
struct LocalizationsLoad {
    const AppLocalizations* localizations = nullptr;
    QString error;
    explicit operator bool() const { return localizations != nullptr; }
};

class AppLocalizationsDelegate {
public:
    // The language subtag of a tag such as "ru", "uz_UZ", "uz-Latn-UZ", lower-cased, with
    // deprecated codes mapped to their current ones ("iw" -> "he").
    static QString languageCode(QStringView localeTag);

    static bool isSupported(QStringView localeTag);
    static bool isSupported(const QLocale& locale);
    static LocalizationsLoad load(QStringView localeTag);
    static LocalizationsLoad load(const QLocale& locale);
    static bool shouldReload() { return false; }
};
