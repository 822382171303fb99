/*
 * Returns the statistics screens' wording, picking between a Russian and an Uzbek text at the
 * moment of the call. Fixed texts hand both wordings to l10n::tr, Russian first and Uzbek second;
 * texts with a count or an amount ask l10n::isRussian and join the pieces here, because the value
 * often stands at another place in the other language. Nothing is kept between calls, so a label
 * already filled keeps its old language until its function is called again. Two arguments of tr
 * swapped by mistake still compile and show the wrong language.
 */
#include "features/statistics/statistics_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace StatsStrings {

QString tabEmployees() { return l10n::tr(u"Сотрудники", u"Xodimlar"); }
QString tabProducts() { return l10n::tr(u"Товары", u"Mahsulotlar"); }
QString tabSuppliers() { return l10n::tr(u"Поставщики", u"Ta'minotchilar"); }
QString tabClients() { return l10n::tr(u"Клиенты", u"Mijozlar"); }
QString refresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
// Clients the business owes money to, the opposite side of StatsPageText::debtors. The creditor
// sorts and noCreditors further down belong with this word.
QString creditors() { return l10n::tr(u"Кредиторы", u"Haqdorlar"); }
QString chart() { return l10n::tr(u"Диаграмма", u"Diagramma"); }
QString bySupplier() { return l10n::tr(u"По поставщикам", u"Ta'minotchi bo'yicha"); }
QString negativeMargin() { return l10n::tr(u"Продаётся в убыток", u"Zarar bilan sotilmoqda"); }
QString deadStock() { return l10n::tr(u"Мёртвый товар", u"O'lik tovar"); }
// Says that stock is running out; outOfStock says that it has run out. The two describe different
// states and can't replace each other.
QString lowStock() { return l10n::tr(u"Заканчивается", u"Tugayotgan"); }
QString outOfStock() { return l10n::tr(u"Закончился", u"Tugagan"); }
QString recalculate() { return l10n::tr(u"Пересчитать балансы", u"Balanslarni qayta hisoblash"); }
// The text explains money already paid to suppliers in advance. The sentence on what is still to
// be paid to them is in supplierAdvanceInfo, so choose between the two by their wording.
QString supplierDebtInfo() {
    return l10n::tr(u"Общая сумма предоплат поставщикам.", u"Ta'minotchilarga oldindan to'lab qo'yilgan umumiy summa.");
}
// The Uzbek sentence of installmentDebtInfo mentions this balance and incomingBalance by their
// names, Chiqim and Kirim. Renaming either here means rewording that sentence too.
QString outgoingBalance() { return l10n::tr(u"Исходящий баланс", u"Chiqim balansi"); }
QString supplierAdvanceInfo() {
    return l10n::tr(u"Сумма, которую нужно оплатить поставщикам за полученные товары.",
                    u"Biznesga kirib kelgan ta'minotchilarga to'lanishi kerak bo'lgan summa.");
}
QString incomingBalance() { return l10n::tr(u"Входящий баланс", u"Kirim balansi"); }
QString openFeed() { return l10n::tr(u"Открыть приходы и расходы", u"Kirim-chiqimni ko'rish"); }
QString expense() { return l10n::tr(u"Расход", u"Chiqim"); }
// Shares its Uzbek word, Kirim, with viewKirim, but the Russian differs: money earned here, goods
// received there. One can't stand in for the other.
QString income() { return l10n::tr(u"Доход", u"Kirim"); }
QString recalculated() { return l10n::tr(u"Балансы пересчитаны", u"Balanslar qayta hisoblandi"); }
QString nothingFound() { return l10n::tr(u"Ничего не найдено", u"Hech narsa topilmadi"); }
QString search() { return l10n::tr(u"Поиск", u"Qidirish"); }
QString averageMargin() { return l10n::tr(u"Средняя маржа", u"O'rtacha marja"); }
// Both wordings speak of an expected profit; averageMargin is the text that speaks of a margin.
QString expectedMargin() { return l10n::tr(u"Ожидаемая прибыль", u"Kutilayotgan foyda"); }
// Pairs with basisCost: the same goods can be valued at the selling price or at what they cost.
QString basisSelling() { return l10n::tr(u"Цена продажи", u"Sotuv narxi"); }
QString stockValue() { return l10n::tr(u"Стоимость склада", u"Ombor qiymati"); }
// The Uzbek text has a curved mark in its last word, where salesHistoryEmpty has a straight
// apostrophe. An exact comparison or a text search has to use the same character.
QString coverageEmpty() {
    return l10n::tr(u"За этот период нет товаров с продажами", u"Bu davrda sotilgan mahsulotlar yo‘q");
}
QString coverageTitle() { return l10n::tr(u"На сколько дней хватит запаса?", u"Zaxira necha kunga yetadi?"); }
// A plain sum. The Russian differs by one letter from sumNet, which means the net result, so the
// two are easily mixed up.
QString total() { return l10n::tr(u"Итого", u"Jami"); }
QString basisCost() { return l10n::tr(u"Себестоимость", u"Tan narx"); }
QString profit() { return l10n::tr(u"Прибыль", u"Foyda"); }
QString periodSalesTotal() { return l10n::tr(u"Сумма продаж", u"Savdo summasi"); }
// Reads the same as viewSales in Russian but not in Uzbek (Savdo here, Sotuv there), so merging
// the two would change the Uzbek screens.
QString dailySales() { return l10n::tr(u"Продажи", u"Savdo"); }
// Speaks of a whole period, while dailyNoSales speaks of one day; the caller picks by the span it
// has on show.
QString periodNoSales() { return l10n::tr(u"За этот период продаж не было", u"Bu davrda savdo bo'lmagan"); }
QString dailyNoSales() { return l10n::tr(u"В этот день продаж не было", u"Bu kunda savdo bo'lmagan"); }
QString viewAll() { return l10n::tr(u"Смотреть все", u"Barchasini ko'rish"); }
QString salesHistoryEmpty() { return l10n::tr(u"В этом периоде продаж нет", u"Bu davrda sotuv yo'q"); }
QString salesHistory() { return l10n::tr(u"История продаж", u"Sotuvlar tarixi"); }
QString periodNoKirims() { return l10n::tr(u"За этот период приходов нет", u"Bu davrda kirim yo'q"); }
QString kirimProductsLabel() { return l10n::tr(u"Кол-во товаров", u"Mahsulotlar soni"); }
QString kirimCountLabel() { return l10n::tr(u"Кол-во приходов", u"Kirimlar soni"); }
QString kirimTotal() { return l10n::tr(u"Сумма прихода", u"Kirim summasi"); }
// One of three texts for kirims that can't be shown: this one for a failed load, offline for a
// missing connection, and kirimUnavailable for a server where the statistics aren't switched on
// yet.
QString kirimLoadError() { return l10n::tr(u"Не удалось загрузить приходы", u"Kirimlarni yuklab bo'lmadi"); }
QString offline() { return l10n::tr(u"Нет подключения к интернету", u"Internet aloqasi yo'q"); }
QString kirimUnavailable() {
    return l10n::tr(u"Статистика приходов пока не включена на сервере. Попробуйте позже.",
                    u"Kirim statistikasi hali serverda yoqilmagan. Keyinroq qayta urinib ko'ring.");
}
QString kirimTitle() { return l10n::tr(u"Приходы", u"Kirimlar"); }
QString kirimHistory() { return l10n::tr(u"История приходов", u"Kirimlar tarixi"); }
QString kirimTopSuppliers() {
    return l10n::tr(u"Поставщики с наибольшим приходом", u"Eng ko'p kirim qilingan ta'minotchilar");
}
// Means the month now running, not the last thirty days; thisWeek likewise.
QString thisMonth() { return l10n::tr(u"Текущий месяц", u"Bu oy"); }
QString thisWeek() { return l10n::tr(u"Эта неделя", u"Bu hafta"); }
// States just that access is missing. employeeNoAccess and productNoAccess go further and tell the
// user to ask the owner for it.
QString noPermission() {
    return l10n::tr(u"У вас нет доступа к этому разделу", u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q");
}
// Neighbouring literals are joined into one text with nothing put between them. The space before
// the closing quote of the first Uzbek piece is therefore what keeps its last word apart from the
// next piece; the same holds for the two texts below.
QString installmentDebtInfo() {
    return l10n::tr(
        u"Сумма, которую клиенты ещё не оплатили по договорам рассрочки. Она не входит в баланс расходов и доходов.",
        u"Mijozlarning bo'lib to'lash shartnomalari bo'yicha hali to'lanmagan summa. U Chiqim va Kirim balansiga "
        u"qo'shilmaydi.");
}
QString installmentDebt() { return l10n::tr(u"Долг по рассрочке", u"Bo'lib to'lash qarzi"); }
// About money clients have paid beyond what they owe: a client who owed 100 and paid 130 stands
// for 30 here.
QString customerAdvanceInfo() {
    return l10n::tr(
        u"Сумма предоплат (платежей или авансов) клиентов в бизнесе. То есть сумма, которую клиенты переплатили.",
        u"Biznesdagi mijozlarning oldindan qilingan kirim(to'lov yoki avans) summasi. Ya'ni mijozlar tomonidan "
        u"ortiqcha to'langan summa.");
}
// The reverse of customerAdvanceInfo: money that is still to be collected from clients.
QString customerDebtInfo() {
    return l10n::tr(
        u"Общая сумма расходов (долгов) клиентов в бизнесе. То есть сумма, которую нужно собрать с клиентов.",
        u"Biznesdagi mijozlarning balansidagi umumiy chiqimlar(qarzlar) summasi. Ya'ni mijozlardan yig'ilib olinishi "
        u"kerak bo'lgan summa.");
}
QString employeeNoAccess() {
    return l10n::tr(u"Попросите владельца бизнеса дать доступ к разделу «Сотрудники».",
                    u"Iltimos, biznes egasidan Xodimlarni ko'rish ruxsatini so'rang.");
}
QString productNoAccess() {
    return l10n::tr(u"Пожалуйста, попросите у владельца бизнеса разрешение на просмотр статистики товаров.",
                    u"Iltimos, biznes egasidan Mahsulotlar statistikasini ko'rish ruxsatini so'rang.");
}
QString viewKirim() { return l10n::tr(u"Приход", u"Kirim"); }
QString viewStock() { return l10n::tr(u"Остаток", u"Qoldiq"); }
QString viewSales() { return l10n::tr(u"Продажи", u"Sotuv"); }
// A bare "all" that doesn't mention clients, unlike allProducts and allSuppliers, so it needs a
// place where the subject is already clear.
QString allClients() { return l10n::tr(u"Все", u"Barchasi"); }
QString allProducts() { return l10n::tr(u"Все товары", u"Barcha mahsulotlar"); }
QString productFilter() { return l10n::tr(u"Товар", u"Mahsulot"); }
QString allSuppliers() { return l10n::tr(u"Все поставщики", u"Barcha yetkazib beruvchilar"); }
QString supplierFilter() { return l10n::tr(u"Поставщик", u"Yetkazuvchi"); }
QString topSelling() { return l10n::tr(u"Больше всего продано", u"Eng ko'p sotilgan"); }
// Tells the user two things at once: the figures are filtered, and the sales history is missing
// because it can't follow these filters.
QString scopedHistoryHidden() {
    return l10n::tr(u"Показаны отфильтрованные результаты. История продаж не поддерживает эти фильтры.",
                    u"Filtrlangan natijalar ko‘rsatilmoqda. Sotuvlar tarixi bu filtrlarni qo‘llamaydi.");
}
QString sumInstallmentsTotal() { return l10n::tr(u"Остаток рассрочек", u"Qolgan bo'lib to'lash"); }
// The Russian says that the business owes its clients; sumDebtTotal is the total in the other
// direction.
QString sumCreditTotal() { return l10n::tr(u"Мы должны клиентам", u"Jami haqdorlik"); }
// Refers to the whole debt of clients who are late, not to the late part: a client who owes 100,
// of which 20 is overdue, counts with 100. It starts in lower case, so it reads as a remark beside
// a figure.
QString sumOverdueDebtHint() {
    return l10n::tr(u"общий долг клиентов с просрочкой", u"muddati o'tgan qarzi bor mijozlarning umumiy qarzi");
}
QString sumDebtTotal() { return l10n::tr(u"Общий долг", u"Jami qarz"); }
// For a list with no creditors at all; noFilterMatch is for a list that a filter has emptied.
QString noCreditors() { return l10n::tr(u"Нет клиентов с переплатой", u"Haqdor mijozlar yo'q"); }
QString noFilterMatch() { return l10n::tr(u"По фильтру никого не найдено", u"Filtrga mos mijoz topilmadi"); }
// This and the next three mirror the debtor sorts in StatsListText: small, old, latest and large,
// with creditors in place of debtors.
QString smallCreditors() { return l10n::tr(u"Мелкие кредиторы", u"Kichik haqdorlar"); }
QString oldCreditors() { return l10n::tr(u"Старые кредиторы", u"Eski haqdorlar"); }
QString lastCreditors() { return l10n::tr(u"Последние кредиторы", u"Oxirgi haqdorlar"); }
QString bigCreditors() { return l10n::tr(u"Крупные кредиторы", u"Katta haqdorlar"); }
QString installmentEmpty() {
    return l10n::tr(u"Нет клиентов с долгом по рассрочке", u"Bo'lib to'lash qarzi bor mijoz yo'q");
}
QString sumNet() { return l10n::tr(u"Итог", u"Sof natija"); }
QString sumDebtsGiven() { return l10n::tr(u"Выдано в долг", u"Berilgan qarzlar"); }
QString allTime() { return l10n::tr(u"Всё время", u"Hammasi"); }
QString noTransactions() { return l10n::tr(u"Транзакций нет", u"Tranzaksiyalar mavjud emas"); }

// The noun doesn't bend with the number: 1 gives "1 товаров" in Russian, and the texts test
// expects just that. QString::number adds no grouping, so 1500 is shown as "1500".
QString productsCount(int n) {
    return l10n::isRussian() ? QString::number(n) + u" товаров"_s : QString::number(n) + u" ta mahsulot"_s;
}
// Shows why the pieces are joined for each language apart: with 30, the number stands in the
// middle of the Russian sentence and at the start of the Uzbek one.
QString deadStockHint(int n) {
    return l10n::isRussian() ? u"Не продавался "_s + QString::number(n) + u" дней"_s
                             : QString::number(n) + u" kundan beri sotilmagan"_s;
}
// Explains that products without a cost price were left out of a figure. Zero has no wording of
// its own and gives a sentence about 0 products, so it is up to the caller to leave the line out.
QString productsWithoutCost(int n) {
    return l10n::isRussian() ? u"У "_s + QString::number(n) + u" товаров нет себестоимости, не учтены"_s
                             : QString::number(n) + u" ta mahsulotda tan narx yo'q, hisobga olinmadi"_s;
}
QString coverageWindow(int n) {
    return l10n::isRussian() ? u"Прогноз по продажам за последние "_s + QString::number(n) + u" дней"_s
                             : u"Oxirgi "_s + QString::number(n) + u" kunlik savdo asosida taxmin"_s;
}
// The quantity is put in exactly as given, so "1 000" keeps its grouping. An empty text would
// leave two spaces in a row in Russian.
QString unitsSold(const QString& q) {
    return l10n::isRussian() ? u"Продано "_s + q + u" шт"_s : q + u" dona sotilgan"_s;
}
// Starts in lower case in Russian, to follow other text on a line; sumOverdue is the form with a
// capital letter that can stand alone.
QString installmentOverdue(int n) {
    return l10n::isRussian() ? u"просрочено: "_s + QString::number(n) : QString::number(n) + u" ta kechikkan"_s;
}
QString installmentAgreements(int n) {
    return l10n::isRussian() ? u"Договоров: "_s + QString::number(n) : QString::number(n) + u" ta shartnoma"_s;
}
QString sumOverdue(int n) {
    return l10n::isRussian() ? u"Просрочено: "_s + QString::number(n)
                             : u"Muddati o'tgan: "_s + QString::number(n) + u" ta"_s;
}
// Takes a count of days and a finished amount: 3 and "1 500" give "3 дн. назад: 1 500".
QString sumDaysAgo(int n, const QString& t) {
    return l10n::isRussian() ? QString::number(n) + u" дн. назад: "_s + t : QString::number(n) + u" kun oldin: "_s + t;
}
QString sumClients(int n) {
    return l10n::isRussian() ? u"Клиентов: "_s + QString::number(n) : QString::number(n) + u" ta mijoz"_s;
}
QString sumPrevious(const QString& t) {
    return l10n::isRussian() ? u"Предыдущий период: "_s + t : u"Oldingi davr: "_s + t;
}

}  // namespace StatsStrings

