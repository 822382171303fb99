#include "features/suppliers/data/suppliers_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

const ServiceProvider<SuppliersRepository> suppliersRepositoryProvider([](Ref ref) {
    return std::make_unique<SuppliersRepository>(ref.read(apiClientProvider));
});

namespace {

QString suppliersShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + tail.toString();
}

SupplierDetail supplierDetailOf(const Json& body) {
    return SupplierDetail::fromJson(asMap(asMap(body).value("data", Json())));
}

}  // namespace

QCoro::Task<ApiResult<Paged<SupplierListItem>>> SuppliersRepository::list(SupplierListRequest request) {
    const QString path = suppliersShopPath(request.shopId, u"/suppliers");
    Query query{{u"page"_s, QString::number(request.page)}, {u"per_page"_s, QString::number(request.perPage)}};
    if (!request.search.isEmpty()) query.append({u"search"_s, request.search});
    if (request.currencyId) query.append({u"currency_id"_s, QString::number(*request.currencyId)});
    if (request.sort && !request.sort->isEmpty()) query.append({u"sort"_s, *request.sort});
    if (request.includeBalances) query.append({u"include_balances"_s, u"true"_s});
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<Paged<SupplierListItem>> result = co_await api_.call(call, &supplierPageFromJson);
    co_return result;
}

QCoro::Task<ApiResult<SupplierDetail>> SuppliersRepository::detail(qint64 shopId, qint64 supplierId) {
    const QString path = suppliersShopPath(shopId, u"/suppliers/") + QString::number(supplierId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<SupplierDetail> result = co_await api_.call(call, &supplierDetailOf);
    co_return result;
}

QCoro::Task<ApiResult<SupplierHistory>> SuppliersRepository::history(qint64 shopId, qint64 supplierId,
                                                                     qint64 currencyId, bool includeCancelled) {
    const QString path = suppliersShopPath(shopId, u"/supplier-transactions/history");
    Query query{{u"supplier_id"_s, QString::number(supplierId)}, {u"currency_id"_s, QString::number(currencyId)}};
    if (includeCancelled) query.append({u"include_cancelled"_s, u"1"_s});
    query.append({u"group_sales"_s, u"1"_s});
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<SupplierHistory> result = co_await api_.call(call, &SupplierHistory::fromJson);
    co_return result;
}
