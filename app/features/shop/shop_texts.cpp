/*
 * Looks up the wording of the shop pages, passing a Russian and an Uzbek text to l10n::tr at every
 * call. Nothing is kept between calls, so a caller that stores a text has to ask again after the
 * language changes. Only role and shopName depend on data; they settle what is shown for blank or
 * unfamiliar values.
 */
#include "features/shop/shop_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace shop_texts {
QString title() { return l10n::tr(u"Мои бизнесы", u"Mening bizneslarim"); }
QString addShop() { return l10n::tr(u"Добавить магазин", u"Do'kon qo'shish"); }
// Reads the same as retry() now, but a change to one does not reach the other.
QString refresh() { return l10n::tr(u"Попробовать снова", u"Qayta urinish"); }
QString noShops() { return l10n::tr(u"У вас пока нет магазинов", u"Sizda hali do'kon yo'q"); }
QString noShopsHint() {
    return l10n::tr(u"Создайте первый магазин, чтобы вести долги, продажи и склад",
                    u"Qarzlar, savdo va omborni yuritish uchun birinchi do'koningizni yarating");
}
QString retry() { return l10n::tr(u"Попробовать снова", u"Qayta urinish"); }
QString owner() { return l10n::tr(u"Владелец", u"Egasi"); }
QString seller() { return l10n::tr(u"Продавец", u"Sotuvchi"); }
// Trimming and upper case serve the comparison only: " owner " gives the owner's text, while
// "Manager" comes back trimmed in its own case. An absent or blank role gives an empty text.
QString role(const std::optional<QString>& userType) {
    if (!userType || userType->trimmed().isEmpty()) return QString();
    const QString upper = userType->trimmed().toUpper();
    if (upper == u"OWNER"_s) return owner();
    if (upper == u"SELLER"_s) return seller();
    return userType->trimmed();
}
QString selected() { return l10n::tr(u"Выбран", u"Tanlangan"); }
QString chooseHint() { return l10n::tr(u"Нажмите на магазин, чтобы работать в нём", u"Ishlash uchun do'konni bosing"); }
// A blank name counts as none, so "  " with id 7 gives "#7"; any other name is returned untrimmed.
QString shopName(const std::optional<QString>& name, qint64 id) {
    if (name && !name->trimmed().isEmpty()) return *name;
    return u'#' + QString::number(id);
}
QString noAddress() { return l10n::tr(u"Адрес не указан", u"Manzil ko'rsatilmagan"); }

QString formTitle() { return l10n::tr(u"Новый магазин", u"Yangi do'kon"); }
QString nameLabel() { return l10n::tr(u"Название магазина", u"Do'kon nomi"); }
QString namePlaceholder() { return l10n::tr(u"Например, Мой магазин", u"Masalan, Mening do'konim"); }
QString addressLabel() { return l10n::tr(u"Адрес", u"Manzil"); }
QString addressPlaceholder() { return l10n::tr(u"Город, улица, дом", u"Shahar, ko'cha, uy"); }
QString currencyLabel() { return l10n::tr(u"Основная валюта", u"Asosiy valyuta"); }
QString currenciesLoading() { return l10n::tr(u"Загрузка…", u"Yuklanmoqda…"); }
QString currenciesFailed() { return l10n::tr(u"Не удалось загрузить валюты", u"Valyutalarni yuklab bo'lmadi"); }
QString required() { return l10n::tr(u"Это поле является обязательным.", u"Bu maydon to'ldirilishi shart."); }
QString cancel() { return l10n::tr(u"Отмена", u"Bekor qilish"); }
QString create() { return l10n::tr(u"Создать", u"Yaratish"); }
QString created() { return l10n::tr(u"Магазин создан", u"Do'kon yaratildi"); }
}  // namespace shop_texts
