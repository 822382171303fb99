/*
 * Gives each rental text as a pair of Uzbek and Russian literals, handed to l10n::uzRu on every
 * call, which answers in the language set at that moment. Nothing is kept here, so a string taken
 * earlier stays in its old language until its function is called again. The functions at the end
 * map wire values to these same texts, so they follow the language too, and rewording a text also
 * rewords the label built on it.
 */
#include "features/rentals/rentals_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace rentals_texts {

// Here and below the Uzbek text goes first and the Russian second. Both are plain UTF-16 literals,
// so a swapped pair still compiles and shows only as the wrong language on screen.
QString createAgreement() { return l10n::uzRu(u"Ijara shartnoma yaratish", u"Создать договор аренды"); }
QString customerName() { return l10n::uzRu(u"Mijozning ismi", u"Имя клиента"); }
QString customerNameHint() { return l10n::uzRu(u"F.I.Sh", u"Ф.И.О"); }
QString propertyName() { return l10n::uzRu(u"Ijara obyekti nomi", u"Название объекта аренды"); }
QString documentIdAutoNote() {
    return l10n::uzRu(u"Hujjat ID avtomatik yaratiladi. Yaratilgandan keyin tahrirlash mumkin.",
                      u"Номер документа создаётся автоматически. После создания его можно изменить.");
}
QString rentAmount() { return l10n::uzRu(u"Ijara summasi", u"Сумма аренды"); }
QString amountHint() { return l10n::uzRu(u"Summani kiriting", u"введите сумму"); }
QString currency() { return l10n::uzRu(u"Valyuta", u"Валюта"); }
// Differs from period() in Uzbek only ("Muddati" against "Muddat"); the Russian word is the same,
// so the two look mergeable but are not.
QString periodChoice() { return l10n::uzRu(u"Muddati", u"Период"); }
QString openEnded() { return l10n::uzRu(u"Muddatsiz", u"Бессрочно"); }
// Tells the user how an open rental is counted: a weekly one that starts on the 1st and comes back
// on the 8th covers eight days, so two weeks are charged. The Uzbek text uses the ‘ character
// where most texts here use the plain apostrophe, and the test compares it exactly.
QString openEndedNote() {
    return l10n::uzRu(u"Qaytarilgan kun ham qo‘shiladi. Har bir boshlangan davr to‘liq hisoblanadi.",
                      u"День возврата включается. Каждый начатый период оплачивается полностью.");
}
QString periodsCount() { return l10n::uzRu(u"Qancha muddatga?", u"На сколько периодов?"); }
QString startDate() { return l10n::uzRu(u"Boshlanish sanasi", u"Дата начала"); }
QString reminderTime() { return l10n::uzRu(u"Eslatma vaqti", u"Время напоминания"); }
QString attachmentsNote() {
    return l10n::uzRu(u"Ijara shartnomaga rasm yoki fayl biriktiring (ixtiyoriy)",
                      u"Прикрепите фото или файл к договору аренды (необязательно)");
}
QString addImage() { return l10n::uzRu(u"Rasm qo'shish", u"Добавить изображение"); }
QString addFile() { return l10n::uzRu(u"Fayl qo'shish", u"Добавить файл"); }
QString fillRequired() {
    return l10n::uzRu(u"Barcha majburiy maydonlarni to'ldiring", u"Заполните все обязательные поля");
}
QString requestDone() { return l10n::uzRu(u"So'rov muvoqiyatli bajarildi.", u"Запрос выполнен успешно."); }
QString reminderBeginning() { return l10n::uzRu(u"Muddat boshida", u"В начале срока"); }
QString reminderEnd() { return l10n::uzRu(u"Muddat oxirida", u"В конце срока"); }
QString daily() { return l10n::uzRu(u"Kunlik", u"Ежедневно"); }
QString weekly() { return l10n::uzRu(u"Haftalik", u"Еженедельно"); }
QString monthly() { return l10n::uzRu(u"Oylik", u"Ежемесячно"); }
QString yearly() { return l10n::uzRu(u"Yillik", u"Ежегодно"); }

QString addPayment() { return l10n::uzRu(u"To'lov qo'shish", u"Добавить платеж"); }
QString paymentAmount() { return l10n::uzRu(u"To'lov summasi", u"Сумма платежа"); }
QString paymentDate() { return l10n::uzRu(u"To'lov sanasi", u"Дата платежа"); }
QString paymentMethod() { return l10n::uzRu(u"To'lov usuli", u"Способ оплаты"); }
QString cash() { return l10n::uzRu(u"Naqd", u"Наличные"); }
QString card() { return l10n::uzRu(u"Karta", u"Карта"); }
QString bankTransfer() { return l10n::uzRu(u"O'tkazma", u"Перевод"); }
QString notes() { return l10n::uzRu(u"Izohlar", u"Заметки"); }
// Shares its Uzbek words with cancelAgreement(), but Russian words closing a dialog and ending a
// rental differently, so a caller has to choose by meaning and not by the Uzbek text.
QString dismiss() { return l10n::uzRu(u"Bekor qilish", u"Отмена"); }

