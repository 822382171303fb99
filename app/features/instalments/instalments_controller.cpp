#include "features/instalments/instalments_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/time/clock.h"

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<qint64> instalmentsShopIdOf(const std::optional<UserShop>& shop) {
    return shop ? std::optional<qint64>(shop->id) : std::nullopt;
}

// The shop and its currency: the agreement query starts again when either changes.
std::pair<std::optional<qint64>, std::optional<qint64>> instalmentsShopCurrencyOf(const std::optional<UserShop>& shop) {
    if (!shop) return {};
    return {shop->id, shop->currency ? std::optional<qint64>(shop->currency->id) : std::nullopt};
}

void rememberInstalments(const Ref& ref, const Paged<Instalment>& page) {
    if (!ref.mounted()) return;
    ref.notifier(instalmentsCacheProvider).putAll(page.data);
}

}  // namespace

const ServiceProvider<InstalmentsRepository> instalmentsRepositoryProvider([](Ref ref) {
    return std::make_unique<InstalmentsRepository>(ref.read(apiClientProvider));
});

// ---- the agreement query ----

InstalmentsQuery InstalmentsQueryController::build(Ref ref) {
    const auto shop = ref.watch(selectedShopProvider.select(&instalmentsShopCurrencyOf));
    InstalmentsQuery query;
    query.currencyId = shop.second;
    return query;
}

void InstalmentsQueryController::setClient(std::optional<qint64> clientId, std::optional<QString> clientName) {
    InstalmentsQuery next = state();
    next.page = 1;
    next.clientId = clientId;
    next.clientName = std::move(clientName);
    setState(std::move(next));
}

void InstalmentsQueryController::setCurrency(std::optional<qint64> currencyId) {
    InstalmentsQuery next = state();
    next.page = 1;
    next.currencyId = currencyId;
    setState(std::move(next));
}

void InstalmentsQueryController::setPage(int page) {
    InstalmentsQuery next = state();
    next.page = page;
    setState(std::move(next));
}

const NotifierProvider<InstalmentsQueryController> instalmentsQueryProvider;

const FutureProvider<Paged<Instalment>> instalmentsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<Instalment>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
        const InstalmentsQuery query = ref.watch(instalmentsQueryProvider);
        if (!shopId || !query.clientId) co_return Paged<Instalment>{};
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<Paged<Instalment>>> loading = repository.getInstalments(query, *shopId);
        ApiResult<Paged<Instalment>> page = co_await std::move(loading);
        if (page.isSuccess()) rememberInstalments(ref, page.data());
        co_return page;
    });

const FutureProviderFamily<Paged<Instalment>, ClientInstalmentsKey> clientInstalmentsProvider(
    AutoDispose, [](Ref ref, ClientInstalmentsKey key) -> QCoro::Task<ApiResult<Paged<Instalment>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
        if (!shopId) co_return Paged<Instalment>{};
        InstalmentsQuery query;
        query.page = key.page;
        query.clientId = key.clientId;
        query.currencyId = key.currencyId;
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<Paged<Instalment>>> loading = repository.getInstalments(query, *shopId);
        ApiResult<Paged<Instalment>> page = co_await std::move(loading);
        if (page.isSuccess()) rememberInstalments(ref, page.data());
        co_return page;
    });

