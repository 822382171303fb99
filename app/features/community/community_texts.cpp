/*
 * Picks report-reason labels and reads the interface language when the texts are asked for.
 */
#include "features/community/community_texts.h"

#include "shared/l10n/l10n.h"

namespace community {

QString CommunityStrings::reason(QStringView key) const {
    if (key == u"inappropriate") return pick(u"Неприемлемый контент", u"Nomaqbul kontent");
    if (key == u"spam") return pick(u"Спам или реклама", u"Spam yoki reklama");
    if (key == u"harassment") return pick(u"Оскорбительное", u"Haqoratli");
    if (key == u"other") return pick(u"Другое", u"Boshqa");
    return key.toString();
}

// The language is fixed in the returned value; after a switch, call this again.
CommunityStrings comL() { return CommunityStrings{l10n::isRussian()}; }

}  // namespace community
