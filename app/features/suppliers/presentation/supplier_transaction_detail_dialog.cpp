#include "features/suppliers/presentation/supplier_transaction_detail_dialog.h"

#include "router/placeholder_page.h"
#include "shared/l10n/l10n.h"

QCoro::Task<bool> showSupplierTransactionDetailDialog(QWidget* context, ProviderContainer&, qint64, qint64) {
    co_await showPlaceholderDialog(context, l10n::tr(u"Транзакция", u"Tranzaksiya"));
    co_return false;
}
