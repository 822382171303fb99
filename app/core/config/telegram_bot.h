#pragma once
// The service's Telegram bot for owners and Telegram's web host: build settings beside the
// service addresses (BEXLORA_OWNER_BOT_USERNAME, BEXLORA_SUPPORT_BOT_USERNAME, BEXLORA_TELEGRAM_WEB_HOST).
#include <QtCore/QString>

namespace telegrambot {
// Without the at sign.
QString ownerBotUsername();
// The support bot the assistant's chat offers, without the at sign.
QString supportBotUsername();
// "https://t.me" unless the build says otherwise; no trailing slash.
QString webHost();
}  // namespace telegrambot
