/*
 * Reduces a locale tag to its language code and answers with one of two shared instances, Uzbek or
 * Russian. isSupported() and load() both go through languageCode(), so they agree on every tag.
 * of() does not depend on load(): it follows the language set in l10n.
 */
#include "l10n/app_localizations.h"

#include "shared/l10n/l10n.h"

#include <QtCore/QLocale>

using namespace Qt::StringLiterals;

namespace {
// load() and of() hand out pointers and references to these two, so callers must not delete them.
const AppLocalizationsUz uzbek;
const AppLocalizationsRu russian;

// The deprecated ISO 639 codes still met in the wild (the rarer ones name no language we
// could be asked for).
QString mapDeprecated(const QString& code) {
    static const std::pair<const char16_t*, const char16_t*> table[] = {
        {u"iw", u"he"},   {u"in", u"id"},  {u"ji", u"yi"},   {u"jw", u"jv"},   {u"mo", u"ro"},
        {u"aam", u"aas"}, {u"adp", u"dz"}, {u"drh", u"khk"}, {u"drw", u"prs"}, {u"tnf", u"prs"},
    };
    for (const auto& [from, to] : table)
        if (code == QStringView(from)) return QString::fromUtf16(to);
    return code;
}
}  // namespace

QString AppLocalizationsUz::localeName() const { return u"uz"_s; }
QString AppLocalizationsRu::localeName() const { return u"ru"_s; }

const AppLocalizations& AppLocalizations::of(const QWidget*) {
    // Any language other than Russian gets the Uzbek instance.
    if (l10n::isRussian()) return russian;
    return uzbek;
}

QString AppLocalizationsDelegate::languageCode(QStringView localeTag) {
    qsizetype end = 0;
    while (end < localeTag.size() && localeTag[end] != u'_' && localeTag[end] != u'-') ++end;
    // The cut comes before the mapping, so "iw_IL" becomes "iw" and then "he". A tag without a
    // separator is taken whole.
    return mapDeprecated(localeTag.first(end).trimmed().toString().toLower());
}

bool AppLocalizationsDelegate::isSupported(QStringView localeTag) {
    const QString code = languageCode(localeTag);
    return code == u"ru" || code == u"uz";
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) {
    // Only the language is passed on; the locale's country and script play no part.
    return isSupported(QLocale::languageToCode(locale.language()));
}

LocalizationsLoad AppLocalizationsDelegate::load(QStringView localeTag) {
    const QString code = languageCode(localeTag);
    if (code == u"ru") return {&russian, {}};
    if (code == u"uz") return {&uzbek, {}};
    // Quotes the tag as it was given, not the reduced code.
    return {nullptr, u"Unsupported locale \"%1\": only uz and ru are supported"_s.arg(localeTag)};
}

LocalizationsLoad AppLocalizationsDelegate::load(const QLocale& locale) {
    return load(QLocale::languageToCode(locale.language()));
}
