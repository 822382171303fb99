#pragma once
// The demo service's AI import drafts: draft 42, the clients of a spreadsheet sent in the chat
// (a phone read with low confidence, a row in error, debts), edited with versions, confirmed
// in 3 s and then added to the owned shop's clients. Switches make the next save answer 409
// and raise the price of the next confirmation.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

inline constexpr const char* demoAiImportDraftId = "42";
// {"conflict": bool, "price_change": bool}
inline const QString demoAiImportSwitchRoute = QStringLiteral("api/mobile/demo/ai-import-switches");
inline constexpr qint64 demoAiImportConfirmMs = 3'000;
inline constexpr double demoAiImportPrice = 1500;

void installDemoAiImport(DemoKit& kit);

}  // namespace devserver