namespace StatsChartText {

QString statistics() { return l10n::tr(u"Статистика", u"Statistika"); }
QString bars() { return l10n::tr(u"Столбцы", u"Ustunli"); }
QString lines() { return l10n::tr(u"Линии", u"Chiziqli"); }
// The chart page has its own copy of words that StatsListText has too, such as debt and repayment.
// A new wording in one namespace doesn't reach the other.
QString debt() { return l10n::tr(u"Долг", u"Qarz"); }
QString repayment() { return l10n::tr(u"Погащение", u"To'lov"); }
// Russian says "time" and Uzbek says "date"; colDate has the same pair.
QString pointDate() { return l10n::tr(u"Время", u"Sana"); }
QString notAvailable() { return l10n::tr(u"Нет в наличии", u"Mavjud emas"); }
QString noChartData() {
    return l10n::tr(u"Статистика за это время отсутствует", u"Bu vaqt mobaynida statistika mavjud emas");
}
QString retry() { return l10n::tr(u"Попробовать снова", u"Qayta urinish"); }
// This and the next two are bare names of a unit, whereas byYears, byMonths and byWeeks are
// phrases for viewing by that unit.
QString yearFormat() { return l10n::tr(u"Год", u"Yil"); }
QString monthFormat() { return l10n::tr(u"Месяц", u"Oy"); }
QString weekFormat() { return l10n::tr(u"Неделя", u"Hafta"); }
QString previousPeriod() { return l10n::tr(u"Предыдущий период", u"Oldingi davr"); }
QString nextPeriod() { return l10n::tr(u"Следующий период", u"Keyingi davr"); }
QString dateRange() { return l10n::tr(u"Период дат", u"Sana oralig'i"); }
QString clearRange() { return l10n::tr(u"Очистить", u"Tozalash"); }
QString byYears() { return l10n::tr(u"Просмотр по годам", u"Yil bo'yicha ko'rish"); }
QString byMonths() { return l10n::tr(u"Просмотр по месяцам", u"Oy bo'yicha ko'rish"); }
QString byWeeks() { return l10n::tr(u"Просмотр по неделям", u"Hafta bo'yicha ko'rish"); }

}  // namespace StatsChartText

