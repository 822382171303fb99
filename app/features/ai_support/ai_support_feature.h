#pragma once
// The assistant. Other features word an AI use's cost with describeAiCharge (the Markdown of
// its answers is drawn by shared/widgets/ai_answer_text.h).
#include "router/feature.h"

#include <QtCore/QString>

Feature aiSupportFeature();

namespace ai_support {

struct AiCharge;

QString aiMoneyText(double amount, const QString& currency);
QString describeAiCharge(const AiCharge& charge);

}  // namespace ai_support
