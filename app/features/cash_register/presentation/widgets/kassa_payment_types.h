#pragma once
// The cash register's payment types, amount colours and the glyphs its screens share.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

namespace kassaglyphs {
inline constexpr char16_t wallet = 0xe850;
inline constexpr char16_t arrowUpRight = 0xf1e1;
inline constexpr char16_t arrowDownLeft = 0xf1e3;
inline constexpr char16_t pieChart = 0xe6c4;
inline constexpr char16_t lineChart = 0xe6e1;
inline constexpr char16_t currencyExchange = 0xeb70;
inline constexpr char16_t banknotes = 0xef63;
inline constexpr char16_t creditCard = 0xe870;
inline constexpr char16_t bank = 0xe84f;
inline constexpr char16_t dateRange = 0xe916;
}  // namespace kassaglyphs

// Green, the colour of money in.
inline constexpr QRgb kassaIncomeGreen = 0xFF17B26A;

// The four types the entry form offers, in its order.
QStringList kassaPaymentTypes();
// Any letter case; an unknown or absent type is cash.
QString kassaPaymentTypeLabel(const QString& type);
char16_t kassaPaymentTypeIcon(const QString& type);
// Green for money in, the theme's error colour for money out.
QColor kassaAmountColor(bool positive);
