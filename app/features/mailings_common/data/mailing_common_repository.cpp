/*
 * Builds the GET requests the mailings share and offers their answers through providers. A
 * repository method makes the path, hands the request to the API client and names the reader from
 * mailing_common that turns the body into a value. The providers sit on top and decide what a
 * failure means: the recipients pass it on, while the gateway, the folders and the two yes-or-no
 * checks replace it with a fallback value. The quota sends no request of its own and is worked out
 * from the capabilities.
 */
#include "features/mailings_common/data/mailing_common_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/permissions/capabilities.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

// The slash before channel is added here, but rest must bring its own: shop 3, channel
// "sms-mailings" and rest "/7" give api/mobile/shops/3/sms-mailings/7.
QString mailingChannelPath(qint64 shopId, QStringView channel, QStringView rest) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u'/' + channel.toString() + rest.toString();
}

Query mailingPageQuery(int page, int perPage, std::optional<QString> status, Query extra) {
    Query query{{u"page"_s, QString::number(page)}, {u"per_page"_s, QString::number(perPage)}};
    query.append(extra);
    if (status) query.append({u"status"_s, *status});
    return query;
}

// Takes a body of any shape without looking at it, so the body can never turn an answered request
// into a parse failure.
Unit mailingIgnoredAnswer(const Json&) { return {}; }

namespace {
QString mailingShopPath(qint64 shopId, QStringView rest) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + rest.toString();
}
// These two fix the key, because the client calls a reader with the body alone.
bool mailingServiceAvailable(const Json& body) { return mailingFlagAnswer(body, "service_available"); }
bool mailingPhoneValid(const Json& body) { return mailingFlagAnswer(body, "has_valid_phone"); }
}  // namespace

QCoro::Task<ApiResult<ShopGatewayInfo>> MailingCommonRepository::getShopGateway(qint64 shopId) {
    const QString path = mailingShopPath(shopId, u"/sms-gateway");
    // The request function holds its own copy of the path, so it does not lean on this coroutine's
    // locals however long the client keeps it. The other calls here do the same.
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<ShopGatewayInfo> result = co_await api_.call(call, &ShopGatewayInfo::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<QList<MailingClient>>> MailingCommonRepository::getAllClients(std::optional<qint64> folderId,
                                                                                    qint64 shopId) {
    const QString path = mailingShopPath(shopId, u"/clients/all-for-selection");
    Query query;
    if (folderId) query.append({u"folder_id"_s, QString::number(*folderId)});
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    // The reader works only on the body it is given and should stay free of shared state while it
    // goes through callOffThread. A ParseError it throws reaches the caller as a failed result.
    ApiResult<QList<MailingClient>> result = co_await api_.callOffThread(call, &mailingClientsFromJson);
    co_return result;
}

// Unlike the other methods this one adds no shop prefix, so path must be the whole route.
QCoro::Task<ApiResult<bool>> MailingCommonRepository::serviceStatus(QString path) {
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<bool> result = co_await api_.call(call, &mailingServiceAvailable);
    co_return result;
}

QCoro::Task<ApiResult<bool>> MailingCommonRepository::checkShopPhone(qint64 shopId) {
    const QString path = mailingShopPath(shopId, u"/check-phone");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<bool> result = co_await api_.call(call, &mailingPhoneValid);
    co_return result;
}

QCoro::Task<ApiResult<QList<MailingFolder>>> MailingCommonRepository::getFolders(qint64 shopId) {
    const QString path = mailingShopPath(shopId, u"/client-folders");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<MailingFolder>> result = co_await api_.callOffThread(call, &mailingFoldersFromJson);
    co_return result;
}

const ServiceProvider<MailingCommonRepository> mailingCommonRepositoryProvider([](Ref ref) {
    return std::make_unique<MailingCommonRepository>(ref.read(apiClientProvider));
});

const FutureProviderFamily<std::optional<ShopGatewayInfo>, qint64> shopGatewayProvider(
    AutoDispose, [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<std::optional<ShopGatewayInfo>>> {
        // ref is used only before the wait, here and in the providers below, so nothing after
        // co_await depends on it.
        MailingCommonRepository& repository = ref.read(mailingCommonRepositoryProvider);
        QCoro::Task<ApiResult<ShopGatewayInfo>> loading = repository.getShopGateway(shopId);
        ApiResult<ShopGatewayInfo> gateway = co_await std::move(loading);
        // The failure becomes a successful empty value, so watchers see "no gateway" and not an
        // error. takeData below is reached only with data present.
        if (gateway.isFailure()) co_return std::optional<ShopGatewayInfo>();
        co_return std::optional<ShopGatewayInfo>(gateway.takeData());
    });

const Provider<std::optional<MailingQuota>> mailingQuotaProvider(AutoDispose, [](Ref ref) {
    // The last value stays while the capabilities reload or after a failed reload.
    const AsyncValue<Capabilities> caps = ref.watch(capabilitiesProvider);
    // last is only a pointer, so caps, which it was taken from, must stay in scope until the quota
    // has been built.
    const Capabilities* last = caps.valueIf();
    if (!last || !last->ownerStatus) return std::optional<MailingQuota>();
    return std::optional<MailingQuota>(MailingQuota::fromJson(*last->ownerStatus));
});

// Each pair of folder and shop is an entry of its own, and a key without a folder is distinct from
// one with folder 0, since the key compares the optional itself.
const FutureProviderFamily<QList<MailingClient>, MailingClientsKey> mailingClientsProvider(
    AutoDispose, [](Ref ref, MailingClientsKey key) -> QCoro::Task<ApiResult<QList<MailingClient>>> {
        MailingCommonRepository& repository = ref.read(mailingCommonRepositoryProvider);
        QCoro::Task<ApiResult<QList<MailingClient>>> loading = repository.getAllClients(key.folderId, key.shopId);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<bool, QString> mailingServiceStatusProvider(
    AutoDispose, [](Ref ref, QString path) -> QCoro::Task<ApiResult<bool>> {
        MailingCommonRepository& repository = ref.read(mailingCommonRepositoryProvider);
        QCoro::Task<ApiResult<bool>> loading = repository.serviceStatus(path);
        const ApiResult<bool> available = co_await std::move(loading);
        // The order matters: data() is read only once a failure is ruled out. The result is false
        // only when the service did answer and its flag did not say yes.
        co_return available.isFailure() || available.data();
    });

const FutureProviderFamily<bool, qint64> shopPhoneValidProvider(
    AutoDispose, [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<bool>> {
        MailingCommonRepository& repository = ref.read(mailingCommonRepositoryProvider);
        QCoro::Task<ApiResult<bool>> loading = repository.checkShopPhone(shopId);
        const ApiResult<bool> valid = co_await std::move(loading);
        // An unreachable check counts as a valid phone, so a failed request alone does not report
        // the phone as invalid.
        co_return valid.isFailure() || valid.data();
    });

const FutureProviderFamily<QList<MailingFolder>, qint64> mailingFoldersProvider(
    AutoDispose, [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<QList<MailingFolder>>> {
        MailingCommonRepository& repository = ref.read(mailingCommonRepositoryProvider);
        QCoro::Task<ApiResult<QList<MailingFolder>>> loading = repository.getFolders(shopId);
        ApiResult<QList<MailingFolder>> folders = co_await std::move(loading);
        // A failed load looks the same to watchers as a shop without folders.
        if (folders.isFailure()) co_return QList<MailingFolder>();
        co_return folders.takeData();
    });

}  // namespace mailings
