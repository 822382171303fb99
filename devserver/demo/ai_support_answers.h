#pragma once
// What the assistant answers from the shop's own records: its largest debtors, what one client
// owes, what all of them owe, how many clients there are and the week's sales, in the shop's
// main currency, worked out from the ledger on every question.
#include <QtCore/QString>

#include "shared/models/json.h"

#include <optional>
#include <string>

namespace devserver {

class DemoWorld;

struct AiLedgerAnswer {
    std::string content;  // Markdown
    Json actions;         // the actions under it, each naming the client it is about
};

// None when the records do not answer the question.
std::optional<AiLedgerAnswer> aiLedgerAnswer(const DemoWorld& world, qint64 shopId, const QString& question, bool ru);
// The sales of the seven days up to nowSecs.
std::string aiWeeklySales(const DemoWorld& world, qint64 shopId, qint64 nowSecs, bool ru);

}  // namespace devserver
