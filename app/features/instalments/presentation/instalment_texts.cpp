/*
 * Builds the texts from pairs of literals, the Russian one first and the Uzbek one second;
 * l10n::tr takes them in that order, so a swapped pair shows the wrong language. Nothing is stored
 * here: the language is looked up at the time of each call. Where the two languages place a number
 * differently, the function branches on l10n::isRussian() instead, and the composed texts reuse
 * the plain ones, so a tile and its column keep the same wording.
 */
#include "features/instalments/presentation/instalment_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace instalmenttexts {

QString title() { return l10n::tr(u"Рассрочка", u"Bo'lib to'lash"); }
// The number ends the Russian text but stands before "ta" in the Uzbek one, so a single translated
// word is not enough: 1 gives "Всего: 1" or "Jami: 1 ta".
QString totalCount(int total) {
    return l10n::isRussian() ? u"Всего: "_s + QString::number(total) : u"Jami: "_s + QString::number(total) + u" ta"_s;
}
QString agreementsView() { return l10n::tr(u"Договоры", u"Shartnomalar"); }
QString byClientView() { return l10n::tr(u"По клиентам", u"Mijozlar bo'yicha"); }
QString newInstalment() { return l10n::tr(u"Новая рассрочка", u"Yangi bo'lib to'lash"); }
QString createInstalment() { return l10n::tr(u"Создать рассрочку", u"Bo'lib to'lash yaratish"); }
QString empty() { return l10n::tr(u"Нет доступных рассрочек", u"Bo'lib to'lovlar mavjud emas"); }
QString currency() { return l10n::tr(u"Валюта", u"Valyuta"); }
QString retry() { return l10n::tr(u"Попробовать снова", u"Qayta urinish"); }
QString back() { return l10n::tr(u"Назад", u"Orqaga"); }

QString columnClient() { return l10n::tr(u"Клиент", u"Mijoz"); }
QString columnTotal() { return l10n::tr(u"Общая сумма", u"Umumiy miqdor"); }
QString columnPaid() { return l10n::tr(u"Оплачен", u"To'langan"); }
QString columnRemaining() { return l10n::tr(u"Оставшаяся сумма", u"Qolgan miqdor"); }
QString columnTerm() { return l10n::tr(u"Срок", u"Muddat"); }
QString columnStatus() { return l10n::tr(u"Статус", u"Holati"); }
QString columnNextPayment() { return l10n::tr(u"Следующая оплата", u"Keyingi to'lov"); }
QString columnPhone() { return l10n::tr(u"Телефон номер", u"Telefon"); }
QString columnAgreements() { return l10n::tr(u"Договоры", u"Shartnomalar"); }
// Both languages put the unit after the number, so one translated word does: 12 gives "12 мес." or
// "12 oy". The unit does not change with the count.
QString months(qint64 count) { return QString::number(count) + u' ' + l10n::tr(u"мес.", u"oy"); }

QString statusActive() { return l10n::tr(u"Активный", u"Faol"); }
QString statusCompleted() { return l10n::tr(u"Завершен", u"Tugallangan"); }
QString statusExpired() { return l10n::tr(u"Просрочен", u"Muddati o'tgan"); }

// The code goes in brackets after the column's own text: "UZS" gives "Qolgan miqdor (UZS)" in
// Uzbek.
QString tileRemaining(const QString& code) { return columnRemaining() + u" ("_s + code + u')'; }
QString tilePaid(const QString& paid, const QString& total) { return columnPaid() + u": "_s + paid + u" / "_s + total; }
QString tileActive(qint64 count) {
    return l10n::isRussian() ? u"Активных: "_s + QString::number(count) : QString::number(count) + u" ta faol"_s;
}
// Zero gets no special text: 0 gives "Просрочено: 0" or "0 ta kechikkan", so a caller that wants
// nothing shown has to decide that itself.
QString tileOverdue(qint64 count) {
    return l10n::isRussian() ? u"Просрочено: "_s + QString::number(count) : QString::number(count) + u" ta kechikkan"_s;
}
QString tileNext(const QString& date) { return columnNextPayment() + u": "_s + date; }

QString detailsTitle() { return l10n::tr(u"Детали рассрочки", u"To'lov tafsilotlari"); }
QString pay() { return l10n::tr(u"Оплата", u"To'lov qilish"); }
QString documents() { return l10n::tr(u"Документы по рассрочке", u"Bo‘lib to‘lash hujjatlari"); }
QString initialPayment() { return l10n::tr(u"Первоначальный взнос", u"Boshlang‘ich to‘lov"); }
QString schedule() { return l10n::tr(u"График платежей", u"To'lov jadvali"); }
QString noSchedule() { return l10n::tr(u"Нет в наличии", u"Mavjud emas"); }
QString columnDate() { return l10n::tr(u"Время", u"Sana"); }
QString columnAmount() { return l10n::tr(u"Сумма", u"Miqdori"); }
QString entryPaid() { return l10n::tr(u"Оплачен", u"To'langan"); }
QString entryOverdue() { return l10n::tr(u"Просрочен", u"Muddati o'tgan"); }
QString entryPartial() { return l10n::tr(u"Частично", u"Qisman"); }
QString entryWaiting() { return l10n::tr(u"Ожидается", u"Kutilmoqda"); }
QString entryPay() { return l10n::tr(u"Оплатить", u"To'lash"); }
// Shares its first word with the schedule's paid state, so the two change together.
QString paidOn(const QString& date) { return entryPaid() + u": "_s + date; }

}  // namespace instalmenttexts
