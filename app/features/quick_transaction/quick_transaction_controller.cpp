/*
 * Works out which currency a new quick transaction starts with, and sends a debt or repayment to
 * the repository. After sending, the client's ledger is reloaded unless the service gave a
 * definite refusal.
 */
#include "features/quick_transaction/quick_transaction_controller.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

namespace {

// Empty both while the info holds no value and when it loaded without a shop or currency, so the
// caller falls through to the shop list.
std::optional<qint64> quickInfoCurrency(const AsyncValue<std::optional<ShopInfo>>& info) {
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return loaded && *loaded ? (*loaded)->currencyId : std::nullopt;
}

std::optional<qint64> quickShopCurrency(const std::optional<UserShop>& shop) {
    return shop && shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt;
}

}  // namespace

const Provider<qint64> quickTxDefaultCurrencyIdProvider([](Ref ref) -> qint64 {
    if (const std::optional<qint64> id = ref.watch(currentShopInfoProvider.select(&quickInfoCurrency))) return *id;
    if (const std::optional<qint64> id = ref.watch(selectedShopProvider.select(&quickShopCurrency))) return *id;
    return 1;
});

QCoro::Task<QuickTxOutcome> recordQuickTransaction(ProviderContainer& container, QuickTxType type,
                                                   QuickTxRecord record) {
    QuickTransactionRepository& repository = container.read(quickTransactionRepositoryProvider);
    // Copied first, because the record is moved into the repository call and the reload below
    // still needs the id.
    const qint64 clientId = record.clientId;
    QCoro::Task<ApiResult<Json>> sending =
        type == QuickTxType::debt ? repository.addDebt(std::move(record)) : repository.addRepayment(std::move(record));
    const ApiResult<Json> result = co_await std::move(sending);
    // A certain failure leaves the ledger as it was, so it returns before the reload.
    if (result.isFailure() && !result.failure().uncertain) co_return QuickTxOutcome{result.failure()};
    invalidateAfterClientTransaction(container, clientId);  // an uncertain one too: may be recorded
    if (result.isFailure()) co_return QuickTxOutcome{result.failure()};
    co_return QuickTxOutcome{};
}
