#pragma once
// The demo service's Telegram mailings: the shop's clients connected to the client bot (those
// with a Telegram chat), templates of the four known types and one of the shop's own, mailings
// whose messages go out one after another as the service's clock runs (a planned one waits for
// its time), single messages that land in the client's Telegram history, and the invitation SMS
// to the bot. The owned shop starts with a finished mailing and one planned for tomorrow.
#include <QtCore/QtGlobal>

namespace devserver {

class DemoKit;

// How long after its start (or planned time) a mailing's first message leaves, and the gap
// between its messages (ms).
inline constexpr qint64 demoTelegramMailingDelayMs = 3'000;
inline constexpr qint64 demoTelegramMessageStepMs = 2'000;

void installDemoTelegramMailings(DemoKit& kit);

}  // namespace devserver
