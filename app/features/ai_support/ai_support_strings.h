#pragma once
// The assistant's texts that the chat and the AI import share: Russian when the interface is
// Russian, else Uzbek.
#include <QtCore/QString>

namespace ai_support {

struct AiSupportStrings {
    bool isRu = false;

    QString pick(QStringView ru, QStringView uz) const { return (isRu ? ru : uz).toString(); }

    QString ai_charge_free(const QString& label) const;
    QString ai_charge_first_free(const QString& label) const;
    QString ai_charge_quota(const QString& label, qint64 units) const;
    QString ai_charge_quota_left(const QString& label, qint64 units, qint64 left) const;
    QString ai_charge_wallet(const QString& label, qint64 units, const QString& money) const;
    QString ai_file_uploading(int percent) const;
};

// The texts in the interface's language now.
AiSupportStrings aiL();

}  // namespace ai_support
