/*
 * Builds the title of a sent SMS mailing; the template's title is joined outside arg(), so a "%1"
 * in it stays as written.
 */
#include "features/sms_mailings/sms_mailings_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace mailings {

QString smsMailingWriteTitle(const QString& templateTitle, qsizetype recipients) {
    return u"SMS · "_s + templateTitle + u" · "_s +
           l10n::tr(u"получателей: %1", u"%1 ta mijoz").arg(QString::number(recipients));
}

}  // namespace mailings
