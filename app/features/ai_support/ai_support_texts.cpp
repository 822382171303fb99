/*
 * Builds the assistant's title, close hint, cost lines and upload progress in the interface's
 * language. The language is asked for on each call through l10n::tr and nothing is kept, so a
 * widget that shows one of these texts has to fetch it again after a language change.
 */
#include "features/ai_support/ai_support_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace ai_support_texts {

QString title() { return l10n::tr(u"AI-помощник", u"AI yordamchi"); }
QString close() { return l10n::tr(u"Закрыть (Esc)", u"Yopish (Esc)"); }

QString chargeFree(const QString& label) { return label + l10n::tr(u": бесплатно", u": bepul"); }

QString chargeFirstFree(const QString& label) {
    return label + l10n::tr(u": первый раз бесплатно", u": birinchi marta bepul");
}

QString chargeQuota(const QString& label, qint64 units) {
    const QString n = QString::number(units);
    return l10n::tr(label + u": "_s + n + u" из месячного лимита"_s, label + u": oylik limitdan "_s + n + u" ta"_s);
}

// Both sentences are built in full before l10n::tr is called, as the numbers fall at different
// places in them. With 2 units and 8 left the Uzbek ends "oylik limitdan 2 ta (qoldi: 8)".
QString chargeQuotaLeft(const QString& label, qint64 units, qint64 left) {
    const QString n = QString::number(units);
    const QString l = QString::number(left);
    return l10n::tr(label + u": "_s + n + u" из месячного лимита (осталось: "_s + l + u')',
                    label + u": oylik limitdan "_s + n + u" ta (qoldi: "_s + l + u')');
}

// The money text goes in as it is given, so the caller formats the amount and its currency.
QString chargeWallet(const QString& label, qint64 units, const QString& money) {
    return label + u" × "_s + QString::number(units) + u" — "_s + money + l10n::tr(u" с кошелька", u" hamyondan");
}

QString fileUploading(int percent) {
    return l10n::tr(u"Загрузка… ", u"Yuklanmoqda… ") + QString::number(percent) + u'%';
}

}  // namespace ai_support_texts
