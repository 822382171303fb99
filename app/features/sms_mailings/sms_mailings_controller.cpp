/*
 * Connects the SMS mailing screens to the repository: providers load and cache what is read, and
 * free functions carry out the writes. Reads go through the container, keyed by shop, page,
 * status, mailing or template type, and are loaded again once invalidated. Sending is the one
 * write with a second path: when its answer is lost, the mailing is looked for among the latest
 * ones, and if that fails too it is stored for a later check. That check uses the same search, so
 * both reach their verdict in the same way.
 */
#include "features/sms_mailings/sms_mailings_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/time/clock.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace mailings {

const ServiceProvider<SmsMailingsRepository> smsMailingsRepositoryProvider([](Ref ref) {
    return std::make_unique<SmsMailingsRepository>(ref.read(apiClientProvider));
});

const FutureProvider<SmsMailingStatistics> smsStatisticsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<SmsMailingStatistics>> {
        // Only the selected id is watched, so other changes to the shop's state do not load the
        // statistics again.
        const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
        // Without a shop this is a success with zeros, and no request is made.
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

// The status is part of the key, so each filter has pages of its own, and no status is a different
// key from an empty one.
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
    // Static, because the references below may be bound to it; that way neither list is copied
    // just to be looked at.
    static const QList<SmsTemplate> none;
    const QList<SmsTemplate>& service = mailingTemplates.isSuccess() ? mailingTemplates.data() : none;
    const QList<SmsTemplate>& own = ownTemplates.isSuccess() ? ownTemplates.data() : none;
    if (service.isEmpty() && own.isEmpty()) {
        if (mailingTemplates.isFailure()) return mailingTemplates.failure();
        if (ownTemplates.isFailure()) return ownTemplates.failure();
        // Both lists were read and are empty, which is a valid answer and not a failure.
        return QList<SmsTemplate>();
    }
    // A later own template with a known id takes its value but keeps the first place.
    QList<SmsTemplate> merged;
    // Maps an id to its index in merged. The indexes stay right because merged only grows at its
    // end. With own ids 1, 2, 1 the third entry overwrites index 0, and the order stays 1, 2.
    QHash<qint64, qsizetype> placeOf;
    for (const SmsTemplate& t : own) {
        if (const auto it = placeOf.constFind(t.id); it != placeOf.constEnd()) {
            merged[*it] = t;
        } else {
            placeOf.insert(t.id, merged.size());
            merged.append(t);
        }
    }
    // Here the first entry wins, unlike above: after own ids 1 and 2, service ids 2, 5, 5 add only
    // the first 5.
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
        // Neither result is checked here: one failed list must not hide the other, and the merge
        // decides when a failure counts.
        const ApiResult<QList<SmsTemplate>> serviceTemplates = co_await std::move(service);
        const ApiResult<QList<SmsTemplate>> ownTemplates = co_await std::move(own);
        co_return mergeSmsTemplates(serviceTemplates, ownTemplates);
    });

