#pragma once
// The balance columns of one page of the suppliers list: UZS and USD always, then every other
// currency some row holds a non-zero amount in, in the order first met; and what a row shows
// under each. Codes compare trimmed and upper-cased.
#include "features/suppliers/data/supplier_models.h"

#include <QtCore/QStringList>

#include <optional>

// Trimmed and upper-cased; none counts as empty.
QString normalizedCurrencyCode(const std::optional<QString>& code);

QStringList supplierBalanceColumns(const QList<SupplierListItem>& items);

// With a balances list: the first entry in that currency, else nothing (the single currency is
// not consulted). Without one, or with an empty one: the total (0 when absent) under the row's
// own currency, nothing elsewhere.
std::optional<double> supplierBalanceIn(const SupplierListItem& item, const QString& code);
