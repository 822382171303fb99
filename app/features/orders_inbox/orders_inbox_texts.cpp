/*
 * Holds the wording of the inbox and of its settings dialog, Russian first and Uzbek second in
 * each pair. The language is looked up inside every call and nothing is kept, so a widget that
 * stays open must ask for its texts again after a switch of language, as the settings dialog does
 * in retranslate(). Most texts are plain pairs; those with a number put it together on the spot.
 */
#include "features/orders_inbox/orders_inbox_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace orders_inbox_texts {

QString title() { return l10n::tr(u"Заказы", u"Buyurtmalar"); }
QString catalogSettings() { return l10n::tr(u"Настройки каталога", u"Katalog sozlamalari"); }
QString refresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
// The filter names are plurals that describe a group of orders; the messages further down speak of
// one order.
QString filterNew() { return l10n::tr(u"Новые", u"Yangi"); }
QString filterPending() { return l10n::tr(u"В ожидании", u"Kutilmoqda"); }
QString filterAccepted() { return l10n::tr(u"Принятые", u"Qabul qilingan"); }
QString filterFulfilled() { return l10n::tr(u"Выполненные", u"Bajarilgan"); }
QString filterAll() { return l10n::tr(u"Все", u"Barchasi"); }
QString columnBuyer() { return l10n::tr(u"Покупатель", u"Xaridor"); }
QString columnDate() { return l10n::tr(u"Дата", u"Sana"); }
QString columnDelivery() { return l10n::tr(u"Доставка", u"Yetkazish"); }
QString columnSum() { return l10n::tr(u"Сумма", u"Summa"); }
QString columnStatus() { return l10n::tr(u"Статус", u"Holat"); }
QString selectAll() { return l10n::tr(u"Выбрать все", u"Barchasini tanlash"); }
// The two languages put the number in different places, after the words in Russian and before them
// in Uzbek, so one translated piece with the number added on a fixed side would not do.
QString selectedCount(int n) {
    return l10n::isRussian() ? u"Выбрано: "_s + QString::number(n) : QString::number(n) + u" ta tanlandi"_s;
}
QString sheetLabel() { return l10n::tr(u"Лист заказов:", u"Buyurtmalar varag'i:"); }
QString cancel() { return l10n::tr(u"Отмена", u"Bekor qilish"); }
QString empty() { return l10n::tr(u"Пока нет заказов", u"Hozircha buyurtmalar yo'q"); }
// The number comes first in both languages, so only the rest is translated. That rest begins with
// a space, which must stay: 2 gives "2 ta mahsulot".
QString itemsCount(int n) { return QString::number(n) + l10n::tr(u" товаров", u" ta mahsulot"); }
QString reject() { return l10n::tr(u"Отклонить", u"Rad etish"); }
QString accept() { return l10n::tr(u"Принять", u"Qabul qilish"); }
QString done() { return l10n::tr(u"Выполнено", u"Bajarildi"); }
QString guest() { return l10n::tr(u"Гость", u"Mehmon"); }
QString buyerShop() { return l10n::tr(u"Магазин покупателя", u"Xaridor do'koni"); }
QString accepted() { return l10n::tr(u"Заказ принят", u"Buyurtma qabul qilindi"); }
QString rejected() { return l10n::tr(u"Заказ отклонён", u"Buyurtma rad etildi"); }
QString fulfilled() { return l10n::tr(u"Заказ выполнен", u"Buyurtma bajarildi"); }
// Asked before the order is rejected, whereas rejected() above reports it afterwards.
QString rejectTitle() { return l10n::tr(u"Отклонить заказ?", u"Buyurtmani rad etasizmi?"); }
QString total() { return l10n::tr(u"Итого", u"Jami"); }
QString rejectWarning() {
    return l10n::tr(u"Заказ будет отменён. Это действие нельзя отменить.",
                    u"Buyurtma bekor qilinadi. Buni ortga qaytarib bo'lmaydi.");
}
QString details() { return l10n::tr(u"Состав заказа", u"Buyurtma tarkibi"); }
QString sheetTitle() { return l10n::tr(u"Лист заказов", u"Buyurtmalar varag'i"); }
QString fileSaved() { return l10n::tr(u"Файл сохранён", u"Fayl saqlandi"); }

QString settingsTitle() { return l10n::tr(u"Заказы из каталога", u"Katalogdan buyurtmalar"); }
QString requireStockTitle() {
    return l10n::tr(u"Заказ только при наличии на складе", u"Faqat omborda bor mahsulotlarga buyurtma");
}
// Neighbouring literals are joined into one string, so the space at the end of each piece is what
// keeps the words apart.
QString requireStockSubtitle() {
    return l10n::tr(
        u"Покупатель не сможет заказать товар, которого нет на складе, или больше остатка. Если вы не "
        u"ведёте склад, выключите.",
        u"Xaridor omborda qolmagan mahsulotga yoki qoldiqdan ko'proq buyurtma bera olmaydi. Ombor "
        u"yuritmasangiz, o'chiring.");
}
QString outOfStockTitle() { return l10n::tr(u"Товары, которых нет на складе", u"Omborda yo'q mahsulotlar"); }
// This option and unavailableOption() name the two values the settings dialog saves, "hide" and
// "unavailable"; each has a subtitle telling what the buyer sees.
QString hideOption() { return l10n::tr(u"Скрывать", u"Yashirish"); }
QString hideSubtitle() { return l10n::tr(u"Не видны в каталоге покупателя", u"Xaridor katalogida ko'rinmaydi"); }
QString unavailableOption() { return l10n::tr(u"Показывать «Нет в наличии»", u"«Mavjud emas» deb ko'rsatish"); }
QString unavailableSubtitle() {
    return l10n::tr(u"Видны серыми, добавить в корзину нельзя", u"Kulrang ko'rinadi, savatga qo'shib bo'lmaydi");
}
// Shown by the dialog while the stock check is off, when the two options above are disabled.
QString checksOff() {
    return l10n::tr(u"Проверка выключена: все товары доступны для заказа.",
                    u"Tekshiruv o'chiq: barcha mahsulotlar buyurtma uchun ochiq.");
}
QString close() { return l10n::tr(u"Закрыть", u"Yopish"); }

}  // namespace orders_inbox_texts
