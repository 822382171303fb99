#pragma once
// The REST calls of SMS mailings: one coroutine per endpoint. The first six speak of one shop
// in their path; own templates are created and listed by shop, changed and deleted by id.
#include "core/network/api_result.h"
#include "features/sms_mailings/data/sms_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace mailings {

inline constexpr int smsMailingsPerPage = 20;

class SmsMailingsRepository {
public:
    explicit SmsMailingsRepository(ApiClient& api) : api_(api) {}

    // The new mailing's id; an answer without one fails.
    QCoro::Task<ApiResult<qint64>> sendBatch(BatchMailingPayload payload, qint64 shopId);
    // Every SMS of the shop ("source" "all"); status only when given.
    QCoro::Task<ApiResult<MailingPage<SmsMailingJob>>> getHistory(int page, qint64 shopId,
                                                                  std::optional<QString> status);
    QCoro::Task<ApiResult<MailingPage<SmsMailing>>> getMailings(int page, qint64 shopId);
    QCoro::Task<ApiResult<SmsMailingStatistics>> getStatistics(qint64 shopId);
    QCoro::Task<ApiResult<SmsMailingDetail>> getMailing(qint64 mailingId, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> cancelMailing(qint64 mailingId, qint64 shopId);
    // The service's templates for mailings.
    QCoro::Task<ApiResult<QList<SmsTemplate>>> getTemplates(qint64 shopId);
    // The shop's own templates.
    QCoro::Task<ApiResult<QList<SmsTemplate>>> listUserTemplates(qint64 shopId);
    QCoro::Task<ApiResult<SmsTemplate>> createTemplate(SmsTemplateUpsertPayload payload, qint64 shopId);
    QCoro::Task<ApiResult<SmsTemplate>> updateTemplate(SmsTemplateUpsertPayload payload, qint64 templateId);
    QCoro::Task<ApiResult<Unit>> deleteTemplate(qint64 templateId);
    QCoro::Task<ApiResult<QList<SmsTemplateVariable>>> getVariables(QString templateType);

private:
    ApiClient& api_;
};

}  // namespace mailings
