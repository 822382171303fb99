#include "features/suppliers/presentation/supplier_dialogs.h"

#include "router/placeholder_page.h"

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<SupplierListItem>> showAddSupplierDialog(QWidget* context, ProviderContainer&,
                                                                   AddSupplierOptions) {
    co_await showPlaceholderDialog(context, u"Ta'minotchi qo'shish"_s);
    co_return std::nullopt;
}

QCoro::Task<bool> showEditSupplierDialog(QWidget* context, ProviderContainer&, SupplierDetail) {
    co_await showPlaceholderDialog(context, u"Ta'minotchini tahrirlash"_s);
    co_return false;
}

QCoro::Task<void> uploadSupplierImage(QWidget*, ProviderContainer&, qint64) { co_return; }
