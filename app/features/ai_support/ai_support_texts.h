#pragma once
// Texts shared by the assistant's button, panel and page, and by the AI import.
#include <QtCore/QString>

namespace ai_support_texts {

QString title();
QString close();

// An AI use's cost; label names the use ("AI-скан").
QString chargeFree(const QString& label);
QString chargeFirstFree(const QString& label);
QString chargeQuota(const QString& label, qint64 units);
QString chargeQuotaLeft(const QString& label, qint64 units, qint64 left);
QString chargeWallet(const QString& label, qint64 units, const QString& money);

QString fileUploading(int percent);

}  // namespace ai_support_texts
