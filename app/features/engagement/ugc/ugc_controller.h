#pragma once
// The signed-in user's video campaign, his videos and the showcase of others' videos, and the
// upload of a new video, which reloads the campaign and the videos whatever became of the tab.
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/engagement/ugc/data/ugc_repository.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

namespace ugc {

extern const FutureProvider<UgcActiveCampaign> ugcCampaignProvider;
extern const FutureProvider<UgcSubmissions> ugcSubmissionsProvider;

class UgcShowcaseController : public AsyncNotifier<UgcShowcase> {
public:
    // Nothing changes before the service answers; a failure's message, or none on success.
    QCoro::Task<std::optional<QString>> toggleUseful(UgcShowcaseItem item);
    // A failure is ignored.
    QCoro::Task<void> recordView(qint64 itemId);

protected:
    QCoro::Task<ApiResult<UgcShowcase>> build(Ref ref) override;

private:
    void apply(qint64 itemId, const Json& data);
};

extern const AsyncNotifierProvider<UgcShowcaseController> ugcShowcaseProvider;

// The seconds sent with an upload: the read duration truncated, else the minimum, brought into
// the campaign's range (a maximum of 0 or less is no limit; a minimum above it wins).
qint64 durationToSend(std::optional<qint64> durationMs, qint64 minSec, qint64 maxSec);

struct UgcUpload {
    enum class Outcome { sent, fileMissing, failed };
    Outcome outcome = Outcome::failed;
    std::optional<ApiFailure> failure;
};

// Uploads the video; on success the campaign and the videos are invalidated. A file gone since
// it was picked sends nothing.
QCoro::Task<UgcUpload> submitUgcVideo(ProviderContainer& container, qint64 templateId, QString templateType,
                                      qint64 durationSec, QString filePath, UploadProgress onProgress);

}  // namespace ugc
