/*
 * Assembles the support handles and links from the build settings, afresh on each call. Each
 * account name is first reduced to its bare form, and both its handle and its link are made from
 * that, so the two agree however the setting was written.
 */
#include "core/config/support_contacts.h"

#include "core/config/telegram_bot.h"

#ifndef BEXLORA_SUPPORT_GROUP_LINK
#define BEXLORA_SUPPORT_GROUP_LINK "https://t.me/bexlora_group"
#endif
#ifndef BEXLORA_SUPPORT_CHANNEL
#define BEXLORA_SUPPORT_CHANNEL "bexlora_uz"
#endif
#ifndef BEXLORA_SUPPORT_INSTAGRAM
#define BEXLORA_SUPPORT_INSTAGRAM "bexlora.uz"
#endif
#ifndef BEXLORA_SUPPORT_PHONE
#define BEXLORA_SUPPORT_PHONE "+998712000000"
#endif

namespace supportcontacts {

namespace {
// A name given with its at sign still makes one handle and a clean link.
QString bare(const QString& name) {
    // Trimmed first, as a leading space would hide the at sign: " @@name " gives "name".
    QString text = name.trimmed();
    while (text.startsWith(u'@')) text.remove(0, 1);
    return text;
}
}  // namespace

Contacts contacts() {
    const QString host = telegrambot::webHost();
    const QString bot = bare(telegrambot::supportBotUsername());
    const QString channel = bare(QString::fromUtf8(BEXLORA_SUPPORT_CHANNEL));
    const QString instagram = bare(QString::fromUtf8(BEXLORA_SUPPORT_INSTAGRAM));
    // Spaces go and a missing plus is added, so "998 71 200" becomes "+99871200" in both the shown
    // number and the link.
    QString phone = QString::fromUtf8(BEXLORA_SUPPORT_PHONE).remove(u' ');
    if (!phone.startsWith(u'+')) phone.prepend(u'+');
    Contacts c;
    c.botHandle = u'@' + bot;
    c.botLink = host + u'/' + bot;
    // Used exactly as configured, unlike the links built from names.
    c.groupLink = QString::fromUtf8(BEXLORA_SUPPORT_GROUP_LINK);
    c.channelHandle = u'@' + channel;
    c.channelLink = host + u'/' + channel;
    c.instagramHandle = u'@' + instagram;
    c.instagramLink = QStringLiteral("https://www.instagram.com/") + instagram;
    c.phone = phone;
    c.phoneLink = QStringLiteral("tel:") + phone;
    return c;
}

}  // namespace supportcontacts
