/*
 * Sends the currency requests and turns their answers into the model types. Each method wraps path
 * and body in a lambda and hands it to ApiClient::call together with the parser for the answer.
 * The lambdas capture ids and bodies by value, so they do not depend on the caller's variables.
 */
#include "core/currency/currency_repository.h"

#include "core/network/api_client.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// The tail comes without a leading slash: 3 and "currencies" give api/mobile/shops/3/currencies.
QString shopPath(qint64 shopId, const QString& tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u'/' + tail;
}
}  // namespace

QCoro::Task<ApiResult<QList<CurrencyInfo>>> CurrencyRepository::all() {
    auto request = [](RequestClient& c) { return c.get(u"api/mobile/currencies"_s, Query{{u"all"_s, u"1"_s}}); };
    co_return co_await api_.call(request, &currencyCatalogueFromJson);
}

QCoro::Task<ApiResult<ShopCurrencySettings>> CurrencyRepository::settings(qint64 shopId) {
    auto request = [shopId](RequestClient& c) { return c.get(shopPath(shopId, u"currencies"_s)); };
    co_return co_await api_.call(request, &ShopCurrencySettings::fromJson);
}

QCoro::Task<ApiResult<ShopCurrencySettings>> CurrencyRepository::save(qint64 shopId, QList<qint64> currencyIds) {
    // Starts as an array so that an empty list is sent as [] and not as null.
    Json ids = Json::array();
    for (qint64 id : currencyIds) ids.push_back(id);
    const Json body = {{"currency_ids", ids}};
    auto request = [shopId, body](RequestClient& c) { return c.put(shopPath(shopId, u"currencies"_s), body); };
    // The answer is read like that of settings(). Providers are not touched here;
    // invalidateShopCurrencies makes them load again.
    co_return co_await api_.call(request, &ShopCurrencySettings::fromJson);
}

QCoro::Task<ApiResult<Unit>> CurrencyRepository::answerSuggestion(qint64 shopId, bool accept) {
    const Json body = {{"accept", accept}};
    auto request = [shopId, body](RequestClient& c) {
        return c.post(shopPath(shopId, u"currency-suggestion"_s), body);
    };
    // The content of the answer is not looked at; only success or failure reaches the caller.
    auto ignore = [](const Json&) { return Unit{}; };
    co_return co_await api_.call(request, ignore);
}

QCoro::Task<ApiResult<PartyCurrencies>> CurrencyRepository::setPartyCurrencyVisible(qint64 shopId, QString partyType,
                                                                                    qint64 partyId, qint64 currencyId,
                                                                                    bool visible) {
    // toStdString gives UTF-8, the encoding the JSON library expects in its strings.
    const Json body = {{"party_type", partyType.toStdString()},
                       {"party_id", partyId},
                       {"currency_id", currencyId},
                       {"visible", visible}};
    auto request = [shopId, body](RequestClient& c) { return c.patch(shopPath(shopId, u"party-currencies"_s), body); };
    co_return co_await api_.call(request, &PartyCurrencies::fromJson);
}
