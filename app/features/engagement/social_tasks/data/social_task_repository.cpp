/*
 * Sends the social task requests through the shared API client. Each method pairs a lambda that
 * makes the request with the model reader for its answer, and awaits both through api_.call.
 * Sending a proof has a step before that: the images are checked, then the form is built from
 * them.
 */
#include "features/engagement/social_tasks/data/social_task_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/uploads/upload_repository.h"
#include "features/engagement/common/engagement_utils.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace socialtasks {

namespace {
// Goes by the file name's ending alone, in either case: "Photo.JPG" gives image/jpeg, and an
// unlisted ending gives the general binary type.
QByteArray imageType(const QString& name) {
    const QString lower = name.toLower();
    if (lower.endsWith(u".png")) return "image/png";
    if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg")) return "image/jpeg";
    if (lower.endsWith(u".webp")) return "image/webp";
    return "application/octet-stream";
}
}  // namespace

QCoro::Task<ApiResult<SocialTasks>> SocialTaskRepository::getTasks() {
    auto call = [](RequestClient& c) { return c.get(u"api/mobile/social-tasks"_s); };
    co_return co_await api_.call(call, &socialTasksFromJson);
}

QCoro::Task<ApiResult<SocialTaskSubmissions>> SocialTaskRepository::getMySubmissions() {
    const Query params{{u"page"_s, u"1"_s}};
    auto call = [params](RequestClient& c) { return c.get(u"api/mobile/social-tasks/submissions"_s, params); };
    co_return co_await api_.call(call, &submissionsFromJson);
}

// The arguments are taken by value so that the coroutine owns them for as long as it is suspended.
QCoro::Task<ApiResult<std::optional<SocialTaskSubmission>>> SocialTaskRepository::submit(qint64 taskId,
                                                                                         std::optional<QString> handle,
                                                                                         QString note,
                                                                                         QStringList imagePaths) {
    // All the images are checked before the form is begun, so one unreadable file ends the call
    // with its failure and no request is made.
    for (const QString& path : imagePaths)
        if (auto failure = unreadableFileFailure(path)) co_return *failure;
    MultipartForm form;
    if (!note.isEmpty()) form.add(u"note"_s, note);
    if (handle && !handle->isEmpty()) form.add(u"handle"_s, *handle);
    for (const QString& path : imagePaths) {
        const QString name = engagement::fileNameOf(path);
        form.addFilePath(u"proofs[]"_s, path, name, imageType(name));
    }
    const QString path = u"api/mobile/social-tasks/"_s + QString::number(taskId) + u"/submissions"_s;
    // The lambda holds its own form and passes it on unchanged, so running it again would send the
    // same parts.
    auto call = [form, path](RequestClient& c) { return c.post(path, form); };
    co_return co_await api_.call(call, &submitAnswerFromJson);
}

const ServiceProvider<SocialTaskRepository> socialTaskRepositoryProvider([](Ref ref) {
    return std::make_unique<SocialTaskRepository>(ref.read(apiClientProvider));
});

}  // namespace socialtasks
