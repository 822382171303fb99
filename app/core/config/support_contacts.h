#pragma once
// Where users get help outside the program: the support bot, the Telegram group and channel,
// the Instagram page and the support line. Build settings beside the service addresses
// (BEXLORA_SUPPORT_GROUP_LINK, BEXLORA_SUPPORT_CHANNEL,
// BEXLORA_SUPPORT_INSTAGRAM, BEXLORA_SUPPORT_PHONE); the bot and Telegram's web host come from telegram_bot.
#include <QtCore/QString>

namespace supportcontacts {

struct Contacts {
    QString botHandle;      // "@…"
    QString botLink;        // the Telegram web host, "/", the user name
    QString groupLink;      // the group's invite link, as configured
    QString channelHandle;  // "@…"
    QString channelLink;
    QString instagramHandle;  // "@…"
    QString instagramLink;    // "https://www.instagram.com/" and the account
    QString phone;            // international form, "+998…"
    QString phoneLink;        // "tel:" and the international form
};

Contacts contacts();

}  // namespace supportcontacts
