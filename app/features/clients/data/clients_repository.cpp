#include "features/clients/data/clients_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

const ServiceProvider<ClientsRepository> clientsRepositoryProvider([](Ref ref) {
    return std::make_unique<ClientsRepository>(ref.read(apiClientProvider));
});

QCoro::Task<ApiResult<Paged<ShopClient>>> ClientsRepository::getClients(ClientsQuery query, qint64 shopId) {
    Query params{{u"shop_id"_s, QString::number(shopId)}, {u"page"_s, QString::number(query.page)}};
    if (!query.search.isEmpty()) params.push_back({u"search"_s, query.search});
    auto request = [params](RequestClient& c) { return c.get(u"api/mobile/clients/search"_s, params); };
    co_return co_await api_.call(request, &shopClientPageFromJson);
}