const FutureProviderFamily<QList<SmsTemplateVariable>, QString> smsTemplateVariablesProvider(
    AutoDispose, [](Ref ref, QString templateType) -> QCoro::Task<ApiResult<QList<SmsTemplateVariable>>> {
        SmsMailingsRepository& repository = ref.read(smsMailingsRepositoryProvider);
        QCoro::Task<ApiResult<QList<SmsTemplateVariable>>> loading = repository.getVariables(templateType);
        ApiResult<QList<SmsTemplateVariable>> variables = co_await std::move(loading);
        // A failure is given as an empty success, so a listener cannot tell it from a type that
        // has no variables.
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

namespace {

// The newest of the first page's mailings that is the one looked for; the first page holds every
// mailing made in the minutes since a send.
QCoro::Task<ApiResult<std::optional<qint64>>> findSentSmsMailing(SmsMailingsRepository& repository, qint64 shopId,
                                                                 MailingLookup lookup) {
    auto listing = repository.getMailings(1, shopId);
    const ApiResult<MailingPage<SmsMailing>> listed = co_await std::move(listing);
    // A failure is passed on and not reported as "not found": an unread list says nothing about
    // whether the mailing exists.
    if (listed.isFailure()) co_return listed.failure();
    // The listing does not carry the recipients, so each candidate costs one more request, and the
    // search ends at the first match.
    for (const qint64 id : lookup.candidates(listed.data().items)) {
        auto reading = repository.getMailing(id, shopId);
        const ApiResult<SmsMailingDetail> detail = co_await std::move(reading);
        // The unread mailing may be the very one looked for; skipping it could end in a wrong "not
        // found".
        if (detail.isFailure()) co_return detail.failure();
        QList<std::optional<qint64>> named;
        for (const SmsMailingJob& job : detail.data().jobs) named << job.clientId;
        if (lookup.sameRecipients(named)) co_return std::optional<qint64>(id);
    }
    // A success without an id: everything was read and no candidate matched.
    co_return std::optional<qint64>();
}

}  // namespace

QCoro::Task<SettledWrite<qint64>> sendSmsMailing(ProviderContainer& container, BatchMailingPayload payload,
                                                 qint64 shopId, QString title, std::function<void()> onSettling) {
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    // Taken before the send. The listed ids and the time must describe the state without the new
    // mailing, or it could pass for one that was already there.
    const MailingLookup lookup{payload.templateId, payload.clientIds, container.clock().now(),
                               listedMailingIds(container, smsMailingsPageProvider(SmsMailingsPageKey{1, shopId}))};
    // The payload is captured by copy, since the lookup and this call both need it; the repository
    // is only referred to and must outlive the send.
    std::function<QCoro::Task<ApiResult<qint64>>()> send = [&repository, payload, shopId] {
        return repository.sendBatch(payload, shopId);
    };
    FindWritten<qint64> find = [&repository, shopId, lookup, onSettling] {
        // Runs only if the search is needed, so the screen hears of the check just when an answer
        // was lost.
        if (onSettling) onSettling();
        return findSentSmsMailing(repository, shopId, lookup);
    };
    auto settling = settleWrite<qint64>(std::move(send), std::move(find));
    SettledWrite<qint64> settled = co_await std::move(settling);
    if (settled.state == WriteState::unsettled) {
        // toSent() gives the lookup in the form that checkUnsettledSmsMailing reads back with
        // fromSent(). Storing is awaited, so the caller learns of the unsettled state only after
        // that step has finished.
        UnsettledWrite write{QString(), smsMailingFamily, shopId, title, lookup.toSent(), lookup.sentAt};
        auto keeping = keepUnsettledWrite(container, std::move(write));
        co_await std::move(keeping);
    }
    // Unsettled too: the mailing may well be there.
    if (settled.recorded() || settled.state == WriteState::unsettled) refreshSmsMailings(container);
    co_return settled;
}

QCoro::Task<WriteState> checkUnsettledSmsMailing(ProviderContainer& container, UnsettledWrite write) {
    const std::optional<MailingLookup> lookup = MailingLookup::fromSent(write.sent);
    // Without a readable lookup nothing can be compared. Answering notMade would invite a second
    // paid send, so the state stays open, as it does when the search fails.
    if (!lookup) co_return WriteState::unsettled;
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    auto finding = findSentSmsMailing(repository, write.shopId, *lookup);
    const ApiResult<std::optional<qint64>> found = co_await std::move(finding);
    if (found.isFailure()) co_return WriteState::unsettled;
    if (!found.data()) co_return WriteState::notMade;
    // Only a found mailing changes what the lists should show. The stored write is not removed
    // here; the caller gets just the state.
    refreshSmsMailings(container);
    co_return WriteState::found;
}

QCoro::Task<ApiResult<Unit>> cancelSmsMailing(ProviderContainer& container, qint64 mailingId, qint64 shopId) {
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.cancelMailing(mailingId, shopId);
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<SmsTemplate>> saveSmsTemplate(ProviderContainer& container, SmsTemplateUpsertPayload payload,
                                                    qint64 shopId, std::optional<qint64> templateId) {
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    // With an id the template itself is addressed and the shop is not used; without one the shop
    // receives a new template. Only one branch runs, so the payload is moved once.
    QCoro::Task<ApiResult<SmsTemplate>> sending = templateId
                                                      ? repository.updateTemplate(std::move(payload), *templateId)
                                                      : repository.createTemplate(std::move(payload), shopId);
    co_return co_await std::move(sending);
}

QCoro::Task<ApiResult<Unit>> deleteSmsTemplate(ProviderContainer& container, qint64 templateId) {
    SmsMailingsRepository& repository = container.read(smsMailingsRepositoryProvider);
    // No shop id is known here, so the template list cannot be invalidated; the caller does that
    // with invalidateSmsTemplates.
    QCoro::Task<ApiResult<Unit>> sending = repository.deleteTemplate(templateId);
    co_return co_await std::move(sending);
}

}  // namespace mailings
