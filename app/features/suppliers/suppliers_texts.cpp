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

// ---- Add and edit dialogs ----

// ---- Quick transaction ----

}  // namespace suppliers_texts
