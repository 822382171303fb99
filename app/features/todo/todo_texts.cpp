/*
 * Supplies the wording of the to-do page by passing a Russian and an Uzbek literal to l10n::tr.
 * Nothing is cached here, so a widget that keeps a returned string has to ask again after a
 * language change.
 */
#include "features/todo/todo_texts.h"

#include "shared/l10n/l10n.h"

namespace todo_texts {

QString title() { return l10n::tr(u"Задачи", u"Vazifalar"); }
QString done() { return l10n::tr(u"Выполнено", u"Bajarildi"); }
QString refresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString inputHint() { return l10n::tr(u"Добавить новую задачу...", u"Yangi vazifa qo'shish..."); }
QString add() { return l10n::tr(u"Добавить", u"Qo'shish"); }
QString errorFallback() { return l10n::tr(u"Произошла ошибка", u"Xatolik yuz berdi"); }
// The number is added outside the translated part, so both languages share one form: 3 gives
// "Bajarilgan (3)" in Uzbek.
QString completedHeading(int count) {
    return l10n::tr(u"Выполненные", u"Bajarilgan") + QStringLiteral(" (") + QString::number(count) + u')';
}
QString empty() { return l10n::tr(u"Пока нет задач", u"Hozircha vazifa yo'q"); }
QString edit() { return l10n::tr(u"Редактировать", u"Tahrirlash"); }
QString deleteLabel() { return l10n::tr(u"Удалить", u"O'chirish"); }
QString deleteConfirm() { return l10n::tr(u"Удалить задачу?", u"Vazifani o'chirishni tasdiqlaysizmi?"); }
QString titleHint() { return l10n::tr(u"Заголовок", u"Sarlavha"); }
QString save() { return l10n::tr(u"Сохранить", u"Saqlash"); }
QString cancel() { return l10n::tr(u"Отмена", u"Bekor"); }

}  // namespace todo_texts
