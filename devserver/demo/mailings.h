#pragma once
// The demo service's mailings: each shop's SMS gateway (the served shop sends from its own
// phone), the clients offered as recipients with their balances per currency, the services'
// status and the shop's phone check, the owner's account status with its credits, and SMS
// mailings whose SMS go from "pending" to "sent", "delivered" or "failed" as the service's
// clock runs, beside the service's templates and each shop's own, which pass moderation
// ("queued", then "moderating", then "ready") a while after they are written; the owned shop also
// keeps one turned down ("declined") and one still being read. A shop opened in the demo has no
// SMS credits and an empty wallet.
#include <QtCore/QtGlobal>

namespace devserver {

class DemoKit;

// How long after it is sent an SMS leaves, and how long it then takes to arrive (ms).
inline constexpr qint64 demoSmsSendDelayMs = 5'000;
inline constexpr qint64 demoSmsStepMs = 1'000;  // between the SMS of one mailing
inline constexpr qint64 demoSmsDeliveryMs = 10'000;
// How long an own template waits in moderation, and the service's new template too.
inline constexpr qint64 demoTemplateModerationMs = 30'000;
// The owner's SMS credits and voice calls.
inline constexpr int demoSmsCredits = 500;
inline constexpr int demoVoiceCalls = 10;
// Voice calls already made this month, and what one beyond the limit costs (so'm).
inline constexpr int demoVoiceCallsUsed = 8;
inline constexpr int demoVoiceRate = 500;
// The service's templates; the last waits in moderation after the service starts.
inline constexpr qint64 demoQueuedServiceTemplateId = 4;

void installDemoMailings(DemoKit& kit);

}  // namespace devserver
