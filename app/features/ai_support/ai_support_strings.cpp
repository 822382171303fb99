/*
 * Builds the assistant's cost and upload texts by joining a caller's label, numbers and a phrase
 * in one of two languages. aiL() takes the language once and stores it in isRu, so an
 * AiSupportStrings kept across a language switch goes on answering in the old language; call aiL()
 * again for fresh texts.
 */
#include "features/ai_support/ai_support_strings.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace ai_support {

AiSupportStrings aiL() { return AiSupportStrings{l10n::isRussian()}; }

QString AiSupportStrings::ai_charge_free(const QString& label) const {
    return label + pick(u": бесплатно", u": bepul");
}

QString AiSupportStrings::ai_charge_first_free(const QString& label) const {
    return label + pick(u": первый раз бесплатно", u": birinchi marta bepul");
}

// The number stands inside the phrase and the Uzbek text needs an ending after it, so whole
// sentences are chosen instead of one pick(). With label "AI" and 3 units the Russian reads "AI: 3
// из месячного лимита", the Uzbek "AI: oylik limitdan 3 ta".
QString AiSupportStrings::ai_charge_quota(const QString& label, qint64 units) const {
    const QString n = QString::number(units);
    return isRu ? label + u": "_s + n + u" из месячного лимита"_s : label + u": oylik limitdan "_s + n + u" ta"_s;
}

QString AiSupportStrings::ai_charge_quota_left(const QString& label, qint64 units, qint64 left) const {
    const QString n = QString::number(units);
    const QString l = QString::number(left);
    return isRu ? label + u": "_s + n + u" из месячного лимита (осталось: "_s + l + u')'
                : label + u": oylik limitdan "_s + n + u" ta (qoldi: "_s + l + u')';
}

QString AiSupportStrings::ai_charge_wallet(const QString& label, qint64 units, const QString& money) const {
    return label + u" × "_s + QString::number(units) + u" — "_s + money + pick(u" с кошелька", u" hamyondan");
}

QString AiSupportStrings::ai_file_uploading(int percent) const {
    return pick(u"Загрузка… ", u"Yuklanmoqda… ") + QString::number(percent) + u'%';
}

}  // namespace ai_support
