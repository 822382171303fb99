/*
 * Hands l10n::tr a Russian and an Uzbek wording, in that order, on every call. Nothing is kept
 * between calls, so a view has to ask again after a language change.
 */
#include "features/debtors/debtors_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace debtors_texts {

QString exportClients() { return l10n::tr(u"Экспорт клиентов", u"Mijozlarni eksport qilish"); }
QString scanQr() { return l10n::tr(u"Сканировать QR", u"QR skanerlash"); }
QString lastActivity() { return l10n::tr(u"Последняя активность", u"Oxirgi faollik"); }
QString namePhoneHint() { return l10n::tr(u"Имя, Телефон номер", u"Ism, Telefon raqam"); }
QString addToFolder() { return l10n::tr(u"Добавить в папку", u"Papkaga qo'shish"); }
QString addToCategory() { return l10n::tr(u"Добавить в категорию", u"Kategoriyaga biriktirish"); }
QString sortFilter() { return l10n::tr(u"Фильтровать", u"Tartiblash"); }
QString deadline() { return l10n::tr(u"Срок", u"Muddat"); }

// The number stands last in Russian and first in Uzbek, so each wording is joined whole: "5" gives
// "Клиентов: 5" or "5 ta mijoz".
QString clientsCount(const QString& n) { return l10n::tr(u"Клиентов: "_s + n, n + u" ta mijoz"_s); }

QString selectedClientsCount(const QString& n) {
    return l10n::tr(u"Выбрано клиентов: "_s + n, n + u" ta mijoz tanlandi"_s);
}

// Russian names the folder before the count, Uzbek the count before the folder.
QString clientsAddedToFolder(const QString& name, const QString& n) {
    return l10n::tr(u"Клиентов добавлено в «"_s + name + u"»: "_s + n,
                    n + u" ta mijoz \""_s + name + u"\" kategoriyasiga biriktirildi"_s);
}

}  // namespace debtors_texts
