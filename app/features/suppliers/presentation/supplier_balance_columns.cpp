/*
 * Picks the currency columns for a list of suppliers and finds the amount a row shows under each,
 * with both sides meeting on normalized codes.
 */
#include "features/suppliers/presentation/supplier_balance_columns.h"

using namespace Qt::StringLiterals;

QString normalizedCurrencyCode(const std::optional<QString>& code) {
    return code ? code->trimmed().toUpper() : QString();
}

QStringList supplierBalanceColumns(const QList<SupplierListItem>& items) {
    QStringList columns{u"UZS"_s, u"USD"_s};
    for (const SupplierListItem& item : items) {
        if (!item.balances) continue;
        for (const SupplierCurrencyBalance& b : *item.balances) {
            const QString code = normalizedCurrencyCode(b.currencyCode);
            // Absent and blank codes both normalize to empty. A zero entry is merely skipped, so a
            // later non-zero one still adds its column.
            if (code.isEmpty() || b.balance == 0 || columns.contains(code)) continue;
            columns << code;
        }
    }
    return columns;
}

// The code must already be normalized, since only the row's side is converted here: "usd" would
// match nothing.
std::optional<double> supplierBalanceIn(const SupplierListItem& item, const QString& code) {
    if (item.balances && !item.balances->isEmpty()) {
        for (const SupplierCurrencyBalance& b : *item.balances)
            if (normalizedCurrencyCode(b.currencyCode) == code) return b.balance;
        return std::nullopt;
    }
    if (normalizedCurrencyCode(item.currencyCode) == code) return item.totalAmount.value_or(0);
    return std::nullopt;
}
