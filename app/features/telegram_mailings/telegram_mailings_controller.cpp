/*
 * Connects the Telegram mailing screens to the repository. The providers load statistics, pages,
 * templates, clients and details for a shop, and the functions below them carry out the writes.
 * Sending a batch is the careful one: when its outcome is unclear, the first page of mailings is
 * searched for a match, and if that settles nothing, a description of the send is kept.
 * checkUnsettledTelegramMailing later reads that description back and repeats the search. The
 * container is held by reference across the waits, so it has to outlive the returned tasks.
 */
#include "features/telegram_mailings/telegram_mailings_controller.h"

#include "core/network/api_client_provider.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/mailings_common/data/mailing_common.h"
#include "features/sms_mailings/sms_mailings_controller.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

const ServiceProvider<TelegramMailingsRepository> telegramMailingsRepositoryProvider([](Ref ref) {
    return std::make_unique<TelegramMailingsRepository>(ref.read(apiClientProvider));
});

// Watches only the id of the selected shop, so choosing another shop loads the statistics anew.
// Having no shop counts as success with an empty object.
const FutureProvider<Json> telegramStatisticsProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<Json>> {
    const std::optional<qint64> shopId = ref.watch(selectedShopProvider.select(&selectedShopId));
    if (!shopId) co_return Json::object();
    TelegramMailingsRepository& repository = ref.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Json>> loading = repository.getStatistics(*shopId);
    ApiResult<Json> statistics = co_await std::move(loading);
    // A failure also becomes an empty object, so a reader cannot tell it from a shop without
    // statistics and must cope with absent fields.
    if (statistics.isFailure()) co_return Json::object();
    co_return statistics.takeData();
});

// Unlike the statistics, a failure is passed on here, so the page can show it. Each pair of page
// number and shop is loaded on its own.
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
        // A failed load looks the same as a shop without templates: the list is empty and no error
        // reaches the dialog.
        if (templates.isFailure()) co_return QList<TelegramTemplateModel>();
        co_return sortTelegramTemplates(templates.takeData());
    });

// The search text is part of the key, so each new text is a separate request with its own result.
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

// The page provider is invalidated as a family, without a key, so the refresh is not tied to one
// page or shop. The statistics go with it, as a new or cancelled mailing changes both.
void refreshTelegramMailings(ProviderContainer& container) {
    container.invalidate(telegramMailingsPageProvider);
    container.invalidate(telegramStatisticsProvider);
}

namespace {

// What the check needs: the shared lookup, and the template's title the list names.
struct TelegramLookup {
    MailingLookup base;
    std::optional<QString> templateTitle;

    // Tells whether a listed mailing could be the one sent. The shared lookup judges id and
    // creation time first, then the number of messages must equal the number of clients, then the
    // template must agree. For 3 clients and the title "Qarz eslatmasi", a mailing with 4 messages
    // or with another title is turned down. It is a likeness, not proof: the clients themselves
    // are not compared.
    bool mayBe(const TelegramMailing& m) const {
        if (!base.mayBe(m.id, std::nullopt, m.createdAt)) return false;
        if (m.totalMessages != base.clientIds.size()) return false;
        // Without a title to look for, only a mailing without a template fits. Otherwise the Uzbek
        // title is compared, whatever language the screen is in.
        if (!templateTitle) return !m.templateRef;
        return m.templateRef && m.templateRef->titleUz == *templateTitle;
    }
    // Adds the title to the JSON of the shared lookup. The key is left out when there is no title,
    // and fromSent reads its absence the same way.
    QByteArray toSent() const {
        Json o = Json::parse(base.toSent().toStdString());
        if (templateTitle) o["template_title"] = templateTitle->toStdString();
        return QByteArray::fromStdString(o.dump());
    }
    static std::optional<TelegramLookup> fromSent(const QByteArray& sent) {
        const std::optional<MailingLookup> base = MailingLookup::fromSent(sent);
        if (!base) return std::nullopt;
        // Parsed without exceptions: unreadable input gives a discarded value, which contains no
        // keys, so the title just stays empty. A title that is not a string is ignored too.
        const Json o = Json::parse(sent.toStdString(), nullptr, false);
        std::optional<QString> title;
        if (o.contains("template_title") && o["template_title"].is_string())
            title = QString::fromStdString(o["template_title"].get<std::string>());
        return TelegramLookup{*base, title};
    }
};

// The newest mailing of the first page that may be the one looked for; the first page holds
// every mailing made in the minutes since a send.
QCoro::Task<ApiResult<std::optional<TelegramMailing>>> findSentTelegramMailing(TelegramMailingsRepository& repository,
                                                                               qint64 shopId, TelegramLookup lookup) {
    auto listing = repository.listMailings(1, shopId);
    const ApiResult<MailingPage<TelegramMailing>> listed = co_await std::move(listing);
    // A failure means the list could not be read; an empty optional means it was read and held no
    // match. The callers draw different conclusions from the two, so they must stay apart.
    if (listed.isFailure()) co_return listed.failure();
    for (const TelegramMailing& m : listed.data().items)
        if (lookup.mayBe(m)) co_return std::optional<TelegramMailing>(m);
    co_return std::optional<TelegramMailing>();
}

}  // namespace

