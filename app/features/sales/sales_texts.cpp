/*
 * Holds the sales wording as pairs of an Uzbek and a Russian text and picks one at each call.
 * Fixed texts go through l10n::uzRu, Uzbek first and Russian second. Sentences with a value in the
 * middle branch on l10n::isRussian and are joined by hand, because the words on both sides of the
 * value change. tgReason and paymentLabel also choose by a code, and paymentLabels builds its list
 * from paymentLabel. A text already handed out keeps its language until the caller asks again.
 */
#include "features/sales/sales_texts.h"

#include "core/config/env.h"
#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace sales_texts {

// Both values arrive formatted; only the word before them is translated. The minus sign and the
// percent sign are added here, so callers pass neither: "5 000" and "10" give "Chegirma: −5 000
// (10%)".
QString discountApplied(const QString& amount, const QString& percent) {
    return l10n::uzRu(u"Chegirma: \u2212", u"Скидка: \u2212") + amount + u" ("_s + percent + u"%)"_s;
}

// The code goes into the brackets unchanged, and an empty one would leave them without a value.
// syncFailed() is the wording for a failure without a code.
QString syncFailedCode(const QString& code) {
    return l10n::isRussian() ? u"Не сохранено (ошибка "_s + code + u"). Попробуйте снова."_s
                             : u"Saqlanmadi (xato "_s + code + u"). Qayta urinib ko‘ring."_s;
}

// The № sign is already in the text, so the number comes without it. The message makes clear that
// selling again records a second sale and leaves the first as it was.
QString soldAgainBody(const QString& saleNumber) {
    return l10n::isRussian() ? u"Эти товары уже проданы (№"_s + saleNumber +
                                   u"). Если продать снова, будет записана вторая продажа — первая не изменится."_s
                             : u"Bu mahsulotlar allaqachon sotilgan (№"_s + saleNumber +
                                   u"). Yana sotsangiz, ikkinchi sotuv yoziladi — birinchisi o‘zgarmaydi."_s;
}

QString clientBotHandle() { return Env::clientBotHandle(); }

// Codes are compared exactly, including case. Only the first two reasons name the bot, which is
// why they are joined by hand while the others use uzRu.
QString tgReason(QStringView reason) {
    const bool ru = l10n::isRussian();
    // The handle stands at a different place in each language: Russian ends with it, Uzbek goes on
    // with a case ending after an apostrophe. A handle "@x" gives "Mijoz @x'ga ulanmagan".
    if (reason == u"not_connected")
        return ru ? u"Клиент не подключён к "_s + clientBotHandle()
                  : u"Mijoz "_s + clientBotHandle() + u"'ga ulanmagan"_s;
    if (reason == u"blocked")
        return ru ? u"Клиент заблокировал "_s + clientBotHandle()
                  : u"Mijoz "_s + clientBotHandle() + u"'ni bloklagan"_s;
    if (reason == u"no_phone") return l10n::uzRu(u"Mijozning telefon raqami yo'q", u"У клиента нет номера телефона");
    if (reason == u"error") return l10n::uzRu(u"Yuborishda xatolik yuz berdi", u"Ошибка при отправке");
    // A new reason code needs its own line above; until then it yields an empty text, not the raw
    // code as paymentLabel does.
    return {};
}

// Matches the exact lower-case code, so "Cash" is not translated and comes back as "Cash".
// "nasiya" has a label here although paymentLabels leaves it out, so a debt can be named without
// being in that list.
QString paymentLabel(QStringView type) {
    if (type == u"nasiya") return l10n::uzRu(u"Nasiya", u"В долг");
    if (type == u"cash") return l10n::uzRu(u"Naqd", u"Наличные");
    if (type == u"card") return l10n::uzRu(u"Karta", u"Карта");
    if (type == u"terminal") return l10n::uzRu(u"Terminal", u"Терминал");
    if (type == u"bank_account") return l10n::uzRu(u"Bank hisob", u"Банковский счёт");
    if (type == u"transfer") return l10n::uzRu(u"O'tkazma", u"Перевод");
    if (type == u"mixed") return l10n::uzRu(u"Aralash", u"Смешанная");
    return type.toString();
}

