#pragma once
// Keeping a supplier's card: adding one (name, an optional Uzbek mobile and address; then its
// profile opens), editing name, phone and address, and replacing its photo.
#include "core/state/provider.h"
#include "features/suppliers/data/supplier_models.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

// The file dialog the photo upload asks for one image (its paths; empty when cancelled); a test
// binds its own.
struct SupplierImagePicker {
    std::function<QCoro::Task<QStringList>(QWidget*)> pick;
};
extern const Provider<SupplierImagePicker> supplierImagePickerProvider;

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
