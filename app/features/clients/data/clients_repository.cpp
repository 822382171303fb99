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

// ---- adding one client ----

QCoro::Task<ApiResult<std::optional<ClientCheckData>>> ClientsRepository::checkClient(
    QString phone, qint64 shopId, std::optional<qint64> sourceShopId) {
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["phone_number"] = phone.toStdString();
    if (sourceShopId) body["source_shop_id"] = *sourceShopId;
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/clients/check"_s, body); };
    co_return co_await api_.call(request, &ClientCheckData::fromResponse);
}

QCoro::Task<ApiResult<std::optional<ClientCheckData>>> ClientsRepository::addClient(
    QString name, QString phone, qint64 shopId, std::optional<QString> about, QString address,
    std::optional<qint64> sourceShopId) {
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["name"] = name.toStdString();
    body["phone_number"] = phone.toStdString();
    body["address"] = address.toStdString();
    if (about) body["about"] = about->trimmed().toStdString();
    body["locale_id"] = "0";
    if (sourceShopId) body["source_shop_id"] = *sourceShopId;
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/clients"_s, body); };
    co_return co_await api_.call(request, &ClientCheckData::fromResponse);
}
