/*
 * Turns each voice mailing operation into one HTTP request under the shop's "voice-mailings" path
 * and its answer into a typed result. Every method follows the same course: build the path and any
 * query or body, wrap the request in a callback, and let api_ run it with a function that reads
 * the answer. The small readers at the top cope with absent fields, mostly by giving an empty
 * text. The repository keeps no copy of what it fetched or changed, so a caller that needs the new
 * state has to ask again.
 */
#include "features/voice_mailings/data/voice_mailings_repository.h"

#include "core/network/api_client.h"
#include "features/sms_mailings/sms_mailings_controller.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
// Every path below starts here, so the shop and channel part is written once; rest must bring its
// own leading slash.
QString voiceBase(qint64 shopId, QStringView rest) { return mailingChannelPath(shopId, u"voice-mailings", rest); }
const Json& voiceAnswerField(const Json& body, std::string_view key) {
    // The function returns a reference, so the null value given for a missing key has to outlive
    // the call. A found value lives inside body and is valid only as long as body is.
    static const Json absent;
    if (!body.is_object()) return absent;
    const auto it = body.find(std::string(key));
    return it == body.end() ? absent : *it;
}
MailingPage<VoiceCall> voiceCallsPage(const Json& body) {
    return MailingPage<VoiceCall>::parse(body, "voice_calls", &VoiceCall::fromJson);
}
MailingPage<VoiceMailing> voiceMailingsPage(const Json& body) {
    return MailingPage<VoiceMailing>::parse(body, "voice_call_actions", &VoiceMailing::fromJson);
}
// An answer without a preview text still counts as a success, with an empty text.
QString voicePreviewText(const Json& body) {
    return textField(voiceAnswerField(body, "preview"), "text").value_or(QString());
}
QString voiceTemplateAudioUrl(const Json& body) { return textField(body, "audio_url").value_or(QString()); }
// "url" stands in only for a missing or null "audio_url"; an empty one is no address.
QString voicePreviewAudioUrl(const Json& body) {
    // With "audio_url" null and "url" "x" the result is "x"; with "audio_url" empty it stays
    // empty, which generateAudioPreview then turns into a failure.
    if (!voiceAnswerField(body, "audio_url").is_null()) return textField(body, "audio_url").value_or(QString());
    return textField(body, "url").value_or(QString());
}
VoiceSpeechSettings voiceStoredSettings(const Json& body) {
    return VoiceSpeechSettings::fromJson(voiceAnswerField(body, "speech_settings"));
}
}  // namespace

// Parameters are taken by value here and below because a coroutine keeps its own copies across
// co_await, while a reference could outlive the caller's object.
QCoro::Task<ApiResult<qint64>> VoiceMailingsRepository::sendBatch(BatchVoiceMailingPayload payload, qint64 shopId) {
    const QString path = voiceBase(shopId, u"/call-batch");
    const Json body = payload.toJson();
    // The callback owns copies of the path and the body, so it does not depend on this method's
    // locals whenever it is run.
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<qint64> result = co_await api_.call(call, &voiceSentMailingId);
    co_return result;
}

QCoro::Task<ApiResult<MailingPage<VoiceCall>>> VoiceMailingsRepository::getHistory(int page, qint64 shopId,
                                                                                   std::optional<QString> status) {
    // Single calls sit directly under the base path and mailings under "/actions"; the two kinds
    // of id are not interchangeable.
    const QString path = voiceBase(shopId, u"/");
    const Query query = mailingPageQuery(page, voiceMailingsPerPage, std::move(status));
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    // The reader works on nothing but the body it is given. Keep it so, as callOffThread may run
    // it away from the calling thread.
    ApiResult<MailingPage<VoiceCall>> result = co_await api_.callOffThread(call, &voiceCallsPage);
    co_return result;
}

QCoro::Task<ApiResult<MailingPage<VoiceMailing>>> VoiceMailingsRepository::getMailings(int page, qint64 shopId) {
    const QString path = voiceBase(shopId, u"/actions");
    const Query query = mailingPageQuery(page, voiceMailingsPerPage);
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<MailingPage<VoiceMailing>> result = co_await api_.callOffThread(call, &voiceMailingsPage);
    co_return result;
}

QCoro::Task<ApiResult<VoiceMailingStatistics>> VoiceMailingsRepository::getStatistics(qint64 shopId) {
    const QString path = voiceBase(shopId, u"/statistics");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<VoiceMailingStatistics> result = co_await api_.call(call, &VoiceMailingStatistics::fromAnswer);
    co_return result;
}

