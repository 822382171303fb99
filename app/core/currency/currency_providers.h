#pragma once
// The currency state every money screen reads: the catalogue, the selected shop's usable
// currencies (main first) and main currency, and one shop's currency settings.
#include "core/currency/currency_models.h"
#include "core/currency/currency_repository.h"
#include "core/shop/shop_models.h"
#include "core/state/provider.h"

#include <optional>

class ProviderContainer;

extern const ServiceProvider<CurrencyRepository> currencyRepositoryProvider;
extern const FutureProvider<QList<CurrencyInfo>> allCurrenciesProvider;
extern const FutureProvider<QList<CurrencyInfo>> shopCurrenciesProvider;
extern const FutureProvider<std::optional<CurrencyInfo>> shopMainCurrencyProvider;
extern const FutureProviderFamily<ShopCurrencySettings, qint64> shopCurrencySettingsProvider;

// After the shop's currencies changed: its settings and its shop info load again, and what
// reads them follows.
void invalidateShopCurrencies(ProviderContainer& container, qint64 shopId);
void invalidateShopCurrencies(const Ref& ref, qint64 shopId);

// The shop's currencies from the catalogue and the shop's info (none: no info).
QList<CurrencyInfo> narrowToShop(const QList<CurrencyInfo>& catalogue, const ShopInfo* info);
