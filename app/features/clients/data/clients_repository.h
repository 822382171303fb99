#pragma once
// The clients feature's REST calls; the directory's page list for now.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/clients/data/client_models.h"

#include <qcoro/qcorotask.h>

class ApiClient;

class ClientsRepository {
public:
    explicit ClientsRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<Paged<ShopClient>>> getClients(ClientsQuery query, qint64 shopId);

private:
    ApiClient& api_;
};

extern const ServiceProvider<ClientsRepository> clientsRepositoryProvider;
