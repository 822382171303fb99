#pragma once
// Keeping a supplier's card: adding one (name, an optional Uzbek mobile and address; then its
// profile opens), editing name, phone and address, and replacing its photo.
#include "features/suppliers/data/supplier_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

struct AddSupplierOptions {
    std::optional<QString> initialName;
    std::optional<QString> initialPhone;  // a stored number; the field shows its local part
};

// The created supplier, or none when the dialog was cancelled.
QCoro::Task<std::optional<SupplierListItem>> showAddSupplierDialog(QWidget* context, ProviderContainer& container,
                                                                   AddSupplierOptions options = {});
// True when the supplier was saved.
QCoro::Task<bool> showEditSupplierDialog(QWidget* context, ProviderContainer& container, SupplierDetail supplier);
// Picks an image and uploads it as the supplier's photo; reports success or failure itself.
QCoro::Task<void> uploadSupplierImage(QWidget* context, ProviderContainer& container, qint64 supplierId);
