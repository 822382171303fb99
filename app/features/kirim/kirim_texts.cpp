/*
 * Supplies the messages of the goods-receipt form in Russian and Uzbek. Every function builds both
 * texts and passes them to l10n::tr at the call, so nothing is cached here and a text already
 * shown does not follow a later change of language. The functions with parameters only join
 * strings and check nothing.
 */
#include "features/kirim/kirim_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace kirim_texts {

// Russian puts its word before the number and Uzbek starts with the number, so uz has to bring its
// own "-qator". Both endings are joined without a blank and carry their own leading space or
// punctuation.
QString line(int n, QStringView ru, QStringView uz) {
    const QString number = QString::number(n);
    return l10n::tr(u"Строка "_s + number + ru.toString(), number + uz.toString());
}

// With n = 2 the texts begin "Строка 2, " and "2-qator, ", followed by the field and the reason.
// The same why goes into both, so it has to be in the current language already.
QString field(int n, QStringView ruField, QStringView uzField, const QString& why) {
    const QString number = QString::number(n);
    return l10n::tr(u"Строка "_s + number + u", "_s + ruField.toString() + u": "_s + why,
                    number + u"-qator, "_s + uzField.toString() + u": "_s + why);
}

QString payment(const QString& code, const QString& why) {
    return l10n::tr(u"Оплата "_s + code + u": "_s + why, u"To'lov "_s + code + u": "_s + why);
}

QString needsLine() { return l10n::tr(u"Добавьте хотя бы один товар", u"Kamida bitta mahsulot qo'shing"); }
QString needsSupplier() { return l10n::tr(u"Укажите поставщика", u"Ta'minotchini kiriting"); }
QString noOpeningStock() {
    return l10n::tr(u"Сервер не поддерживает приход без поставщика",
                    u"Server ta'minotchisiz kirimni qo'llab-quvvatlamaydi");
}
QString noPayment() {
    return l10n::tr(u"Сервер не поддерживает этот способ оплаты. Выберите «В долг».",
                    u"Server bu to'lov usulini qo'llab-quvvatlamaydi. Nasiyani tanlang.");
}
QString soldCostOwner() {
    return l10n::tr(u"Себестоимость проданного товара может изменить только владелец",
                    u"Sotilgan mahsulot tan narxini faqat ega o'zgartira oladi");
}
QString stale() {
    return l10n::tr(u"Данные устарели (изменилась единица или черновик). Обновите и попробуйте снова.",
                    u"Ma'lumotlar eskirgan (birlik yoki qoralama o'zgargan). Sahifani yangilab qayta urinib ko'ring.");
}
// The wording promises a repeat under the same key with the fields locked; it holds only while the
// form keeps both the receipt and its key unchanged.
QString lostPosting() {
    return l10n::tr(
        u"Ответ сервера не пришёл: приход мог быть сохранён. «Оприходовать» отправит этот же приход "
        u"ещё раз с тем же ключом — дважды он не запишется. До ответа поля заблокированы.",
        u"Server javobi kelmadi: kirim saqlangan bo'lishi mumkin. «Kirim qilish» xuddi shu kirimni "
        u"o'sha kalit bilan qayta yuboradi — u ikki marta yozilmaydi. Javob kelguncha maydonlar "
        u"qulflangan.");
}
// The same sentence stands in draftAcceptedText of the form's actions; a change of wording belongs
// in both places.
QString draftReceived() { return l10n::tr(u"Этот приход уже принят", u"Bu kirim allaqachon qabul qilingan"); }
QString wrongShop() {
    return l10n::tr(u"Этот приход открыт для другого магазина — сначала выберите его",
                    u"Bu kirim boshqa do'kon uchun ochilgan — avval o'sha do'konni tanlang");
}
QString badRate() { return l10n::tr(u"Неверный курс: сколько сумов за 1 USD?", u"Kurs noto'g'ri: 1 USD necha so'm?"); }
QString noUnit(const QString& title) {
    return l10n::tr(title + u": единица товара не найдена. Настройте её на странице склада."_s,
                    title + u": mahsulot birligi topilmadi. Ombor sahifasida birlikni sozlang."_s);
}
QString noSaleCurrency(const QString& title) {
    return l10n::tr(title + u": сервер не принимает цену продажи в отдельной валюте"_s,
                    title + u": server sotuv narxini alohida valyutada qabul qilmaydi"_s);
}
// Both texts begin with a space because they are joined onto the end of another message.
QString recheckProduct() {
    return l10n::tr(u" «Оприходовать» сначала проверит, создан ли товар, и не создаст его второй раз.",
                    u" «Kirim qilish» avval mahsulot yaratilganini tekshiradi va uni ikkinchi marta yaratmaydi.");
}

}  // namespace kirim_texts
