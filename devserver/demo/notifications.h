#pragma once
// The demo service's notifications: the demo user's feed across his two shops (one of every
// kind, one already seen), the counts that follow it, marking one seen, and a new debt reminder
// that arrives 20 s after each sign-in, announced on the user's channel.
#include <QtCore/QtGlobal>

namespace devserver {

class DemoKit;

inline constexpr qint64 demoNotificationRetentionDays = 10;
inline constexpr qint64 demoNewReminderMs = 20'000;

void installDemoNotifications(DemoKit& kit);

}  // namespace devserver
