#pragma once
// How the cash register shows a payment type and an amount's direction. A type is matched in
// any letter case; an unknown or absent one is shown as cash.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

// The four types the entry form offers, in its order.
QStringList kassaPaymentTypes();
QString kassaPaymentTypeLabel(const QString& type);
char16_t kassaPaymentTypeIcon(const QString& type);
// Green for money in, the theme's error colour for money out.
QColor kassaAmountColor(bool positive);
