#pragma once
// Texts shared by the assistant's button, panel and page.
#include "shared/l10n/l10n.h"

namespace ai_support_texts {
inline QString title() { return l10n::tr(u"AI-помощник", u"AI yordamchi"); }
inline QString close() { return l10n::tr(u"Закрыть (Esc)", u"Yopish (Esc)"); }
}  // namespace ai_support_texts
