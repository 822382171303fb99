#pragma once
// The demo service's assistant: a chat per user, kept with the world. Questions about debts
// and clients are answered from the shop's ledger (the largest debtors, what a named client
// owes, the totals, the number of clients), with actions on the client the answer names; other
// keywords get their set answers in Markdown with actions and charges. A report is queued and
// answered 8 s later with the week's sales and a realtime event; a photo, or a spreadsheet sent
// in the chat, becomes an import draft; an operator's note, a 429 after five questions in a
// minute, a fixed transcript, uploads, ratings, the unread count and its reading. A switch makes
// every call answer 503.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

// {"down": bool}: every assistant call answers 503 while true.
inline const QString demoAiSupportSwitchRoute = QStringLiteral("api/mobile/demo/ai-support-switches");
inline constexpr qint64 demoAiQueuedAnswerMs = 8'000;
inline constexpr int demoAiQuestionsPerMinute = 5;

void installDemoAiSupport(DemoKit& kit);

}  // namespace devserver
