/*
 * Gives the wording behind the employees pages and dialogs. Most getters hand a Russian and an
 * Uzbek literal to l10n::tr, which picks one by the current language. The builders at the end join
 * a number or a ready amount to a phrase; where the two languages place the number differently,
 * they ask l10n::isRussian and put together the whole string. Nothing is cached, so a text already
 * handed out does not follow a later change of language.
 */
#include "features/employees/employees_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace employees {

// Russian goes first and Uzbek second, here and in the pairs below. Both are plain literals, so a
// swapped pair still compiles and shows the wrong language.
QString EmpText::addEarned() const { return l10n::tr(u"Добавить приход", u"Kirim qo'shish"); }
QString EmpText::addEmployee() const { return l10n::tr(u"Добавить сотрудника", u"Xodim qo'shish"); }
QString EmpText::addPaid() const { return l10n::tr(u"Добавить расход", u"Chiqim qo'shish"); }
QString EmpText::back() const { return l10n::tr(u"Назад", u"Orqaga"); }
QString EmpText::createdAt() const { return l10n::tr(u"Добавлен", u"Qo'shilgan"); }
// Shown by the currencies dialog when a failed switch comes with no message of its own.
QString EmpText::currencyChangeFailed() const {
    return l10n::tr(u"Не удалось изменить. Попробуйте ещё раз.", u"O'zgartirib bo'lmadi. Qayta urinib ko'ring.");
}
QString EmpText::date() const { return l10n::tr(u"Дата", u"Sana"); }
QString EmpText::deductedFromCash() const { return l10n::tr(u"Списано из кассы", u"Kassadan ayirildi"); }
QString EmpText::deductFromCash() const { return l10n::tr(u"Списать из кассы", u"Kassadan ayirish"); }
// Also the label of the confirming button in confirmDeleteEmployee; the deletion test finds that
// button by this exact Uzbek text.
QString EmpText::deleteLabel() const { return l10n::tr(u"Удалить", u"O'chirish"); }
QString EmpText::deleteEmployee() const { return l10n::tr(u"Удалить сотрудника", u"Xodimni o'chirish"); }
// A complete question, since confirmDeleteEmployee adds an empty line and the employee's name
// after it.
QString EmpText::deleteEmployeeConfirm() const {
    return l10n::tr(u"Удалить сотрудника?", u"Xodimni o'chirmoqchimisiz?");
}
QString EmpText::deleteTransactionConfirm() const {
    return l10n::tr(u"Удалить транзакцию?", u"Tranzaksiyani o'chirmoqchimisiz?");
}
// Heads the left column of the balance card, with paid() over the right one; the card cuts either
// with an ellipsis when its column is too narrow.
QString EmpText::earned() const { return l10n::tr(u"Приход", u"Kirim"); }
QString EmpText::earnedSubtitle() const { return l10n::tr(u"Заработанные деньги", u"Ishlagan puli"); }
QString EmpText::edit() const { return l10n::tr(u"Редактировать", u"Tahrirlash"); }
QString EmpText::editEmployee() const { return l10n::tr(u"Редактировать сотрудника", u"Xodimni tahrirlash"); }
QString EmpText::employeeCreated() const {
    return l10n::tr(u"Сотрудник успешно добавлен", u"Xodim muvaffaqiyatli qo'shildi");
}
QString EmpText::employeeDeleted() const { return l10n::tr(u"Сотрудник удалён", u"Xodim o'chirildi"); }
QString EmpText::employeeDetails() const { return l10n::tr(u"Данные сотрудника", u"Xodim ma'lumotlari"); }
QString EmpText::employeeName() const { return l10n::tr(u"Имя сотрудника", u"Xodim ismi"); }
QString EmpText::employeeUpdated() const {
    return l10n::tr(u"Данные сотрудника обновлены", u"Xodim ma'lumotlari yangilandi");
}
QString EmpText::enterEmployeeName() const { return l10n::tr(u"Введите имя сотрудника", u"Xodim ismini kiriting"); }
QString EmpText::filterAll() const { return l10n::tr(u"Все", u"Barchasi"); }
QString EmpText::noAccess() const {
    return l10n::tr(u"Нет доступа к просмотру сотрудников", u"Xodimlarni ko'rish uchun ruxsat yo'q");
}
QString EmpText::noEmployees() const { return l10n::tr(u"Сотрудники не найдены", u"Xodimlar topilmadi"); }
QString EmpText::noTransactions() const { return l10n::tr(u"Транзакций нет", u"Tranzaksiyalar topilmadi"); }
QString EmpText::paid() const { return l10n::tr(u"Расход", u"Chiqim"); }
QString EmpText::paidSubtitle() const { return l10n::tr(u"Выплатить зарплату", u"Maosh to'lash"); }
// Passed as the subtitle of the currencies dialog, with partyCurrenciesTitle as its title.
QString EmpText::partyCurrenciesHint() const {
    return l10n::tr(u"Только включённые валюты видны у этого сотрудника.",
                    u"Faqat yoqilgan valyutalar shu xodimda ko'rinadi.");
}
QString EmpText::partyCurrenciesTitle() const { return l10n::tr(u"Валюты баланса", u"Balans valyutalari"); }
QString EmpText::periodDaily() const { return l10n::tr(u"Ежедневно", u"Kunlik"); }
QString EmpText::periodMonthly() const { return l10n::tr(u"Ежемесячно", u"Oylik"); }
QString EmpText::phoneInvalid() const {
    return l10n::tr(u"Проверьте номер телефона.", u"Telefon raqamini tekshiring.");
}
QString EmpText::salaryAmount() const { return l10n::tr(u"Сумма", u"Summa"); }
QString EmpText::salaryAmountRequired() const { return l10n::tr(u"Введите сумму", u"Summani kiriting"); }
QString EmpText::salaryAuto() const {
    return l10n::tr(u"Автоматически начислять зарплату", u"Maoshni avtomatik yozish");
}
// The Uzbek has the typographic mark U+2018, unlike the straight one in deleteLabel, and the test
// compares it exactly.
QString EmpText::salaryAutoDisabled() const {
    return l10n::tr(u"Автоначисление выключено", u"Avtomatik yozish o‘chirilgan");
}
QString EmpText::salaryAutoDisabledHint() const {
    return l10n::tr(u"Автоначисление выключено. Зарплата не будет начисляться автоматически.",
                    u"Avtomatik yozish o‘chirilgan. Maosh avtomatik hisoblanmaydi.");
}
QString EmpText::salaryDailyAuto() const {
    return l10n::tr(u"Автоматически начислять дневную зарплату", u"Kunlik maoshni avtomatik yozish");
}
// Worded for a salary that is already set: it says that saving creates no entry now, while
// salaryDailyStartsTomorrow tells when the first one comes.
QString EmpText::salaryDailyEditHint() const {
    return l10n::tr(u"Дневная зарплата начисляется автоматически каждый день. Сохранение не создаёт начисление сейчас.",
                    u"Kunlik maosh har kuni avtomatik yoziladi. Saqlash hozir kirim yaratmaydi.");
}
QString EmpText::salaryDailyStartsTomorrow() const {
    return l10n::tr(u"Первое начисление — завтра, затем каждый день. Сегодня начисления не будет.",
                    u"Birinchi kirim ertadan yoziladi. Keyin har kuni avtomatik yoziladi. Bugun kirim yozilmaydi.");
}
QString EmpText::salaryDayOfMonth() const { return l10n::tr(u"Какого числа каждый месяц", u"Har oyning qaysi kuni"); }
QString EmpText::salaryEditScheduleHint() const {
    return l10n::tr(
        u"Сохранение не начисляет зарплату сейчас. Следующее начисление учитывает выбранный день и действующий график "
        u"зарплаты.",
        u"Saqlash hozir kirim yaratmaydi. Keyingi kirim tanlangan kun va mavjud maosh jadvali bo'yicha yoziladi.");
}
QString EmpText::salaryNotSet() const { return l10n::tr(u"Зарплата не настроена", u"Maosh belgilanmagan"); }
QString EmpText::salaryReminder() const { return l10n::tr(u"Напоминание о зарплате", u"Maosh kuni eslatmasi"); }
QString EmpText::salaryReminderDaily() const { return l10n::tr(u"Каждый день", u"Har kuni"); }
// Promises a reminder on the pay day, repeats at the chosen interval until the salary is paid, and
// one notice for the employees due on the same day. The text has to change if that behaviour does.
QString EmpText::salaryReminderHint() const {
    return l10n::tr(
        u"Напомним в день зарплаты, а затем через выбранное число дней, пока зарплата не выплачена. Всех, кому платить "
        u"в один день, — одним уведомлением.",
        u"Maosh kunida, keyin maosh to'lanmaguncha har tanlangan kunda eslatamiz. Bir kunda to'lanadigan xodimlar "
        u"bitta xabarda.");
}
// Tells the user that one setting depends on another: the reminder works only with automatic
// accrual on.
QString EmpText::salaryReminderNeedsAuto() const {
    return l10n::tr(u"Напоминание работает только при автоначислении зарплаты.",
                    u"Eslatma faqat maosh avtomatik yozilganda ishlaydi.");
}
QString EmpText::salaryReminderOff() const { return l10n::tr(u"Выкл.", u"O'chiq"); }
QString EmpText::salarySaved() const { return l10n::tr(u"Зарплата сохранена", u"Maosh saqlandi"); }
QString EmpText::salarySet() const { return l10n::tr(u"Настроить зарплату", u"Maosh belgilash"); }
// Worded for a monthly salary: set on the 5th, it promises the first entry on the 5th of the next
// month.
QString EmpText::salaryStartsNextMonth() const {
    return l10n::tr(u"Первое начисление — в этот же день следующего месяца. Сегодня ничего не начислится.",
                    u"Birinchi kirim keyingi oyning shu kunida yoziladi. Bugun hech narsa yozilmaydi.");
}
QString EmpText::searchEmployees() const { return l10n::tr(u"Поиск сотрудников...", u"Xodimlarni qidirish..."); }
QString EmpText::somethingWentWrong() const { return l10n::tr(u"Что-то пошло не так", u"Nimadir xato ketdi"); }
QString EmpText::transactionDeleted() const { return l10n::tr(u"Транзакция удалена", u"Tranzaksiya o'chirildi"); }
QString EmpText::transactions() const { return l10n::tr(u"Транзакции", u"Tranzaksiyalar"); }
QString EmpText::transactionSaved() const { return l10n::tr(u"Транзакция сохранена", u"Tranzaksiya saqlandi"); }
QString EmpText::type() const { return l10n::tr(u"Тип", u"Turi"); }
QString EmpText::user() const { return l10n::tr(u"Пользователь", u"Foydalanuvchi"); }

