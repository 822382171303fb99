/*
 * Holds the rental screens' texts in Uzbek and Russian and turns the service's codes into labels.
 * RentalText::of() takes the language once, and the text methods hand both wordings to pick, which
 * returns one of them. The free functions at the end make a RentalText of their own and map a code
 * to one of its texts. They differ on codes they don't know: frequency, payment method and
 * reminder show the code itself, while a status reads as active.
 */
#include "features/rentals/rentals_strings.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

// The language is read here and kept in the object. One held across a language change goes on
// giving the old language, so get a new one when texts are drawn again.
RentalText RentalText::of() { return RentalText(l10n::isRussian()); }

// Takes the Uzbek text first and the Russian second; swapped arguments would compile and show the
// wrong language. The result is a copy, so it doesn't depend on the views.
QString RentalText::pick(QStringView uz, QStringView ru) const { return (russian_ ? ru : uz).toString(); }

QString RentalText::createAgreement() const { return pick(u"Ijara shartnoma yaratish", u"Создать договор аренды"); }
QString RentalText::customerName() const { return pick(u"Mijozning ismi", u"Имя клиента"); }
QString RentalText::customerNameHint() const { return pick(u"F.I.Sh", u"Ф.И.О"); }
QString RentalText::propertyName() const { return pick(u"Ijara obyekti nomi", u"Название объекта аренды"); }
QString RentalText::documentIdAutoNote() const {
    return pick(u"Hujjat ID avtomatik yaratiladi. Yaratilgandan keyin tahrirlash mumkin.",
                u"Номер документа создаётся автоматически. После создания его можно изменить.");
}
QString RentalText::rentAmount() const { return pick(u"Ijara summasi", u"Сумма аренды"); }
QString RentalText::amountHint() const { return pick(u"Summani kiriting", u"введите сумму"); }
QString RentalText::currency() const { return pick(u"Valyuta", u"Валюта"); }
QString RentalText::periodChoice() const { return pick(u"Muddati", u"Период"); }
QString RentalText::openEnded() const { return pick(u"Muddatsiz", u"Бессрочно"); }
// The rule told to the user, in numbers: with a weekly rate, a start on 1 March and a return on 8
// March make 8 days, so a second week has begun and two weeks are charged.
QString RentalText::openEndedNote() const {
    return pick(u"Qaytarilgan kun ham qo‘shiladi. Har bir boshlangan davr to‘liq hisoblanadi.",
                u"День возврата включается. Каждый начатый период оплачивается полностью.");
}
QString RentalText::periodsCount() const { return pick(u"Qancha muddatga?", u"На сколько периодов?"); }
QString RentalText::startDate() const { return pick(u"Boshlanish sanasi", u"Дата начала"); }
QString RentalText::reminderTime() const { return pick(u"Eslatma vaqti", u"Время напоминания"); }
QString RentalText::attachmentsNote() const {
    return pick(u"Ijara shartnomaga rasm yoki fayl biriktiring (ixtiyoriy)",
                u"Прикрепите фото или файл к договору аренды (необязательно)");
}
QString RentalText::addImage() const { return pick(u"Rasm qo'shish", u"Добавить изображение"); }
QString RentalText::addFile() const { return pick(u"Fayl qo'shish", u"Добавить файл"); }
QString RentalText::fillRequired() const {
    return pick(u"Barcha majburiy maydonlarni to'ldiring", u"Заполните все обязательные поля");
}
QString RentalText::requestDone() const { return pick(u"So'rov muvoqiyatli bajarildi.", u"Запрос выполнен успешно."); }
QString RentalText::reminderBeginning() const { return pick(u"Muddat boshida", u"В начале срока"); }
QString RentalText::reminderEnd() const { return pick(u"Muddat oxirida", u"В конце срока"); }
// These four are also the labels rentalFrequencyText gives for the codes daily, weekly, monthly
// and yearly.
QString RentalText::daily() const { return pick(u"Kunlik", u"Ежедневно"); }
QString RentalText::weekly() const { return pick(u"Haftalik", u"Еженедельно"); }
QString RentalText::monthly() const { return pick(u"Oylik", u"Ежемесячно"); }
QString RentalText::yearly() const { return pick(u"Yillik", u"Ежегодно"); }

QString RentalText::addPayment() const { return pick(u"To'lov qo'shish", u"Добавить платеж"); }
QString RentalText::paymentAmount() const { return pick(u"To'lov summasi", u"Сумма платежа"); }
QString RentalText::paymentDate() const { return pick(u"To'lov sanasi", u"Дата платежа"); }
QString RentalText::paymentMethod() const { return pick(u"To'lov usuli", u"Способ оплаты"); }
QString RentalText::cash() const { return pick(u"Naqd", u"Наличные"); }
QString RentalText::card() const { return pick(u"Karta", u"Карта"); }
QString RentalText::bankTransfer() const { return pick(u"O'tkazma", u"Перевод"); }
QString RentalText::notes() const { return pick(u"Izohlar", u"Заметки"); }
// Has the same Uzbek words as cancelAgreement, but the Russian differs: this one is a plain
// "cancel", that one names the rental. Merging the two would lose the difference in Russian.
QString RentalText::dismiss() const { return pick(u"Bekor qilish", u"Отмена"); }

