#pragma once
// The assistant. Other features draw Markdown answers with AiAnswerText and word an AI use's
// cost with describeAiCharge.
#include "features/ai_support/data/ai_support_actions.h"
#include "features/ai_support/presentation/ai_answer_text.h"
#include "router/feature.h"

Feature aiSupportFeature();

namespace ai_support {

QString aiMoneyText(double amount, const QString& currency);
QString describeAiCharge(const AiCharge& charge);

}  // namespace ai_support
