#pragma once
// How an employee is written on his row and his page: the badge's initials and the balance, whose
// sign says who owes whom (above zero the shop owes him: "-").
#include <QtCore/QString>
#include <QtGui/QColor>

namespace employees {

// "?" for no word; one word's first character; else the first of the first and of the last
// word; upper-cased, each a whole grapheme.
QString employeeInitials(const QString& name);
// "-150 000 UZS" above zero, "+2 500.5 UZS" below, "0 UZS" at zero.
QString employeeBalanceText(const QString& currencyCode, double balance);
// Red above zero, green below, muted at zero.
QColor employeeBalanceColor(double balance);

}  // namespace employees
