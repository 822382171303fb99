/*
 * Holds the texts of the returns pages as functions, with the Russian wording first and the Uzbek
 * second in each tr call. The text is chosen at the time of the call, so a page has to ask again
 * after a language change instead of keeping the string. The label functions at the end turn codes
 * into these same texts, so a changed wording reaches both the buttons and the labels that share
 * it.
 */
#include "features/returns/returns_texts.h"

#include "shared/l10n/l10n.h"

namespace RS {

QString actions() { return l10n::tr(u"Действия", u"Amallar"); }
QString amount() { return l10n::tr(u"Фактически возвращённая сумма", u"Amalda qaytarilgan summa"); }
// The limit of two decimals is only stated here, not enforced; the text has to follow the check
// that shows it.
QString amountInvalid() {
    return l10n::tr(u"Введите положительную сумму (до 2 знаков)", u"Musbat summa kiriting (2 tagacha kasr xona)");
}
QString bank() { return l10n::tr(u"Банковский перевод", u"Bank o‘tkazmasi"); }
QString base() { return l10n::tr(u"Базовая единица", u"Asosiy birlik"); }
// Leaves a dialog or a step. Undoing a posted return has its own text in reverse, and taking back
// a request has linkedWithdraw.
QString cancel() { return l10n::tr(u"Отмена", u"Bekor qilish"); }
QString card() { return l10n::tr(u"Карта", u"Karta"); }
QString cash() { return l10n::tr(u"Наличные", u"Naqd"); }
QString checkStatus() { return l10n::tr(u"Проверить статус операции", u"Amal holatini tekshirish"); }
QString confirm() { return l10n::tr(u"Подтвердить", u"Tasdiqlash"); }
QString cost() { return l10n::tr(u"Себестоимость", u"Tan narx"); }
QString credit() { return l10n::tr(u"Переплата", u"Ortiqcha to‘lov"); }
QString creditAmount() { return l10n::tr(u"Сумма зачёта", u"Hisobdan olinadigan summa"); }
// Also the label of the kind customer_return, through kindLabel.
QString customer() { return l10n::tr(u"Возврат от клиента", u"Mijozdan qaytarish"); }
QString customerDirDesc() {
    return l10n::tr(u"Проданный товар возвращается от клиента на склад.",
                    u"Sotilgan mahsulot mijozdan omborga qaytadi.");
}
// Together with customerDirTo it names the two ends of the movement, from the customer to the
// warehouse.
QString customerDirFrom() { return l10n::tr(u"Клиент", u"Mijoz"); }
// The Russian is the same as in customer, but the Uzbek says that the goods are on their way back,
// so the two functions cannot be merged.
QString customerDirTitle() { return l10n::tr(u"Возврат от клиента", u"Mijozdan qaytmoqda"); }
QString customerDirTo() { return l10n::tr(u"Склад", u"Ombor"); }
QString customerEmptyDesc() {
    return l10n::tr(u"Доступные для возврата продажи клиентам появятся здесь.",
                    u"Mijozga sotuv qilingandan keyin hujjat shu yerda chiqadi.");
}
QString customerEmptyTitle() { return l10n::tr(u"Нет продажи для возврата", u"Qaytarish mumkin bo‘lgan sotuv yo‘q"); }
// The step number is part of the text, here and in supplierSourceStep; moving the step means
// changing both, in both languages.
QString customerSourceStep() {
    return l10n::tr(u"Шаг 1 · Выберите документ продажи", u"1-qadam · Sotuv hujjatini tanlang");
}
// The counterpart of sellable: the two words describe the condition of returned goods.
QString damaged() { return l10n::tr(u"Повреждённый", u"Yaroqsiz"); }
// Tells the user why the stock they can sell does not grow after a damaged return.
QString damageStock() {
    return l10n::tr(u"Повреждённый возврат не увеличивает доступный остаток.",
                    u"Yaroqsiz qaytarish sotiladigan qoldiqni oshirmaydi.");
}
QString dateLabel() { return l10n::tr(u"Дата", u"Sana"); }
QString debt() { return l10n::tr(u"Долг", u"Qarz"); }
QString docLabel() { return l10n::tr(u"Документ", u"Hujjat"); }
QString edit() { return l10n::tr(u"Изменить", u"Tahrirlash"); }
QString empty() { return l10n::tr(u"Документы не найдены", u"Hujjatlar topilmadi"); }
// The routes test compares the Uzbek text exactly, down to the straight apostrophe.
QString emptyStock() { return l10n::tr(u"На складе нет товаров", u"Omborda mahsulot yo'q"); }
// The general failure text. The controller test expects its Uzbek wording wherever the service
// gives no usable message, so it names both usual causes, the connection and the rights.
QString error() {
    return l10n::tr(u"Не удалось выполнить действие. Проверьте соединение и права, затем повторите.",
                    u"Amal bajarilmadi. Ulanishni va ruxsatlarni tekshirib, qayta urining.");
}
QString exchangeRate() { return l10n::tr(u"Курс обмена", u"Valyuta kursi"); }
// Promises that the rate is not fetched; it would have to change if a rate were ever filled in for
// the user.
QString fxNote() {
    return l10n::tr(u"Укажите фактическую сумму и согласованный курс. Курс не загружается автоматически.",
                    u"Amaldagi summa va kelishilgan kursni kiriting. Kurs avtomatik olinmaydi.");
}
QString history() { return l10n::tr(u"История возвратов", u"Qaytarish tarixi"); }
// Makes three promises: the original stays as it is, the return is a record of its own, and no
// money moves by itself. The last one is why refunds have texts and a path of their own.
QString immutable() {
    return l10n::tr(
        u"Исходный документ не изменяется. Возврат записывается отдельно. Деньги автоматически не возвращаются.",
        u"Asl hujjat o‘zgarmaydi. Qaytarish alohida yoziladi. Pul avtomatik qaytarilmaydi.");
}
// Quantities allow six decimals where amounts allow two, so the two messages are not
// interchangeable.
QString invalid() {
    return l10n::tr(u"Введите положительное количество (до 6 знаков после запятой)",
                    u"Musbat miqdor kiriting (6 tagacha kasr xona)");
}
QString linkedAccept() { return l10n::tr(u"Принять запрос", u"So‘rovni qabul qilish"); }
QString linkedAccepted() { return l10n::tr(u"Принято обоими бизнесами", u"Ikkala biznes tasdiqlagan"); }
// For requests that move money only. linkedConsent speaks of stock as well and would mislead
// there.
QString linkedCashOnly() {
    return l10n::tr(u"Этот запрос изменяет только деньги и кредит возврата. Остатки товара не изменяются.",
                    u"Bu so‘rov faqat pul va qaytarish kreditini o‘zgartiradi. Ombor qoldig‘i o‘zgarmaydi.");
}
QString linkedConsent() {
    return l10n::tr(u"Требуется согласие обоих бизнесов. Остатки, баланс и деньги изменятся только после принятия.",
                    u"Ikkala biznes tasdiqlashi kerak. Qoldiq, balans va pul faqat qabul qilingandan keyin o‘zgaradi.");
}
// The two sides differ: the goods leave the sender's stock, yet do not join what the other
// business can sell. The Russian is split over two literals, and the joining space belongs to the
// first.
QString linkedDamagedStock() {
    return l10n::tr(
        u"Повреждённый товар списывается с вашего склада и не добавляется к пригодным для продажи остаткам другого "
        u"бизнеса.",
        u"Yaroqsiz mahsulot sizning omboringizdan chiqadi va qarshi tomonning sotiladigan qoldig‘iga qo‘shilmaydi.");
}
QString linkedInbox() { return l10n::tr(u"Запросы возврата между бизнесами", u"Bizneslararo qaytarish so‘rovlari"); }
QString linkedMap() {
    return l10n::tr(u"Сопоставить строки вашего документа", u"O‘z hujjatingizdagi qatorlarni moslang");
}
// Asks for the quantity in the reader's own units because the two businesses may keep the same
// goods in different ones.
QString linkedMappingNote() {
    return l10n::tr(
        u"Выберите соответствующую строку вашего исходного документа и введите количество в ваших единицах. Проверьте "
        u"расчёт перед принятием.",
        u"O‘z asl hujjatingizdagi mos qatorni tanlab, miqdorni o‘z birligingizda kiriting. Qabul qilishdan oldin "
        u"hisob-kitobni tekshiring.");
}
// Shown for the status needs_mapping, before the request can be accepted; linkedPending is the
// plain wait for an answer.
QString linkedMappingPending() {
    return l10n::tr(u"Ожидается сопоставление строк документа", u"Hujjat qatorlarini moslash kutilmoqda");
}
QString linkedPending() { return l10n::tr(u"Ожидает подтверждения", u"Tasdiqlash kutilmoqda"); }
// Turns down a request, while linkedWithdraw takes one back. The resulting states keep separate
// texts too, so the reader can tell which happened.
QString linkedReject() { return l10n::tr(u"Отклонить запрос", u"So‘rovni rad etish"); }
QString linkedRejected() { return l10n::tr(u"Отклонено", u"Rad etilgan"); }
QString linkedWithdraw() { return l10n::tr(u"Отозвать запрос", u"So‘rovni qaytarib olish"); }
QString linkedWithdrawn() { return l10n::tr(u"Отозвано", u"Qaytarib olingan"); }
QString more() { return l10n::tr(u"Загрузить ещё", u"Yana yuklash"); }
// The controller test expects this text for a 403, whatever message the service sent with it.
QString noPermission() { return l10n::tr(u"Нет разрешения на это действие", u"Bu amal uchun ruxsat yo‘q"); }
// The unit of the source document, as opposed to base, in which the remaining quantity is given.
QString original() { return l10n::tr(u"Исходная единица", u"Asl birlik"); }
QString originalReturn() { return l10n::tr(u"Исходный возврат", u"Asl qaytarish"); }
QString otherBusiness() { return l10n::tr(u"Бизнес контрагента", u"Qarshi tomon biznesi"); }
QString ownBusiness() { return l10n::tr(u"Ваш бизнес", u"Sizning biznesingiz"); }
QString paymentMethod() { return l10n::tr(u"Способ оплаты", u"To'lov usuli"); }
QString payoutCurrency() { return l10n::tr(u"Валюта фактического возврата", u"Amalda qaytariladigan valyuta"); }
QString posted() { return l10n::tr(u"Проведён", u"Tasdiqlangan"); }
QString preview() { return l10n::tr(u"Проверить расчёт", u"Hisob-kitobni ko‘rish"); }
// One heading for two values, so whatever stands under it has to show them in this order.
QString price() { return l10n::tr(u"Исходная цена / скидка", u"Asl narx / chegirma"); }
QString products() { return l10n::tr(u"Товар", u"Mahsulot"); }
QString quantity() { return l10n::tr(u"Количество", u"Miqdor"); }
// Rates go to twelve decimals, finer than quantities and amounts, which is why this is a third
// message.
QString rateInvalid() {
    return l10n::tr(u"Введите положительный курс (до 12 знаков)", u"Musbat kurs kiriting (12 tagacha kasr xona)");
}
QString reason() { return l10n::tr(u"Причина", u"Sabab"); }
// Fits the abandoned result of a status check: the record is gone by then, so a new attempt is
// possible, as the text says.
QString recoveredAbandoned() {
    return l10n::tr(u"Операция не применена. Можно повторить попытку.",
                    u"Amal bajarilmagan. Qaytadan urinishingiz mumkin.");
}
// Fits the completed result of a status check, the one that also reloads stock.
QString recoveredCompleted() {
    return l10n::tr(u"Операция выполнена. История обновлена.", u"Amal bajarilgan. Tarix yangilandi.");
}
QString refund() { return l10n::tr(u"Возврат денег", u"Pulni qaytarish"); }
// The balance meant is the current one, which can have shrunk since the page was loaded.
QString refundNote() {
    return l10n::tr(u"Сумма не должна превышать текущий доступный баланс возврата.",
                    u"Summa joriy qaytariladigan balansdan oshmasligi kerak.");
}
// Undoes a payout only. The return itself is undone under reverse, and both can be offered for the
// same document.
QString refundReverse() { return l10n::tr(u"Отменить возврат денег", u"Pul qaytarilishini bekor qilish"); }
// Names the unit in the label because the quantity may have been sold in another one.
QString remaining() {
    return l10n::tr(u"Доступно для возврата (базовая единица)", u"Qaytarish mumkin (asosiy birlik)");
}
QString reports() { return l10n::tr(u"Отчёты", u"Hisobotlar"); }
QString requestsTab() { return l10n::tr(u"Запросы", u"So‘rovlar"); }
QString required() { return l10n::tr(u"Укажите причину", u"Sababni kiriting"); }
QString retry() { return l10n::tr(u"Повторить", u"Qayta urinish"); }
QString returnsReport() { return l10n::tr(u"Отчёт по возвратам", u"Qaytarishlar hisoboti"); }
QString reverse() { return l10n::tr(u"Отменить возврат", u"Qaytarishni bekor qilish"); }
// Serves linked requests as well: linkedStatusLabel uses it for the status cancelled.
QString reversed() { return l10n::tr(u"Отменён", u"Bekor qilingan"); }
QString salesHistory() { return l10n::tr(u"История продаж", u"Sotuvlar tarixi"); }
QString search() { return l10n::tr(u"Поиск", u"Qidirish"); }
QString sellable() { return l10n::tr(u"Годный", u"Yaroqli"); }
QString sources() { return l10n::tr(u"Выберите исходный документ", u"Asl hujjatni tanlang"); }
QString sourceUnavailable() {
    return l10n::tr(u"Возврат по этому документу недоступен. Выберите другой документ.",
                    u"Bu hujjat bo‘yicha qaytarish mavjud emas. Boshqa hujjatni tanlang.");
}
QString statusLabel() { return l10n::tr(u"Статус", u"Holat"); }
QString stock() { return l10n::tr(u"Остаток", u"Ombor qoldig‘i"); }
QString stockOut() { return l10n::tr(u"Товар будет вычтен из остатка.", u"Mahsulot ombor qoldig‘idan chiqariladi."); }
QString supplier() { return l10n::tr(u"Возврат поставщику", u"Ta’minotchiga qaytarish"); }
QString supplierDirDesc() {
    return l10n::tr(u"Принятый товар уходит со склада обратно поставщику.",
                    u"Qabul qilingan mahsulot ombordan ta’minotchiga qaytadi.");
}
// As with the customer's title, only the Uzbek differs from supplier, where it says that the goods
// are leaving.
QString supplierDirTitle() { return l10n::tr(u"Возврат поставщику", u"Ta’minotchiga ketmoqda"); }
QString supplierDirTo() { return l10n::tr(u"Поставщик", u"Ta’minotchi"); }
QString supplierEmptyDesc() {
    return l10n::tr(u"Доступные для возврата приходы от поставщиков появятся здесь.",
                    u"Ta’minotchidan kirim qilingandan keyin hujjat shu yerda chiqadi.");
}
QString supplierEmptyTitle() { return l10n::tr(u"Нет прихода для возврата", u"Qaytarish mumkin bo‘lgan kirim yo‘q"); }
QString supplierSourceStep() {
    return l10n::tr(u"Шаг 1 · Выберите документ прихода", u"1-qadam · Kirim hujjatini tanlang");
}
// Doubles as the fallback of linkedOperationLabel, so a new wording also changes how unlisted
// operations are shown.
QString title() { return l10n::tr(u"Возвраты и списания", u"Qaytarish va hisobdan chiqarish"); }
QString total() { return l10n::tr(u"Итого", u"Jami"); }
// Asks for the same request again because only an unchanged body under the same key works as a
// check; an edited one would be a new operation. That is the reason for locking the fields.
QString uncertain() {
    return l10n::tr(
        u"Результат не подтверждён. Поля заблокированы; повторите тот же запрос для проверки результата.",
        u"Natija tasdiqlanmadi. Maydonlar qulflandi; aynan shu operatsiyani qayta tekshirish uchun qayta urining.");
}
// To be shown in place of a figure: a missing cost printed as 0 would read as goods that cost
// nothing.
QString unknownCost() {
    return l10n::tr(u"Себестоимость неизвестна — не считается нулевой.", u"Tan narx noma’lum — nol deb olinmaydi.");
}
QString writeoff() { return l10n::tr(u"Списание", u"Hisobdan chiqarish"); }
QString writeoffsReport() { return l10n::tr(u"Отчёт по списаниям", u"Spisaniyelar hisoboti"); }

// An unlisted kind comes back as its code, so "transfer" is shown as "transfer" and a new kind
// stays visible instead of turning into an empty label.
QString kindLabel(QStringView kind) {
    if (kind == u"customer_return") return customer();
    if (kind == u"supplier_return") return supplier();
    if (kind == u"write_off") return writeoff();
    return kind.toString();
}

// Covers the three methods with a text; another code is shown as it is.
QString paymentLabel(QStringView method) {
    if (method == u"cash") return cash();
    if (method == u"card") return card();
    if (method == u"bank") return bank();
    return method.toString();
}

// The codes and the texts do not match word for word: needs_mapping becomes the mapping text, and
// cancelled borrows the one for a reversed document. An unlisted status such as "odd" is returned
// unchanged.
QString linkedStatusLabel(QStringView status) {
    if (status == u"pending") return linkedPending();
    if (status == u"needs_mapping") return linkedMappingPending();
    if (status == u"accepted") return linkedAccepted();
    if (status == u"rejected") return linkedRejected();
    if (status == u"withdrawn") return linkedWithdrawn();
    if (status == u"cancelled") return reversed();
    return status.toString();
}

// Unlike the labels above, this one does not show an unlisted code. "return" and anything new get
// the section title, so a new operation needs its own line before the last return or it will pass
// for an ordinary return.
QString linkedOperationLabel(QStringView operation) {
    if (operation == u"refund") return refund();
    if (operation == u"reversal") return reverse();
    if (operation == u"refund_reversal") return refundReverse();
    return title();
}

}  // namespace RS
