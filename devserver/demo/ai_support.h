#pragma once
// The demo service's assistant: a scripted chat per user. Keyword answers in Markdown with
// actions and charges, one kind of question queued and answered 8 s later with a realtime
// event, an operator's note, a 429 after five questions in a minute, a fixed transcript,
// uploads, ratings, the unread count and its reading. A switch makes every call answer 503.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

// {"down": bool}: every assistant call answers 503 while true.
inline const QString demoAiSupportSwitchRoute = QStringLiteral("api/mobile/demo/ai-support-switches");
inline constexpr qint64 demoAiQueuedAnswerMs = 8'000;
inline constexpr int demoAiQuestionsPerMinute = 5;

void installDemoAiSupport(DemoKit& kit);

}  // namespace devserver
