/*
 * Puts numbers and names into the warehouse texts in the interface language.
 */
#include "features/sklad/sklad_texts.h"

using namespace Qt::StringLiterals;

namespace sklad_texts {

// The number changes sides with the language, "Выбрано: 3" but "3 ta tanlandi", so the whole text
// is chosen, not just a suffix.
QString productSelectCount(qint64 n) {
    return l10n::isRussian() ? u"Выбрано: "_s + QString::number(n) : QString::number(n) + u" ta tanlandi"_s;
}

QString statProductsCount(qint64 n) { return QString::number(n) + l10n::uzRu(u" ta mahsulot", u" товаров"); }

QString productFolderDeleteConfirm(const QString& name) {
    return l10n::isRussian() ? u"Удалить категорию «"_s + name + u"»? Товары останутся на складе."_s
                             : u"«"_s + name + u"» kategoriyasi o‘chirilsinmi? Mahsulotlar omborda qoladi."_s;
}

QString skladPageOf(qint64 page, qint64 last) { return QString::number(page) + u" / "_s + QString::number(last); }

}  // namespace sklad_texts