namespace StatsListText {

QString colName() { return l10n::tr(u"Имя", u"Ism"); }
QString colClient() { return l10n::tr(u"Клиент", u"Mijoz"); }
QString colPhone() { return l10n::tr(u"Телефон номер", u"Telefon"); }
QString colSeller() { return l10n::tr(u"Продавец", u"Sotuvchi"); }
QString colLastAction() { return l10n::tr(u"Последнее действие", u"Oxirgi amal"); }
QString colBalance() { return l10n::tr(u"Баланс", u"Hisob"); }
QString colInstallment() { return l10n::tr(u"Рассрочка", u"Bo'lib to'lash"); }
QString colNextPayment() { return l10n::tr(u"Следующая оплата", u"Keyingi to'lov"); }
QString colDate() { return l10n::tr(u"Время", u"Sana"); }
QString colType() { return l10n::tr(u"Тип", u"Turi"); }
QString colAmount() { return l10n::tr(u"Сумма", u"Miqdori"); }
// Worded as "default": the entry for a list with no sort chosen, not a sort of its own.
QString sortNone() { return l10n::tr(u"По умолчанию", u"Standart"); }
QString sortHighestDebt() { return l10n::tr(u"Крупные должники", u"Katta qarzdorlar"); }
QString sortNewest() { return l10n::tr(u"Последние должники", u"Oxirgi qarzdorlar"); }
QString sortOldest() { return l10n::tr(u"Старые должники", u"Eski qarzdorlar"); }
QString sortLowestDebt() { return l10n::tr(u"Мелкие должники", u"Kichik qarzdorlar"); }
// This and overpayment describe a condition a client meets, not an order as the sorts above do.
QString dueDebts() { return l10n::tr(u"Просроченные должники", u"Muddati o'tgan qarzdorlar"); }
QString overpayment() { return l10n::tr(u"Имеется переплата", u"Oldindan to'lovlari mavjud"); }
QString amountRange() { return l10n::tr(u"Диапазон суммы", u"Summa oralig'i"); }
QString clear() { return l10n::tr(u"Очистить", u"Tozalash"); }
QString rangeTitle() { return l10n::tr(u"Фильтровать по сумме", u"Summa bo'yicha tartiblash"); }
// In Uzbek this word and rangeTo come after a number, in Russian before it. They work as labels of
// their own, but joining them to an amount would need a separate order for each language.
QString rangeFrom() { return l10n::tr(u"От", u"Dan"); }
QString rangeTo() { return l10n::tr(u"До", u"Gacha"); }
QString apply() { return l10n::tr(u"Применить", u"Qo'llash"); }
QString noDebtors() { return l10n::tr(u"Должники не найдены", u"Qarzdorlar topilmadi"); }
QString debtLabel() { return l10n::tr(u"Долг", u"Qarz"); }
// One repayment; repayments is the plural.
QString repaymentLabel() { return l10n::tr(u"Погащение", u"To'lov"); }
QString repayments() { return l10n::tr(u"Погащения", u"To'lovlar"); }
QString today() { return l10n::tr(u"Сегодня", u"Bugun"); }
// The bare unit, like month; StatsStrings::thisWeek and thisMonth are the texts that say "this".
QString week() { return l10n::tr(u"Неделя", u"Hafta"); }
QString month() { return l10n::tr(u"Месяц", u"Oy"); }

}  // namespace StatsListText

namespace StatsPageText {
// What remains of a debt, as opposed to the total in StatsStrings::sumDebtTotal.
QString openDebt() { return l10n::tr(u"Остаток долга", u"Qoldiq qarz"); }
QString details() { return l10n::tr(u"Подробнее", u"Batafsil"); }
QString debtors() { return l10n::tr(u"Должники", u"Qarzdorlar"); }
QString settlement() { return l10n::tr(u"Расчеты", u"Hisob-kitob"); }
QString installments() { return l10n::tr(u"Рассрочка", u"Bo'lib to'lash"); }
}  // namespace StatsPageText
