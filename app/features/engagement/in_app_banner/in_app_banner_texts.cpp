/*
 * Returns the card's fixed texts through l10n::tr, which takes the Russian wording first and the
 * Uzbek second.
 */
#include "features/engagement/in_app_banner/in_app_banner_texts.h"

#include "shared/l10n/l10n.h"

namespace inappbanner {

QString goText() { return l10n::tr(u"Перейти", u"O'tish"); }
QString closeText() { return l10n::tr(u"Закрыть", u"Yopish"); }
QString linkFailedText() { return l10n::tr(u"Не удалось открыть ссылку", u"Havolani ochib bo'lmadi"); }

}  // namespace inappbanner
