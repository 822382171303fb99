#include "features/sales/sales_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace sales {

namespace {
// Uzbek first, as the texts are listed.
QString salesText(QStringView uz, QStringView ru) { return l10n::tr(ru, uz); }
}  // namespace

QString SS::discountApplied(const QString& amount, const QString& percent) {
    return salesText(u"Chegirma: \u2212", u"Скидка: \u2212") + amount + u" ("_s + percent + u"%)"_s;
}

QString SS::syncFailedCode(const QString& code) {
    return l10n::isRussian() ? u"Не сохранено (ошибка "_s + code + u"). Попробуйте снова."_s
                             : u"Saqlanmadi (xato "_s + code + u"). Qayta urinib ko‘ring."_s;
}

QString SS::soldAgainBody(const QString& saleNumber) {
    return l10n::isRussian() ? u"Эти товары уже проданы (№"_s + saleNumber +
                                   u"). Если продать снова, будет записана вторая продажа — первая не изменится."_s
                             : u"Bu mahsulotlar allaqachon sotilgan (№"_s + saleNumber +
                                   u"). Yana sotsangiz, ikkinchi sotuv yoziladi — birinchisi o‘zgarmaydi."_s;
}

QString SS::clientBotHandle() { return u"@bexlora_client_bot"_s; }

QString SS::tgReason(QStringView reason) {
    const bool ru = l10n::isRussian();
    if (reason == u"not_connected")
        return ru ? u"Клиент не подключён к "_s + clientBotHandle()
                  : u"Mijoz "_s + clientBotHandle() + u"'ga ulanmagan"_s;
    if (reason == u"blocked")
        return ru ? u"Клиент заблокировал "_s + clientBotHandle()
                  : u"Mijoz "_s + clientBotHandle() + u"'ni bloklagan"_s;
    if (reason == u"no_phone") return salesText(u"Mijozning telefon raqami yo'q", u"У клиента нет номера телефона");
    if (reason == u"error") return salesText(u"Yuborishda xatolik yuz berdi", u"Ошибка при отправке");
    return {};
}

QString SS::paymentLabel(QStringView type) {
    if (type == u"nasiya") return salesText(u"Nasiya", u"В долг");
    if (type == u"cash") return salesText(u"Naqd", u"Наличные");
    if (type == u"card") return salesText(u"Karta", u"Карта");
    if (type == u"terminal") return salesText(u"Terminal", u"Терминал");
    if (type == u"bank_account") return salesText(u"Bank hisob", u"Банковский счёт");
    if (type == u"transfer") return salesText(u"O'tkazma", u"Перевод");
    if (type == u"mixed") return salesText(u"Aralash", u"Смешанная");
    return type.toString();
}

QList<std::pair<QString, QString>> SS::paymentLabels() {
    QList<std::pair<QString, QString>> out;
    for (QStringView type : {u"cash", u"card", u"terminal", u"bank_account", u"transfer", u"mixed"})
        out.push_back({type.toString(), paymentLabel(type)});
    return out;
}

