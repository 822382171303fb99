/*
 * A set of text getters without state, and a few builders that put a number or a ready amount into
 * a phrase. With no members to fill, an instance can be made on the spot wherever a text is
 * needed. What comes back is an ordinary QString, so a widget that was given one has to ask again
 * after the language changes.
 */
#pragma once
// Every text of the employees screens, in Uzbek and Russian, chosen by the language at each call.
#include <QtCore/QString>

namespace employees {

// Holds no language of its own: the same object answers in Uzbek before l10n::setLanguage(u"ru")
// and in Russian after it.
class EmpText {
public:
    QString addEarned() const;
    QString addEmployee() const;
    QString addPaid() const;
    QString back() const;
    QString createdAt() const;
    QString currencyChangeFailed() const;
    QString date() const;
    QString deductedFromCash() const;
    QString deductFromCash() const;
    QString deleteLabel() const;
    QString deleteEmployee() const;
    // The question alone; the dialog that shows it adds the employee's name.
    QString deleteEmployeeConfirm() const;
    QString deleteTransactionConfirm() const;
    QString earned() const;
    QString earnedSubtitle() const;
    QString edit() const;
    QString editEmployee() const;
    QString employeeCreated() const;
    QString employeeDeleted() const;
    QString employeeDetails() const;
    QString employeeName() const;
    QString employeeUpdated() const;
    QString enterEmployeeName() const;
    QString filterAll() const;
    QString noAccess() const;
    QString noEmployees() const;
    QString noTransactions() const;
    QString paid() const;
    QString paidSubtitle() const;
    QString partyCurrenciesHint() const;
    QString partyCurrenciesTitle() const;
    QString periodDaily() const;
    QString periodMonthly() const;
    QString phoneInvalid() const;
    QString salaryAmount() const;
    QString salaryAmountRequired() const;
    QString salaryAuto() const;
    QString salaryAutoDisabled() const;
    QString salaryAutoDisabledHint() const;
    QString salaryDailyAuto() const;
    QString salaryDailyEditHint() const;
    QString salaryDailyStartsTomorrow() const;
    QString salaryDayOfMonth() const;
    QString salaryEditScheduleHint() const;
    QString salaryNotSet() const;
    QString salaryReminder() const;
    QString salaryReminderDaily() const;
    QString salaryReminderHint() const;
    QString salaryReminderNeedsAuto() const;
    QString salaryReminderOff() const;
    QString salarySaved() const;
    QString salarySet() const;
    QString salaryStartsNextMonth() const;
    QString searchEmployees() const;
    QString somethingWentWrong() const;
    QString transactionDeleted() const;
    QString transactions() const;
    QString transactionSaved() const;
    QString type() const;
    QString user() const;

    // "1500 ta xodim": the count in plain digits.
    QString employeesCount(qint64 count) const;
    // amountText is already formatted with its currency.
    QString salaryMonthlySummary(const QString& amountText, int dayOfMonth) const;
    // Here too the amount comes with its currency: "X" gives "X · Kunlik" in Uzbek.
    QString salaryDailySummary(const QString& amountText) const;
    // The number goes into the text as it is, so the range is the caller's to keep; 3 gives "Har 3
    // kunda".
    QString salaryReminderEveryN(int days) const;
};

}  // namespace employees
