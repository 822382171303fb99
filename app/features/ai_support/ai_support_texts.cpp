#include "features/ai_support/ai_support_texts.h"

#include "shared/l10n/l10n.h"

namespace ai_support_texts {

QString title() { return l10n::tr(u"AI-помощник", u"AI yordamchi"); }
QString close() { return l10n::tr(u"Закрыть (Esc)", u"Yopish (Esc)"); }

}  // namespace ai_support_texts
