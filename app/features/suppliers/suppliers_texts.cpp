/*
 * Holds the wording of the supplier screens in Russian and Uzbek. A text is normally given to
 * l10n::tr as a pair, Russian first and Uzbek second; where the word order or an ending differs
 * around a value, the function asks l10n::isRussian and joins the parts itself. Nothing is kept
 * here between calls, so a widget that stores a text has to ask again to show it in another
 * language. Screens have their own functions even for equal words: a change for one leaves the
 * others as they are, and a change meant for all must be made in each.
 */
#include "features/suppliers/suppliers_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace suppliers_texts {

// ---- Shared ----
QString title() { return l10n::tr(u"Поставщики", u"Ta'minotchilar"); }
QString required() { return l10n::tr(u"Это поле является обязательным.", u"Bu maydon to'ldirilishi shart."); }
QString searchHint() { return l10n::tr(u"Имя, Телефон номер", u"Ism, Telefon raqam"); }
// The star is added outside the pair, so both languages get it: "Имя *" and "Ism *". phoneLabel
// has none, and optionalPhoneLabel builds on that.
QString nameLabel() { return l10n::tr(u"Имя", u"Ism") + u" *"_s; }
QString phoneLabel() { return l10n::tr(u"Телефон номер", u"Telefon"); }
QString addressLabel() { return l10n::tr(u"Адрес", u"Manzil"); }
// Leaves a dialog. detailCancel has the same words but stands for cancelling a record, so the two
// should not be merged.
QString cancel() { return l10n::tr(u"Отменить", u"Bekor qilish"); }
QString noRights() { return l10n::tr(u"Нет прав на это действие", u"Bu amalga ruxsat yo'q"); }

// ---- List page ----
QString listNearby() { return l10n::tr(u"Поставщики рядом", u"Yaqin ta'minotchilar"); }
QString listQuickTransaction() { return l10n::tr(u"Быстрая транзакция", u"Tezkor tranzaksiya"); }
QString listAddSupplier() { return l10n::tr(u"Добавить поставщика", u"Ta'minotchi qo'shish"); }
QString listRefresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
// For 12 this gives "Всего: 12" in Russian and "Jami: 12 ta" in Uzbek. The space before the number
// belongs to the translated prefix, so a new prefix must keep it.
QString listTotal(int total) {
    const QString n = QString::number(total);
    // The Russian branch is an empty QString and not a bare literal, since both sides of the
    // conditional need a common type.
    return l10n::tr(u"Всего: ", u"Jami: ") + n + (l10n::isRussian() ? QString() : u" ta"_s);
}
QString listColumnSupplier() { return l10n::tr(u"Поставщик", u"Ta'minotchi"); }
QString listColumnAddress() { return l10n::tr(u"Адрес", u"Manzil"); }
QString listColumnAddedBy() { return l10n::tr(u"Добавил", u"Qo'shgan"); }
// The currency code comes last in Russian and first in Uzbek, so one translated prefix would not
// do: "USD" gives "Баланс USD" or "USD balans".
QString listBalanceColumn(const QString& code) { return l10n::isRussian() ? u"Баланс "_s + code : code + u" balans"_s; }
QString listEmptyTitle() { return l10n::tr(u"Поставщиков нет", u"Ta'minotchilar yo'q"); }
QString listEmptySubtitle() { return l10n::tr(u"Добавьте первого поставщика", u"Birinchi ta'minotchingizni qo'shing"); }
QString listSortNone() { return l10n::tr(u"По умолчанию", u"Standart"); }
QString listSortAlphabetical() { return l10n::tr(u"По алфавиту", u"Alifbo tartibida"); }
QString listSortAmountDesc() { return l10n::tr(u"Сначала большие суммы", u"Ko'p summa"); }
QString listSortAmountAsc() { return l10n::tr(u"Сначала малые суммы", u"Kam summa"); }

