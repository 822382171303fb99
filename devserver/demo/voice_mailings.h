#pragma once
// The demo service's voice mailings: the service's and each shop's voice templates, mailings
// whose calls wait as "scheduled" and then end "completed", "no_answer", "busy" or "failed" (with
// a code) as the service's clock runs, the shop's speech settings with the voices offered for four
// languages, and the call recordings and spoken previews as short WAV files the demo serves itself.
#include <QtCore/QtGlobal>

namespace devserver {

class DemoKit;

// How long after a mailing starts its first call is made, and the time between its calls (ms).
inline constexpr qint64 demoVoiceCallDelayMs = 5'000;
inline constexpr qint64 demoVoiceCallStepMs = 2'000;
// The owned shop's template and the mailing planned for tomorrow that the demo starts with.
inline constexpr qint64 demoVoiceOwnTemplateId = 101;
inline constexpr qint64 demoVoicePlannedMailingId = 2;

void installDemoVoiceMailings(DemoKit& kit);

}  // namespace devserver
