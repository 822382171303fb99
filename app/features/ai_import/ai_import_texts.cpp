/*
 * Gives the review's wording by handing a Russian and an Uzbek text to l10n::tr, which returns one
 * of them. Most functions are a fixed pair; the others choose a pair by an argument or build both
 * texts around a number. Labels that end in a colon and a space are prefixes, to which the caller
 * appends the value.
 */
#include "features/ai_import/ai_import_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace ai_import::texts {

// The target is compared exactly, case included; an empty or unknown one gets the neutral title,
// so a draft without a target still has a heading.
QString title(const QString& target) {
    if (target == u"clients") return l10n::tr(u"Импорт клиентов", u"Mijozlar importi");
    if (target == u"suppliers") return l10n::tr(u"Импорт поставщиков", u"Ta'minotchilar importi");
    if (target == u"products") return l10n::tr(u"Импорт товаров", u"Mahsulotlar importi");
    if (target == u"prices") return l10n::tr(u"Обновление цен", u"Narxlarni yangilash");
    return l10n::tr(u"Импорт", u"Import");
}
QString backToChat() { return l10n::tr(u"Вернуться в чат", u"Chatga qaytish"); }
QString stale() {
    return l10n::tr(u"Данные обновились, проверьте ещё раз", u"Ma'lumotlar yangilandi, qayta tekshiring");
}
// Ends in a space because the new price follows it directly.
QString priceChanged() { return l10n::tr(u"Цена изменилась: ", u"Narx o'zgardi: "); }
QString insufficientBalance() { return l10n::tr(u"Недостаточно средств в кошельке", u"Hamyonda mablag' yetarli emas"); }
QString saveFailed() {
    return l10n::tr(u"Изменение не сохранилось. Попробуйте ещё раз.",
                    u"O'zgarish saqlanmadi. Qaytadan urinib ko'ring.");
}
QString importFailed() { return l10n::tr(u"Импорт не выполнен", u"Import amalga oshmadi"); }
QString expired() {
    return l10n::tr(u"Срок этого импорта истёк. Отправьте файл в чат ещё раз.",
                    u"Bu import muddati o'tgan. Faylni chatga qayta yuboring.");
}
QString loadFailed() { return l10n::tr(u"Не удалось загрузить данные", u"Ma'lumot yuklanmadi"); }
QString tryAgain() { return l10n::tr(u"Попробуйте снова", u"Qaytadan urinib ko'ring"); }
QString extracting() { return l10n::tr(u"Файл распознаётся…", u"Fayl tahlil qilinmoqda…"); }
QString confirming() {
    return l10n::tr(u"Идёт импорт… Это может занять несколько минут.",
                    u"Import qilinmoqda… Bu bir necha daqiqa olishi mumkin.");
}
QString noRows() { return l10n::tr(u"Нет строк для импорта", u"Import qilinadigan qator yo'q"); }
QString needSupplier() {
    return l10n::tr(u"Для прихода укажите поставщика", u"Kirim uchun ta'minotchi nomini kiriting");
}
QString saving() { return l10n::tr(u"Сохранение…", u"Saqlanmoqda…"); }
QString price() { return l10n::tr(u"Стоимость: ", u"Narxi: "); }
QString extractButton() { return l10n::tr(u"Распознать", u"Tahlil qilish"); }
QString confirmButton() { return l10n::tr(u"Подтвердить", u"Tasdiqlash"); }
QString extractTitle() { return l10n::tr(u"Распознать файл", u"Faylni tahlil qilish"); }
// The price comes first and the translated part opens with its own full stop, so price must not
// end in one: "1 500" gives "1 500. Продолжить?".
QString extractQuestion(const QString& price) { return price + l10n::tr(u". Продолжить?", u". Davom etasizmi?"); }
// Stands in for extractQuestion() when there is no price to name.
QString extractNoQuote() {
    return l10n::tr(u"AI прочитает строки из файла. Продолжить?",
                    u"AI fayldagi qatorlarni o'qib chiqadi. Davom etasizmi?");
}
QString extractConfirmLabel() { return l10n::tr(u"Распознать", u"Tahlil qilish"); }
// The flag separates a clean finish from one where some rows were not imported; both count as
// finished.
QString doneHeading(bool withFailures) {
    if (!withFailures) return l10n::tr(u"Импорт завершен", u"Import yakunlandi");
    return l10n::tr(u"Импорт завершён, но некоторые строки не импортированы",
                    u"Import tugadi, lekin ba'zi qatorlar import qilinmadi");
}
QString added() { return l10n::tr(u"Добавлено: ", u"Qo'shildi: "); }
QString updated() { return l10n::tr(u"Обновлено: ", u"Yangilandi: "); }
QString skipped() { return l10n::tr(u"Пропущено: ", u"O'tkazildi: "); }
QString failed() { return l10n::tr(u"С ошибкой: ", u"Xato: "); }
// Row 4 with the message "x" reads "• Строка 4: x" or "• 4-qator: x". The message is appended as
// it came, outside the translation. A row of 0, which the parser gives for an unreadable number,
// is printed as 0.
QString rowError(qint64 row, const QString& message) {
    const QString n = QString::number(row);
    // Both sentences are built before the choice, since the number stands after the word in
    // Russian and before it in Uzbek.
    const QString ru = u"Строка "_s + n + u": "_s;
    const QString uz = n + u"-qator: "_s;
    return u"• "_s + l10n::tr(ru, uz) + message;
}
// The Russian wording puts the count after a colon, so the noun needs no plural form to match it.
QString moreErrors(qint64 count) {
    const QString n = QString::number(count);
    const QString ru = u"Ещё ошибок в строках: "_s + n;
    const QString uz = u"Yana "_s + n + u" ta qatorda xato bor"_s;
    return l10n::tr(ru, uz);
}
QString open() { return l10n::tr(u"Открыть", u"Ochish"); }
QString close() { return l10n::tr(u"Закрыть", u"Yopish"); }

}  // namespace ai_import::texts
