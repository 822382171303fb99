#include "features/suppliers/suppliers_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace suppliers_texts {

// ---- Shared ----
QString title() { return l10n::tr(u"Поставщики", u"Ta'minotchilar"); }
QString required() { return l10n::tr(u"Это поле является обязательным.", u"Bu maydon to'ldirilishi shart."); }
QString searchHint() { return l10n::tr(u"Имя, Телефон номер", u"Ism, Telefon raqam"); }
QString nameLabel() { return l10n::tr(u"Имя", u"Ism") + u" *"_s; }
QString phoneLabel() { return l10n::tr(u"Телефон номер", u"Telefon"); }
QString addressLabel() { return l10n::tr(u"Адрес", u"Manzil"); }
QString cancel() { return l10n::tr(u"Отменить", u"Bekor qilish"); }
QString noRights() { return l10n::tr(u"Нет прав на это действие", u"Bu amalga ruxsat yo'q"); }

// ---- List page ----
QString listNearby() { return l10n::tr(u"Поставщики рядом", u"Yaqin ta'minotchilar"); }
QString listQuickTransaction() { return l10n::tr(u"Быстрая транзакция", u"Tezkor tranzaksiya"); }
QString listAddSupplier() { return l10n::tr(u"Добавить поставщика", u"Ta'minotchi qo'shish"); }
QString listRefresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString listTotal(int total) {
    const QString n = QString::number(total);
    return l10n::tr(u"Всего: ", u"Jami: ") + n + (l10n::isRussian() ? QString() : u" ta"_s);
}
QString listColumnSupplier() { return l10n::tr(u"Поставщик", u"Ta'minotchi"); }
QString listColumnAddress() { return l10n::tr(u"Адрес", u"Manzil"); }
QString listColumnAddedBy() { return l10n::tr(u"Добавил", u"Qo'shgan"); }
QString listBalanceColumn(const QString& code) { return l10n::isRussian() ? u"Баланс "_s + code : code + u" balans"_s; }
QString listEmptyTitle() { return l10n::tr(u"Поставщиков нет", u"Ta'minotchilar yo'q"); }
QString listEmptySubtitle() { return l10n::tr(u"Добавьте первого поставщика", u"Birinchi ta'minotchingizni qo'shing"); }
QString listSortNone() { return l10n::tr(u"По умолчанию", u"Standart"); }
QString listSortAlphabetical() { return l10n::tr(u"По алфавиту", u"Alifbo tartibida"); }
QString listSortAmountDesc() { return l10n::tr(u"Сначала большие суммы", u"Ko'p summa"); }
QString listSortAmountAsc() { return l10n::tr(u"Сначала малые суммы", u"Kam summa"); }

// ---- Add and edit dialogs ----

// ---- Quick transaction ----

}  // namespace suppliers_texts
