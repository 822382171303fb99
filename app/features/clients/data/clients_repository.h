#pragma once
// The clients feature's REST calls; the directory's page list for now.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/clients/data/client_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

class ClientsRepository {
public:
    explicit ClientsRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<Paged<ShopClient>>> getClients(ClientsQuery query, qint64 shopId);

    // ---- adding one client ----
    // The client that already has this phone in the shop; none when the phone is free.
    QCoro::Task<ApiResult<std::optional<ClientCheckData>>> checkClient(QString phone, qint64 shopId,
                                                                       std::optional<qint64> sourceShopId = {});
    // None when the answer held no readable client.
    QCoro::Task<ApiResult<std::optional<ClientCheckData>>> addClient(QString name, QString phone, qint64 shopId,
                                                                     std::optional<QString> about = {},
                                                                     QString address = {},
                                                                     std::optional<qint64> sourceShopId = {});

private:
    ApiClient& api_;
};

extern const ServiceProvider<ClientsRepository> clientsRepositoryProvider;
