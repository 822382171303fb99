/*
 * Holds the wording of the cash register's screens in Russian and Uzbek. Nearly every function
 * hands a pair to l10n::tr, Russian first and Uzbek second, so the order of the two arguments
 * matters. Nothing is cached here: the language is chosen at each call, and a widget that keeps
 * the returned QString keeps the old wording until it asks again. Some wordings exist under
 * several names, such as "Удалить" in deleteAction, deleteEntry and remove, so a change for one
 * screen leaves the others as they are.
 */
#include "features/cash_register/cash_register_texts.h"

#include "shared/l10n/l10n.h"

namespace cash_register_texts {

QString kassa() { return l10n::tr(u"Касса", u"Kassa"); }
QString expenses() { return l10n::tr(u"Расходы", u"Xarajatlar"); }
QString incomes() { return l10n::tr(u"Доходы", u"Kirimlar"); }
// The Uzbek says "chiqim" for an expense here, while expenses() says "xarajat". Both words occur
// in this list, so check the neighbouring labels of a screen before adding another.
QString addExpense() { return l10n::tr(u"Добавить расход", u"Chiqim qo'shish"); }
QString addIncome() { return l10n::tr(u"Добавить доход", u"Kirim qo'shish"); }
QString settings() { return l10n::tr(u"Настройки кассы", u"Kassa sozlamalari"); }
QString balanceChart() { return l10n::tr(u"Динамика баланса", u"Balans dinamikasi"); }
// Asks the user to try again later, so it suits a passing state and not a period that simply has
// no entries.
QString periodUnavailable() {
    return l10n::tr(u"Этот период пока недоступен, попробуйте позже",
                    u"Bu davr hozircha mavjud emas, keyinroq urinib ko'ring");
}
QString amount() { return l10n::tr(u"Сумма", u"Summa"); }
QString category() { return l10n::tr(u"Категория", u"Kategoriya"); }
QString comment() { return l10n::tr(u"Комментарий", u"Izoh"); }
QString creator() { return l10n::tr(u"Создатель", u"Yaratuvchi"); }
QString date() { return l10n::tr(u"Дата", u"Sana"); }
QString currency() { return l10n::tr(u"Валюта", u"Valyuta"); }
QString paymentType() { return l10n::tr(u"Способ оплаты", u"To'lov turi"); }
QString newCategory() { return l10n::tr(u"Новая категория", u"Yangi kategoriya"); }
QString editCategory() { return l10n::tr(u"Редактировать категорию", u"Kategoriyani tahrirlash"); }
QString categoryName() { return l10n::tr(u"Название категории", u"Kategoriya nomi"); }
QString color() { return l10n::tr(u"Цвет", u"Rang"); }
QString categoryUpdated() { return l10n::tr(u"Категория обновлена", u"Kategoriya yangilandi"); }
QString selectCategory() {
    return l10n::tr(u"Выберите категорию или добавьте новую", u"Kategoriyani tanlang yoki yangi qo'shing");
}
QString noData() { return l10n::tr(u"Нет данных", u"Ma'lumot yo'q"); }
// The title, the question and the yes button are separate texts. The question names a transaction,
// which is why deleting a category has a title and a message of its own further down.
QString deleteConfirmTitle() { return l10n::tr(u"Вы уверены?", u"Ishonchingiz komilmi?"); }
QString deleteConfirmContent() {
    return l10n::tr(u"Удалить эту транзакцию?", u"Ushbu tranzaksiyani o'chirmoqchimisiz?");
}
QString yesDelete() { return l10n::tr(u"Да, удалю", u"Ha, o'chiraman"); }
QString deleted() { return l10n::tr(u"Успешно удалено", u"Muvaffaqiyatli o'chirildi"); }
QString netBalance() { return l10n::tr(u"Чистый баланс", u"Sof balans"); }
QString today() { return l10n::tr(u"Сегодня", u"Bugun"); }
QString thisMonth() { return l10n::tr(u"Этот месяц", u"Shu oy"); }
QString totalIncome() { return l10n::tr(u"Общий доход", u"Umumiy kirim"); }
QString totalExpense() { return l10n::tr(u"Общий расход", u"Umumiy xarajat"); }
// Tells the user that the entry belongs to a payout in the employees section.
// KassaDetail::isEmployeePayment holds the matching fact, which is set for expenses alone.
QString employeeCashLink() {
    return l10n::tr(u"Связано с исходной выплатой в разделе «Сотрудники».",
                    u"Xodimlar bo'limidagi to'lovga bog'langan.");
}

// ---- Entry form and detail ----

QString cancelAction() { return l10n::tr(u"Отменить", u"Bekor qilish"); }
QString confirmAction() { return l10n::tr(u"Подтвердить", u"Tasdiqlash"); }
QString editEntryTitle() { return l10n::tr(u"Редактировать транзакцию", u"Tranzaksiyani tahrirlash"); }
QString categoryHint() { return l10n::tr(u"Добавить новую категорию", u"Kategoriya qo'shing"); }
// Begins with a small letter in both languages, unlike the labels around it.
QString enterAmount() { return l10n::tr(u"введите сумму", u"miqdorni kiriting"); }
// The two kinds have separate messages here, not one function with a flag as in statisticsTitle,
// so the caller must pick the one that fits the kind it saved.
QString incomeAdded() { return l10n::tr(u"Доход успешно добавлен", u"Kirim muvafiyatli qo'shildi"); }
QString expenseAdded() { return l10n::tr(u"Расход успешно добавлен", u"Chiqim muvafiyatli qo'shildi"); }
QString detailTitle() { return l10n::tr(u"Детали транзакции", u"Tranzaksiya ma'lumoti"); }
QString deleteAction() { return l10n::tr(u"Удалить", u"O'chirish"); }
QString editAction() { return l10n::tr(u"Редактировать", u"Tahrirlash"); }
QString closeAction() { return l10n::tr(u"Закрыть", u"Yopish"); }
QString noEntry() { return l10n::tr(u"Запись не найдена", u"Yozuv topilmadi"); }

// ---- Category dialog ----

QString createAction() { return l10n::tr(u"Создать", u"Yaratish"); }
QString saveAction() { return l10n::tr(u"Сохранить", u"Saqlash"); }

// ---- Sync settings ----

QString repaymentsTitle() {
    return l10n::tr(u"Автоматически добавлять оплаты клиентов в кассу",
                    u"Mijoz to'lovlarini Kassaga avtomatik qo'shish");
}
// Describes a client's repayment turning into an income. The supplier text below describes an
// expense, so the two title and description pairs must not be mixed.
QString repaymentsDescription() {
    return l10n::tr(u"Когда клиент гасит долг, в кассе автоматически создаётся приход.",
                    u"Mijoz qarzini yopganda Kassa kirimi avtomatik yaratiladi.");
}
QString supplierPaymentsTitle() {
    return l10n::tr(u"Автоматически добавлять оплаты поставщикам в кассу",
                    u"Ta'minotchi to'lovlarini Kassaga avtomatik qo'shish");
}
QString supplierPaymentsDescription() {
    return l10n::tr(u"Когда вы оплачиваете поставщику, в кассе автоматически создаётся расход.",
                    u"Ta'minotchiga to'lov qilinganda Kassa xarajati avtomatik yaratiladi.");
}
// The wording sends the user to "the button above" for old entries. If the layout puts that button
// elsewhere, both languages need a new text.
QString syncNote() {
    return l10n::tr(
        u"Автосинхронизация работает только для новых записей после включения. Для старых используйте "
        u"кнопку выше.",
        u"Avtomatik qo'shish faqat yoqilganidan keyingi yangi yozuvlarga ishlaydi. Eskilarini qo'shish "
        u"uchun yuqoridagi tugmadan foydalaning.");
}
QString backfillAction() { return l10n::tr(u"Добавить прошлые записи в Кассу", u"O'tgan yozuvlarni Kassaga qo'shish"); }
QString backfillConfirmTitle() { return l10n::tr(u"Добавить прошлые записи?", u"O'tgan yozuvlarni qo'shamizmi?"); }
// Promises that pressing again adds no duplicates. Nothing in this function ensures that, so the
// text has to change if the operation behind it ever does.
QString backfillConfirmMessage() {
    return l10n::tr(
        u"Все прошлые записи этой точки будут перенесены в Кассу. Повторное нажатие безопасно — уже "
        u"добавленные не дублируются.",
        u"Bu shop'dagi barcha o'tmishdagi yozuvlar Kassaga ko'chiriladi. Takroran bosish xavfsiz — "
        u"mavjudlari qaytadan qo'shilmaydi.");
}
QString continueAction() { return l10n::tr(u"Продолжить", u"Davom etish"); }
// The number stands at the end in Russian and at the start in Uzbek, so the sentence is put
// together by hand instead of with a plain pair. For 12 it gives "Добавлено в Кассу: 12." or "12
// ta yozuv Kassaga qo'shildi."
QString backfillDone(qint64 count) {
    // QString::number writes bare digits without grouping, so 1500 stays "1500" in both languages.
    const QString n = QString::number(count);
    // With the number after a colon, the Russian needs no plural form that changes with the count.
    return l10n::isRussian() ? QStringLiteral("Добавлено в Кассу: ") + n + u'.'
                             : n + QStringLiteral(" ta yozuv Kassaga qo'shildi.");
}
// Names no cause, so it fits where there is nothing more exact to tell the user.
QString somethingWentWrong() { return l10n::tr(u"Что-то пошло не так", u"Nimadir xato ketdi"); }

// ---- Cash register page ----
QString refresh() { return l10n::tr(u"Обновить", u"Yangilash"); }
// This text and the next repeat the wording of statisticsTitle; reword them together if the page
// and its summary cards should keep matching.
QString expensesSummary() { return l10n::tr(u"Сводка расходов", u"Xarajatlar xulosasi"); }
QString incomesSummary() { return l10n::tr(u"Сводка доходов", u"Kirimlar xulosasi"); }
QString close() { return l10n::tr(u"Закрыть", u"Yopish"); }
// This explanation and the expense one speak of the current month, so they are true only beside
// monthly figures.
QString incomeExplanation() {
    return l10n::tr(u"Ваши общие доходы за этот месяц.", u"Bu oydagi umumiy kirimlaringiz.");
}
QString expenseExplanation() {
    return l10n::tr(u"Ваши общие расходы за этот месяц.", u"Bu oydagi umumiy xarajatlaringiz.");
}
// Unlike the two texts above, this one covers the whole history: total income minus total expense.
// With 500 earned and 700 spent overall the figure it explains is -200.
QString netExplanation() {
    return l10n::tr(u"Общий доход минус общий расход. Это итоговый результат за всю историю.",
                    u"Umumiy kirim minus umumiy xarajat. Bu — tarixingizning sof natijasi.");
}
QString deleteEntry() { return l10n::tr(u"Удалить", u"O'chirish"); }
// The title states that access is missing, and the text below says what to do about it: ask the
// owner of the business.
QString noAccessTitle() {
    return l10n::tr(u"У вас нет доступа к этому разделу", u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q");
}
QString noAccessText() {
    return l10n::tr(u"Пожалуйста, попросите владельца бизнеса предоставить вам доступ к Кассе.",
                    u"Iltimos, biznes egasidan Kassa ko'rish ruxsatini so'rang.");
}
QString groupAll() { return l10n::tr(u"Все", u"Hammasi"); }
QString groupCash() { return l10n::tr(u"Наличные", u"Naqd"); }
QString groupOther() { return l10n::tr(u"Другое", u"Boshqa"); }
QString firstDay() { return l10n::tr(u"Первый день", u"Birinchi kun"); }
QString lastDay() { return l10n::tr(u"Последний день", u"Oxirgi kun"); }

// ---- Balance chart, statistics and category pages ----

QString week() { return l10n::tr(u"Неделя", u"Hafta"); }
QString month() { return l10n::tr(u"Месяц", u"Oy"); }
QString year() { return l10n::tr(u"Год", u"Yil"); }
// One string carries all twelve names, January first, so a name's position is its meaning: after
// the split March is at index 2. Keep twelve entries in both languages and put no space after a
// comma, since a plain split would leave it in the name.
QString chartMonths() {
    return l10n::tr(u"Январь,Февраль,Март,Апрель,Май,Июнь,Июль,Август,Сентябрь,Октябрь,Ноябрь,Декабрь",
                    u"Yanvar,Fevral,Mart,Aprel,May,Iyun,Iyul,Avgust,Sentabr,Oktabr,Noyabr,Dekabr");
}
QString balance() { return l10n::tr(u"Баланс", u"Balans"); }
QString net() { return l10n::tr(u"Итог", u"Sof"); }
QString noChartData() { return l10n::tr(u"Данные не найдены", u"Ma'lumot topilmadi"); }
QString chartHelpTitle() { return l10n::tr(u"Как работает график?", u"Grafik qanday ishlaydi?"); }
// By this text each half of the chart has its own scale. If the largest income is 1000 and the
// largest expense 200, both bars fill their halves, so equal heights do not mean equal sums.
QString chartHelpIncomes() {
    return l10n::tr(
        u"Зелёные столбцы — Доходы. Рисуются в верхней половине и масштабируются относительно "
        u"максимального дохода за период.",
        u"Yashil ustunlar — Kirimlar. Yuqori yarimda chiziladi va davr davomidagi eng katta kirimga "
        u"nisbatan masshtablanadi.");
}
QString chartHelpExpenses() {
    return l10n::tr(
        u"Красные столбцы — Расходы. Рисуются в нижней половине и масштабируются относительно "
        u"максимального расхода за период.",
        u"Qizil ustunlar — Xarajatlar. Pastki yarimda chiziladi va davr davomidagi eng katta xarajatga "
        u"nisbatan masshtablanadi.");
}
// The line has the right-hand scale to itself, so its height cannot be compared with the bars. The
// colours named in these help texts must follow the colours the chart draws.
QString chartHelpBalance() {
    return l10n::tr(u"Фиолетовая линия — текущий Баланс. Читается по правой шкале и может опускаться ниже нуля.",
                    u"Binafsha chiziq — joriy Balans. O'ng tomondagi shkala bo'yicha o'qiladi va nol darajasidan "
                    u"pastga tushishi mumkin.");
}
// Speaks of a mouse cursor over a day, so it assumes a pointer that can hover.
QString chartHelpHover() {
    return l10n::tr(u"Наведите курсор на день на графике, чтобы увидеть точные значения.",
                    u"Aniq qiymatlarni ko'rish uchun sichqonchani grafikdagi kun ustiga olib boring.");
}
QString understood() { return l10n::tr(u"Понятно", u"Tushunarli"); }
QString statisticsTitle(bool incomes) {
    return incomes ? l10n::tr(u"Сводка доходов", u"Kirimlar xulosasi")
                   : l10n::tr(u"Сводка расходов", u"Xarajatlar xulosasi");
}
QString chartNotLoaded() { return l10n::tr(u"Данные графика не загружены", u"Grafik ma'lumotlari yuklanmadi"); }
// Names the kind that failed, whereas chartNotLoaded has one wording for both.
QString summaryNotLoaded(bool incomes) {
    return incomes ? l10n::tr(u"Сводка доходов не загружена", u"Kirimlar xulosasi yuklanmadi")
                   : l10n::tr(u"Сводка расходов не загружена", u"Xarajatlar xulosasi yuklanmadi");
}
QString totalTransactions() { return l10n::tr(u"Всего транзакций", u"Jami tranzaksiyalar"); }
// The whole phrase is chosen per kind and not built from "all" plus a noun, so each language keeps
// its own word forms.
QString allOfKind(bool incomes) {
    return incomes ? l10n::tr(u"Все доходы", u"Barcha kirimlar") : l10n::tr(u"Все расходы", u"Barcha xarajatlar");
}
QString share() { return l10n::tr(u"Доля", u"Ulush"); }
QString transactions() { return l10n::tr(u"Транзакции", u"Tranzaksiyalar"); }
QString edit() { return l10n::tr(u"Редактировать", u"Tahrirlash"); }
QString remove() { return l10n::tr(u"Удалить", u"O'chirish"); }
QString deleteCategoryTitle() { return l10n::tr(u"Удалить категорию", u"Kategoriyani o'chirish"); }
QString deleteCategoryMessage() {
    return l10n::tr(u"Вы хотите удалить эту категорию?", u"Bu kategoriyani o'chirishni xohlaysizmi?");
}
QString categoryDeleted() { return l10n::tr(u"Категория удалена", u"Kategoriya o'chirildi"); }
// Reports the failure without a reason; categoryDeleted is its counterpart for success.
QString categoryNotDeleted() { return l10n::tr(u"Не удалось удалить категорию", u"Kategoriyani o'chirib bo'lmadi"); }

}  // namespace cash_register_texts
