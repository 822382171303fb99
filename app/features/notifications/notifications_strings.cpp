/*
 * Looks up a text by its string key, picks one of two languages and fills in the named parameters.
 * The table is built on the first lookup and shared by the later ones, while the language is asked
 * for on every call. News texts use numbered keys in three groups: titles and contents exist for 6
 * to 12, bullets only for 8 to 12. A lookup of "news_bullets_7" therefore gives back the key
 * itself, and a caller has to allow for that.
 */
#include "features/notifications/notifications_strings.h"

#include "shared/l10n/l10n.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace notifications {

namespace {

// The two language versions of one text. The table fills the fields by position, Uzbek first and
// Russian second, and both have the same type, so changing their order here would swap the
// languages everywhere without a compile error.
struct Pair {
    // Used for every interface language other than Russian, so it is also the fallback and should
    // not be left empty.
    QString uz;
    QString ru;
};

// Returns a reference to one table that lives until the program ends, so iterators into it stay
// valid between calls. Being a local static, it is built when first needed, in a way that is safe
// with several threads, and does not depend on the order in which other global objects are set up.
const QHash<QString, Pair>& table() {
    // A placeholder such as {days} has to be spelled the same in both languages, because one
    // parameter list serves both. The pieces of a bullet text are joined by the compiler into one
    // literal, and the _s after the last piece applies to the whole. Each bullet starts with "- "
    // and ends with a line break, except the last one; a missing line break would run two bullets
    // together. Keys must be unique, since a later pair with the same key replaces the earlier
    // one.
    static const QHash<QString, Pair> t{
        {u"notification_warning_days"_s,
         {u"Kelgan bildirishnomalar {days} kundan keyin o'chiriladi"_s,
          u"Входящие уведомления удаляются через {days} дней"_s}},
        {u"notification_new_order_title"_s, {u"Mijozdan yangi buyurtma"_s, u"Новый заказ от клиента"_s}},
        {u"notification_open_client"_s, {u"Mijoz sahifasi"_s, u"Страница клиента"_s}},
        {u"seller_activity_open_page"_s, {u"Sahifani ochish"_s, u"Открыть страницу"_s}},

        {u"news_title_12"_s, {u"Mahsulotlar statistikasi qo'shildi 🚀"_s, u"Добавлена статистика по товарам 🚀"_s}},
        {u"news_title_11"_s, {u"Bexlorada endi to'liq Ombor bor 🚀"_s, u"Теперь в Bexlora есть полноценный Склад 🚀"_s}},
        {u"news_title_10"_s,
         {u"Qoraqalpoq tili, Google orqali kirish va Mahsulotlar 🚀"_s,
          u"Каракалпакский язык, вход через Google и Товары 🚀"_s}},
        {u"news_title_9"_s,
         {u"Ovozli xabarlar va sotuvchi huquqlari qo'shildi 🚀"_s, u"Голосовые рассылки и права продавцов 🚀"_s}},
        {u"news_title_8"_s, {u"Mijozlar ro'yxati va Kassa yangilandi 🚀"_s, u"Список клиентов и Касса обновлены 🚀"_s}},
        {u"news_title_7"_s, {u"Bexlorada end ijara va bozorlik bor:"_s, u"В Bexlora теперь есть аренда и закупки:"_s}},
        {u"news_title_6"_s, {u"Bexlorada end bo'lib to'lash bor 🚀"_s, u"В Bexlora есть оплата в рассрочку 🚀"_s}},

        {u"news_content_12"_s,
         {u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz"_s,
          u"Рады представить вам новые функции и улучшения"_s}},
        {u"news_content_11"_s,
         {u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz"_s,
          u"Рады представить вам новые функции и улучшения"_s}},
        {u"news_content_10"_s,
         {u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz"_s,
          u"Рады представить вам новые функции и улучшения"_s}},
        {u"news_content_9"_s,
         {u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz"_s,
          u"Рады представить вам новые функции и улучшения"_s}},
        {u"news_content_8"_s,
         {u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz"_s,
          u"Рады представить вам новые функции и улучшения"_s}},
        {u"news_content_7"_s,
         {u"Bexlorada end ijara va bozorlik bor:"_s, u"В Bexlora теперь есть аренда и закупки:"_s}},
        {u"news_content_6"_s,
         {u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz"_s,
          u"Мы рады представить вам новые функции и улучшения"_s}},

        {u"news_bullets_12"_s,
         {u"- Statistikada Mahsulotlar tabi: omborda qancha pul turgani, zarar bilan sotilayotganlar, o'lik tovar\n"
          u"- Sotuvchi narxni o'zgartira olishini o'zingiz boshqarasiz\n"
          u"- Sotuv tabida shtrix-kodni skanerlab savatga qo'shish\n"
          u"- Do'kon QR-kodi endi havola — oddiy telefon kamerasi ham ochadi"_s,
          u"- Вкладка Товары в статистике: сколько денег в складе, что продаётся в убыток, мёртвый товар\n"
          u"- Вы сами решаете, может ли продавец менять цену\n"
          u"- Во вкладке Продажа — сканирование штрих-кода прямо в корзину\n"
          u"- QR-код магазина теперь ссылка — открывается обычной камерой"_s}},
        {u"news_bullets_11"_s,
         {u"- Sklad endi Ombor: kirim qilish, qoldiq va harakatlar tarixi\n"
          u"- Kirimni ombor ro'yxatidan yoki mahsulot sahifasidan boshlash\n"
          u"- Nakladnoyga QR chop etiladi — xaridor skanerlab o'z omboriga kiritadi\n"
          u"- Mahsulotga shtrix-kod va termal printerda yorliq chop etish\n"
          u"- Nakladnoyni rasmdan sun'iy intellekt bilan o'qish\n"
          u"- Sotuvda aralash to'lov: bir qismi naqd, qolgani nasiya\n"
          u"- Printer sozlamalari: model aniqlash, qog'oz kengligi, sinov cheki\n"
          u"- Xodimlar uchun oylik hisobi\n"
          u"- Ta'minotchini SMS orqali taklif qilish\n"
          u"- Do'kon QR-kodini brelok yorlig'i sifatida chop etish"_s,
          u"- Sklad стал Складом: приход, остаток и история движений\n"
          u"- Приход можно начать из списка склада или со страницы товара\n"
          u"- На накладной печатается QR — покупатель сканирует и заводит к себе\n"
          u"- Штрих-код товара и печать этикетки на термопринтере\n"
          u"- Распознавание накладной с фото искусственным интеллектом\n"
          u"- Смешанная оплата в продаже: часть наличными, часть в долг\n"
          u"- Настройки принтера: определение модели, ширина бумаги, тестовый чек\n"
          u"- Учёт зарплаты сотрудников\n"
          u"- Приглашение поставщика по SMS\n"
          u"- QR-код магазина можно распечатать как брелок"_s}},
        {u"news_bullets_10"_s,
         {u"- Qoraqalpoq tili qo'shildi — endi 4 ta til\n"
          u"- Google orqali ro'yxatdan o'tish va kirish\n"
          u"- Mahsulotlar bo'limi: ro'yxat, mahsulot sahifasi, rasm va tarix\n"
          u"- Mahsulot rasmini sun'iy intellekt bilan yaxshilash\n"
          u"- Termal printerda chek chiqarish\n"
          u"- Mijoz uchun ikkita valyutada balans"_s,
          u"- Добавлен каракалпакский язык — теперь их 4\n"
          u"- Регистрация и вход через Google\n"
          u"- Раздел Товары: список, страница товара, фото и история\n"
          u"- Улучшение фото товара с помощью искусственного интеллекта\n"
          u"- Печать чека на термопринтере\n"
          u"- Баланс клиента в двух валютах"_s}},
        {u"news_bullets_9"_s,
         {u"- Mijozlarga ovozli xabar yuborish — SMS kabi, lekin ovoz bilan\n"
          u"- Sotuvchilar uchun batafsil huquqlar: kim nima qila olishini o'zingiz belgilaysiz\n"
          u"- Sotuv kalkulyatoridan to'g'ridan-to'g'ri mijoz qarziga yozish\n"
          u"- Mijoz manzilini xaritada belgilash va navigatsiya orqali borish\n"
          u"- Vazifalar bo'limi va Ambassador dasturi"_s,
          u"- Голосовые сообщения клиентам — как SMS, только голосом\n"
          u"- Подробные права для продавцов: вы сами решаете, кто что может\n"
          u"- Из калькулятора продаж — сразу в долг клиента\n"
          u"- Отметить адрес клиента на карте и доехать по навигатору\n"
          u"- Раздел Задания и программа Ambassador"_s}},
        {u"news_bullets_8"_s,
         {u"- Mijozlarni papkalarga ajratib, alifbo bo'yicha tez topasiz\n"
          u"- Qidiruv natijalari aniqroq tartiblanadi\n"
          u"- Har papka o'z filtri va tartibini eslab qoladi\n"
          u"- Mijoz sahifasida kirim/chiqim filtri va davr bo'yicha xulosa\n"
          u"- Jadval ko'rinishi — har qatorda joriy balans bilan\n"
          u"- Kassada balans dinamikasi grafigi qo'shildi\n"
          u"- SMS'ni tarixdan qayta yuborish mumkin"_s,
          u"- Клиентов можно разложить по папкам и быстро найти по алфавиту\n"
          u"- Результаты поиска сортируются точнее\n"
          u"- Каждая папка запоминает свой фильтр и порядок\n"
          u"- На странице клиента — фильтр прихода/расхода и итоги за период\n"
          u"- Табличный вид — с текущим балансом в каждой строке\n"
          u"- В Кассе появился график динамики баланса\n"
          u"- SMS можно отправить повторно из истории"_s}},
    };
    return t;
}

}  // namespace

// Works on a copy of the stored text. For example, "notification_warning_days" with the parameter
// days = 10 finds the pair, takes the Uzbek text in an Uzbek interface, and turns "{days} kundan"
// into "10 kundan".
QString ns(const QString& key, const TextParams& params) {
    // table() gives the same object here and in the next line, which is what makes the two
    // iterators comparable.
    const auto it = table().constFind(key);
    // Leaves before any replacement, so the parameters have no effect on an unknown key, and the
    // missing text shows up as its key.
    if (it == table().cend()) return key;
    // The string shares its data with the table until the first change, when it gets its own copy;
    // the stored text keeps its placeholders for the next call.
    QString text = l10n::isRussian() ? it->ru : it->uz;
    // Parameters are applied in list order, each to every occurrence in the text as changed so
    // far, so a value that contains another parameter's placeholder is itself filled in if that
    // parameter comes later. A name the text lacks changes nothing, and a placeholder without a
    // parameter stays visible with its braces.
    for (const auto& [name, value] : params)
        text.replace(u'{' + name + u'}', value.isNull() ? QString() : value.toString());
    return text;
}

}  // namespace notifications
