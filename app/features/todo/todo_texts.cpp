#include "features/todo/todo_texts.h"

#include "shared/l10n/l10n.h"

namespace todo {

QString TodoText::title() const { return l10n::tr(u"Задачи", u"Vazifalar"); }
QString TodoText::done() const { return l10n::tr(u"Выполнено", u"Bajarildi"); }
QString TodoText::refresh() const { return l10n::tr(u"Обновить", u"Yangilash"); }
QString TodoText::inputHint() const { return l10n::tr(u"Добавить новую задачу...", u"Yangi vazifa qo'shish..."); }
QString TodoText::add() const { return l10n::tr(u"Добавить", u"Qo'shish"); }
QString TodoText::errorFallback() const { return l10n::tr(u"Произошла ошибка", u"Xatolik yuz berdi"); }
QString TodoText::completedHeading(int count) const {
    return l10n::tr(u"Выполненные", u"Bajarilgan") + QStringLiteral(" (") + QString::number(count) + u')';
}
QString TodoText::empty() const { return l10n::tr(u"Пока нет задач", u"Hozircha vazifa yo'q"); }
QString TodoText::edit() const { return l10n::tr(u"Редактировать", u"Tahrirlash"); }
QString TodoText::deleteLabel() const { return l10n::tr(u"Удалить", u"O'chirish"); }
QString TodoText::deleteConfirm() const {
    return l10n::tr(u"Удалить задачу?", u"Vazifani o'chirishni tasdiqlaysizmi?");
}
QString TodoText::titleHint() const { return l10n::tr(u"Заголовок", u"Sarlavha"); }
QString TodoText::save() const { return l10n::tr(u"Сохранить", u"Saqlash"); }
QString TodoText::cancel() const { return l10n::tr(u"Отмена", u"Bekor"); }

}  // namespace todo