QString SS::allDays() { return salesText(u"Hammasi", u"Все"); }
QString SS::alreadySold() {
    return salesText(u"Bu varaq allaqachon sotuv sifatida saqlangan. Yangi sotuv uchun yangi varaq oching.",
                     u"Этот лист уже сохранён как продажа. Для новой продажи откройте новый лист.");
}
QString SS::apply() { return salesText(u"Qo'llash", u"Применить"); }
QString SS::askOwner() {
    return salesText(u"Ruxsatni do'kon egasi berishi mumkin.", u"Доступ может выдать владелец магазина.");
}
QString SS::balanceAfter() { return salesText(u"Yangi balans", u"Новый баланс"); }
QString SS::balanceBefore() { return salesText(u"Avvalgi balans", u"Прежний баланс"); }
QString SS::calcShortcuts() {
    return salesText(u"Enter — qator qo'shish · Ctrl+Enter — sotish · Ctrl+N — yangi varaq",
                     u"Enter — добавить строку · Ctrl+Enter — продать · Ctrl+N — новый лист");
}
QString SS::calcTitle() { return salesText(u"Sotuv kalkulyatori", u"Калькулятор продаж"); }
QString SS::cancel() { return salesText(u"Bekor qilish", u"Отмена"); }
QString SS::cart() { return salesText(u"Savat", u"Корзина"); }
QString SS::cartCleared() { return salesText(u"Savat tozalandi", u"Корзина очищена"); }
QString SS::cartEmpty() {
    return salesText(u"Savat bo'sh. Mahsulotni qidiring yoki skanerlang.",
                     u"Корзина пуста. Найдите или отсканируйте товар.");
}
QString SS::checkoutBeforeAfter() { return salesText(u"avval  \u2192  keyin", u"до  \u2192  после"); }
QString SS::checkoutClientBalance() { return salesText(u"Mijoz balansi", u"Баланс клиента"); }
QString SS::changeClient() { return salesText(u"Mijozni tanlash", u"Выбрать клиента"); }
QString SS::choose() { return salesText(u"Tanlash", u"Выбрать"); }
QString SS::clearCart() { return salesText(u"Savatni tozalash", u"Очистить корзину"); }
QString SS::cloneFailed() {
    return salesText(u"Sotuv ro'yxatini saqlab bo'lmadi", u"Не удалось сохранить список продаж");
}
QString SS::completeSale() { return salesText(u"Sotuvni yakunlash", u"Завершить продажу"); }
QString SS::currency() { return salesText(u"Valyuta", u"Валюта"); }
QString SS::currentBalance() { return salesText(u"Joriy balans", u"Текущий баланс"); }
QString SS::deadline() { return salesText(u"Qaytarish sanasi", u"Срок возврата"); }
QString SS::deductStock() { return salesText(u"Skladdan kamaytirish", u"Списывать со склада"); }
QString SS::deleteSheet() { return salesText(u"Varaqni o'chirish", u"Удалить лист"); }
QString SS::deleteSheetConfirm() {
    return salesText(u"Varaq va undagi qatorlar o'chiriladi.", u"Лист и все строки будут удалены.");
}
QString SS::description() { return salesText(u"Izoh", u"Комментарий"); }
QString SS::discount() { return salesText(u"Chegirma", u"Скидка"); }
QString SS::discountAmountInvalid() {
    return salesText(u"Chegirma savdo summasidan kam bo‘lishi kerak", u"Скидка должна быть меньше суммы продажи");
}
QString SS::discountFailed() {
    return salesText(u"Chegirmani qo'llab bo'lmadi. Qayta urinib ko'ring.",
                     u"Не удалось применить скидку. Попробуйте ещё раз.");
}
QString SS::discountInvalid() {
    return salesText(u"Chegirma 0 dan 100 gacha bo'lishi kerak", u"Скидка должна быть от 0 до 100");
}
QString SS::discountPercent() { return salesText(u"Chegirma (%)", u"Скидка (%)"); }
QString SS::done() { return salesText(u"Tayyor", u"Готово"); }
QString SS::edit() { return salesText(u"Tahrirlash", u"Изменить"); }
QString SS::editSale() { return salesText(u"Sotuvni tahrirlash", u"Изменить продажу"); }
QString SS::editSaleFailed() { return salesText(u"Sotuvni saqlab bo‘lmadi", u"Не удалось сохранить продажу"); }
QString SS::editSyncClient() {
    return salesText(u"Mijoz qarzi/balansi ham yangilansin", u"Также обновить долг и баланс клиента");
}
QString SS::errorOccurred() { return salesText(u"Xatolik yuz berdi", u"Произошла ошибка"); }
QString SS::expression() { return salesText(u"Narx*Soni", u"Цена*Кол-во"); }
QString SS::filterInStockHint() {
    return salesText(u"Filtr: faqat mavjudlar ko'rsatilmoqda", u"Фильтр: показаны только товары в наличии");
}
QString SS::frequent() { return salesText(u"Ko'p oladi", u"Часто покупает"); }
QString SS::generalClient() { return salesText(u"Umumiy mijoz", u"Общий клиент"); }
QString SS::generalClientOff() {
    return salesText(u"Har bir sotuvda mijoz tanlash shart", u"Клиент обязателен для каждой продажи");
}
QString SS::generalClientOn() {
    return salesText(u"To'liq to'langan sotuv mijozsiz ham sotiladi. Sotuv qarzga bo'lsa, mijoz tanlang.",
                     u"Полностью оплаченная продажа проходит и без клиента. Если продажа в долг — выберите клиента.");
}
QString SS::hintExact() {
    return salesText(u"To'liq summa to'landi deb yoziladi.", u"Будет записано как полная оплата.");
}
QString SS::hintLess() {
    return salesText(u"Kam kiritdingiz — qolgani mijoz qarziga yoziladi.",
                     u"Введено меньше — остаток запишется в долг клиента.");
}
QString SS::hintMore() {
    return salesText(u"Ko'p kiritdingiz — ortiqchasi mijoz balansiga o'tadi.",
                     u"Введено больше — излишек перейдёт на баланс клиента.");
}
QString SS::inStockOnly() { return salesText(u"Faqat mavjudlar", u"Только в наличии"); }
QString SS::invalidAmount() { return salesText(u"Summa noto'g'ri", u"Неверная сумма"); }
QString SS::invalidQuantity() {
    return salesText(u"Musbat son kiriting (ko‘pi bilan 6 kasr xona)", u"Введите положительное число (до 6 знаков)");
}
QString SS::itemsLabel() { return salesText(u"Mahsulotlar", u"Товары"); }
QString SS::lastPrice() { return salesText(u"oxirgi", u"последняя"); }
QString SS::listDays() { return salesText(u"Varaqlar (oxirgi kunlar)", u"Листы (за последние дни)"); }
QString SS::loadMore() { return salesText(u"Yana yuklash", u"Загрузить ещё"); }
QString SS::name() { return salesText(u"Nomi", u"Название"); }
QString SS::negativeStockBanner() {
    return salesText(u"Tugagan mahsulotlarni kirim qilib qo'ying", u"Оформите приход закончившихся товаров");
}
QString SS::newClient() { return salesText(u"Yangi mijoz qo'shish", u"Добавить нового клиента"); }
QString SS::newLineHint() { return salesText(u"Masalan: 12000*3 yoki 5000+2500", u"Например: 12000*3 или 5000+2500"); }
QString SS::newSheet() { return salesText(u"Yangi varaq", u"Новый лист"); }
QString SS::noClient() { return salesText(u"Mijoz tanlanmagan", u"Клиент не выбран"); }
QString SS::noItems() { return salesText(u"Hech qanday mahsulot yo'q", u"Нет товаров"); }
QString SS::noPermission() {
    return salesText(u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q", u"У вас нет доступа к этому разделу");
}
QString SS::noProducts() { return salesText(u"Omborda mahsulot yo'q", u"На складе нет товаров"); }
QString SS::notFound() { return salesText(u"Ma'lumot topilmadi", u"Данные не найдены"); }
QString SS::offline() { return salesText(u"Internet aloqasi yo'q", u"Нет подключения к интернету"); }
QString SS::openClient() { return salesText(u"Mijoz sahifasi", u"Страница клиента"); }
QString SS::openSalesCalc() { return salesText(u"Sotuv kalkulyatoriga o'tish", u"Открыть калькулятор продаж"); }
QString SS::overpayToBalance() { return salesText(u"Balansga o'tadi", u"На баланс"); }
QString SS::paidAmount() { return salesText(u"To'langan summa", u"Оплаченная сумма"); }
QString SS::paymentTypeLabel() { return salesText(u"To'lov turi", u"Тип оплаты"); }
QString SS::pickClient() { return salesText(u"Mijozni tanlang", u"Выберите клиента"); }
QString SS::price() { return salesText(u"Narx", u"Цена"); }
QString SS::priceCatalogFailed() {
    return salesText(u"Mahsulot narxini yangilab bo'lmadi", u"Не удалось обновить цену товара");
}
QString SS::priceEditHint() { return salesText(u"Yangi narx", u"Новая цена"); }
QString SS::priceEditTitle() { return salesText(u"Sotuv narxi", u"Цена продажи"); }
QString SS::priceInvalid() { return salesText(u"Narx noto'g'ri", u"Неверная цена"); }
QString SS::priceUpdateCatalog() {
    return salesText(u"Mahsulot sotuv narxini ham o'zgartir", u"Также изменить цену товара");
}
QString SS::print() { return salesText(u"Chop etish", u"Печать"); }
QString SS::printA4() { return salesText(u"A4 chop etish", u"Печать A4"); }
QString SS::printerSettings() { return salesText(u"Printer sozlamalari", u"Настройки принтера"); }
QString SS::product() { return salesText(u"Mahsulot", u"Товар"); }
QString SS::proformaNumber() { return salesText(u"Ro'yxat", u"Список"); }
QString SS::quantity() { return salesText(u"Miqdor", u"Количество"); }
QString SS::receiptClient() { return salesText(u"Mijoz", u"Клиент"); }
QString SS::receiptDate() { return salesText(u"Sana", u"Дата"); }
QString SS::receiptName() { return salesText(u"Nomi", u"Наименование"); }
QString SS::receiptNumber() { return salesText(u"No", u"№"); }
QString SS::receiptPaid() { return salesText(u"To'langan", u"Оплачено"); }
QString SS::receiptQty() { return salesText(u"Soni", u"Кол-во"); }
QString SS::receiptTitle() { return salesText(u"Nakladnoy", u"Накладная"); }
QString SS::remainingDebt() { return salesText(u"Qarzga qoladi", u"Останется в долг"); }
QString SS::remove() { return salesText(u"O'chirish", u"Удалить"); }
QString SS::rename() { return salesText(u"Nomini o'zgartirish", u"Переименовать"); }
QString SS::requiredPrice() { return salesText(u"Narxni kiriting", u"Введите цену"); }
QString SS::result() { return salesText(u"Natija", u"Итог"); }
QString SS::retail() { return salesText(u"Chakana", u"Розница"); }
QString SS::sales() { return salesText(u"Sotuv", u"Продажа"); }
QString SS::save() { return salesText(u"Saqlash", u"Сохранить"); }
QString SS::saveImage() { return salesText(u"Rasm (PNG) saqlash", u"Сохранить PNG"); }
QString SS::savePdf() { return salesText(u"PDF saqlash", u"Сохранить PDF"); }
QString SS::saved() { return salesText(u"Saqlandi", u"Сохранено"); }
QString SS::scanAdded() { return salesText(u"savatga qo'shildi", u"добавлен в корзину"); }
QString SS::scanHint() {
    return salesText(u"USB skaner bilan shtrix-kodni o'qiting", u"Сканируйте штрих-код USB-сканером");
}
QString SS::scanNotFound() { return salesText(u"Bunday mahsulot topilmadi", u"Такой товар не найден"); }
QString SS::searchProducts() {
    return salesText(u"Mahsulot qidirish (nom, kod yoki shtrix-kod)", u"Поиск товара (название, код или штрих-код)");
}
QString SS::sell() { return salesText(u"Sotish", u"Продать"); }
QString SS::sellAgain() { return salesText(u"Yana sotish", u"Продать ещё раз"); }
QString SS::seller() { return salesText(u"Sotuvchi", u"Продавец"); }
QString SS::sessionExpired() { return salesText(u"Avtorizatsiya talab qilinadi", u"Требуется авторизация"); }
QString SS::settings() { return salesText(u"Sozlamalar", u"Настройки"); }
QString SS::shortcuts() {
    return salesText(
        u"F2 — qidiruv · ↑↓ — tanlash · Enter / Num+ — qo'shish · Num− — ayirish · Tab — savat ↔ mahsulotlar · "
        u"Savatda: raqamlar — miqdor, Backspace — o'chirish, Del — qatorni o'chirish, Shift+Del — tozalash, Home/End · "
        u"Ctrl+Enter — sotish",
        u"F2 — поиск · ↑↓ — выбор · Enter / Num+ — добавить · Num− — убавить · Tab — корзина ↔ товары · В корзине: "
        u"цифры — количество, Backspace — стереть, Del — удалить строку, Shift+Del — очистить, Home/End · Ctrl+Enter — "
        u"продать");
}
QString SS::showAll() { return salesText(u"Hammasini ko'rsatish", u"Показать все"); }
QString SS::showLabels() { return salesText(u"Nomi ustunini ko'rsatish", u"Показывать столбец «Название»"); }
QString SS::soldAgainTitle() { return salesText(u"Bu varaq sotilgan", u"Этот лист уже продан"); }
QString SS::soldChip() { return salesText(u"Sotuv saqlandi", u"Продажа сохранена"); }
QString SS::stock() { return salesText(u"Mavjud", u"В наличии"); }
QString SS::stockBlocked() {
    return salesText(u"Omborda yetarli qoldiq yo'q. Avval kirim qiling.",
                     u"Недостаточно остатка на складе. Сначала оформите приход.");
}
QString SS::stockLock() {
    return salesText(u"O‘chirish uchun avval birlikli satrlarni olib tashlang.",
                     u"Сначала удалите строки с единицами, чтобы отключить списание склада.");
}
QString SS::structuredEditUnsupported() {
    return salesText(
        u"Birlikli sotuvni tahrirlash desktopda hali yo'q. Mobil ilovadan foydalaning.",
        u"Редактирование продажи с единицами пока недоступно на десктопе. Используйте мобильное приложение.");
}
QString SS::structuredReadOnly() {
    return salesText(u"Birlikli qator (faqat o'qish)", u"Строка с единицей (только чтение)");
}
QString SS::sum() { return salesText(u"Summa", u"Сумма"); }
QString SS::sync() { return salesText(u"Sinxronlash", u"Синхронизировать"); }
QString SS::syncFailed() {
    return salesText(u"Saqlanmadi. Qayta urinib ko‘ring.", u"Не сохранено. Повторите попытку.");
}
QString SS::syncOffline() {
    return salesText(u"Internet yo‘q — saqlanmadi. Ulanishni tekshirib, qayta urinib ko‘ring.",
                     u"Нет интернета — не сохранено. Проверьте подключение и попробуйте снова.");
}
QString SS::tgConnectedNotSent() {
    return salesText(u"Mijoz botga ulandi, nakladnoy hali yuborilmagan",
                     u"Клиент подключился к боту, накладная ещё не отправлена");
}
QString SS::tgNotSent() { return salesText(u"Telegram'ga yuborilmadi", u"Не отправлено в Telegram"); }
QString SS::tgOff() {
    return salesText(u"Bu mijozga Telegram xabarlar o'chirilgan", u"Сообщения в Telegram для этого клиента отключены");
}
QString SS::tgResend() { return salesText(u"Qayta yuborish", u"Отправить снова"); }
QString SS::tgSend() { return salesText(u"Yuborish", u"Отправить"); }
QString SS::tgSending() { return salesText(u"Telegram'ga yuborilmoqda…", u"Отправляется в Telegram…"); }
QString SS::tgSent() { return salesText(u"Mijozga Telegram'da yuborildi", u"Отправлено клиенту в Telegram"); }
QString SS::total() { return salesText(u"Jami", u"Итого"); }
QString SS::uncertain() {
    return salesText(
        u"Sotuv holati noma’lum. Natijani aniqlash uchun qayta yuboring; satrlar va to‘lovlar hozircha "
        u"o‘zgartirilmaydi.",
        u"Результат продажи неизвестен. Повторите запрос для проверки; строки и платежи пока нельзя изменять.");
}
QString SS::uncertainClose() { return salesText(u"Baribir yopish", u"Всё равно закрыть"); }
QString SS::uncertainCloseTitle() {
    return salesText(u"Sotuv saqlangan bo'lishi mumkin", u"Продажа могла быть сохранена");
}
QString SS::uncertainCloseBody() {
    return salesText(
        u"Server javobi kelmadi: sotuv allaqachon yozilgan bo'lishi mumkin. Qayta sotishdan oldin "
        u"mijoz tarixini tekshiring.",
        u"Ответ сервера не получен: продажа, возможно, уже записана. Прежде чем продавать снова, "
        u"проверьте историю клиента.");
}
QString SS::undo() { return salesText(u"Qaytarish", u"Вернуть"); }
QString SS::unit() { return salesText(u"Birlik", u"Единица"); }
QString SS::unitPrice() { return salesText(u"Dona narxi", u"Цена за ед."); }
QString SS::unitStale() {
    return salesText(u"Mahsulotning birlik sozlamalari o‘zgargan. Birlikni qayta tanlang va miqdorni tekshiring.",
                     u"Настройки единиц товара изменились. Выберите единицу заново и проверьте количество.");
}
QString SS::wholesaleTier() { return salesText(u"Ulgurji", u"Опт"); }

}  // namespace sales
