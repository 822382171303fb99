#pragma once
// The state of Telegram mailings: the selected shop's statistics, pages of mailings, one
// mailing, the shop's templates in the order offered and the clients connected to the bot; the
// writes; and what a screen reloads after a mailing was sent or cancelled.
#include "core/network/settled_write.h"
#include "core/state/provider.h"
#include "core/storage/unsettled_writes.h"
#include "features/telegram_mailings/data/telegram_mailings_repository.h"

#include <QtCore/QHashFunctions>

class ProviderContainer;

namespace mailings {

extern const ServiceProvider<TelegramMailingsRepository> telegramMailingsRepositoryProvider;

// The selected shop's counters as the service sent them; empty without a shop and after a
// failure (never an error).
extern const FutureProvider<Json> telegramStatisticsProvider;

struct TelegramMailingsPageKey {
    int page = 1;
    qint64 shopId = 0;
    bool operator==(const TelegramMailingsPageKey&) const = default;
};
inline size_t qHash(const TelegramMailingsPageKey& k, size_t seed = 0) { return qHashMulti(seed, k.page, k.shopId); }
extern const FutureProviderFamily<MailingPage<TelegramMailing>, TelegramMailingsPageKey> telegramMailingsPageProvider;

// Keyed by shop: in the order of sortTelegramTemplates; empty after a failure.
extern const FutureProviderFamily<QList<TelegramTemplateModel>, qint64> telegramTemplatesProvider;

struct TelegramEligibleClientsKey {
    QString search;
    qint64 shopId = 0;
    bool operator==(const TelegramEligibleClientsKey&) const = default;
};
inline size_t qHash(const TelegramEligibleClientsKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.search, k.shopId);
}
extern const FutureProviderFamily<QList<EligibleClient>, TelegramEligibleClientsKey> telegramEligibleClientsProvider;

struct TelegramMailingDetailKey {
    qint64 mailingId = 0;
    qint64 shopId = 0;
    bool operator==(const TelegramMailingDetailKey&) const = default;
};
inline size_t qHash(const TelegramMailingDetailKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.mailingId, k.shopId);
}
// The "data" object of the answer, as it came.
extern const FutureProviderFamily<Json, TelegramMailingDetailKey> telegramMailingDetailProvider;

// After a mailing was sent or cancelled, and the page's refresh: the statistics and every page
// of every shop.
void refreshTelegramMailings(ProviderContainer& container);

// The writes and the one-off reads of the dialogs. Each gives the service's answer; the screen
// that asked reloads only while it is still shown.
struct TelegramMailingSend {
    qint64 shopId = 0;
    QList<qint64> clientIds;
    std::optional<qint64> templateId;
    // The chosen template's Uzbek title, which the list names it by; none for an own text.
    std::optional<QString> templateTitle;
    std::optional<QString> text;
    std::optional<QDateTime> scheduledAt;
};
inline const QString telegramMailingFamily = QStringLiteral("telegram_mailing");
// Sent once. A lost answer is settled against the first page of the list (made since the send,
// not listed before it, as many messages as recipients, the same template or none); onSettling
// runs as that check starts. The lists are reloaded when it was made, found or not settled;
// unsettled, it is kept under telegramMailingFamily, titled title, for the page's band.
QCoro::Task<SettledWrite<TelegramMailing>> sendTelegramMailing(ProviderContainer& container, TelegramMailingSend send,
                                                               QString title = {},
                                                               std::function<void()> onSettling = {});
// The band's check of a kept mailing: found, notMade or still unsettled.
QCoro::Task<WriteState> checkUnsettledTelegramMailing(ProviderContainer& container, UnsettledWrite write);
QCoro::Task<ApiResult<Unit>> cancelTelegramMailing(ProviderContainer& container, qint64 mailingId, qint64 shopId);
QCoro::Task<ApiResult<QString>> previewTelegramTemplate(ProviderContainer& container, qint64 clientId, qint64 shopId,
                                                        qint64 templateId);
QCoro::Task<ApiResult<Unit>> sendTelegramToClient(ProviderContainer& container, qint64 clientId, qint64 shopId,
                                                  std::optional<qint64> templateId, QString text);
QCoro::Task<ApiResult<TelegramInvite>> generateTelegramInvite(ProviderContainer& container, qint64 clientId,
                                                              qint64 shopId);
QCoro::Task<ApiResult<Unit>> markTelegramInviteSent(ProviderContainer& container, qint64 clientId, qint64 shopId);

}  // namespace mailings
