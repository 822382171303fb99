#pragma once
// Where a story with the user's video is published and how its link must begin: the service's
// Telegram channel and Instagram account (the support contacts' build settings) and the two
// link hosts (BEXLORA_TELEGRAM_WEB_HOST, BEXLORA_INSTAGRAM_WEB_HOST).
#include <QtCore/QString>

namespace ugc {

struct UgcSharePlatform {
    QString key;     // "telegram" or "instagram", as sent to the service
    QString handle;  // "@…"
    QString prefix;  // a story link begins with it
    QString hint;    // a sample link
};

UgcSharePlatform ugcSharePlatform(const QString& key);
// The trimmed link begins with the platform's prefix.
bool isUgcShareLinkValid(const UgcSharePlatform& platform, const QString& link);

}  // namespace ugc
