/*
 * Declares the texts as functions and not as constants, because the wording depends on the
 * language at the time of the call. Each returns a QString by value that the caller may keep or
 * change freely. Most take no argument; the few that do need a count or the kind of entry to
 * choose or complete the sentence. A new text needs its declaration here and its wording in both
 * languages in the source file.
 */
#pragma once
// The cash register's texts, in the language of the interface: the shared keys first, then each
// screen's own.
#include <QtCore/QString>

namespace cash_register_texts {

QString kassa();
QString expenses();
QString incomes();
QString addExpense();
QString addIncome();
QString settings();
QString balanceChart();
QString periodUnavailable();
QString amount();
QString category();
QString comment();
QString creator();
QString date();
QString currency();
QString paymentType();
QString newCategory();
QString editCategory();
QString categoryName();
QString color();
QString categoryUpdated();
QString selectCategory();
QString noData();
QString deleteConfirmTitle();
QString deleteConfirmContent();
QString yesDelete();
QString deleted();
QString netBalance();
QString today();
QString thisMonth();
QString totalIncome();
QString totalExpense();
QString employeeCashLink();

// ---- Cash register page ----
QString refresh();
QString expensesSummary();
QString incomesSummary();
QString close();
QString incomeExplanation();
QString expenseExplanation();
QString netExplanation();
QString deleteEntry();
QString noAccessTitle();
QString noAccessText();
QString groupAll();
QString groupCash();
QString groupOther();
QString firstDay();
QString lastDay();

// ---- Entry form and detail ----

QString cancelAction();
QString confirmAction();
QString editEntryTitle();
QString categoryHint();
QString enterAmount();
QString incomeAdded();
QString expenseAdded();
QString detailTitle();
QString deleteAction();
QString editAction();
QString closeAction();
QString noEntry();

// ---- Category dialog ----

QString createAction();
QString saveAction();

// ---- Sync settings ----

QString repaymentsTitle();
QString repaymentsDescription();
QString supplierPaymentsTitle();
QString supplierPaymentsDescription();
QString syncNote();
QString backfillAction();
QString backfillConfirmTitle();
QString backfillConfirmMessage();
QString continueAction();
// count goes into the sentence as it is. Zero has no wording of its own and gives the same
// sentence with a 0.
QString backfillDone(qint64 count);
QString somethingWentWrong();

// ---- Balance chart, statistics and category pages ----

QString week();
QString month();
QString year();
// The months' names, split at the commas.
QString chartMonths();
QString balance();
QString net();
QString noChartData();
QString chartHelpTitle();
QString chartHelpIncomes();
QString chartHelpExpenses();
QString chartHelpBalance();
QString chartHelpHover();
QString understood();
// True gives the wording for incomes, false the one for expenses; the other functions here with
// this parameter follow the same rule.
QString statisticsTitle(bool incomes);
// The chart and the summary can be missing separately, as KassaStats::failedPart shows, so each
// has its own message.
QString chartNotLoaded();
QString summaryNotLoaded(bool incomes);
QString totalTransactions();
QString allOfKind(bool incomes);
QString share();
QString transactions();
QString edit();
QString remove();
QString deleteCategoryTitle();
QString deleteCategoryMessage();
QString categoryDeleted();
QString categoryNotDeleted();

}  // namespace cash_register_texts
