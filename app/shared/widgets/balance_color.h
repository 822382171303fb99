#pragma once
// The colour of a party's balance: green above 0, the error colour below, grey at 0 or for what
// is not a number.
#include <QtGui/QColor>

#include <optional>

QColor balanceColor(double amount);
QColor balanceColor(std::optional<double> amount);
