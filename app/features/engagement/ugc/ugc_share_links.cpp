/*
 * Builds each platform's link prefix and sample link from the configured hosts, and checks a
 * pasted link against that prefix by plain text comparison.
 */
#include "features/engagement/ugc/ugc_share_links.h"

#include "core/config/support_contacts.h"
#include "core/config/telegram_bot.h"

#ifndef BEXLORA_INSTAGRAM_WEB_HOST
#define BEXLORA_INSTAGRAM_WEB_HOST "https://www.instagram.com"
#endif

using namespace Qt::StringLiterals;

namespace ugc {

namespace {
QString ugcWithoutTrailingSlash(QString host) {
    while (host.endsWith(u'/')) host.chop(1);
    return host;
}
}  // namespace

UgcSharePlatform ugcSharePlatform(const QString& key) {
    const supportcontacts::Contacts contacts = supportcontacts::contacts();
    if (key == u"instagram") {
        const QString prefix = ugcWithoutTrailingSlash(QString::fromUtf8(BEXLORA_INSTAGRAM_WEB_HOST)) + u"/stories/"_s;
        return {u"instagram"_s, contacts.instagramHandle, prefix, prefix + u"..."_s};
    }
    const QString host = ugcWithoutTrailingSlash(telegrambot::webHost());
    return {u"telegram"_s, contacts.channelHandle, host + u'/', host + u"/username/s/123"_s};
}

bool isUgcShareLinkValid(const UgcSharePlatform& platform, const QString& link) {
    // Every text begins with an empty prefix, so a platform without one is refused first.
    return !platform.prefix.isEmpty() && link.trimmed().startsWith(platform.prefix);
}

}  // namespace ugc
