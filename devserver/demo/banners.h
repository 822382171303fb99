#pragma once
// The demo service's in-app banners. First an engagement banner "Savollaringiz bormi?" that
// counts 5 s down and leads to the FAQ. The switch {"stage": "offers"} moves on to a warning
// banner offering the Telegram task in its proof dialog, followed (once its button was pressed)
// by a critical banner with an https link on loopback, and each move is told over realtime
// ("banners.changed" on "in-app-banners"). A banner the user dismissed is not sent to him again.
// The events route keeps and logs what arrives; {"events_gone": true} makes it answer 404.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

inline constexpr qint64 demoFaqBannerId = 101;
inline constexpr qint64 demoTaskBannerId = 102;
inline constexpr qint64 demoCriticalBannerId = 103;

// {"stage": "faq" | "offers", "events_gone": bool}, either or both, from anyone; answers the
// switches as they now stand.
inline const QString demoBannerSwitchRoute = QStringLiteral("api/mobile/demo/banner-switches");

void installDemoBanners(DemoKit& kit);

}  // namespace devserver