QString takeBack() { return l10n::uzRu(u"Qaytarib olish", u"Принять возврат"); }
QString editDocumentId() { return l10n::uzRu(u"Hujjat IDni tahrirlash", u"Изменить номер документа"); }
QString returnDate() { return l10n::uzRu(u"Qaytarilgan sana", u"Дата возврата"); }
QString documentId() { return l10n::uzRu(u"hujjat Id", u"ID документа"); }
QString save() { return l10n::uzRu(u"Saqlash", u"Сохранить"); }
QString notSaved() { return l10n::uzRu(u"Saqlanmadi. Qayta urinib ko‘ring.", u"Не сохранено. Повторите попытку."); }
QString cancelRentalTitle() { return l10n::uzRu(u"Ijarani bekor qilish", u"Отмена аренды"); }
// The compiler joins the adjacent literals without adding anything, so the blank at the end of
// each first piece is what separates the words across the break.
QString cancelRentalText() {
    return l10n::uzRu(
        u"Ijara bekor qilinadi. To'lovlar tarixi saqlanadi, lekin keyingi to'lovlar va eslatmalar "
        u"to'xtatiladi.",
        u"Аренда будет отменена. История платежей сохранится, но дальнейшие платежи и напоминания "
        u"будут остановлены.");
}
QString reasonOptional() { return l10n::uzRu(u"Sabab (ixtiyoriy)", u"Причина (необязательно)"); }
QString proceed() { return l10n::uzRu(u"Davom etish", u"Продолжить"); }
QString cancelled() { return l10n::uzRu(u"Bekor qilingan", u"Отменено"); }
QString errorOccurred() { return l10n::uzRu(u"Xatolik yuz berdi", u"Произошла ошибка"); }

QString clearSearch() { return l10n::uzRu(u"Tozalash", u"Сбросить"); }
QString searchByDocumentId() { return l10n::uzRu(u"Hujjat ID bo'yicha qidirish", u"Поиск по ID документа"); }
QString period() { return l10n::uzRu(u"Muddat", u"Период"); }
QString totalPaid() { return l10n::uzRu(u"Jami to'langan", u"Всего оплачено"); }
QString date() { return l10n::uzRu(u"Sana", u"Время"); }
QString noAgreements() { return l10n::uzRu(u"Ijara shartnomalari mavjud emas", u"Нет договоров аренды"); }

QString detailsTitle() { return l10n::uzRu(u"Ijara tafsilotlari", u"Детали аренды"); }
// The number is written without digit grouping in either language, so id 1234567 reads "№1234567".
// Only the title in front of it is translated.
QString detailsTitleFor(qint64 rentalId) { return detailsTitle() + u" №"_s + QString::number(rentalId); }
QString cancelAgreement() { return l10n::uzRu(u"Bekor qilish", u"Отменить аренду"); }
QString settledTotal() { return l10n::uzRu(u"Jami hisoblangan", u"Итого начислено"); }
QString image() { return l10n::uzRu(u"Rasm", u"Изображение"); }
QString openFile() { return l10n::uzRu(u"Faylni ochish", u"Открыть файл"); }
QString completed() { return l10n::uzRu(u"Yakunlangan", u"Завершён"); }
QString active() { return l10n::uzRu(u"Faol", u"Активный"); }
QString payments() { return l10n::uzRu(u"To'lovlar", u"Платежи"); }
QString amount() { return l10n::uzRu(u"Miqdori", u"Сумма"); }
QString noPayments() { return l10n::uzRu(u"To'lovlar mavjud emas", u"Платежи отсутствуют"); }

// Matching is exact and case-sensitive: "daily" gets a label, while "Daily" falls through and is
// shown as it came. A value the service adds later therefore appears raw until it gets its own
// line here.
QString frequencyText(const std::optional<QString>& value) {
    if (!value) return QString();
    if (*value == u"daily") return daily();
    if (*value == u"weekly") return weekly();
    if (*value == u"monthly") return monthly();
    if (*value == u"yearly") return yearly();
    return *value;
}

// Follows the same pattern as frequencyText(); the wire's "bank_transfer" is spelt with an
// underscore and must stay so to match.
QString paymentMethodText(const std::optional<QString>& value) {
    if (!value) return QString();
    if (*value == u"cash") return cash();
    if (*value == u"card") return card();
    if (*value == u"bank_transfer") return bankTransfer();
    return *value;
}

QString reminderText(const std::optional<QString>& value) {
    if (!value) return QString();
    // Two wire spellings lead to one label, so the label cannot be turned back into the value that
    // was received.
    if (*value == u"beginning" || *value == u"start") return reminderBeginning();
    if (*value == u"end") return reminderEnd();
    return *value;
}

QString statusText(const std::optional<QString>& status) {
    // The optional is compared directly: an absent status equals no text, so it needs no check of
    // its own and falls through to active(). Unlike the other labels, an unknown status is not
    // shown raw; "paused" would read as active too.
    if (status == u"cancelled") return cancelled();
    if (status == u"completed") return completed();
    return active();
}

}  // namespace rentals_texts
