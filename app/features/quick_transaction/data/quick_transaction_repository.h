#pragma once
// The quick transactions' REST calls: the shop's recent clients and its client list (whole
// or searched), a client made in place, and a debt or a repayment. Failures are values.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/quick_transaction/data/recent_client.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

struct QuickTxRecord {
    qint64 clientId = 0;
    qint64 currencyId = 0;
    std::optional<QString> description;  // an empty one is not sent
    std::optional<qint64> imageId;
    qint64 shopId = 0;
    double amount = 0;  // above 0; the caller checks it
    std::optional<qint64> voiceId;
};

class QuickTransactionRepository {
public:
    explicit QuickTransactionRepository(ApiClient& api) : api_(api) {}

    // The answers as sent.
    QCoro::Task<ApiResult<Json>> addRepayment(QuickTxRecord record);
    QCoro::Task<ApiResult<Json>> addDebt(QuickTxRecord record);
    // 20 rows of the shop's clients found by the query, as given.
    QCoro::Task<ApiResult<QList<RecentClient>>> searchClients(QString query, qint64 shopId);
    // The new client's id.
    QCoro::Task<ApiResult<qint64>> createClient(QString name, QString phone, qint64 shopId);
    // The 10 clients last dealt with; their balance has the opposite sign of the other lists.
    QCoro::Task<ApiResult<QList<RecentClient>>> recentClients(qint64 shopId);
    // The first 50 of the shop's clients, with their balances per currency.
    QCoro::Task<ApiResult<QList<RecentClient>>> shopClientsPage(qint64 shopId);

    // The id of a create answer: "data.id", "client.id", then "id", the first that is a number.
    static qint64 createdIdFromJson(const Json& body);
    static Json repaymentBody(const QuickTxRecord& record);
    static Json debtBody(const QuickTxRecord& record);

private:
    ApiClient& api_;
};

extern const ServiceProvider<QuickTransactionRepository> quickTransactionRepositoryProvider;
