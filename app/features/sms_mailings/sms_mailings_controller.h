#pragma once
// The state of SMS mailings: statistics, pages of mailings and of single SMS, one mailing with
// its SMS, the templates offered (the shop's own first, then the service's) and their
// placeholders; the writes; and what a screen reloads after one. The mailings' shared
// providers (gateway, quota, recipients, folders, service status) come with this header.
#include "core/network/settled_write.h"
#include "core/state/container.h"
#include "core/state/provider.h"
#include "core/storage/unsettled_writes.h"
#include "features/mailings_common/data/mailing_common_repository.h"
#include "features/sms_mailings/data/sms_mailings_repository.h"

#include <QtCore/QHashFunctions>

#include <functional>
#include <optional>

class ProviderContainer;

namespace mailings {

// The ids of a channel's first page of mailings when it is already loaded (none asked for):
// what was listed before a send.
template <class PageProvider>
QList<qint64> listedMailingIds(ProviderContainer& container, const PageProvider& firstPage) {
    if (!container.exists(firstPage)) return {};
    const auto listed = container.read(firstPage).valueOr({});
    QList<qint64> ids;
    for (const auto& m : listed.items) ids << m.id;
    return ids;
}

extern const ServiceProvider<SmsMailingsRepository> smsMailingsRepositoryProvider;

// The selected shop's; all zero without one.
extern const FutureProvider<SmsMailingStatistics> smsStatisticsProvider;

struct SmsMailingsPageKey {
    int page = 1;
    qint64 shopId = 0;
    bool operator==(const SmsMailingsPageKey&) const = default;
};
inline size_t qHash(const SmsMailingsPageKey& k, size_t seed = 0) { return qHashMulti(seed, k.page, k.shopId); }
extern const FutureProviderFamily<MailingPage<SmsMailing>, SmsMailingsPageKey> smsMailingsPageProvider;

struct SmsHistoryPageKey {
    int page = 1;
    qint64 shopId = 0;
    std::optional<QString> status;
    bool operator==(const SmsHistoryPageKey&) const = default;
};
inline size_t qHash(const SmsHistoryPageKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.page, k.shopId, k.status.has_value(), k.status.value_or(QString()));
}
extern const FutureProviderFamily<MailingPage<SmsMailingJob>, SmsHistoryPageKey> smsHistoryPageProvider;

struct SmsMailingDetailKey {
    qint64 mailingId = 0;
    qint64 shopId = 0;
    bool operator==(const SmsMailingDetailKey&) const = default;
};
inline size_t qHash(const SmsMailingDetailKey& k, size_t seed = 0) { return qHashMulti(seed, k.mailingId, k.shopId); }
extern const FutureProviderFamily<SmsMailingDetail, SmsMailingDetailKey> smsMailingDetailProvider;

// Keyed by shop: the merge of the shop's own and the service's templates.
extern const FutureProviderFamily<QList<SmsTemplate>, qint64> smsTemplatesProvider;
// Keyed by template type; empty when they cannot be read.
extern const FutureProviderFamily<QList<SmsTemplateVariable>, QString> smsTemplateVariablesProvider;

// The shop's own templates first, then the service's, each id once (an own one wins). Fails
// only when both lists are empty and one of them failed (the service's failure first).
ApiResult<QList<SmsTemplate>> mergeSmsTemplates(const ApiResult<QList<SmsTemplate>>& mailingTemplates,
                                                const ApiResult<QList<SmsTemplate>>& ownTemplates);

// After a send, a cancel or the page's refresh: statistics, every page of mailings and every
// page of single SMS. Details and templates are reloaded by their own writers.
void refreshSmsMailings(ProviderContainer& container);
// After a template was created, changed or deleted.
void invalidateSmsTemplates(ProviderContainer& container, qint64 shopId);

// The writes. Each gives the service's answer; the screen that asked reloads (refreshSmsMailings,
// invalidateSmsTemplates, the detail) only while it is still shown.
//
// A mailing is paid for: sent once, and a lost answer is settled by finding it among the shop's
// latest mailings (MailingLookup), never by sending again. Done or found: the lists reload,
// the value is the mailing's id. Unsettled: kept under smsMailingFamily, titled title, for the
// mailings page's band. onSettling is called when the check starts.
inline const QString smsMailingFamily = QStringLiteral("sms_mailing");
QCoro::Task<SettledWrite<qint64>> sendSmsMailing(ProviderContainer& container, BatchMailingPayload payload,
                                                 qint64 shopId, QString title = QString(),
                                                 std::function<void()> onSettling = nullptr);
// The band's check of a kept mailing: found, notMade, or unsettled while the service cannot say.
QCoro::Task<WriteState> checkUnsettledSmsMailing(ProviderContainer& container, UnsettledWrite write);
QCoro::Task<ApiResult<Unit>> cancelSmsMailing(ProviderContainer& container, qint64 mailingId, qint64 shopId);
QCoro::Task<ApiResult<SmsTemplate>> saveSmsTemplate(ProviderContainer& container, SmsTemplateUpsertPayload payload,
                                                    qint64 shopId, std::optional<qint64> templateId);
QCoro::Task<ApiResult<Unit>> deleteSmsTemplate(ProviderContainer& container, qint64 templateId);

}  // namespace mailings
