/*
 * Takes the interface language at the moment of the call.
 */
#include "features/faq/faq_texts.h"

#include "shared/l10n/l10n.h"

namespace faq {

FaqText FaqText::of() { return FaqText{l10n::isRussian()}; }

}  // namespace faq
