#pragma once
// The demo service's account settings of each user: the per-user settings and their five
// changes, three signed-in devices (one of them this one), both password changes (an owner's
// checks the old password), the version check, the referral programme (a code, invited and
// paying friends, a balance history, one reward waiting for a choice) and the bot's link token.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

inline constexpr const char* demoOwnerBot = "bexlora_demo_bot";
inline constexpr qint64 demoCurrentSessionId = 301;  // the device the demo runs on
inline constexpr qint64 demoPendingRewardId = 71;

void installDemoSettings(DemoKit& kit);
// The account's SMS history: sent SMS, SMS packages obtained, SMS used per period.
void installDemoSmsHistory(DemoKit& kit);

}  // namespace devserver
