/*
 * Turns the campaign's actions into HTTP requests and their answers into model values. Each method
 * wraps one request in a lambda and passes it to the API client together with a reader, which
 * decides how strictly the answer is taken. The lambdas hold copies of path, query, body or form,
 * so they do not depend on the caller's variables. The video upload is the one multipart request
 * and has its own time limits.
 */
#include "features/engagement/ugc/data/ugc_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/uploads/upload_repository.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace ugc {

namespace {
// The tail brings its own slash: id 8 with "/share-proof" gives
// "api/mobile/ugc/submissions/8/share-proof".
QString submissionPath(qint64 id, const char* tail) {
    return u"api/mobile/ugc/submissions/"_s + QString::number(id) + QString::fromLatin1(tail);
}
QString showcasePath(qint64 id, const char* tail) {
    return u"api/mobile/ugc/showcase/"_s + QString::number(id) + QString::fromLatin1(tail);
}
// Expects the extension in lower case and without its dot, as uploadFileName leaves it; an ending
// not listed here is sent as plain bytes.
QByteArray videoType(const QString& extension) {
    if (extension == u"mov") return "video/quicktime";
    if (extension == u"m4v") return "video/x-m4v";
    if (extension == u"mp4") return "video/mp4";
    return "application/octet-stream";
}
// Reader for calls whose answer body is of no interest: it accepts whatever JSON arrives.
Unit nothing(const Json&) { return {}; }
}  // namespace

QString uploadFileName(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return u"ugc."_s + (dot < 0 ? u"mp4"_s : path.mid(dot + 1).toLower());
}

QCoro::Task<ApiResult<UgcActiveCampaign>> UgcRepository::getActiveCampaign() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/ugc/active-campaign"_s); };
    co_return co_await api_.call(call, &UgcActiveCampaign::fromJson);
}

// The strings are taken by value because a coroutine can outlive the caller's own; a reference
// could dangle after the first suspension.
QCoro::Task<ApiResult<std::optional<UgcSubmission>>> UgcRepository::submitVideo(qint64 templateId, QString templateType,
                                                                                qint64 durationSec, QString filePath,
                                                                                UploadProgress onProgress) {
    if (auto failure = unreadableFileFailure(filePath)) co_return *failure;
    const QString name = uploadFileName(filePath);
    MultipartForm form;
    form.add(u"ugc_campaign_template_id"_s, QString::number(templateId));
    form.add(u"template_type"_s, templateType);
    form.add(u"duration_sec"_s, QString::number(durationSec));
    // Both flags are fixed, not parameters, so a caller states both simply by calling this method.
    form.add(u"consent_to_showcase"_s, u"1"_s);
    form.add(u"is_18_plus"_s, u"1"_s);
    // mid(4) skips the "ugc." prefix: "ugc.mov" gives "mov" and so video/quicktime. A prefix of
    // another length needs another offset here.
    form.addFilePath(u"video"_s, filePath, name, videoType(name.mid(4)));
    // No retry, since a repeated POST could create a second submission and would send the whole
    // video again. The limits are 10 minutes for sending and 5 for the answer.
    RequestOptions options{
        .retry = false, .receiveTimeoutMs = uploadReceiveTimeoutMs, .sendTimeoutMs = uploadSendTimeoutMs};
    options.onSendProgress = std::move(onProgress);
    auto call = [form, options](RequestClient& c) {
        return c.post(u"api/mobile/ugc/submissions"_s, form, {}, options);
    };
    // An answer whose "data" is no map counts as success without a submission, so callers must
    // check the optional.
    co_return co_await api_.call(call, &singleOf);
}

QCoro::Task<ApiResult<UgcSubmissions>> UgcRepository::getSubmissions() {
    const Query params{{u"page"_s, u"1"_s}};
    auto call = [params](RequestClient& c) { return c.get(u"api/mobile/ugc/submissions"_s, params); };
    co_return co_await api_.call(call, &submissionsFromJson);
}

QCoro::Task<ApiResult<std::optional<UgcSubmission>>> UgcRepository::submitShareProof(qint64 submissionId,
                                                                                     QString platform, QString link) {
    // toStdString gives UTF-8, the encoding JSON text needs.
    const Json body{{"share_platform", platform.toStdString()}, {"share_proof_link", link.toStdString()}};
    const QString path = submissionPath(submissionId, "/share-proof");
    auto call = [body, path](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &singleOf);
}

QCoro::Task<ApiResult<Unit>> UgcRepository::withdrawShowcaseConsent(qint64 submissionId) {
    const QString path = submissionPath(submissionId, "/showcase-consent");
    auto call = [path](RequestClient& c) { return c.del(path); };
    // The body is ignored, so an answer such as {"message":"ok"} without "data" is still a
    // success.
    co_return co_await api_.call(call, &nothing);
}

QCoro::Task<ApiResult<UgcShowcase>> UgcRepository::getShowcase() {
    // Asks for at most 30 items and no further page.
    const Query params{{u"page"_s, u"1"_s}, {u"limit"_s, u"30"_s}};
    auto call = [params](RequestClient& c) { return c.get(u"api/mobile/ugc/showcase"_s, params); };
    co_return co_await api_.call(call, &showcaseFromJson);
}

// Sends the wanted state, not a toggle. The map returned can go to
// UgcShowcaseItem::withEngagement, which keeps the old value for keys it lacks.
QCoro::Task<ApiResult<Json>> UgcRepository::setUseful(qint64 itemId, bool useful) {
    const Json body{{"is_useful", useful}};
    const QString path = showcasePath(itemId, "/useful");
    auto call = [body, path](RequestClient& c) { return c.put(path, body); };
    co_return co_await api_.call(call, &dataMapOf);
}

QCoro::Task<ApiResult<Json>> UgcRepository::recordView(qint64 itemId) {
    // The seconds are a constant; nothing is measured here.
    const Json body{{"watched_seconds", 3}};
    const QString path = showcasePath(itemId, "/view");
    auto call = [body, path](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &dataMapOf);
}

QCoro::Task<ApiResult<Unit>> UgcRepository::reportShowcaseVideo(qint64 itemId, QString reason) {
    const Json body{{"reason", reason.toStdString()}};
    const QString path = showcasePath(itemId, "/report");
    auto call = [body, path](RequestClient& c) { return c.post(path, body); };
    co_return co_await api_.call(call, &nothing);
}

// The repository keeps a reference to the client read here, so the client must outlive it.
const ServiceProvider<UgcRepository> ugcRepositoryProvider([](Ref ref) {
    return std::make_unique<UgcRepository>(ref.read(apiClientProvider));
});

}  // namespace ugc
