#pragma once
// Every text exists in Russian and Uzbek; l10n::tr picks one by the current language. Call it
// qualified, with u"…" literals, Russian first: l10n::tr(u"Сохранить", u"Saqlash").
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace l10n {

// The Russian text when the current language is Russian, else the Uzbek one.
QString tr(QStringView ru, QStringView uz);
// The same choice for texts written Uzbek first (as a feature's texts file keeps them), so a
// pair is copied in the order it was written and never swapped by hand.
QString uzRu(QStringView uz, QStringView ru);

// "ru" for a code whose language part (before "_" or "-") is "ru"; "uz" for anything else.
QString resolveLanguage(QStringView code);

// Switches every text to the language of code (see resolveLanguage). When the language
// changes, every widget receives QEvent::LanguageChange, so pages retranslate in place.
void setLanguage(QStringView code);
// "ru" or "uz"; "uz" until setLanguage is called.
QString language();
bool isRussian();

}  // namespace l10n