const FutureProviderFamily<InstalmentDetails, qint64> instalmentDetailsProvider(
    AutoDispose, [](Ref ref, qint64 id) -> QCoro::Task<ApiResult<InstalmentDetails>> {
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<InstalmentDetails>> loading = repository.getDetails(id);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<std::optional<QList<ClientInstallmentCurrency>>, qint64> clientInstallmentBalancesProvider(
    AutoDispose,
    [](Ref ref, qint64 clientId) -> QCoro::Task<ApiResult<std::optional<QList<ClientInstallmentCurrency>>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
        if (!shopId) co_return std::optional<QList<ClientInstallmentCurrency>>();
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<std::optional<QList<ClientInstallmentCurrency>>>> loading =
            repository.clientBalances(clientId, *shopId);
        co_return co_await std::move(loading);
    });

// ---- the by-client view ----

ShopInstallmentClientsQueryState ShopInstallmentClientsQuery::build(Ref ref) {
    (void)ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
    return {};
}

void ShopInstallmentClientsQuery::setPage(int page) {
    ShopInstallmentClientsQueryState next = state();
    next.page = page;
    setState(next);
}

void ShopInstallmentClientsQuery::setCurrency(std::optional<qint64> currencyId) {
    setState(ShopInstallmentClientsQueryState{currencyId, 1});
}

const NotifierProvider<ShopInstallmentClientsQuery> shopInstallmentClientsQueryProvider;

const FutureProvider<ShopInstallmentClientsPage> shopInstallmentClientsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<ShopInstallmentClientsPage>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
        const ShopInstallmentClientsQueryState query = ref.watch(shopInstallmentClientsQueryProvider);
        if (!shopId) co_return ShopInstallmentClientsPage{};
        InstalmentsRepository& repository = ref.read(instalmentsRepositoryProvider);
        QCoro::Task<ApiResult<ShopInstallmentClientsPage>> loading =
            repository.shopInstallmentClients(query.currencyId, query.page, *shopId);
        co_return co_await std::move(loading);
    });

// ---- the cache ----

QMap<qint64, Instalment> InstalmentsCache::build(Ref ref) {
    (void)ref.watch(selectedShopProvider.select(&instalmentsShopIdOf));
    return {};
}

void InstalmentsCache::putAll(const QList<Instalment>& agreements) {
    QMap<qint64, Instalment> next = state();
    for (const Instalment& a : agreements) next.insert(a.id, a);
    setState(std::move(next));
}

const NotifierProvider<InstalmentsCache> instalmentsCacheProvider;

// ---- reloads ----

void refreshInstalmentData(ProviderContainer& container, std::optional<qint64> detailsId) {
    container.invalidate(instalmentsProvider);
    container.invalidate(clientInstalmentsProvider);
    container.invalidate(clientInstallmentBalancesProvider);
    container.invalidate(shopInstallmentClientsProvider);
    if (detailsId) container.invalidate(instalmentDetailsProvider(*detailsId));
    // Their balances hold the instalment debt; the client page's own balances stay.
    invalidateDebtorLists(container);
}

QDate instalmentsToday(ProviderContainer& container) {
    return container.read(clockProvider).now().toLocalTime().date();
}

// ---- writes ----

QCoro::Task<ApiResult<Unit>> createInstalment(ProviderContainer& container, CreateInstalmentRequest request) {
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> creating = repository.create(std::move(request));
    ApiResult<Unit> result = co_await std::move(creating);
    if (result.isSuccess()) refreshInstalmentData(container);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> payInstalmentEntry(ProviderContainer& container, qint64 agreementId,
                                                                  qint64 paymentId, qint64 amount) {
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    QCoro::Task<ApiResult<std::optional<QString>>> paying = repository.pay(amount, paymentId);
    ApiResult<std::optional<QString>> result = co_await std::move(paying);
    // A refusal may still have changed something: the service's state is shown either way.
    refreshInstalmentData(container, agreementId);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> completeInstalment(ProviderContainer& container, qint64 agreementId) {
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    QCoro::Task<ApiResult<std::optional<QString>>> completing = repository.complete(agreementId);
    ApiResult<std::optional<QString>> result = co_await std::move(completing);
    refreshInstalmentData(container, agreementId);
    co_return result;
}

QCoro::Task<ApiResult<Paged<ClientOption>>> searchInstalmentClients(ProviderContainer& container, qint64 shopId,
                                                                    int page, QString search) {
    InstalmentsRepository& repository = container.read(instalmentsRepositoryProvider);
    QCoro::Task<ApiResult<Paged<ClientOption>>> searching = repository.searchClients(page, search.trimmed(), shopId);
    co_return co_await std::move(searching);
}
