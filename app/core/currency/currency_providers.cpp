/*
 * Builds the currency state as a chain: the catalogue is loaded, narrowed to the selected shop,
 * and the main currency is picked from the result. Each step awaits the one before, so a catalogue
 * failure travels down the chain, while missing shop info only leaves the list wider. The settings
 * of a single shop stand beside the chain, and invalidateShopCurrencies renews both them and the
 * shop info the chain reads.
 */
#include "core/currency/currency_providers.h"

#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

namespace {
bool signedIn(const Session& s) { return s.isLoggedIn; }

// Catalogue entries compare by id; a list changed in any field is a new list.
bool sameEntries(const QList<CurrencyInfo>& a, const QList<CurrencyInfo>& b) {
    // Sizes first, so b[i] stays in range. Entries are compared by position, so a new main
    // currency moving to the front also makes a different list.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].code != b[i].code ||
            a[i].minorUnit != b[i].minorUnit || a[i].countryCode != b[i].countryCode)
            return false;
    return true;
}
}  // namespace

const ServiceProvider<CurrencyRepository> currencyRepositoryProvider([](Ref ref) {
    return std::make_unique<CurrencyRepository>(ref.read(apiClientProvider));
});

const FutureProvider<QList<CurrencyInfo>> allCurrenciesProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<QList<CurrencyInfo>>> {
        // Ties the catalogue to the sign-in flag, so signing in or out loads it again.
        ref.watch(sessionProvider.select(&signedIn));
        CurrencyRepository& repository = ref.read(currencyRepositoryProvider);
        co_return co_await repository.all();
    },
    &sameEntries);

QList<CurrencyInfo> narrowToShop(const QList<CurrencyInfo>& catalogue, const ShopInfo* info) {
    std::optional<QSet<qint64>> enabled;
    // An empty list counts as no choice. Passed on as an empty set, it would make filter drop
    // everything but the main currency.
    if (info && info->enabledCurrencyIds && !info->enabledCurrencyIds->isEmpty())
        enabled = QSet<qint64>(info->enabledCurrencyIds->begin(), info->enabledCurrencyIds->end());
    const std::optional<qint64> main = info ? info->currencyId : std::nullopt;
    QSet<qint64> kept;
    // Keeps the main currency even when it is not enabled: main 4 with 1 and 2 enabled gives 4, 1,
    // 2.
    if (main) kept.insert(*main);
    const QList<CurrencyInfo> narrowed = ShopCurrencies::filter(catalogue, enabled, kept);
    if (!main) return narrowed;
    // Two passes put the main currency first and leave the rest in catalogue order; a main
    // currency missing from the catalogue changes nothing.
    QList<CurrencyInfo> out;
    for (const CurrencyInfo& c : narrowed)
        if (c.id == *main) out.push_back(c);
    for (const CurrencyInfo& c : narrowed)
        if (c.id != *main) out.push_back(c);
    return out;
}

const FutureProvider<QList<CurrencyInfo>> shopCurrenciesProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<QList<CurrencyInfo>>> {
        ApiResult<QList<CurrencyInfo>> catalogue = co_await ref.future(allCurrenciesProvider);
        if (catalogue.isFailure()) co_return catalogue.failure();
        // A shop whose info cannot be had works with the whole catalogue.
        ApiResult<std::optional<ShopInfo>> info = co_await ref.future(currentShopInfoProvider);
        // Points into the local info, which outlives the call below.
        const ShopInfo* shop = info.isSuccess() && info.data() ? &*info.data() : nullptr;
        co_return narrowToShop(catalogue.data(), shop);
    },
    &sameEntries);

const FutureProvider<std::optional<CurrencyInfo>> shopMainCurrencyProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<std::optional<CurrencyInfo>>> {
        ApiResult<QList<CurrencyInfo>> currencies = co_await ref.future(shopCurrenciesProvider);
        if (currencies.isFailure()) co_return currencies.failure();
        const AsyncValue<std::optional<ShopInfo>> info = ref.watch(currentShopInfoProvider);
        std::optional<qint64> id;
        // Two checks: the info has loaded, and it holds a shop. Otherwise the id comes from the
        // selected shop's list entry.
        if (const auto* loaded = info.valueIf(); loaded && *loaded) id = (*loaded)->currencyId;
        if (!id) {
            const std::optional<UserShop> shop = ref.watch(selectedShopProvider);
            if (shop && shop->currency) id = shop->currency->id;
        }
        const QList<CurrencyInfo>& list = currencies.data();
        for (const CurrencyInfo& c : list)
            if (id && c.id == *id) co_return std::optional<CurrencyInfo>(c);
        // Reached without an id, or when the id is not in the list: a fallback of 2 against the
        // list 1, 4 gives 1. An empty list is a success without a currency.
        if (!list.isEmpty()) co_return std::optional<CurrencyInfo>(list.first());
        co_return std::optional<CurrencyInfo>();
    });

const FutureProviderFamily<ShopCurrencySettings, qint64> shopCurrencySettingsProvider(
    AutoDispose, [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<ShopCurrencySettings>> {
        CurrencyRepository& repository = ref.read(currencyRepositoryProvider);
        co_return co_await repository.settings(shopId);
    });

// Both are needed: the shop's currency list is narrowed from the shop info, not from the settings,
// so renewing the settings alone would leave it as it was.
void invalidateShopCurrencies(ProviderContainer& container, qint64 shopId) {
    container.invalidate(shopCurrencySettingsProvider(shopId));
    container.invalidate(shopInfoProvider(shopId));
}

// The same pair for callers that hold a Ref; keep the two overloads in step.
void invalidateShopCurrencies(const Ref& ref, qint64 shopId) {
    ref.invalidate(shopCurrencySettingsProvider(shopId));
    ref.invalidate(shopInfoProvider(shopId));
}
