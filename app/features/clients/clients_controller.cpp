/*
 * Holds the clients page's query and loads the page it asks for. A setter replaces the whole
 * query, and the loader watches that query together with the selected shop's id, so a change of
 * either starts a new load. The ledger hook invalidates the same loader, which then asks again
 * with the query it had.
 */
#include "features/clients/clients_controller.h"

#include "core/config/env.h"
#include "core/config/env_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/clients/data/clients_repository.h"

ClientsQuery ClientsQueryController::build(Ref ref) {
    // Only the id is watched: another id rebuilds the query to its default, while new details of
    // the same shop leave it alone.
    ref.watch(selectedShopProvider.select(&selectedShopId));
    return {};
}

void ClientsQueryController::setSearch(const QString& text) { setState(ClientsQuery{1, text.trimmed()}); }

void ClientsQueryController::setPage(int page) { setState(ClientsQuery{page, state().search}); }

const NotifierProvider<ClientsQueryController> clientsQueryProvider;

const FutureProvider<Paged<ShopClient>> clientsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Paged<ShopClient>>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        ClientsQuery query = ref.watch(clientsQueryProvider);
        if (!shopId) co_return Paged<ShopClient>{};
        ClientsRepository& repository = ref.read(clientsRepositoryProvider);
        co_return co_await repository.getClients(std::move(query), *shopId);
    });

void addClientsLedgerReloads(LedgerReloads& reloads) {
    const auto page = [](const ReloadTarget& target, std::optional<qint64>) { target.invalidate(clientsProvider); };
    reloads.add(LedgerChange::clientsChanged, page);
    reloads.add(LedgerChange::clientTransaction, page);
}

const Provider<QUrl> clientImportExampleUrlProvider([](Ref ref) {
    return QUrl(ref.read(envProvider).baseUrl()).resolved(QUrl(QStringLiteral("storage/examples/clients-import.csv")));
});