// Sends the batch through settleWrite, which gets two callables: one that sends and one that looks
// for the mailing in the list. The result says whether the mailing was recorded, and the lists are
// refreshed accordingly.
QCoro::Task<SettledWrite<TelegramMailing>> sendTelegramMailing(ProviderContainer& container, TelegramMailingSend send,
                                                               QString title, std::function<void()> onSettling) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    const qint64 shopId = send.shopId;
    // Built before anything is sent: the time and the ids already listed describe the state before
    // the send, so the new mailing cannot be among those ids.
    const TelegramLookup lookup{
        MailingLookup{send.templateId.value_or(0), send.clientIds, container.clock().now(),
                      listedMailingIds(container, telegramMailingsPageProvider(TelegramMailingsPageKey{1, shopId}))},
        send.templateId ? send.templateTitle : std::nullopt};
    std::function<QCoro::Task<ApiResult<TelegramMailing>>()> sending = [&repository, send] {
        return repository.sendBatch(send.shopId, send.clientIds, send.templateId, send.text, send.scheduledAt);
    };
    FindWritten<TelegramMailing> find = [&repository, shopId, lookup, onSettling] {
        // Tells the caller that the search is starting, for instance to change what the dialog
        // shows. An empty function is allowed and skipped.
        if (onSettling) onSettling();
        return findSentTelegramMailing(repository, shopId, lookup);
    };
    auto settling = settleWrite<TelegramMailing>(std::move(sending), std::move(find));
    SettledWrite<TelegramMailing> settled = co_await std::move(settling);
    if (settled.state == WriteState::unsettled) {
        // Keeps what a later check needs: the shop, the title for the user, the lookup as bytes
        // and the time of the send. This is awaited before the refresh and the return.
        auto keeping = keepUnsettledWrite(container, UnsettledWrite{QString(), telegramMailingFamily, shopId, title,
                                                                    lookup.toSent(), lookup.base.sentAt});
        co_await std::move(keeping);
    }
    // Unsettled too: the mailing may well be there.
    if (settled.recorded() || settled.state == WriteState::unsettled) refreshTelegramMailings(container);
    co_return settled;
}

// Repeats the search for a send whose outcome stayed open. It never sends anything itself, so it
// can be run again without making a second mailing.
QCoro::Task<WriteState> checkUnsettledTelegramMailing(ProviderContainer& container, UnsettledWrite write) {
    const std::optional<TelegramLookup> lookup = TelegramLookup::fromSent(write.sent);
    // Without a readable description there is nothing to compare with, so the write stays open
    // rather than being declared not made.
    if (!lookup) co_return WriteState::unsettled;
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    auto finding = findSentTelegramMailing(repository, write.shopId, *lookup);
    const ApiResult<std::optional<TelegramMailing>> found = co_await std::move(finding);
    // A list that could not be read proves nothing either way; only one that was read and held no
    // match leads to notMade.
    if (found.isFailure()) co_return WriteState::unsettled;
    if (!found.data()) co_return WriteState::notMade;
    refreshTelegramMailings(container);
    co_return WriteState::found;
}

// Returns the service's answer and leaves the lists alone, so refreshing them after a success is
// up to the caller.
QCoro::Task<ApiResult<Unit>> cancelTelegramMailing(ProviderContainer& container, qint64 mailingId, qint64 shopId) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.cancelMailing(mailingId, shopId);
    co_return co_await std::move(sending);
}

// Fetches the text of a template as filled in for one client. Nothing is sent, and a failure is
// handed to the caller unchanged.
QCoro::Task<ApiResult<QString>> previewTelegramTemplate(ProviderContainer& container, qint64 clientId, qint64 shopId,
                                                        qint64 templateId) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<QString>> loading = repository.previewTemplate(clientId, shopId, templateId);
    co_return co_await std::move(loading);
}

// One message to one client, with or without a template. Unlike sendTelegramMailing it makes no
// search after an unclear outcome: the caller gets the plain result.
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

// A separate step from generateTelegramInvite: making an invite does not report it as sent, so the
// caller has to call this once the link has been passed on.
QCoro::Task<ApiResult<Unit>> markTelegramInviteSent(ProviderContainer& container, qint64 clientId, qint64 shopId) {
    TelegramMailingsRepository& repository = container.read(telegramMailingsRepositoryProvider);
    QCoro::Task<ApiResult<Unit>> sending = repository.markInviteSent(clientId, shopId);
    co_return co_await std::move(sending);
}

}  // namespace mailings
