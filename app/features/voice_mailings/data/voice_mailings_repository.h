#pragma once
// The REST calls of voice mailings, one coroutine per endpoint, all under the shop's
// "voice-mailings" path.
#include "core/network/api_result.h"
#include "features/voice_mailings/data/voice_models.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace mailings {

inline constexpr int voiceMailingsPerPage = 20;

class VoiceMailingsRepository {
public:
    explicit VoiceMailingsRepository(ApiClient& api) : api_(api) {}

    // The new mailing's id; 0 when the answer names none (still a success).
    QCoro::Task<ApiResult<qint64>> sendBatch(BatchVoiceMailingPayload payload, qint64 shopId);
    // Every single call; status only when given.
    QCoro::Task<ApiResult<MailingPage<VoiceCall>>> getHistory(int page, qint64 shopId, std::optional<QString> status);
    QCoro::Task<ApiResult<MailingPage<VoiceMailing>>> getMailings(int page, qint64 shopId);
    QCoro::Task<ApiResult<VoiceMailingStatistics>> getStatistics(qint64 shopId);
    QCoro::Task<ApiResult<VoiceMailingDetail>> getMailing(qint64 mailingId, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> cancelMailing(qint64 mailingId, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> cancelCall(qint64 callId, qint64 shopId);
    QCoro::Task<ApiResult<QList<VoiceTemplate>>> getTemplates(qint64 shopId);
    QCoro::Task<ApiResult<VoiceTemplate>> createTemplate(VoiceTemplateUpsertPayload payload, qint64 shopId);
    QCoro::Task<ApiResult<VoiceTemplate>> updateTemplate(VoiceTemplateUpsertPayload payload, qint64 shopId,
                                                         qint64 templateId);
    QCoro::Task<ApiResult<Unit>> deleteTemplate(qint64 shopId, qint64 templateId);
    // The template's text as the service renders it; empty when it sends none.
    QCoro::Task<ApiResult<QString>> previewTemplate(QString languageCode, qint64 shopId, qint64 templateId);
    // The address of the text spoken in the template's voice; empty when the service sends none.
    QCoro::Task<ApiResult<QString>> generateTemplateAudio(QString languageCode, qint64 shopId, QString text);
    // The address of the text spoken (in the given voice); an answer without one fails.
    QCoro::Task<ApiResult<QString>> generateAudioPreview(QString languageCode, qint64 shopId, QString text,
                                                         std::optional<QString> voiceId);
    QCoro::Task<ApiResult<VoiceSpeechSettingsBundle>> getSpeechSettings(qint64 shopId);
    // The settings as the service stored them.
    QCoro::Task<ApiResult<VoiceSpeechSettings>> updateSpeechSettings(VoiceSpeechSettings settings, qint64 shopId);

private:
    ApiClient& api_;
};

}  // namespace mailings
