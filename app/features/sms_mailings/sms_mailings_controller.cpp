#include "features/sms_mailings/sms_mailings_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace mailings {

const ServiceProvider<SmsMailingsRepository> smsMailingsRepositoryProvider([](Ref ref) {
    return std::make_unique<SmsMailingsRepository>(ref.read(apiClientProvider));
});

const FutureProvider<SmsMailingStatistics> smsStatisticsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<SmsMailingStatistics>> {
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        if (!shopId) co_return SmsMailingStatistics{};
        SmsMailingsRepository& repository = ref.read(smsMailingsRepositoryProvider);
        QCoro::Task<ApiResult<SmsMailingStatistics>> loading = repository.getStatistics(*shopId);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<MailingPage<SmsMailing>, SmsMailingsPageKey> smsMailingsPageProvider(
    AutoDispose, [](Ref ref, SmsMailingsPageKey key) -> QCoro::Task<ApiResult<MailingPage<SmsMailing>>> {
        SmsMailingsRepository& repository = ref.read(smsMailingsRepositoryProvider);
        QCoro::Task<ApiResult<MailingPage<SmsMailing>>> loading = repository.getMailings(key.page, key.shopId);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<MailingPage<SmsMailingJob>, SmsHistoryPageKey> smsHistoryPageProvider(
    AutoDispose, [](Ref ref, SmsHistoryPageKey key) -> QCoro::Task<ApiResult<MailingPage<SmsMailingJob>>> {
        SmsMailingsRepository& repository = ref.read(smsMailingsRepositoryProvider);
        QCoro::Task<ApiResult<MailingPage<SmsMailingJob>>> loading =
            repository.getHistory(key.page, key.shopId, key.status);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<SmsMailingDetail, SmsMailingDetailKey> smsMailingDetailProvider(
    AutoDispose, [](Ref ref, SmsMailingDetailKey key) -> QCoro::Task<ApiResult<SmsMailingDetail>> {
        SmsMailingsRepository& repository = ref.read(smsMailingsRepositoryProvider);
        QCoro::Task<ApiResult<SmsMailingDetail>> loading = repository.getMailing(key.mailingId, key.shopId);
        co_return co_await std::move(loading);
    });

ApiResult<QList<SmsTemplate>> mergeSmsTemplates(const ApiResult<QList<SmsTemplate>>& mailingTemplates,
                                                const ApiResult<QList<SmsTemplate>>& ownTemplates) {
    static const QList<SmsTemplate> none;
    const QList<SmsTemplate>& service = mailingTemplates.isSuccess() ? mailingTemplates.data() : none;
    const QList<SmsTemplate>& own = ownTemplates.isSuccess() ? ownTemplates.data() : none;
    if (service.isEmpty() && own.isEmpty()) {
        if (mailingTemplates.isFailure()) return mailingTemplates.failure();
        if (ownTemplates.isFailure()) return ownTemplates.failure();
        return QList<SmsTemplate>();
    }
    // A later own template with a known id takes its value but keeps the first place.
    QList<SmsTemplate> merged;
    QHash<qint64, qsizetype> placeOf;
    for (const SmsTemplate& t : own) {
        if (const auto it = placeOf.constFind(t.id); it != placeOf.constEnd()) {
            merged[*it] = t;
        } else {
            placeOf.insert(t.id, merged.size());
            merged.append(t);
        }
    }
    for (const SmsTemplate& t : service) {
        if (placeOf.contains(t.id)) continue;
        placeOf.insert(t.id, merged.size());
        merged.append(t);
    }
    return merged;
}

const FutureProviderFamily<QList<SmsTemplate>, qint64> smsTemplatesProvider(
    AutoDispose, [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<QList<SmsTemplate>>> {
        SmsMailingsRepository& repository = ref.read(smsMailingsRepositoryProvider);
        // Both asked at once (tasks start when made), then awaited.
        QCoro::Task<ApiResult<QList<SmsTemplate>>> service = repository.getTemplates(shopId);
        QCoro::Task<ApiResult<QList<SmsTemplate>>> own = repository.listUserTemplates(shopId);
        const ApiResult<QList<SmsTemplate>> serviceTemplates = co_await std::move(service);
        const ApiResult<QList<SmsTemplate>> ownTemplates = co_await std::move(own);
        co_return mergeSmsTemplates(serviceTemplates, ownTemplates);
    });

const FutureProviderFamily<QList<SmsTemplateVariable>, QString> smsTemplateVariablesProvider(
    AutoDispose, [](Ref ref, QString templateType) -> QCoro::Task<ApiResult<QList<SmsTemplateVariable>>> {
        SmsMailingsRepository& repository = ref.read(smsMailingsRepositoryProvider);
        QCoro::Task<ApiResult<QList<SmsTemplateVariable>>> loading = repository.getVariables(templateType);
        ApiResult<QList<SmsTemplateVariable>> variables = co_await std::move(loading);
        if (variables.isFailure()) co_return QList<SmsTemplateVariable>();
        co_return variables.takeData();
    });

void refreshSmsMailings(ProviderContainer& container) {
    container.invalidate(smsStatisticsProvider);
    container.invalidate(smsMailingsPageProvider);
    container.invalidate(smsHistoryPageProvider);
}

void invalidateSmsTemplates(ProviderContainer& container, qint64 shopId) {
    container.invalidate(smsTemplatesProvider(shopId));
}

QCoro::Task<ApiResult<qint64>> sendSmsMailing(ProviderContainer& container, BatchMailingPayload payload,
                                              qint64 shopId) {
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    QCoro::Task<ApiResult<qint64>> sending = repository.sendBatch(std::move(payload), shopId);
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<Unit>> cancelSmsMailing(ProviderContainer& container, qint64 mailingId, qint64 shopId) {
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.cancelMailing(mailingId, shopId);
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<SmsTemplate>> saveSmsTemplate(ProviderContainer& container, SmsTemplateUpsertPayload payload,
                                                    qint64 shopId, std::optional<qint64> templateId) {
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    QCoro::Task<ApiResult<SmsTemplate>> sending = templateId
                                                      ? repository.updateTemplate(std::move(payload), *templateId)
                                                      : repository.createTemplate(std::move(payload), shopId);
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<Unit>> deleteSmsTemplate(ProviderContainer& container, qint64 templateId) {
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.deleteTemplate(templateId);
    co_return co_await std::move(sending);
}

}  // namespace mailings