// Both suffixes begin with a space because the number is joined directly: 1500 gives "1500 ta
// xodim" or "1500 сотр.".
QString EmpText::employeesCount(qint64 count) const {
    return QString::number(count) + l10n::tr(u" сотр.", u" ta xodim");
}

// The day comes after two words in Uzbek but right after the separator in Russian, so each
// language builds its own string. "1 000 UZS" and 5 give "1 000 UZS · Har oyning 5-kuni" or "1 000
// UZS · 5-го числа каждого месяца".
QString EmpText::salaryMonthlySummary(const QString& amountText, int dayOfMonth) const {
    const QString day = QString::number(dayOfMonth);
    return l10n::isRussian() ? amountText + u" · "_s + day + u"-го числа каждого месяца"_s
                             : amountText + u" · Har oyning "_s + day + u"-kuni"_s;
}

// The wording follows the amount in both languages, so one translated suffix, separator included,
// is enough.
QString EmpText::salaryDailySummary(const QString& amountText) const {
    return amountText + l10n::tr(u" · Ежедневно", u" · Kunlik");
}

// The number stands between two words, so one translated suffix would not do: 3 gives "Har 3
// kunda" or "Каждые 3 дн.".
QString EmpText::salaryReminderEveryN(int days) const {
    const QString n = QString::number(days);
    return l10n::isRussian() ? u"Каждые "_s + n + u" дн."_s : u"Har "_s + n + u" kunda"_s;
}

}  // namespace employees