// Each pair holds the code first and its label second: in Uzbek the first one is {"cash", "Naqd"}.
// Keep the code for storing or comparing, since the label changes with the language.
QList<std::pair<QString, QString>> paymentLabels() {
    QList<std::pair<QString, QString>> out;
    // A new payment type takes two edits: its label in paymentLabel and its code here. With the
    // code alone, the list would show the raw code as the label.
    for (QStringView type : {u"cash", u"card", u"terminal", u"bank_account", u"transfer", u"mixed"})
        out.push_back({type.toString(), paymentLabel(type)});
    return out;
}

QString allDays() { return l10n::uzRu(u"Hammasi", u"Все"); }
// This wording sends the user to a new sheet, whereas soldAgainTitle and soldAgainBody speak of
// selling the same sheet once more.
QString alreadySold() {
    return l10n::uzRu(u"Bu varaq allaqachon sotuv sifatida saqlangan. Yangi sotuv uchun yangi varaq oching.",
                      u"Этот лист уже сохранён как продажа. Для новой продажи откройте новый лист.");
}
QString apply() { return l10n::uzRu(u"Qo'llash", u"Применить"); }
// noPermission states the refusal; this text names who can lift it, the shop's owner.
QString askOwner() {
    return l10n::uzRu(u"Ruxsatni do'kon egasi berishi mumkin.", u"Доступ может выдать владелец магазина.");
}
QString balanceAfter() { return l10n::uzRu(u"Yangi balans", u"Новый баланс"); }
QString balanceBefore() { return l10n::uzRu(u"Avvalgi balans", u"Прежний баланс"); }
// The keys are only described here, not bound. A changed shortcut has to be changed in both
// languages of this text as well.
QString calcShortcuts() {
    return l10n::uzRu(u"Enter — qator qo'shish · Ctrl+Enter — sotish · Ctrl+N — yangi varaq",
                      u"Enter — добавить строку · Ctrl+Enter — продать · Ctrl+N — новый лист");
}
QString calcTitle() { return l10n::uzRu(u"Sotuv kalkulyatori", u"Калькулятор продаж"); }
QString cancel() { return l10n::uzRu(u"Bekor qilish", u"Отмена"); }
QString cart() { return l10n::uzRu(u"Savat", u"Корзина"); }
QString cartCleared() { return l10n::uzRu(u"Savat tozalandi", u"Корзина очищена"); }
QString cartEmpty() {
    return l10n::uzRu(u"Savat bo'sh. Mahsulotni qidiring yoki skanerlang.",
                      u"Корзина пуста. Найдите или отсканируйте товар.");
}
// The order of the words carries the meaning: the value before the sale stands left of the arrow,
// the value after it on the right.
QString checkoutBeforeAfter() { return l10n::uzRu(u"avval  \u2192  keyin", u"до  \u2192  после"); }
QString checkoutClientBalance() { return l10n::uzRu(u"Mijoz balansi", u"Баланс клиента"); }
QString changeClient() { return l10n::uzRu(u"Mijozni tanlash", u"Выбрать клиента"); }
QString choose() { return l10n::uzRu(u"Tanlash", u"Выбрать"); }
QString clearCart() { return l10n::uzRu(u"Savatni tozalash", u"Очистить корзину"); }
// The message speaks of saving the sales list and does not mention a copy, whatever the function's
// name suggests.
QString cloneFailed() { return l10n::uzRu(u"Sotuv ro'yxatini saqlab bo'lmadi", u"Не удалось сохранить список продаж"); }
QString completeSale() { return l10n::uzRu(u"Sotuvni yakunlash", u"Завершить продажу"); }
QString currency() { return l10n::uzRu(u"Valyuta", u"Валюта"); }
QString currentBalance() { return l10n::uzRu(u"Joriy balans", u"Текущий баланс"); }
QString deadline() { return l10n::uzRu(u"Qaytarish sanasi", u"Срок возврата"); }
QString deductStock() { return l10n::uzRu(u"Skladdan kamaytirish", u"Списывать со склада"); }
QString deleteSheet() { return l10n::uzRu(u"Varaqni o'chirish", u"Удалить лист"); }
QString deleteSheetConfirm() {
    return l10n::uzRu(u"Varaq va undagi qatorlar o'chiriladi.", u"Лист и все строки будут удалены.");
}
QString description() { return l10n::uzRu(u"Izoh", u"Комментарий"); }
QString discount() { return l10n::uzRu(u"Chegirma", u"Скидка"); }
// The limit for a discount given as a sum: strictly less than the sale's total, so 100 off a sale
// of 100 is outside it. discountInvalid words the limit for a percentage, from 0 to 100.
QString discountAmountInvalid() {
    return l10n::uzRu(u"Chegirma savdo summasidan kam bo‘lishi kerak", u"Скидка должна быть меньше суммы продажи");
}
QString discountFailed() {
    return l10n::uzRu(u"Chegirmani qo'llab bo'lmadi. Qayta urinib ko'ring.",
                      u"Не удалось применить скидку. Попробуйте ещё раз.");
}
QString discountInvalid() {
    return l10n::uzRu(u"Chegirma 0 dan 100 gacha bo'lishi kerak", u"Скидка должна быть от 0 до 100");
}
QString discountPercent() { return l10n::uzRu(u"Chegirma (%)", u"Скидка (%)"); }
QString done() { return l10n::uzRu(u"Tayyor", u"Готово"); }
QString edit() { return l10n::uzRu(u"Tahrirlash", u"Изменить"); }
QString editSale() { return l10n::uzRu(u"Sotuvni tahrirlash", u"Изменить продажу"); }
QString editSaleFailed() { return l10n::uzRu(u"Sotuvni saqlab bo‘lmadi", u"Не удалось сохранить продажу"); }
QString editSyncClient() {
    return l10n::uzRu(u"Mijoz qarzi/balansi ham yangilansin", u"Также обновить долг и баланс клиента");
}
QString errorOccurred() { return l10n::uzRu(u"Xatolik yuz berdi", u"Произошла ошибка"); }
QString expression() { return l10n::uzRu(u"Narx*Soni", u"Цена*Кол-во"); }
// Explains a shortened list: the filter that inStockOnly labels hides products that are not in
// stock.
QString filterInStockHint() {
    return l10n::uzRu(u"Filtr: faqat mavjudlar ko'rsatilmoqda", u"Фильтр: показаны только товары в наличии");
}
QString frequent() { return l10n::uzRu(u"Ko'p oladi", u"Часто покупает"); }
QString generalClient() { return l10n::uzRu(u"Umumiy mijoz", u"Общий клиент"); }
// The two general client texts state opposite rules. This one requires a client for each sale;
// generalClientOn lets a fully paid sale go without one but still asks for a client when part of
// it becomes debt.
QString generalClientOff() {
    return l10n::uzRu(u"Har bir sotuvda mijoz tanlash shart", u"Клиент обязателен для каждой продажи");
}
QString generalClientOn() {
    return l10n::uzRu(u"To'liq to'langan sotuv mijozsiz ham sotiladi. Sotuv qarzga bo'lsa, mijoz tanlang.",
                      u"Полностью оплаченная продажа проходит и без клиента. Если продажа в долг — выберите клиента.");
}
// The three hints cover the paid sum against the total. For a total of 100, paying 100 is full
// payment, paying 80 leaves 20 as the client's debt, and paying 120 moves 20 to the client's
// balance.
QString hintExact() { return l10n::uzRu(u"To'liq summa to'landi deb yoziladi.", u"Будет записано как полная оплата."); }
QString hintLess() {
    return l10n::uzRu(u"Kam kiritdingiz — qolgani mijoz qarziga yoziladi.",
                      u"Введено меньше — остаток запишется в долг клиента.");
}
QString hintMore() {
    return l10n::uzRu(u"Ko'p kiritdingiz — ortiqchasi mijoz balansiga o'tadi.",
                      u"Введено больше — излишек перейдёт на баланс клиента.");
}
QString inStockOnly() { return l10n::uzRu(u"Faqat mavjudlar", u"Только в наличии"); }
QString invalidAmount() { return l10n::uzRu(u"Summa noto'g'ri", u"Неверная сумма"); }
QString invalidQuantity() {
    return l10n::uzRu(u"Musbat son kiriting (ko‘pi bilan 6 kasr xona)", u"Введите положительное число (до 6 знаков)");
}
QString itemsLabel() { return l10n::uzRu(u"Mahsulotlar", u"Товары"); }
QString lastPrice() { return l10n::uzRu(u"oxirgi", u"последняя"); }
QString listDays() { return l10n::uzRu(u"Varaqlar (oxirgi kunlar)", u"Листы (за последние дни)"); }
QString loadMore() { return l10n::uzRu(u"Yana yuklash", u"Загрузить ещё"); }
QString name() { return l10n::uzRu(u"Nomi", u"Название"); }
// The words ask the user to enter a delivery for products that have run out; they do not mention a
// negative count.
QString negativeStockBanner() {
    return l10n::uzRu(u"Tugagan mahsulotlarni kirim qilib qo'ying", u"Оформите приход закончившихся товаров");
}
QString newClient() { return l10n::uzRu(u"Yangi mijoz qo'shish", u"Добавить нового клиента"); }
// Shows the two forms a line can take: 12000*3 is price times quantity and makes 36000, 5000+2500
// adds up to 7500.
QString newLineHint() { return l10n::uzRu(u"Masalan: 12000*3 yoki 5000+2500", u"Например: 12000*3 или 5000+2500"); }
QString newSheet() { return l10n::uzRu(u"Yangi varaq", u"Новый лист"); }
QString noClient() { return l10n::uzRu(u"Mijoz tanlanmagan", u"Клиент не выбран"); }
QString noItems() { return l10n::uzRu(u"Hech qanday mahsulot yo'q", u"Нет товаров"); }
QString noPermission() {
    return l10n::uzRu(u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q", u"У вас нет доступа к этому разделу");
}
// Speaks of the warehouse having no products, while noItems just says that there are none.
QString noProducts() { return l10n::uzRu(u"Omborda mahsulot yo'q", u"На складе нет товаров"); }
QString notFound() { return l10n::uzRu(u"Ma'lumot topilmadi", u"Данные не найдены"); }
QString offline() { return l10n::uzRu(u"Internet aloqasi yo'q", u"Нет подключения к интернету"); }
QString openClient() { return l10n::uzRu(u"Mijoz sahifasi", u"Страница клиента"); }
QString openSalesCalc() { return l10n::uzRu(u"Sotuv kalkulyatoriga o'tish", u"Открыть калькулятор продаж"); }
// The counterpart of remainingDebt: this labels what was paid above the total, the other what is
// still owed.
QString overpayToBalance() { return l10n::uzRu(u"Balansga o'tadi", u"На баланс"); }
QString paidAmount() { return l10n::uzRu(u"To'langan summa", u"Оплаченная сумма"); }
QString paymentTypeLabel() { return l10n::uzRu(u"To'lov turi", u"Тип оплаты"); }
QString pickClient() { return l10n::uzRu(u"Mijozni tanlang", u"Выберите клиента"); }
QString price() { return l10n::uzRu(u"Narx", u"Цена"); }
QString priceCatalogFailed() {
    return l10n::uzRu(u"Mahsulot narxini yangilab bo'lmadi", u"Не удалось обновить цену товара");
}
QString priceEditHint() { return l10n::uzRu(u"Yangi narx", u"Новая цена"); }
QString priceEditTitle() { return l10n::uzRu(u"Sotuv narxi", u"Цена продажи"); }
QString priceInvalid() { return l10n::uzRu(u"Narx noto'g'ri", u"Неверная цена"); }
// A price changed in a sale and the product's own selling price are separate. This text offers to
// change the second as well, and priceCatalogFailed reports that this part did not succeed.
QString priceUpdateCatalog() {
    return l10n::uzRu(u"Mahsulot sotuv narxini ham o'zgartir", u"Также изменить цену товара");
}
QString print() { return l10n::uzRu(u"Chop etish", u"Печать"); }
QString printA4() { return l10n::uzRu(u"A4 chop etish", u"Печать A4"); }
QString printerSettings() { return l10n::uzRu(u"Printer sozlamalari", u"Настройки принтера"); }
QString product() { return l10n::uzRu(u"Mahsulot", u"Товар"); }
// Both languages simply say "list" here; neither the word proforma nor a number appears in the
// label.
QString proformaNumber() { return l10n::uzRu(u"Ro'yxat", u"Список"); }
QString quantity() { return l10n::uzRu(u"Miqdor", u"Количество"); }
QString receiptClient() { return l10n::uzRu(u"Mijoz", u"Клиент"); }
QString receiptDate() { return l10n::uzRu(u"Sana", u"Дата"); }
QString receiptName() { return l10n::uzRu(u"Nomi", u"Наименование"); }
// The Uzbek "No" is the abbreviation for number, as the Russian "№" shows, not a negative answer.
QString receiptNumber() { return l10n::uzRu(u"No", u"№"); }
QString receiptPaid() { return l10n::uzRu(u"To'langan", u"Оплачено"); }
QString receiptQty() { return l10n::uzRu(u"Soni", u"Кол-во"); }
QString receiptTitle() { return l10n::uzRu(u"Nakladnoy", u"Накладная"); }
QString remainingDebt() { return l10n::uzRu(u"Qarzga qoladi", u"Останется в долг"); }
QString remove() { return l10n::uzRu(u"O'chirish", u"Удалить"); }
QString rename() { return l10n::uzRu(u"Nomini o'zgartirish", u"Переименовать"); }
QString requiredPrice() { return l10n::uzRu(u"Narxni kiriting", u"Введите цену"); }
QString result() { return l10n::uzRu(u"Natija", u"Итог"); }
QString retail() { return l10n::uzRu(u"Chakana", u"Розница"); }
QString sales() { return l10n::uzRu(u"Sotuv", u"Продажа"); }
QString save() { return l10n::uzRu(u"Saqlash", u"Сохранить"); }
QString saveImage() { return l10n::uzRu(u"Rasm (PNG) saqlash", u"Сохранить PNG"); }
QString savePdf() { return l10n::uzRu(u"PDF saqlash", u"Сохранить PDF"); }
QString saved() { return l10n::uzRu(u"Saqlandi", u"Сохранено"); }
// A sentence tail without a subject, in lower case: it reads properly only after a product's name.
QString scanAdded() { return l10n::uzRu(u"savatga qo'shildi", u"добавлен в корзину"); }
QString scanHint() {
    return l10n::uzRu(u"USB skaner bilan shtrix-kodni o'qiting", u"Сканируйте штрих-код USB-сканером");
}
QString scanNotFound() { return l10n::uzRu(u"Bunday mahsulot topilmadi", u"Такой товар не найден"); }
QString searchProducts() {
    return l10n::uzRu(u"Mahsulot qidirish (nom, kod yoki shtrix-kod)", u"Поиск товара (название, код или штрих-код)");
}
QString sell() { return l10n::uzRu(u"Sotish", u"Продать"); }
QString sellAgain() { return l10n::uzRu(u"Yana sotish", u"Продать ещё раз"); }
QString seller() { return l10n::uzRu(u"Sotuvchi", u"Продавец"); }
QString sessionExpired() { return l10n::uzRu(u"Avtorizatsiya talab qilinadi", u"Требуется авторизация"); }
QString settings() { return l10n::uzRu(u"Sozlamalar", u"Настройки"); }
// Each language is one argument made of adjacent literals that are joined as they stand. A comma
// between the pieces would start another argument, and a space lost at the end of a piece would
// run two words together.
QString shortcuts() {
    return l10n::uzRu(
        u"F2 — qidiruv · ↑↓ — tanlash · Enter / Num+ — qo'shish · Num− — ayirish · Tab — savat ↔ mahsulotlar · "
        u"Savatda: raqamlar — miqdor, Backspace — o'chirish, Del — qatorni o'chirish, Shift+Del — tozalash, Home/End · "
        u"Ctrl+Enter — sotish",
        u"F2 — поиск · ↑↓ — выбор · Enter / Num+ — добавить · Num− — убавить · Tab — корзина ↔ товары · В корзине: "
        u"цифры — количество, Backspace — стереть, Del — удалить строку, Shift+Del — очистить, Home/End · Ctrl+Enter — "
        u"продать");
}
QString showAll() { return l10n::uzRu(u"Hammasini ko'rsatish", u"Показать все"); }
QString showLabels() { return l10n::uzRu(u"Nomi ustunini ko'rsatish", u"Показывать столбец «Название»"); }
QString soldAgainTitle() { return l10n::uzRu(u"Bu varaq sotilgan", u"Этот лист уже продан"); }
QString soldChip() { return l10n::uzRu(u"Sotuv saqlandi", u"Продажа сохранена"); }
QString stock() { return l10n::uzRu(u"Mavjud", u"В наличии"); }
// Blames missing stock and names the way out, entering a delivery first. stockLock is about
// something else: switching the stock deduction off.
QString stockBlocked() {
    return l10n::uzRu(u"Omborda yetarli qoldiq yo'q. Avval kirim qiling.",
                      u"Недостаточно остатка на складе. Сначала оформите приход.");
}
// Explains why the deductStock option cannot be switched off: lines sold by unit must be removed
// first.
QString stockLock() {
    return l10n::uzRu(u"O‘chirish uchun avval birlikli satrlarni olib tashlang.",
                      u"Сначала удалите строки с единицами, чтобы отключить списание склада.");
}
// Such a sale cannot be edited here, so the text points to the mobile app. structuredReadOnly
// marks a single line of this kind.
QString structuredEditUnsupported() {
    return l10n::uzRu(
        u"Birlikli sotuvni tahrirlash desktopda hali yo'q. Mobil ilovadan foydalaning.",
        u"Редактирование продажи с единицами пока недоступно на десктопе. Используйте мобильное приложение.");
}
QString structuredReadOnly() {
    return l10n::uzRu(u"Birlikli qator (faqat o'qish)", u"Строка с единицей (только чтение)");
}
QString sum() { return l10n::uzRu(u"Summa", u"Сумма"); }
QString sync() { return l10n::uzRu(u"Sinxronlash", u"Синхронизировать"); }
QString syncFailed() { return l10n::uzRu(u"Saqlanmadi. Qayta urinib ko‘ring.", u"Не сохранено. Повторите попытку."); }
// Differs from syncFailed by naming the cause, so the user checks the connection before trying
// again.
QString syncOffline() {
    return l10n::uzRu(u"Internet yo‘q — saqlanmadi. Ulanishni tekshirib, qayta urinib ko‘ring.",
                      u"Нет интернета — не сохранено. Проверьте подключение и попробуйте снова.");
}
// A state between the others: the client has joined the bot, but the receipt has not gone out.
// tgNotSent reports a plain failure, and tgOff means that messages are switched off for this
// client.
QString tgConnectedNotSent() {
    return l10n::uzRu(u"Mijoz botga ulandi, nakladnoy hali yuborilmagan",
                      u"Клиент подключился к боту, накладная ещё не отправлена");
}
QString tgNotSent() { return l10n::uzRu(u"Telegram'ga yuborilmadi", u"Не отправлено в Telegram"); }
QString tgOff() {
    return l10n::uzRu(u"Bu mijozga Telegram xabarlar o'chirilgan", u"Сообщения в Telegram для этого клиента отключены");
}
QString tgResend() { return l10n::uzRu(u"Qayta yuborish", u"Отправить снова"); }
QString tgSend() { return l10n::uzRu(u"Yuborish", u"Отправить"); }
QString tgSending() { return l10n::uzRu(u"Telegram'ga yuborilmoqda…", u"Отправляется в Telegram…"); }
QString tgSent() { return l10n::uzRu(u"Mijozga Telegram'da yuborildi", u"Отправлено клиенту в Telegram"); }
QString total() { return l10n::uzRu(u"Jami", u"Итого"); }
// Used while the outcome is unknown: the user is asked to send the request again to learn the
// result, and is told that lines and payments stay locked until then.
QString uncertain() {
    return l10n::uzRu(
        u"Sotuv holati noma’lum. Natijani aniqlash uchun qayta yuboring; satrlar va to‘lovlar hozircha "
        u"o‘zgartirilmaydi.",
        u"Результат продажи неизвестен. Повторите запрос для проверки; строки и платежи пока нельзя изменять.");
}
// The count follows a colon at the end, so neither language needs a plural form: 3 gives "Natijasi
// noma’lum sotuvlar: 3".
QString uncertainLeft(int count) {
    return l10n::uzRu(u"Natijasi noma’lum sotuvlar: ", u"Продажи с неизвестным результатом: ") + QString::number(count);
}
// The same two texts as generalClient(), written out again, so a new wording in one does not reach
// the other.
QString walkInClient() { return l10n::uzRu(u"Umumiy mijoz", u"Общий клиент"); }
QString uncertainCheck() { return l10n::uzRu(u"Tekshirish", u"Проверить"); }
QString uncertainForget() { return l10n::uzRu(u"Unutish", u"Забыть"); }
// The reference is appended as given; an empty one would leave the sentence ending after its
// colon.
QString uncertainRecorded(const QString& reference) {
    return l10n::uzRu(u"Sotuv yozilgan: ", u"Продажа записана: ") + reference;
}
// The one outcome text that allows selling again, because it says outright that the sale was not
// recorded.
QString uncertainNotRecorded() {
    return l10n::uzRu(u"Sotuv yozilmagan: uni qaytadan sotish mumkin", u"Продажа не записана: её можно продать заново");
}
// Weaker than uncertainNotRecorded: the sale was not found on the server, so the user is sent to
// the client's history and is not told that selling again is fine.
QString uncertainNotFound() {
    return l10n::uzRu(u"Serverda bu sotuv topilmadi. Mijoz tarixini tekshiring",
                      u"Продажа не найдена на сервере. Проверьте историю клиента");
}
QString uncertainForgetTitle() { return l10n::uzRu(u"Sotuvni unutasizmi?", u"Забыть продажу?"); }
// Forgetting ends the reminders and settles nothing about the sale, hence the advice to look up
// its result in the client's history.
QString uncertainForgetBody() {
    return l10n::uzRu(u"Dastur bu sotuvni boshqa eslatmaydi. Uning natijasini mijoz tarixidan tekshiring.",
                      u"Программа больше не напомнит об этой продаже. Проверьте её результат в истории клиента.");
}
QString uncertainClose() { return l10n::uzRu(u"Baribir yopish", u"Всё равно закрыть"); }
QString uncertainCloseTitle() {
    return l10n::uzRu(u"Sotuv saqlangan bo'lishi mumkin", u"Продажа могла быть сохранена");
}
// Warns against a double sale: a missing answer does not mean the sale failed, so the history has
// to be checked before selling again.
QString uncertainCloseBody() {
    return l10n::uzRu(
        u"Server javobi kelmadi: sotuv allaqachon yozilgan bo'lishi mumkin. Qayta sotishdan oldin "
        u"mijoz tarixini tekshiring.",
        u"Ответ сервера не получен: продажа, возможно, уже записана. Прежде чем продавать снова, "
        u"проверьте историю клиента.");
}
QString undo() { return l10n::uzRu(u"Qaytarish", u"Вернуть"); }
QString unit() { return l10n::uzRu(u"Birlik", u"Единица"); }
QString unitPrice() { return l10n::uzRu(u"Dona narxi", u"Цена за ед."); }
// Asks for two steps, since a changed unit setup can alter what the entered quantity means: choose
// the unit anew, then check the quantity.
QString unitStale() {
    return l10n::uzRu(u"Mahsulotning birlik sozlamalari o‘zgargan. Birlikni qayta tanlang va miqdorni tekshiring.",
                      u"Настройки единиц товара изменились. Выберите единицу заново и проверьте количество.");
}
// The counterpart of retail(), naming the other price level.
QString wholesaleTier() { return l10n::uzRu(u"Ulgurji", u"Опт"); }

}  // namespace sales_texts
