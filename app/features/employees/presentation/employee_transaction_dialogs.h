#pragma once
// Recording money the employee earned or was paid, showing one such record, and deleting it.
#include "features/employees/data/employees_models.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class ProviderContainer;
class QLineEdit;
class QWidget;

namespace employees {

// The amount field's live formatting: the whole part grouped in threes, everything after the
// first separator kept as its digits ("1.000.000" becomes "1.000000").
struct AmountFormatter {
    // The text to show after an edit that produced newValue; newValue itself when already so.
    QString formatEditUpdate(const QString& oldValue, const QString& newValue) const;
};

// Makes edit an amount field: a number being typed is reshaped by AmountFormatter on every edit;
// any other text stays as typed, for amountError to name and the form to refuse.
void attachAmountFormatter(QLineEdit* edit);

// What the amount field holds as a number (format::readTypedAmount: "," is the point, two
// decimals); 0 when it is none, refused text included.
double parseInput(const QString& text);
// Why the amount field's text is no amount; empty for an amount, the empty text and a lone point.
QString amountError(const QString& text);

// True when a transaction was saved (also when its answer was lost and the check found it); false
// when cancelled or dismissed, or when it could not be checked (it is then kept for his page's
// band). Not made after a lost answer keeps the dialog open, saying so. The tick box for taking
// the money out of the cash register shows only for an expense that may do so.
QCoro::Task<bool> showEmployeeTransactionDialog(QWidget* context, ProviderContainer& container, QString currencyCode,
                                                qint64 currencyId, qint64 employeeId, bool isIncome,
                                                bool canDeductFromCash = false);

QCoro::Task<void> showEmployeeTransactionDetails(QWidget* context, QString currencyCode,
                                                 EmployeeTransactionItem transaction);

// Asks, then deletes under the modal loader; true only when the transaction was deleted.
QCoro::Task<bool> confirmDeleteEmployeeTransaction(QWidget* context, ProviderContainer& container, qint64 employeeId,
                                                   qint64 transactionId);

}  // namespace employees
