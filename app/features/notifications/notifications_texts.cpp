/*
 * Gives each text through a function of its own, or through a switch on the news number, by
 * handing both language versions to l10n::uzRu and returning its result. Nothing is stored here,
 * so the language is settled anew on each call. Titles and contents exist for the numbers 6 to 12,
 * bullets only for 8 to 12; other numbers give a null string. The same wording also stands in the
 * table of notifications_strings.cpp, so a changed text has to be changed in both places to stay
 * equal.
 */
#include "features/notifications/notifications_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace notifications_texts {

// The number is put between two halves of the sentence, so no placeholder is involved: 10 gives
// "Kelgan bildirishnomalar 10 kundan keyin o'chiriladi" as the Uzbek version. Both versions are
// put together on every call, before uzRu is entered.
QString notificationWarningDays(qint64 days) {
    // Plain decimal digits without group separators, whatever the locale: 1000 becomes "1000".
    const QString n = QString::number(days);
    return l10n::uzRu(u"Kelgan bildirishnomalar "_s + n + u" kundan keyin o'chiriladi"_s,
                      u"Входящие уведомления удаляются через "_s + n + u" дней"_s);
}

// Uzbek comes first and Russian second, as in all calls here. Both arguments are plain literals of
// the same kind, so the compiler does not notice a swap.
QString notificationNewOrderTitle() { return l10n::uzRu(u"Mijozdan yangi buyurtma", u"Новый заказ от клиента"); }

QString notificationOpenClient() { return l10n::uzRu(u"Mijoz sahifasi", u"Страница клиента"); }

QString sellerActivityOpenPage() { return l10n::uzRu(u"Sahifani ochish", u"Открыть страницу"); }

// A new entry needs a case here and in newsContent, and one in newsBullets if it has bullets; the
// three switches are tied together only by the number.
QString newsTitle(int number) {
    switch (number) {
    case 12: return l10n::uzRu(u"Mahsulotlar statistikasi qo'shildi 🚀", u"Добавлена статистика по товарам 🚀");
    case 11: return l10n::uzRu(u"Bexlorada endi to'liq Ombor bor 🚀", u"Теперь в Bexlora есть полноценный Склад 🚀");
    case 10:
        return l10n::uzRu(u"Qoraqalpoq tili, Google orqali kirish va Mahsulotlar 🚀",
                          u"Каракалпакский язык, вход через Google и Товары 🚀");
    case 9:
        return l10n::uzRu(u"Ovozli xabarlar va sotuvchi huquqlari qo'shildi 🚀",
                          u"Голосовые рассылки и права продавцов 🚀");
    case 8: return l10n::uzRu(u"Mijozlar ro'yxati va Kassa yangilandi 🚀", u"Список клиентов и Касса обновлены 🚀");
    // This title ends with a colon and is repeated word for word as the content of entry 7.
    case 7: return l10n::uzRu(u"Bexlorada end ijara va bozorlik bor:", u"В Bexlora теперь есть аренда и закупки:");
    case 6: return l10n::uzRu(u"Bexlorada end bo'lib to'lash bor 🚀", u"В Bexlora есть оплата в рассрочку 🚀");
    }
    // Reached by numbers without a case, such as 5 or 13. The result is a null string, for which
    // isEmpty() is true, and not a key or an error text as a sign of the gap.
    return QString();
}

// Entries 8 to 12 have the same greeting in both languages but keep separate cases, so the text of
// one can change without touching the others.
QString newsContent(int number) {
    switch (number) {
    case 12:
        return l10n::uzRu(u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz",
                          u"Рады представить вам новые функции и улучшения");
    case 11:
        return l10n::uzRu(u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz",
                          u"Рады представить вам новые функции и улучшения");
    case 10:
        return l10n::uzRu(u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz",
                          u"Рады представить вам новые функции и улучшения");
    case 9:
        return l10n::uzRu(u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz",
                          u"Рады представить вам новые функции и улучшения");
    case 8:
        return l10n::uzRu(u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz",
                          u"Рады представить вам новые функции и улучшения");
    // Entry 7 repeats its title instead of the greeting, so a view that shows title and content
    // together shows the same line twice.
    case 7: return l10n::uzRu(u"Bexlorada end ijara va bozorlik bor:", u"В Bexlora теперь есть аренда и закупки:");
    // The Uzbek text equals that of 8 to 12, but the Russian one begins with "Мы рады" where
    // theirs begin with "Рады"; joining this case with those would change what Russian users read.
    case 6:
        return l10n::uzRu(u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz",
                          u"Мы рады представить вам новые функции и улучшения");
    }
    return QString();
}

