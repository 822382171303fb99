#pragma once
// The assistant. Other features word an AI use's cost with describeAiCharge (the Markdown of
// its answers is drawn by shared/widgets/ai_answer_text.h).
#include "features/ai_support/ai_support_strings.h"
#include "router/feature.h"

#include <QtCore/QString>

Feature aiSupportFeature();

namespace ai_support {

struct AiCharge;

QString aiMoneyText(const AiSupportStrings& strings, double amount, const QString& currency);
QString describeAiCharge(const AiSupportStrings& strings, const AiCharge& charge);

}  // namespace ai_support
