#include "features/debtors/data/debtors_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
QString debtorsShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u'/' + tail.toString();
}
}  // namespace

const ServiceProvider<DebtorsRepository> debtorsRepositoryProvider([](Ref ref) {
    return std::make_unique<DebtorsRepository>(ref.read(apiClientProvider));
});

QCoro::Task<ApiResult<Paged<Debtor>>> DebtorsRepository::getDebtors(DebtorsQuery query, qint64 shopId) {
    const Query params = query.toQueryParameters();
    auto request = [shopId, params](RequestClient& c) {
        return c.get(debtorsShopPath(shopId, u"shop-clients"), params);
    };
    co_return co_await api_.call(request, &debtorPageFromJson);
}

QCoro::Task<ApiResult<ShopDebtTotal>> DebtorsRepository::getShopDebtTotal(qint64 currencyId, qint64 shopId) {
    const Query params{{u"currency_id"_s, QString::number(currencyId)}};
    auto request = [shopId, params](RequestClient& c) { return c.get(debtorsShopPath(shopId, u"debts"), params); };
    co_return co_await api_.call(request, &ShopDebtTotal::fromJson);
}

QCoro::Task<ApiResult<ClientDirectory>> DebtorsRepository::directory(std::optional<qint64> folderId, qint64 shopId) {
    Query params;
    if (folderId) params.push_back({u"folder_id"_s, QString::number(*folderId)});
    auto request = [shopId, params](RequestClient& c) {
        return c.get(debtorsShopPath(shopId, u"clients-directory"), params);
    };
    co_return co_await api_.call(request, &ClientDirectory::fromJson);
}

QCoro::Task<ApiResult<QList<ClientFolder>>> DebtorsRepository::folders(qint64 shopId) {
    auto request = [shopId](RequestClient& c) { return c.get(debtorsShopPath(shopId, u"client-folders")); };
    co_return co_await api_.call(request, &ClientFolder::listFromJson);
}