QString RentalText::takeBack() const { return pick(u"Qaytarib olish", u"Принять возврат"); }
QString RentalText::editDocumentId() const { return pick(u"Hujjat IDni tahrirlash", u"Изменить номер документа"); }
QString RentalText::returnDate() const { return pick(u"Qaytarilgan sana", u"Дата возврата"); }
QString RentalText::documentId() const { return pick(u"hujjat Id", u"ID документа"); }
QString RentalText::save() const { return pick(u"Saqlash", u"Сохранить"); }
QString RentalText::notSaved() const {
    return pick(u"Saqlanmadi. Qayta urinib ko‘ring.", u"Не сохранено. Повторите попытку.");
}
QString RentalText::cancelRentalTitle() const { return pick(u"Ijarani bekor qilish", u"Отмена аренды"); }
// The neighbouring literals join into one string; the blank at the end of the first piece keeps
// the words apart.
QString RentalText::cancelRentalText() const {
    return pick(
        u"Ijara bekor qilinadi. To'lovlar tarixi saqlanadi, lekin keyingi to'lovlar va eslatmalar "
        u"to'xtatiladi.",
        u"Аренда будет отменена. История платежей сохранится, но дальнейшие платежи и напоминания "
        u"будут остановлены.");
}
QString RentalText::reasonOptional() const { return pick(u"Sabab (ixtiyoriy)", u"Причина (необязательно)"); }
QString RentalText::proceed() const { return pick(u"Davom etish", u"Продолжить"); }
QString RentalText::cancelled() const { return pick(u"Bekor qilingan", u"Отменено"); }
QString RentalText::errorOccurred() const { return pick(u"Xatolik yuz berdi", u"Произошла ошибка"); }

QString RentalText::clearSearch() const { return pick(u"Tozalash", u"Сбросить"); }
QString RentalText::searchByDocumentId() const {
    return pick(u"Hujjat ID bo'yicha qidirish", u"Поиск по ID документа");
}
// Shares its Russian word with periodChoice, while the Uzbek forms differ, so the two can't be
// merged.
QString RentalText::period() const { return pick(u"Muddat", u"Период"); }
QString RentalText::totalPaid() const { return pick(u"Jami to'langan", u"Всего оплачено"); }
QString RentalText::date() const { return pick(u"Sana", u"Время"); }
QString RentalText::noAgreements() const { return pick(u"Ijara shartnomalari mavjud emas", u"Нет договоров аренды"); }

QString RentalText::detailsTitle() const { return pick(u"Ijara tafsilotlari", u"Детали аренды"); }
// Puts the number after the title, as in "Ijara tafsilotlari №17", with plain digits and no
// grouping.
QString RentalText::detailsTitleFor(qint64 rentalId) const {
    return detailsTitle() + u" №"_s + QString::number(rentalId);
}
QString RentalText::cancelAgreement() const { return pick(u"Bekor qilish", u"Отменить аренду"); }
QString RentalText::settledTotal() const { return pick(u"Jami hisoblangan", u"Итого начислено"); }
QString RentalText::image() const { return pick(u"Rasm", u"Изображение"); }
QString RentalText::openFile() const { return pick(u"Faylni ochish", u"Открыть файл"); }
QString RentalText::completed() const { return pick(u"Yakunlangan", u"Завершён"); }
QString RentalText::active() const { return pick(u"Faol", u"Активный"); }
QString RentalText::payments() const { return pick(u"To'lovlar", u"Платежи"); }
QString RentalText::amount() const { return pick(u"Miqdori", u"Сумма"); }
QString RentalText::noPayments() const { return pick(u"To'lovlar mavjud emas", u"Платежи отсутствуют"); }

// No value gives an empty text. A code outside the four comes back as it is, so a new one from the
// service still shows, untranslated.
QString rentalFrequencyText(const std::optional<QString>& value) {
    if (!value) return QString();
    const RentalText t = RentalText::of();
    if (*value == u"daily") return t.daily();
    if (*value == u"weekly") return t.weekly();
    if (*value == u"monthly") return t.monthly();
    if (*value == u"yearly") return t.yearly();
    return *value;
}

// Works like rentalFrequencyText: "bank_transfer" gives the transfer label, while "cheque" would
// come back as "cheque".
QString rentalPaymentMethodText(const std::optional<QString>& value) {
    if (!value) return QString();
    const RentalText t = RentalText::of();
    if (*value == u"cash") return t.cash();
    if (*value == u"card") return t.card();
    if (*value == u"bank_transfer") return t.bankTransfer();
    return *value;
}

QString rentalReminderText(const std::optional<QString>& value) {
    if (!value) return QString();
    const RentalText t = RentalText::of();
    // Two codes stand for the start of the term and share one label.
    if (*value == u"beginning" || *value == u"start") return t.reminderBeginning();
    if (*value == u"end") return t.reminderEnd();
    return *value;
}

// There is no early return for a missing status: an empty optional equals neither code, so it
// falls through to active. An unknown code does the same, so a new status needs its own line here
// or it will read as active.
QString rentalStatusText(const std::optional<QString>& status) {
    const RentalText t = RentalText::of();
    if (status == u"cancelled") return t.cancelled();
    if (status == u"completed") return t.completed();
    return t.active();
}
