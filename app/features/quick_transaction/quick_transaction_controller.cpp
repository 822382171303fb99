#include "features/quick_transaction/quick_transaction_controller.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/clients/clients_controller.h"
#include "features/debtors/debtors_controller.h"

namespace {

std::optional<qint64> quickInfoCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->currencyId : std::nullopt;
}

std::optional<qint64> quickShopCurrency(const std::optional<UserShop>& shop) {
    return shop && shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt;
}

template <class Target>
void quickInvalidate(Target& target, std::optional<qint64> clientId) {
    target.invalidate(debtorsProvider);
    target.invalidate(shopDebtTotalProvider);
    target.invalidate(clientsProvider);
    if (!clientId) return;
    target.invalidate(clientInfoProvider(*clientId));
    target.invalidate(clientHistoryProvider(*clientId));
    target.invalidate(clientBalancesProvider(*clientId));
    target.invalidate(clientSummaryProvider);
}

}  // namespace

const Provider<qint64> quickTxDefaultCurrencyIdProvider([](Ref ref) -> qint64 {
    if (const std::optional<qint64> id = ref.watch(currentShopInfoProvider.select(&quickInfoCurrency))) return *id;
    if (const std::optional<qint64> id = ref.watch(selectedShopProvider.select(&quickShopCurrency))) return *id;
    return 1;
});

void invalidateAfterClientTransaction(ProviderContainer& container, std::optional<qint64> clientId) {
    quickInvalidate(container, clientId);
}

void invalidateAfterClientTransaction(const Ref& ref, std::optional<qint64> clientId) {
    quickInvalidate(ref, clientId);
}
