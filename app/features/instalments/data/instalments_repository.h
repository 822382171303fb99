#pragma once
// The REST client of instalment agreements: one coroutine per endpoint, nothing kept, retried
// or cached here. The writes (create, pay, complete) are sent once.
#include "core/network/api_result.h"
#include "features/instalments/data/instalment_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

class InstalmentsRepository {
public:
    static constexpr int shopClientsPerPage = 20;

    explicit InstalmentsRepository(ApiClient& api) : api_(api) {}

    // Without a client in the query nothing is sent: the empty page at once.
    QCoro::Task<ApiResult<Paged<Instalment>>> getInstalments(InstalmentsQuery query, qint64 shopId);
    QCoro::Task<ApiResult<InstalmentDetails>> getDetails(qint64 id);
    // A multipart form; the answer is not read.
    QCoro::Task<ApiResult<Unit>> create(CreateInstalmentRequest request);
    // The service's message, when it sends one.
    QCoro::Task<ApiResult<std::optional<QString>>> pay(qint64 paymentAmount, qint64 paymentId);
    QCoro::Task<ApiResult<std::optional<QString>>> complete(qint64 id);
    // 404 and 405 mean the client has none: success without a list.
    QCoro::Task<ApiResult<std::optional<QList<ClientInstallmentCurrency>>>> clientBalances(qint64 clientId,
                                                                                           qint64 shopId);
    QCoro::Task<ApiResult<ShopInstallmentClientsPage>> shopInstallmentClients(std::optional<qint64> currencyId,
                                                                              int page, qint64 shopId);
    // "search" goes only with a text that is not empty.
    QCoro::Task<ApiResult<Paged<ClientOption>>> searchClients(int page, QString search, qint64 shopId);

private:
    ApiClient& api_;
};
