#include "features/suppliers/presentation/supplier_quick_transaction_dialog.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QCoro::Task<bool> showSupplierQuickTransactionDialog(QWidget* context, ProviderContainer&) {
    co_await showPlaceholderDialog(context, u"Tezkor ta'minotchi tranzaksiyasi"_s);
    co_return false;
}
