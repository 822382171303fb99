#pragma once
// The REST calls of Telegram mailings, one coroutine per endpoint, every path under the shop:
// mailings (send, list, one, statistics, cancel), templates and their preview for one client,
// the clients connected to the bot, a single message, and the client-bot invitation.
#include "core/network/api_result.h"
#include "features/telegram_mailings/data/telegram_models.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace mailings {

inline constexpr int telegramMailingsPerPage = 20;

// The planned time as the service reads it for Telegram: local time without a zone,
// "2025-03-01T14:30:00.000".
QString telegramScheduleText(const QDateTime& at);

class TelegramMailingsRepository {
public:
    explicit TelegramMailingsRepository(ApiClient& api) : api_(api) {}

    // The body holds "client_ids", then "template_id", "text" (not empty) and "scheduled_at"
    // when given.
    QCoro::Task<ApiResult<TelegramMailing>> sendBatch(qint64 shopId, QList<qint64> clientIds,
                                                      std::optional<qint64> templateId, std::optional<QString> text,
                                                      std::optional<QDateTime> scheduledAt);
    QCoro::Task<ApiResult<MailingPage<TelegramMailing>>> listMailings(int page, qint64 shopId);
    // The object under "data", as it came.
    QCoro::Task<ApiResult<Json>> showMailing(qint64 mailingId, qint64 shopId);
    QCoro::Task<ApiResult<Json>> getStatistics(qint64 shopId);
    QCoro::Task<ApiResult<Unit>> cancelMailing(qint64 mailingId, qint64 shopId);
    QCoro::Task<ApiResult<QList<TelegramTemplateModel>>> listTemplates(qint64 shopId);
    // The template filled for the client by the service; empty when the answer has no text.
    QCoro::Task<ApiResult<QString>> previewTemplate(qint64 clientId, qint64 shopId, qint64 templateId);
    // "search" only when the trimmed text is not empty.
    QCoro::Task<ApiResult<QList<EligibleClient>>> listEligibleClients(QString search, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> sendToClient(qint64 clientId, qint64 shopId, std::optional<qint64> templateId,
                                              QString text);
    QCoro::Task<ApiResult<TelegramInvite>> generateInvite(qint64 clientId, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> markInviteSent(qint64 clientId, qint64 shopId);

private:
    ApiClient& api_;
};

}  // namespace mailings