// ---- Add and edit dialogs ----
QString addTitle() { return l10n::tr(u"Добавить поставщика", u"Ta'minotchi qo'shish"); }
QString editTitle() { return l10n::tr(u"Редактировать поставщика", u"Ta'minotchini tahrirlash"); }
QString nameHint() { return l10n::tr(u"Введите имя поставщика", u"Ta'minotchi ismini kiriting"); }
QString selectShop() { return l10n::tr(u"Выберите магазин", u"Do'konni tanlang"); }
QString addAction() { return l10n::tr(u"Добавить", u"Qo'shish"); }
QString save() { return l10n::tr(u"Сохранить", u"Saqlash"); }
QString added() { return l10n::tr(u"Поставщик успешно добавлен", u"Yetkazib beruvchi muvaffaqiyatli qo'shildi"); }
// Speaks only of a request that succeeded and names no supplier, unlike added, so it fits
// whichever field was changed.
QString saved() { return l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."); }
// Gives the reason along with the refusal: the number belongs to a user of the service, so the
// shop cannot change it in its own supplier data.
QString phoneLocked() {
    return l10n::tr(u"Номер пользователя Bexlora изменить нельзя",
                    u"Bexlora foydalanuvchisining raqamini o'zgartirib bo'lmaydi");
}
QString photoUpdated() { return l10n::tr(u"Фото обновлено", u"Rasm yangilandi"); }

// ---- Quick transaction ----
QString quickTitle() { return l10n::tr(u"Быстрая транзакция поставщика", u"Tezkor ta'minotchi tranzaksiyasi"); }
// The Russian words equal those of addTitle, but the Uzbek ones add "Tezkor" (quick). Using
// addTitle in its place would change the Uzbek title only, which is easily missed when checking in
// Russian.
QString quickCreateTitle() { return l10n::tr(u"Добавить поставщика", u"Tezkor ta'minotchi qo'shish"); }
QString notFound() { return l10n::tr(u"Поставщик не найден", u"Ta'minotchi topilmadi"); }
QString newSupplier() { return l10n::tr(u"Новый поставщик", u"Yangi ta'minotchi qo'shish"); }
// Built on phoneLabel, so a new wording there shows here too: "Телефон номер (Опционально)" or
// "Telefon (Ixtiyoriy)".
QString optionalPhoneLabel() { return phoneLabel() + u" ("_s + l10n::tr(u"Опционально", u"Ixtiyoriy") + u")"_s; }
QString expense() { return l10n::tr(u"Расход", u"Chiqim"); }
// Russian has "Доход" here and "Приход" in profileIncome, while Uzbek has "Kirim" for both. A
// search by the Uzbek word finds both, a search by the Russian one does not.
QString income() { return l10n::tr(u"Доход", u"Kirim"); }
QString amountLabel() { return l10n::tr(u"Сумма", u"Miqdori") + u" *"_s; }
QString currencyLabel() { return l10n::tr(u"Валюта", u"Valyuta"); }
// Joins two translated parts, giving "Зачем (необязательный)? (Опционально)" in Russian.
// catalogNoteLabel writes out the same result as one text, and recordDescriptionLabel has only the
// first part, so a new wording has to be made in each.
QString descriptionLabel() {
    return l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?") + u" ("_s +
           l10n::tr(u"Опционально", u"Ixtiyoriy") + u")"_s;
}
QString descriptionHint() { return l10n::tr(u"Введите описание...", u"Izoh kiritish..."); }
// The action word for income, as writeOff is for expense. The Uzbek texts repeat the nouns of
// income and expense, so the two pairs should change together.
QString receive() { return l10n::tr(u"Получить", u"Kirim qilish"); }
QString writeOff() { return l10n::tr(u"Списать", u"Chiqim qilish"); }
QString transactionSaved() { return l10n::tr(u"Транзакция сохранена", u"Tranzaksiya saqlandi"); }

// ---- Income and expense dialog ----
QString recordTitle(bool income) {
    // True means goods that came from the supplier and false a payment made to them, as
    // recordSubtitle spells out. It is not money coming into the shop, so a swapped flag would
    // describe the opposite record.
    return income ? l10n::tr(u"Добавить приход", u"Kirim qo'shish") : l10n::tr(u"Добавить расход", u"Chiqim qo'shish");
}
// Must be given the same flag as recordTitle, or the title and the line under it contradict each
// other.
QString recordSubtitle(bool income) {
    return income ? l10n::tr(u"Получили товар", u"Tovar oldingiz") : l10n::tr(u"Оплатили товар", u"Pulini to'ladingiz");
}
QString recordBalance() { return l10n::tr(u"Баланс", u"Balans"); }
QString recordPaymentMethod() { return l10n::tr(u"Способ оплаты", u"To'lov usuli"); }
QString recordDescriptionLabel() { return l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?"); }
QString recordAttachPhoto() { return l10n::tr(u"Прикрепить фото", u"Rasm biriktirish"); }
QString recordAudioFile() { return l10n::tr(u"Аудиофайл", u"Ovozli fayl"); }
QString recordRemoveAttachment() { return l10n::tr(u"Удалить", u"O'chirish"); }

// ---- Profile ----
QString profileBack() { return l10n::tr(u"Назад", u"Orqaga"); }
QString profileIncome() { return l10n::tr(u"Приход", u"Kirim"); }
QString profileExpense() { return l10n::tr(u"Расход", u"Chiqim"); }
QString profileBalance() { return l10n::tr(u"Баланс", u"Balans"); }
QString profileCatalog() { return l10n::tr(u"Каталог", u"Katalog"); }
QString profileSync() { return l10n::tr(u"Синхронизация транзакций", u"Tranzaksiyalarni sinxronlash"); }
QString profileSyncQuestion() {
    return l10n::tr(u"Хотите синхронизировать транзакции поставщика?",
                    u"Ta'minotchi tranzaksiyalarini sinxronlashni xohlaysizmi?");
}
QString profileYes() { return l10n::tr(u"Да", u"Ha"); }
// The count is named only when it is known and above zero: 3 gives "Синхронизировано 3 транзакций"
// or "3 ta tranzaksiya sinxronlashdi". No count, 0 and a negative number all fall through to the
// plain success text, so a sync that brought nothing never reads as "0 transactions".
QString profileSynced(std::optional<qint64> count) {
    // The presence test comes first because reading *count from an empty optional is undefined.
    if (count && *count > 0) {
        const QString n = QString::number(*count);
        return l10n::isRussian() ? u"Синхронизировано "_s + n + u" транзакций"_s
                                 : n + u" ta tranzaksiya sinxronlashdi"_s;
    }
    return l10n::tr(u"Транзакции успешно синхронизированы", u"Tranzaksiyalar muvaffaqiyatli sinxronlashdi");
}
QString profileSettings() { return l10n::tr(u"Настройки", u"Sozlamalar"); }
QString profileEdit() { return l10n::tr(u"Редактировать поставщика", u"Ta'minotchini tahrirlash"); }
QString profileUploadPhoto() { return l10n::tr(u"Загрузить фото", u"Rasm yuklash"); }
QString profileRefresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString profileDelete() { return l10n::tr(u"Удалить поставщика", u"Yetkazib beruvchini o'chirish"); }
QString profileDeleteQuestion() {
    return l10n::tr(u"Вы действительно хотите удалить этого поставщика?",
                    u"Haqiqatan ham bu yetkazib beruvchini o'chirmoqchimisiz?");
}
// Promises that the warehouse stock stays as it is and only the statistics lose the records.
// detailDeleteLinked promises the reverse for stock, so the two choices must not share a text.
QString profileDeleteExclude() {
    return l10n::tr(u"Убрать его записи и из статистики (остатки на складе не изменятся)",
                    u"Yozuvlarini statistikadan ham olib tashlash (ombor qoldig'i o'zgarmaydi)");
}
QString profileDeleteYes() { return l10n::tr(u"Да, удалю", u"Ha, o'chiraman"); }
// States the rule and the way out: a supplier is deleted only at a zero balance, so accounts have
// to be settled first.
QString profileDeleteRefusedBalance() {
    return l10n::tr(u"Нельзя удалить поставщика с ненулевым балансом. Сначала закройте расчёты.",
                    u"Balansi 0 bo'lmagan ta'minotchini o'chirib bo'lmaydi. Avval hisob-kitobni yoping.");
}
QString profileDeleted() { return l10n::tr(u"Поставщик удалён", u"Ta'minotchi muvaffaqiyatli o'chirildi"); }
QString profileEntryRefused() {
    return l10n::tr(u"Этот поставщик не принимает от вас такие записи",
                    u"Bu ta'minotchi sizdan bunday yozuvni qabul qilmaydi");
}
// Takes what the supplier allows and explains what is refused. With both allowed the result is
// empty, so a caller can tell by isEmpty that there is nothing to show. Each of the other three
// cases adds that the supplier's own records come to the shop for confirmation.
QString profileRefusedNote(bool incomeEnabled, bool expenseEnabled) {
    // The case of both refused has to be tested first. With (false, false) the income test below
    // is true as well, and the note would speak of income alone.
    if (!incomeEnabled && !expenseEnabled)
        return l10n::tr(
            u"Этот поставщик не принимает приход/расход от клиентов. Его записи приходят вам на подтверждение.",
            u"Bu ta'minotchi mijozlardan kirim/chiqim qabul qilmaydi. Uning yozuvlari sizga tasdiqlash "
            u"uchun keladi.");
    // Expense is known to be allowed from here on, so the text can name income only.
    if (!incomeEnabled)
        return l10n::tr(u"Этот поставщик не принимает от вас записи прихода. Его записи приходят вам на подтверждение.",
                        u"Bu ta'minotchi sizdan kirim yozuvini qabul qilmaydi. Uning yozuvlari sizga tasdiqlash uchun "
                        u"keladi.");
    if (!expenseEnabled)
        return l10n::tr(u"Этот поставщик не принимает от вас записи расхода. Его записи приходят вам на подтверждение.",
                        u"Bu ta'minotchi sizdan chiqim yozuvini qabul qilmaydi. Uning yozuvlari sizga tasdiqlash "
                        u"uchun keladi.");
    return {};
}
QString profileRequestTitle() {
    return l10n::tr(u"Поставщик просит изменить настройку", u"Ta'minotchi sozlamani o'zgartirishni so'radi");
}
// Both values are shown, also one that would stay the same, so the user sees the whole setting
// before answering. For (true, false) the Russian text is "Доход: разрешено · Расход: запрещено".
QString profileRequestValues(bool incomeEnabled, bool expenseEnabled) {
    // One place for the two words, so income and expense cannot come to be worded differently.
    const auto word = [](bool on) {
        return on ? l10n::tr(u"разрешено", u"ruxsat") : l10n::tr(u"запрещено", u"ruxsat yo'q");
    };
    return l10n::tr(u"Доход", u"Kirim") + u": "_s + word(incomeEnabled) + u" · "_s + l10n::tr(u"Расход", u"Chiqim") +
           u": "_s + word(expenseEnabled);
}
QString profileRequestReject() { return l10n::tr(u"Отклонить", u"Rad etish"); }
QString profileRequestAccept() { return l10n::tr(u"Подтвердить", u"Tasdiqlash"); }
QString profileTabHistory() { return l10n::tr(u"История", u"Tarix"); }
QString profileTabReports() { return l10n::tr(u"Отчёты", u"Hisobotlar"); }
// The tab's label has the same words as ordersTitle, the heading in the orders texts; rename them
// together or the tab and its content disagree.
QString profileTabOrders() { return l10n::tr(u"Мои заказы", u"Buyurtmalarim"); }
QString profileCurrencies() { return l10n::tr(u"Валюты баланса", u"Balans valyutalari"); }
// Tells the user that a right click sets the main currency, so it holds only while the currency
// chips answer that click.
QString profileChipTip() { return l10n::tr(u"Правый клик — основная валюта", u"O'ng tugma — asosiy valyuta"); }
QString profileUnsetPreferred() { return l10n::tr(u"Снять основную валюту", u"Asosiy valyutani olib tashlash"); }
// The code stands inside the Russian sentence and at the head of the Uzbek one: "Сделать USD
// основной валютой" or "USD ni asosiy valyuta qilish". It is put in as given, with no check or
// change of case.
QString profileSetPreferred(const QString& code) {
    return l10n::isRussian() ? u"Сделать "_s + code + u" основной валютой"_s : code + u" ni asosiy valyuta qilish"_s;
}
QString profilePreferredNote() {
    return l10n::tr(u"Страница поставщика будет открываться в этой валюте.",
                    u"Ta'minotchi sahifasi shu valyutada ochiladi.");
}

// ---- Record detail ----
QString detailTitle() { return l10n::tr(u"Узнать больше", u"Batafsil ma'lumot"); }
QString detailRetry() { return l10n::tr(u"Попробовать снова", u"Qayta urinish"); }
QString detailCancelled() { return l10n::tr(u"Отменен", u"Bekor qilingan"); }
// Uzbek has "Yetkazib beruvchi" here and "Ta'minotchi" in listColumnSupplier, though the Russian
// words are equal. Sharing one function would change what Uzbek users read.
QString detailSupplier() { return l10n::tr(u"Поставщик", u"Yetkazib beruvchi"); }
QString detailPhone() { return l10n::tr(u"Телефон номер", u"Telefon"); }
QString detailEnteredBy() { return l10n::tr(u"Запись внесена", u"Hisobga kiritgan"); }
QString detailTime() { return l10n::tr(u"Время", u"Sana"); }
QString detailDeadline() { return l10n::tr(u"Крайний срок", u"Qaytarish sanasi"); }
QString detailPaymentMethod() { return l10n::tr(u"Способ оплаты", u"To'lov usuli"); }
QString detailSource() { return l10n::tr(u"Источник", u"Manba"); }
QString detailSynced() { return l10n::tr(u"Синхронизировано", u"Sinxronlangan"); }
QString detailConfirmation() { return l10n::tr(u"Подтверждение", u"Tasdiq"); }
QString detailWhy() { return l10n::tr(u"Зачем?", u"Nima uchun?"); }
QString detailVoice() { return l10n::tr(u"Голосовое сообщение", u"Ovozli xabar"); }
QString detailOpenDelivery() { return l10n::tr(u"Открыть поставку", u"Yetkazib berishni ochish"); }
QString detailOpenReceipt() { return l10n::tr(u"Просмотреть / изменить приход", u"Kirimni ko‘rish / tahrirlash"); }
QString detailCancel() { return l10n::tr(u"Отменить", u"Bekor qilish"); }
QString detailEdit() { return l10n::tr(u"Изменить", u"Tahrirlash"); }
QString detailDelete() { return l10n::tr(u"Удалить", u"O'chirish"); }
QString detailClose() { return l10n::tr(u"Закрыть", u"Yopish"); }
QString detailCancelQuestion() { return l10n::tr(u"Отменить транзакцию?", u"Tranzaksiyani bekor qilasizmi?"); }
// Names the effect on money before the user agrees: the supplier's balance is counted again. The
// warehouse is not mentioned, as that is the separate choice worded by detailCancelLinked.
QString detailCancelBody() {
    return l10n::tr(u"Транзакция будет отменена, баланс поставщика будет пересчитан.",
                    u"Tranzaksiya bekor qilinadi va ta'minotchi balansi qayta hisoblanadi.");
}
QString detailCancelLinked() { return l10n::tr(u"Отменить также приход на склад", u"Ombor kirimini ham bekor qilish"); }
QString detailCancelDone() { return l10n::tr(u"Транзакция отменена", u"Tranzaksiya bekor qilindi"); }
// Speaks only of undoing an action. That a transaction will be deleted is said in
// detailDeleteBody, so the two belong together in one question.
QString detailDeleteQuestion() {
    return l10n::tr(u"Вы уверены, что хотите отменить это действие?",
                    u"Ushbu amalni bekor qilishga ishonchingiz komilmi?");
}
QString detailDeleteBody() {
    return l10n::tr(u"Вы действительно хотите удалить эту транзакцию?",
                    u"Haqiqatan ham ushbu tranzaksiyani o'chirmoqchimisiz?");
}
// Spells out both effects of the choice, stock and payments of the receipt, since neither can be
// guessed from deleting a transaction.
QString detailDeleteLinked() {
    return l10n::tr(u"Отменить и приход: остатки товара и оплаты за этот приход будут возвращены",
                    u"Kirimni ham bekor qilish: mahsulot qoldig'i va shu kirim uchun to'lovlar qaytariladi");
}
QString detailDeleteConfirm() { return l10n::tr(u"Да, удалю", u"Ha, o'chiraman"); }
QString detailDeleteDone() { return l10n::tr(u"Транзакция удалена", u"Tranzaksiya o'chirildi"); }
QString detailEditTitle() { return l10n::tr(u"Изменить транзакцию", u"Tranzaksiyani tahrirlash"); }
QString detailAmount() { return l10n::tr(u"Сумма", u"Miqdori"); }
QString detailDescription() { return l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?"); }
QString detailSave() { return l10n::tr(u"Сохранить", u"Saqlash"); }
QString detailUpdated() { return l10n::tr(u"Транзакция обновлена", u"Tranzaksiya yangilandi"); }

// ---- Supplier catalog, cart and checkout ----
QString catalogTitle() { return l10n::tr(u"Каталог", u"Katalog"); }
QString catalogSearchHint() { return l10n::tr(u"Поиск товара", u"Mahsulot qidirish"); }
QString catalogReload() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString catalogBack() { return l10n::tr(u"Назад", u"Orqaga"); }
QString catalogAllFolders() { return l10n::tr(u"Все", u"Barchasi"); }
// Speaks of visible goods, so it stays true for a supplier who has goods but shows none of them.
QString catalogEmptyTitle() {
    return l10n::tr(u"В этом магазине нет видимых товаров", u"Bu do'konda ko'rinadigan mahsulot yo'q");
}
QString catalogEmptySubtitle() {
    return l10n::tr(u"Поставщик пока не добавил ни одного видимого товара",
                    u"Ta'minotchi hali ko'rinadigan mahsulot qo'shmagan");
}
QString catalogUnavailable() { return l10n::tr(u"Нет в наличии", u"Mavjud emas"); }
QString catalogAdd() { return l10n::tr(u"Добавить", u"Qo'shish"); }
// Price and minimum arrive as finished text, so number format and unit are the caller's work. With
// "12 000" and "10" Russian reads "Опт: 12 000 (от 10)" and Uzbek "Ulgurji: 12 000 (10+)": the
// word for "from" goes before the minimum, the plus after it.
QString catalogWholesale(const QString& price, const QString& minimum) {
    if (l10n::isRussian()) return u"Опт: "_s + price + u" (от "_s + minimum + u')';
    return u"Ulgurji: "_s + price + u" ("_s + minimum + u"+)"_s;
}
QString catalogNoMoreInStock() { return l10n::tr(u"Больше нет на складе", u"Omborda shuncha bor"); }
// The number comes first in both languages, so only the ending is translated. Its leading space is
// part of each ending; without it 3 would read "3товаров".
QString catalogProductsCount(int count) { return QString::number(count) + l10n::tr(u" товаров", u" ta mahsulot"); }
QString catalogTotal() { return l10n::tr(u"Итого", u"Jami"); }
QString catalogClear() { return l10n::tr(u"Очистить", u"Tozalash"); }
QString catalogPlaceOrder() { return l10n::tr(u"Оформить заказ", u"Buyurtma berish"); }
QString catalogOrderSent() { return l10n::tr(u"Заказ отправлен", u"Buyurtma yuborildi"); }
QString catalogConfirmTitle() { return l10n::tr(u"Подтвердите заказ", u"Buyurtmani tasdiqlang"); }
QString catalogConfirmSubtitle() {
    return l10n::tr(u"Будут заказаны следующие товары", u"Quyidagi mahsulotlar buyurtma qilinadi");
}
QString catalogNoteLabel() {
    return l10n::tr(u"Зачем (необязательный)? (Опционально)", u"Nima uchun (ixtiyoriy)? (Ixtiyoriy)");
}
QString catalogDeliveryLabel() { return l10n::tr(u"Время доставки", u"Yetkazib berish vaqti"); }
QString catalogDeliveryOptional() { return l10n::tr(u"Необязательно", u"Ixtiyoriy"); }
QString catalogDeliveryPick() { return l10n::tr(u"Выбрать", u"Tanlash"); }
QString catalogDeliveryClear() { return l10n::tr(u"Очистить", u"Tozalash"); }
// Russian has the noun "Отмена" here and the verb "Отменить" in cancel, while the Uzbek words are
// equal, so replacing one by the other shows only in Russian.
QString catalogCancel() { return l10n::tr(u"Отмена", u"Bekor qilish"); }
QString catalogConfirm() { return l10n::tr(u"Подтвердить", u"Tasdiqlash"); }
QString catalogTimeTitle() { return l10n::tr(u"Время доставки", u"Yetkazib berish vaqti"); }

// ---- Reports ----
QString reportsTitle() { return l10n::tr(u"Отчёты", u"Hisobotlar"); }
QString reportsRefresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString reportsCreate() { return l10n::tr(u"Создать отчёт", u"Hisobot yaratish"); }
QString reportsColumnType() { return l10n::tr(u"Тип отчёта", u"Hisobot turi"); }
QString reportsColumnRange() { return l10n::tr(u"Диапазон дат", u"Sana oralig'i"); }
QString reportsColumnFormat() { return l10n::tr(u"Формат файла", u"Fayl formati"); }
QString reportsColumnCreated() { return l10n::tr(u"Дата создания", u"Yaratilgan sana"); }
QString reportsColumnStatus() { return l10n::tr(u"Статус", u"Holati"); }
QString reportsEmpty() { return l10n::tr(u"Отчётов нет", u"Hisobotlar yo'q"); }
QString reportsTypeAll() { return l10n::tr(u"Все", u"Hammasi"); }
// A report on debt is shown under the word for expense, and one on repayment under the word for
// income. Follow this pairing when matching a type to its label, not the everyday sense of the
// words.
QString reportsTypeDebt() { return l10n::tr(u"Расход", u"Chiqim"); }
QString reportsTypeRepayment() { return l10n::tr(u"Приход", u"Kirim"); }
QString reportsReady() { return l10n::tr(u"Готов", u"Tayyor"); }
QString reportsError() { return l10n::tr(u"Ошибка", u"Xatolik"); }
QString reportsCreating() { return l10n::tr(u"Создаётся", u"Yaratilmoqda"); }
// Stands alone as a label, as does reportsTo; no date is joined to it here, so the differing word
// order of the two languages does not matter.
QString reportsFrom() { return l10n::tr(u"От", u"Dan"); }
QString reportsTo() { return l10n::tr(u"До", u"Gacha"); }
QString reportsCurrency() { return l10n::tr(u"Валюта", u"Valyuta"); }
QString reportsSubmit() { return l10n::tr(u"Создать", u"Yaratish"); }
QString reportsDetailsTitle() { return l10n::tr(u"Детали отчёта", u"Hisobot tafsilotlari"); }
QString reportsSupplier() { return l10n::tr(u"Поставщик", u"Ta'minotchi"); }
QString reportsCreator() { return l10n::tr(u"Создал", u"Yaratgan"); }
QString reportsClose() { return l10n::tr(u"Закрыть", u"Yopish"); }
QString reportsDownload() { return l10n::tr(u"Скачать", u"Yuklab olish"); }
// Asks the user to try again a little later, so it suits a report still being made; a failed one
// has its own word in reportsError.
QString reportsNotReady() {
    return l10n::tr(u"Отчёт ещё не готов. Попробуйте чуть позже.",
                    u"Hisobot hali tayyor emas. Birozdan keyin urinib ko'ring.");
}

}  // namespace suppliers_texts

namespace suppliers_texts {

// ---- Orders tab ----
QString ordersTitle() { return l10n::tr(u"Мои заказы", u"Buyurtmalarim"); }
QString ordersRefresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
QString ordersColumnOrder() { return l10n::tr(u"Заказ", u"Buyurtma"); }
QString ordersColumnDate() { return l10n::tr(u"Дата", u"Sana"); }
QString ordersColumnItems() { return l10n::tr(u"Товары", u"Mahsulotlar"); }
QString ordersColumnSum() { return l10n::tr(u"Сумма", u"Summa"); }
QString ordersColumnStatus() { return l10n::tr(u"Статус", u"Holat"); }
QString ordersEmpty() { return l10n::tr(u"Пока нет заказов", u"Hozircha buyurtmalar yo'q"); }
QString ordersReceived() { return l10n::tr(u"Оприходовано", u"Omborga kirim qilingan"); }
QString ordersReceive() { return l10n::tr(u"Оприходовать", u"Omborga kirim qilish"); }
// Differs from ordersReceive only in Russian, which adds "на склад"; the Uzbek short form already
// names the warehouse.
QString ordersReceiveIntoWarehouse() { return l10n::tr(u"Оприходовать на склад", u"Omborga kirim qilish"); }
// Quotes a status name inside the sentence, «Выполнен» and «Bajarildi». If that status is worded
// differently where orders show it, both languages here must follow, or the user waits for a word
// that never appears.
QString ordersWaitTip() {
    return l10n::tr(u"Когда поставщик отметит заказ «Выполнен», его можно будет оприходовать на склад",
                    u"Ta'minotchi «Bajarildi» ni bosgach, buyurtmani omborga kirim qilishingiz mumkin");
}
QString ordersDialogTitle() { return l10n::tr(u"Состав заказа", u"Buyurtma tarkibi"); }
QString ordersAlreadyReceived() {
    return l10n::tr(u"Этот заказ уже оприходован на склад", u"Bu buyurtma allaqachon omborga kirim qilingan");
}
QString ordersFailed() { return l10n::tr(u"Произошла ошибка", u"Xatolik yuz berdi"); }

// ---- Settings page ----
QString settingsTitle() { return l10n::tr(u"Настройки", u"Sozlamalar"); }
// Concerns the one supplier whose settings are open, as its text says; the switch worded next does
// not.
QString settingsMultiBalanceTitle() { return l10n::tr(u"Баланс по всем валютам", u"Barcha valyutadagi balans"); }
QString settingsMultiBalanceText() {
    return l10n::tr(u"Показывает баланс этого поставщика в каждой валюте отдельным столбцом",
                    u"Ushbu ta'minotchi uchun har bir valyutadagi balansni alohida ustunda ko'rsatadi");
}
QString settingsKassaTitle() {
    return l10n::tr(u"Автоматически добавлять оплаты поставщикам в кассу",
                    u"Ta'minotchi to'lovlarini Kassaga avtomatik qo'shish");
}
// The warning about reach matters: the setting is changed among one supplier's settings but holds
// for all suppliers of the business.
QString settingsKassaText() {
    // Adjacent literals join into one before the call, so the comma after "бизнеса." is what parts
    // Russian from Uzbek. A space at the end of a piece must stay, or two words run together.
    return l10n::tr(
        u"Когда вы оплачиваете поставщику, в кассе автоматически создаётся расход. Эта настройка "
        u"действует для всех поставщиков вашего бизнеса.",
        u"Ta'minotchiga to'lov qilinganda Kassa xarajati avtomatik yaratiladi. Bu sozlama "
        u"biznesingizdagi barcha ta'minotchilarga amal qiladi.");
}
QString settingsSmsTitle() { return l10n::tr(u"Отправлять SMS", u"SMS yuborish"); }
// Takes the place of settingsSmsText while the business has SMS to suppliers turned off. It tells
// the user that the choice made here is kept though nothing is sent now, so the switch must go on
// saving in that state.
QString settingsSmsShopOff() {
    return l10n::tr(
        u"SMS поставщикам отключены в настройках бизнеса. Ваш выбор сохраняется, но сейчас SMS не "
        u"отправляются.",
        u"Biznes sozlamalarida ta'minotchilar uchun SMS o'chirilgan. Bu tanlov saqlanadi, ammo hozir SMS "
        u"yuborilmaydi.");
}
QString settingsSmsText() {
    return l10n::tr(u"Отправлять этому поставщику SMS о поступлениях и платежах.",
                    u"Ushbu ta'minotchiga kirim va to'lovlar haqida SMS yuboriladi.");
}
QString settingsPushTitle() { return l10n::tr(u"Push-уведомления", u"Push bildirishnomalar"); }
// The push counterpart of settingsSmsShopOff, with the same promise: the choice is kept while the
// business setting holds sending back.
QString settingsPushShopOff() {
    return l10n::tr(
        u"Push поставщикам отключены в настройках бизнеса. Ваш выбор сохраняется, но сейчас push не "
        u"отправляются.",
        u"Biznes sozlamalarida ta'minotchilar uchun push o'chirilgan. Bu tanlov saqlanadi, ammo hozir "
        u"push yuborilmaydi.");
}
// Limits what the switch does: turning push off stops the notices, while requests for confirmation
// still wait in the app.
QString settingsPushText() {
    return l10n::tr(
        u"Push доступен только пользователям Bexlora. При отключении запросы на подтверждение остаются "
        u"в приложении.",
        u"Push faqat Bexlora foydalanuvchilariga yuboriladi. O'chirilsa ham tasdiqlash so'rovlari ilovada "
        u"qoladi.");
}
QString settingsAutoAcceptTitle() { return l10n::tr(u"Автоматическое подтверждение", u"Avtomatik tasdiqlash"); }
QString settingsAutoDebtsTitle() {
    return l10n::tr(u"Автоматически принимать долги", u"Qarzlarni avtomatik qabul qilish");
}
// Says what is given up by turning this on: debts from this supplier are taken without anyone
// confirming them. Payments have a switch text of their own, so neither may speak for both.
QString settingsAutoDebtsText() {
    return l10n::tr(u"Принимать долги от этого поставщика без ручного подтверждения",
                    u"Ushbu ta'minotchidan kelgan qarzlarni tasdiqlamasdan qabul qiladi");
}
QString settingsAutoRepaymentsTitle() {
    return l10n::tr(u"Автоматически принимать платежи", u"To'lovlarni avtomatik qabul qilish");
}
QString settingsAutoRepaymentsText() {
    return l10n::tr(u"Принимать платежи от этого поставщика без ручного подтверждения",
                    u"Ushbu ta'minotchidan kelgan to'lovlarni tasdiqlamasdan qabul qiladi");
}

// ---- Nearby suppliers ----
QString discoveryTitle() { return l10n::tr(u"Поставщики рядом", u"Yaqin ta'minotchilar"); }
// The 25 km is written into the text, here and in discoveryNoneNearby, in both languages. It is
// not taken from the search, so a change of the radius means changing four sentences.
QString discoveryHint() {
    return l10n::tr(u"Нажмите на карте место — будут показаны магазины Bexlora в радиусе 25 км.",
                    u"Xaritada joyni bosing — 25 km ichidagi Bexlora do'konlari ko'rsatiladi.");
}
QString discoveryFailed() {
    return l10n::tr(u"Не удалось загрузить ближайшие магазины", u"Yaqin do'konlarni yuklab bo'lmadi");
}
QString discoveryRetry() { return l10n::tr(u"Повторить", u"Qayta urinish"); }
QString discoveryChoosePlace() { return l10n::tr(u"Выберите место на карте", u"Xaritadan joy tanlang"); }
// Says that no new suppliers were found, which leaves room for shops nearby that are already on
// the list.
QString discoveryNoneNearby() {
    return l10n::tr(u"В радиусе 25 км новых поставщиков нет", u"25 km ichida yangi ta'minotchi topilmadi");
}
QString discoveryAdd() { return l10n::tr(u"Добавить", u"Qo'shish"); }
QString discoveryAdded() { return l10n::tr(u"Поставщик добавлен", u"Ta'minotchi qo'shildi"); }
// One digit after the point, rounded: 3.14159 gives "3.1 km" and 0.04 gives "0.0 km".
// QString::number ignores the locale, so the separator is a point in both languages, and the unit
// is not translated.
QString discoveryDistance(double km) { return QString::number(km, 'f', 1) + u" km"_s; }

}  // namespace suppliers_texts
