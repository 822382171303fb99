#pragma once
// The REST calls about currencies: the catalogue, a shop's currency settings and their saving,
// the answer to the service's currency suggestion, and a counterparty's visible currencies.
#include "core/currency/currency_models.h"
#include "core/network/api_result.h"

#include <qcoro/qcorotask.h>

class ApiClient;

class CurrencyRepository {
public:
    explicit CurrencyRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<QList<CurrencyInfo>>> all();
    QCoro::Task<ApiResult<ShopCurrencySettings>> settings(qint64 shopId);
    QCoro::Task<ApiResult<ShopCurrencySettings>> save(qint64 shopId, QList<qint64> currencyIds);
    QCoro::Task<ApiResult<Unit>> answerSuggestion(qint64 shopId, bool accept);
    // partyType: "client" or "supplier".
    QCoro::Task<ApiResult<PartyCurrencies>> setPartyCurrencyVisible(qint64 shopId, QString partyType, qint64 partyId,
                                                                    qint64 currencyId, bool visible);

private:
    ApiClient& api_;
};
