/*
 * Joins the channel's name, the template's title and the number of recipients into one line in the
 * current language.
 */
#include "features/voice_mailings/voice_mailings_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace mailings {

QString voiceMailingWriteTitle(const QString& templateTitle, qsizetype recipients) {
    // arg() fills only the recipients part, so a "%1" in a template's title stays as typed.
    return l10n::tr(u"Звонки", u"Qo'ng'iroqlar") + u" · "_s + templateTitle + u" · "_s +
           l10n::tr(u"получателей: %1", u"%1 ta mijoz").arg(QString::number(recipients));
}

}  // namespace mailings
