/*
 * Loads the signed-in user's campaign, videos and showcase through the repository, and changes
 * them after the service has answered. The three loads watch the session's user id, so another
 * user means a fresh load. Marks and views go out first, and the counters in the answer are then
 * merged into the loaded showcase. An upload holds no showcase state; it works on the container it
 * is given and, once accepted, invalidates the campaign and the videos so that both are loaded
 * again.
 */
#include "features/engagement/ugc/ugc_controller.h"

#include "core/session/session.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

#include <QtCore/QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ugc {

namespace {
qint64 userIdOf(const Session& s) { return s.id; }
// Stands in when the campaign sets no maximum, yet still caps: a clip of 2'000'000'000 ms is
// 2'000'000 s and goes out as 1'048'576.
constexpr qint64 noUpperLimitSec = 1'048'576;
}  // namespace

const FutureProvider<UgcActiveCampaign> ugcCampaignProvider(AutoDispose,
                                                            [](Ref ref) -> QCoro::Task<ApiResult<UgcActiveCampaign>> {
                                                                (void)ref.watch(sessionProvider.select(&userIdOf));
                                                                UgcRepository& repository =
                                                                    ref.read(ugcRepositoryProvider);
                                                                co_return co_await repository.getActiveCampaign();
                                                            });

const FutureProvider<UgcSubmissions> ugcSubmissionsProvider(AutoDispose,
                                                            [](Ref ref) -> QCoro::Task<ApiResult<UgcSubmissions>> {
                                                                (void)ref.watch(sessionProvider.select(&userIdOf));
                                                                UgcRepository& repository =
                                                                    ref.read(ugcRepositoryProvider);
                                                                co_return co_await repository.getSubmissions();
                                                            });

const AsyncNotifierProvider<UgcShowcaseController> ugcShowcaseProvider(AutoDispose);

QCoro::Task<ApiResult<UgcShowcase>> UgcShowcaseController::build(Ref ref) {
    (void)ref.watch(sessionProvider.select(&userIdOf));
    UgcRepository& repository = ref.read(ugcRepositoryProvider);
    co_return co_await repository.getShowcase();
}

// The mark sent is the opposite of the one in the item passed in, not of the one now in the state,
// so the caller must pass the item as currently shown.
QCoro::Task<std::optional<QString>> UgcShowcaseController::toggleUseful(UgcShowcaseItem item) {
    // Taken before the wait and asked after it: an answer for a state that is no longer current is
    // not applied, though the caller still gets none, as for any success.
    const StateGuard guard = this->guard();
    UgcRepository& repository = ref().read(ugcRepositoryProvider);
    ApiResult<Json> answer = co_await repository.setUseful(item.id, !item.isUseful);
    if (answer.isFailure()) co_return answer.failure().message;
    if (guard.current()) apply(item.id, answer.data());
    co_return std::nullopt;
}

QCoro::Task<void> UgcShowcaseController::recordView(qint64 itemId) {
    const StateGuard guard = this->guard();
    UgcRepository& repository = ref().read(ugcRepositoryProvider);
    ApiResult<Json> answer = co_await repository.recordView(itemId);
    if (answer.isSuccess() && guard.current()) apply(itemId, answer.data());
}

// Works on a copy and publishes it once at the end, so an exception halfway through leaves the
// shown list whole. Every item with the id is updated, duplicates included.
void UgcShowcaseController::apply(qint64 itemId, const Json& data) {
    const AsyncValue<UgcShowcase> now = state();
    if (!now.hasValue()) return;
    UgcShowcase next = now.value();
    try {
        for (UgcShowcaseItem& item : next)
            if (item.id == itemId) item = item.withEngagement(data);
    } catch (const std::exception&) {
        return;  // a counter of the wrong type changes nothing on screen
    }
    setData(std::move(next));
}

qint64 durationToSend(std::optional<qint64> durationMs, qint64 minSec, qint64 maxSec) {
    const qint64 upper = maxSec <= 0 ? noUpperLimitSec : maxSec;
    const qint64 seconds = durationMs ? *durationMs / 1000 : minSec;
    // The minimum is applied last and so wins: 40 s with a range of 70 to 60 gives min(40, 60) =
    // 40, then max(70, 40) = 70.
    return std::max(minSec, std::min(seconds, upper));
}

QCoro::Task<UgcUpload> submitUgcVideo(ProviderContainer& container, qint64 templateId, QString templateType,
                                      qint64 durationSec, QString filePath, UploadProgress onProgress) {
    // Opened only as a check; the file closes again with this statement, before the repository
    // gets the path.
    if (QFile file(filePath); !file.open(QIODevice::ReadOnly)) co_return UgcUpload{UgcUpload::Outcome::fileMissing, {}};
    UgcRepository& repository = container.read(ugcRepositoryProvider);
    auto sent = repository.submitVideo(templateId, std::move(templateType), durationSec, std::move(filePath),
                                       std::move(onProgress));
    ApiResult<std::optional<UgcSubmission>> result = co_await std::move(sent);
    if (result.isFailure()) co_return UgcUpload{UgcUpload::Outcome::failed, result.failure()};
    // The container is used after the wait, so it must outlive the task. A refused upload has
    // returned above and reloads nothing.
    container.invalidate(ugcCampaignProvider);
    container.invalidate(ugcSubmissionsProvider);
    co_return UgcUpload{UgcUpload::Outcome::sent, {}};
}

}  // namespace ugc
