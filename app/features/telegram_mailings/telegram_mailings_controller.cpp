#include "features/telegram_mailings/telegram_mailings_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

const ServiceProvider<TelegramMailingsRepository> telegramMailingsRepositoryProvider([](Ref ref) {
    return std::make_unique<TelegramMailingsRepository>(ref.read(apiClientProvider));
});

const FutureProvider<Json> telegramStatisticsProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Json>> {
    const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
    if (!shopId) co_return Json::object();
    TelegramMailingsRepository& repository = ref.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Json>> loading = repository.getStatistics(*shopId);
    ApiResult<Json> statistics = co_await std::move(loading);
    if (statistics.isFailure()) co_return Json::object();
    co_return statistics.takeData();
});

const FutureProviderFamily<MailingPage<TelegramMailing>, TelegramMailingsPageKey> telegramMailingsPageProvider(
    AutoDispose, [](Ref ref, TelegramMailingsPageKey key) -> QCoro::Task<ApiResult<MailingPage<TelegramMailing>>> {
        TelegramMailingsRepository& repository = ref.read(telegramMailingsRepositoryProvider);
        QCoro::Task<ApiResult<MailingPage<TelegramMailing>>> loading = repository.listMailings(key.page, key.shopId);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<QList<TelegramTemplateModel>, qint64> telegramTemplatesProvider(
    AutoDispose, [](Ref ref, qint64 shopId) -> QCoro::Task<ApiResult<QList<TelegramTemplateModel>>> {
        TelegramMailingsRepository& repository = ref.read(telegramMailingsRepositoryProvider);
        QCoro::Task<ApiResult<QList<TelegramTemplateModel>>> loading = repository.listTemplates(shopId);
        ApiResult<QList<TelegramTemplateModel>> templates = co_await std::move(loading);
        if (templates.isFailure()) co_return QList<TelegramTemplateModel>();
        co_return sortTelegramTemplates(templates.takeData());
    });

const FutureProviderFamily<QList<EligibleClient>, TelegramEligibleClientsKey> telegramEligibleClientsProvider(
    AutoDispose, [](Ref ref, TelegramEligibleClientsKey key) -> QCoro::Task<ApiResult<QList<EligibleClient>>> {
        TelegramMailingsRepository& repository = ref.read(telegramMailingsRepositoryProvider);
        QCoro::Task<ApiResult<QList<EligibleClient>>> loading = repository.listEligibleClients(key.search, key.shopId);
        co_return co_await std::move(loading);
    });

const FutureProviderFamily<Json, TelegramMailingDetailKey> telegramMailingDetailProvider(
    AutoDispose, [](Ref ref, TelegramMailingDetailKey key) -> QCoro::Task<ApiResult<Json>> {
        TelegramMailingsRepository& repository = ref.read(telegramMailingsRepositoryProvider);
        QCoro::Task<ApiResult<Json>> loading = repository.showMailing(key.mailingId, key.shopId);
        co_return co_await std::move(loading);
    });

void refreshTelegramMailings(ProviderContainer& container) {
    container.invalidate(telegramMailingsPageProvider);
    container.invalidate(telegramStatisticsProvider);
}

QCoro::Task<ApiResult<TelegramMailing>> sendTelegramMailing(ProviderContainer& container, qint64 shopId,
                                                            QList<qint64> clientIds, std::optional<qint64> templateId,
                                                            std::optional<QString> text,
                                                            std::optional<QDateTime> scheduledAt) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<TelegramMailing>> sending =
        repository.sendBatch(shopId, std::move(clientIds), templateId, std::move(text), std::move(scheduledAt));
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<Unit>> cancelTelegramMailing(ProviderContainer& container, qint64 mailingId, qint64 shopId) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.cancelMailing(mailingId, shopId);
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<QString>> previewTelegramTemplate(ProviderContainer& container, qint64 clientId, qint64 shopId,
                                                        qint64 templateId) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<QString>> loading = repository.previewTemplate(clientId, shopId, templateId);
    co_return co_await std::move(loading);
}

QCoro::Task<ApiResult<Unit>> sendTelegramToClient(ProviderContainer& container, qint64 clientId, qint64 shopId,
                                                  std::optional<qint64> templateId, QString text) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.sendToClient(clientId, shopId, templateId, std::move(text));
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<TelegramInvite>> generateTelegramInvite(ProviderContainer& container, qint64 clientId,
                                                              qint64 shopId) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<TelegramInvite>> sending = repository.generateInvite(clientId, shopId);
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<Unit>> markTelegramInviteSent(ProviderContainer& container, qint64 clientId, qint64 shopId) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.markInviteSent(clientId, shopId);
    co_return co_await std::move(sending);
}

}  // namespace mailings
