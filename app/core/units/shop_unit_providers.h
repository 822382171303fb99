#pragma once
// A shop's units, loaded on first use and kept until invalidated or the shop changes.
#include "core/state/provider.h"
#include "core/units/shop_unit_repository.h"

extern const ServiceProvider<ShopUnitRepository> shopUnitRepositoryProvider;
extern const FutureProviderFamily<QList<ShopUnit>, qint64> shopUnitsProvider;
// The selected shop's units; empty while no shop is selected.
extern const FutureProvider<QList<ShopUnit>> currentShopUnitsProvider;