QCoro::Task<ApiResult<VoiceMailingDetail>> VoiceMailingsRepository::getMailing(qint64 mailingId, qint64 shopId) {
    // For mailing 12 the last part is "/actions/12". The joined text is a temporary, which is fine
    // because voiceBase only views it during the call and returns a string of its own.
    const QString path = voiceBase(shopId, u"/actions/"_s + QString::number(mailingId));
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<VoiceMailingDetail> result = co_await api_.call(call, &VoiceMailingDetail::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> VoiceMailingsRepository::cancelMailing(qint64 mailingId, qint64 shopId) {
    const QString path = voiceBase(shopId, u"/actions/"_s + QString::number(mailingId) + u"/cancel"_s);
    auto call = [path](RequestClient& c) { return c.post(path); };
    // The answer's content is dropped, so the caller learns only whether the request succeeded,
    // not the mailing's new state.
    ApiResult<Unit> result = co_await api_.call(call, &mailingIgnoredAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> VoiceMailingsRepository::cancelCall(qint64 callId, qint64 shopId) {
    // This stops one call, at "/12/cancel" for call 12, where cancelMailing posts to
    // "/actions/12/cancel" for a whole mailing.
    const QString path = voiceBase(shopId, u"/"_s + QString::number(callId) + u"/cancel"_s);
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Unit> result = co_await api_.call(call, &mailingIgnoredAnswer);
    co_return result;
}

QCoro::Task<ApiResult<QList<VoiceTemplate>>> VoiceMailingsRepository::getTemplates(qint64 shopId) {
    const QString path = voiceBase(shopId, u"/templates");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<VoiceTemplate>> result = co_await api_.callOffThread(call, &voiceTemplatesFromJson);
    co_return result;
}

QCoro::Task<ApiResult<VoiceTemplate>> VoiceMailingsRepository::createTemplate(VoiceTemplateUpsertPayload payload,
                                                                              qint64 shopId) {
    const QString path = voiceBase(shopId, u"/templates");
    const Json body = payload.toJson();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<VoiceTemplate> result = co_await api_.call(call, &voiceTemplateFromAnswer);
    co_return result;
}

QCoro::Task<ApiResult<VoiceTemplate>> VoiceMailingsRepository::updateTemplate(VoiceTemplateUpsertPayload payload,
                                                                              qint64 shopId, qint64 templateId) {
    // The template is named by the path alone; the body is built from the same payload type as for
    // a new one, and PUT in place of POST marks the change.
    const QString path = voiceBase(shopId, u"/templates/"_s + QString::number(templateId));
    const Json body = payload.toJson();
    auto call = [path, body](RequestClient& c) { return c.put(path, body); };
    ApiResult<VoiceTemplate> result = co_await api_.call(call, &voiceTemplateFromAnswer);
    co_return result;
}

// The shop's id comes first in the template methods but last in those for mailings and calls. Both
// ids are qint64, so a swapped pair compiles and addresses something else.
QCoro::Task<ApiResult<Unit>> VoiceMailingsRepository::deleteTemplate(qint64 shopId, qint64 templateId) {
    const QString path = voiceBase(shopId, u"/templates/"_s + QString::number(templateId));
    auto call = [path](RequestClient& c) { return c.del(path); };
    ApiResult<Unit> result = co_await api_.call(call, &mailingIgnoredAnswer);
    co_return result;
}

QCoro::Task<ApiResult<QString>> VoiceMailingsRepository::previewTemplate(QString languageCode, qint64 shopId,
                                                                         qint64 templateId) {
    const QString path = voiceBase(shopId, u"/templates/"_s + QString::number(templateId) + u"/preview"_s);
    // The nested braces make an object with one key, such as {"lang": "uz"}. toStdString gives
    // UTF-8, the encoding JSON text needs.
    const Json body{{"lang", languageCode.toStdString()}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<QString> result = co_await api_.call(call, &voicePreviewText);
    co_return result;
}

QCoro::Task<ApiResult<QString>> VoiceMailingsRepository::generateTemplateAudio(QString languageCode, qint64 shopId,
                                                                               QString text) {
    const QString path = voiceBase(shopId, u"/templates/generate-audio");
    const Json body{{"text", text.toStdString()}, {"lang", languageCode.toStdString()}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    // Only "audio_url" is read here, and a missing one comes back as a successful empty text, so
    // the caller has to check for that.
    ApiResult<QString> result = co_await api_.call(call, &voiceTemplateAudioUrl);
    co_return result;
}

QCoro::Task<ApiResult<QString>> VoiceMailingsRepository::generateAudioPreview(QString languageCode, qint64 shopId,
                                                                              QString text,
                                                                              std::optional<QString> voiceId) {
    const QString path = voiceBase(shopId, u"/templates/generate-audio");
    // The path is the same as in generateTemplateAudio but the body is not: the language goes
    // under "language" here and under "lang" there.
    Json body{{"text", text.toStdString()}, {"language", languageCode.toStdString()}};
    // Without a chosen voice the key is left out altogether and not sent as null.
    if (voiceId) body["voice_id"] = voiceId->toStdString();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<QString> result = co_await api_.call(call, &voicePreviewAudioUrl);
    // A success without an address would leave nothing to play, so it is reported as a failure; a
    // successful result therefore always holds a non-empty address. Success is tested first
    // because only then is there data to look at.
    if (result.isSuccess() && result.data().isEmpty()) co_return ApiFailure::unknownFailure();
    co_return result;
}

QCoro::Task<ApiResult<VoiceSpeechSettingsBundle>> VoiceMailingsRepository::getSpeechSettings(qint64 shopId) {
    const QString path = voiceBase(shopId, u"/speech-settings");
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<VoiceSpeechSettingsBundle> result = co_await api_.call(call, &VoiceSpeechSettingsBundle::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<VoiceSpeechSettings>> VoiceMailingsRepository::updateSpeechSettings(VoiceSpeechSettings settings,
                                                                                          qint64 shopId) {
    const QString path = voiceBase(shopId, u"/speech-settings");
    // The settings are wrapped under "speech_settings", the same key voiceStoredSettings reads
    // them back from.
    const Json body{{"speech_settings", settings.toJson()}};
    auto call = [path, body](RequestClient& c) { return c.put(path, body); };
    // The result is what the service says it stored, not the settings passed in, so a caller
    // should go on with the returned ones.
    ApiResult<VoiceSpeechSettings> result = co_await api_.call(call, &voiceStoredSettings);
    co_return result;
}

}  // namespace mailings