// Returns one string with a bullet on each line. Lines are separated by a line break and the last
// has none, so splitting at the breaks gives exactly the bullets with no empty one at the end.
QString newsBullets(int number) {
    switch (number) {
    case 12:
        // Neighbouring literals are joined into one, so the single comma between the two blocks is
        // what separates Uzbek from Russian. Both blocks hold four bullets in the same order.
        return l10n::uzRu(
            u"- Statistikada Mahsulotlar tabi: omborda qancha pul turgani, zarar bilan sotilayotganlar, o'lik tovar\n"
            u"- Sotuvchi narxni o'zgartira olishini o'zingiz boshqarasiz\n"
            u"- Sotuv tabida shtrix-kodni skanerlab savatga qo'shish\n"
            u"- Do'kon QR-kodi endi havola — oddiy telefon kamerasi ham ochadi",
            u"- Вкладка Товары в статистике: сколько денег в складе, что продаётся в убыток, мёртвый товар\n"
            u"- Вы сами решаете, может ли продавец менять цену\n"
            u"- Во вкладке Продажа — сканирование штрих-кода прямо в корзину\n"
            u"- QR-код магазина теперь ссылка — открывается обычной камерой");
    // The longest entry: ten bullets in each language, so nine line breaks. A bullet added to one
    // language needs its counterpart at the same place in the other.
    case 11:
        return l10n::uzRu(
            u"- Sklad endi Ombor: kirim qilish, qoldiq va harakatlar tarixi\n"
            u"- Kirimni ombor ro'yxatidan yoki mahsulot sahifasidan boshlash\n"
            u"- Nakladnoyga QR chop etiladi — xaridor skanerlab o'z omboriga kiritadi\n"
            u"- Mahsulotga shtrix-kod va termal printerda yorliq chop etish\n"
            u"- Nakladnoyni rasmdan sun'iy intellekt bilan o'qish\n"
            u"- Sotuvda aralash to'lov: bir qismi naqd, qolgani nasiya\n"
            u"- Printer sozlamalari: model aniqlash, qog'oz kengligi, sinov cheki\n"
            u"- Xodimlar uchun oylik hisobi\n"
            u"- Ta'minotchini SMS orqali taklif qilish\n"
            u"- Do'kon QR-kodini brelok yorlig'i sifatida chop etish",
            u"- Sklad стал Складом: приход, остаток и история движений\n"
            u"- Приход можно начать из списка склада или со страницы товара\n"
            u"- На накладной печатается QR — покупатель сканирует и заводит к себе\n"
            u"- Штрих-код товара и печать этикетки на термопринтере\n"
            u"- Распознавание накладной с фото искусственным интеллектом\n"
            u"- Смешанная оплата в продаже: часть наличными, часть в долг\n"
            u"- Настройки принтера: определение модели, ширина бумаги, тестовый чек\n"
            u"- Учёт зарплаты сотрудников\n"
            u"- Приглашение поставщика по SMS\n"
            u"- QR-код магазина можно распечатать как брелок");
    // Six bullets in each language.
    case 10:
        return l10n::uzRu(
            u"- Qoraqalpoq tili qo'shildi — endi 4 ta til\n"
            u"- Google orqali ro'yxatdan o'tish va kirish\n"
            u"- Mahsulotlar bo'limi: ro'yxat, mahsulot sahifasi, rasm va tarix\n"
            u"- Mahsulot rasmini sun'iy intellekt bilan yaxshilash\n"
            u"- Termal printerda chek chiqarish\n"
            u"- Mijoz uchun ikkita valyutada balans",
            u"- Добавлен каракалпакский язык — теперь их 4\n"
            u"- Регистрация и вход через Google\n"
            u"- Раздел Товары: список, страница товара, фото и история\n"
            u"- Улучшение фото товара с помощью искусственного интеллекта\n"
            u"- Печать чека на термопринтере\n"
            u"- Баланс клиента в двух валютах");
    case 9:
        return l10n::uzRu(
            u"- Mijozlarga ovozli xabar yuborish — SMS kabi, lekin ovoz bilan\n"
            u"- Sotuvchilar uchun batafsil huquqlar: kim nima qila olishini o'zingiz belgilaysiz\n"
            u"- Sotuv kalkulyatoridan to'g'ridan-to'g'ri mijoz qarziga yozish\n"
            u"- Mijoz manzilini xaritada belgilash va navigatsiya orqali borish\n"
            u"- Vazifalar bo'limi va Ambassador dasturi",
            u"- Голосовые сообщения клиентам — как SMS, только голосом\n"
            u"- Подробные права для продавцов: вы сами решаете, кто что может\n"
            u"- Из калькулятора продаж — сразу в долг клиента\n"
            u"- Отметить адрес клиента на карте и доехать по навигатору\n"
            u"- Раздел Задания и программа Ambassador");
    // Seven bullets in each language; this is the lowest number that has any.
    case 8:
        return l10n::uzRu(
            u"- Mijozlarni papkalarga ajratib, alifbo bo'yicha tez topasiz\n"
            u"- Qidiruv natijalari aniqroq tartiblanadi\n"
            u"- Har papka o'z filtri va tartibini eslab qoladi\n"
            u"- Mijoz sahifasida kirim/chiqim filtri va davr bo'yicha xulosa\n"
            u"- Jadval ko'rinishi — har qatorda joriy balans bilan\n"
            u"- Kassada balans dinamikasi grafigi qo'shildi\n"
            u"- SMS'ni tarixdan qayta yuborish mumkin",
            u"- Клиентов можно разложить по папкам и быстро найти по алфавиту\n"
            u"- Результаты поиска сортируются точнее\n"
            u"- Каждая папка запоминает свой фильтр и порядок\n"
            u"- На странице клиента — фильтр прихода/расхода и итоги за период\n"
            u"- Табличный вид — с текущим балансом в каждой строке\n"
            u"- В Кассе появился график динамики баланса\n"
            u"- SMS можно отправить повторно из истории");
    }
    // Also reached by 6 and 7, which do have a title and a content. An empty result here therefore
    // does not mean that the entry is unknown, and a caller has to accept news without bullets.
    return QString();
}

}  // namespace notifications_texts
