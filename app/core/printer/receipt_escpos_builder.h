#pragma once
// A receipt as an ESC/POS text receipt for 58 or 80 mm paper (any width but 80 is 58), in the
// printer's code page 866, laid out in character columns.
#include "core/printer/escpos_generator.h"
#include "core/printer/printer_texts.h"
#include "core/printer/receipt_models.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <utility>

struct ReceiptMoneyRows {
    QStringList totalLines;
    QList<std::pair<QString, QString>> rows;  // label, value: paid, balance before and after
};

namespace ReceiptEscposBuilder {

PrintBytes build(const ReceiptData& receipt, int paperWidthMm, const ReceiptPrintTexts& texts);
// The total lines and the rows of paid amounts and balances, as every receipt prints them.
ReceiptMoneyRows moneyRows(const ReceiptData& receipt, const ReceiptPrintTexts& texts);
// The typographic quotes, dashes and the multiplication sign in their ASCII forms (the generator
// drops control characters from every text it prints).
QString sanitize(const QString& text);
// "+" for an amount below 0 (the client is owed), "-" above, then the magnitude.
QString signedBalance(double amount, const OptText& currencyCode);

}  // namespace ReceiptEscposBuilder
