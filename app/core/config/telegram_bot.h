#pragma once
// The service's Telegram bot for owners and Telegram's web host: build settings beside the
// service addresses (BEXLORA_OWNER_BOT_USERNAME, BEXLORA_TELEGRAM_WEB_HOST).
#include <QtCore/QString>

namespace telegrambot {
// Without the at sign.
QString ownerBotUsername();
// "https://t.me" unless the build says otherwise; no trailing slash.
QString webHost();
}  // namespace telegrambot
