#pragma once
// The read-only calls every mailing shares (gateway, recipients, service status, the shop's
// phone, folders) and the providers the create dialogs and the recipient picker read them by.
#include "core/network/api_result.h"
#include "core/network/request_types.h"
#include "core/state/provider.h"
#include "features/mailings_common/data/mailing_common.h"

#include <QtCore/QHashFunctions>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace mailings {

inline constexpr auto smsServiceStatusPath = u"api/mobile/sms-mailings/service-status";
inline constexpr auto voiceServiceStatusPath = u"api/mobile/voice-mailings/service-status";

// What the channels' repositories build their calls from: a shop's path ("api/mobile/shops/<shop>/"
// then channel and rest), a page's query (page and per_page, the extra items, then the status
// filter when there is one) and the reader of an answer whose body does not matter.
QString mailingChannelPath(qint64 shopId, QStringView channel, QStringView rest = {});
Query mailingPageQuery(int page, int perPage, std::optional<QString> status = std::nullopt, Query extra = {});
Unit mailingIgnoredAnswer(const Json& body);

class MailingCommonRepository {
public:
    explicit MailingCommonRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<ShopGatewayInfo>> getShopGateway(qint64 shopId);
    // folder_id is sent only with a folder.
    QCoro::Task<ApiResult<QList<MailingClient>>> getAllClients(std::optional<qint64> folderId, qint64 shopId);
    // path as given (smsServiceStatusPath, voiceServiceStatusPath).
    QCoro::Task<ApiResult<bool>> serviceStatus(QString path);
    QCoro::Task<ApiResult<bool>> checkShopPhone(qint64 shopId);
    QCoro::Task<ApiResult<QList<MailingFolder>>> getFolders(qint64 shopId);

private:
    ApiClient& api_;
};

extern const ServiceProvider<MailingCommonRepository> mailingCommonRepositoryProvider;

// None when the gateway cannot be read.
extern const FutureProviderFamily<std::optional<ShopGatewayInfo>, qint64> shopGatewayProvider;

// From the owner's status the latest capabilities carry (kept while they reload or after a
// failed reload); none before they have a value or when they carry no status.
extern const Provider<std::optional<MailingQuota>> mailingQuotaProvider;

struct MailingClientsKey {
    std::optional<qint64> folderId;
    qint64 shopId = 0;
    bool operator==(const MailingClientsKey&) const = default;
};
inline size_t qHash(const MailingClientsKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.folderId.has_value(), k.folderId.value_or(0), k.shopId);
}
// Fails with the request's failure (the picker shows it).
extern const FutureProviderFamily<QList<MailingClient>, MailingClientsKey> mailingClientsProvider;

// Keyed by the status path; true when it cannot be read.
extern const FutureProviderFamily<bool, QString> mailingServiceStatusProvider;
// True when it cannot be read.
extern const FutureProviderFamily<bool, qint64> shopPhoneValidProvider;
// Empty when they cannot be read.
extern const FutureProviderFamily<QList<MailingFolder>, qint64> mailingFoldersProvider;

}  // namespace mailings
