/*
 * Returns the bot names and Telegram web host from the build settings, each with a default that a
 * build definition can replace.
 */
#include "core/config/telegram_bot.h"

#ifndef BEXLORA_OWNER_BOT_USERNAME
#define BEXLORA_OWNER_BOT_USERNAME "bexlora_bot"
#endif
#ifndef BEXLORA_SUPPORT_BOT_USERNAME
#define BEXLORA_SUPPORT_BOT_USERNAME "bexlora_support_bot"
#endif
#ifndef BEXLORA_TELEGRAM_WEB_HOST
#define BEXLORA_TELEGRAM_WEB_HOST "https://t.me"
#endif

namespace telegrambot {

QString ownerBotUsername() { return QString::fromUtf8(BEXLORA_OWNER_BOT_USERNAME); }

QString supportBotUsername() { return QString::fromUtf8(BEXLORA_SUPPORT_BOT_USERNAME); }

QString webHost() {
    // Trailing slashes are cut because contacts() puts its own slash between host and name.
    QString host = QString::fromUtf8(BEXLORA_TELEGRAM_WEB_HOST);
    while (host.endsWith(u'/')) host.chop(1);
    return host;
}

}  // namespace telegrambot
