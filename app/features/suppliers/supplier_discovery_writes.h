#pragma once
// Finding shops of the service near a point and adding one as a supplier, in the selected shop
// (0 without one).
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/supplier_profile_writes.h"

#include <QtCore/QList>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

// The shops near the point, nearest first; the service decides the radius.
QCoro::Task<ApiResult<QList<DiscoveredSupplier>>> searchNearbySuppliers(ProviderContainer& container, double latitude,
                                                                        double longitude);

struct SupplierFromShopOutcome {
    SupplierProfileOutcome outcome;
    qint64 supplierId = 0;  // done: the new supplier
};
// The list loads again.
QCoro::Task<SupplierFromShopOutcome> addSupplierFromShop(ProviderContainer& container, qint64 sourceShopId);
