#pragma once
// The video campaign's REST calls; they belong to the signed-in user, so no shop is sent.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/engagement/ugc/data/ugc_models.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiClient;

namespace ugc {

using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

class UgcRepository {
public:
    static constexpr qint64 uploadSendTimeoutMs = 600'000;
    static constexpr qint64 uploadReceiveTimeoutMs = 300'000;

    explicit UgcRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<UgcActiveCampaign>> getActiveCampaign();
    // The video is streamed from disk as "ugc.<extension>"; a file that cannot be opened sends
    // nothing and fails at once.
    QCoro::Task<ApiResult<std::optional<UgcSubmission>>> submitVideo(qint64 templateId, QString templateType,
                                                                     qint64 durationSec, QString filePath,
                                                                     UploadProgress onProgress = {});
    // Only the first page is ever asked for.
    QCoro::Task<ApiResult<UgcSubmissions>> getSubmissions();
    QCoro::Task<ApiResult<std::optional<UgcSubmission>>> submitShareProof(qint64 submissionId, QString platform,
                                                                          QString link);
    QCoro::Task<ApiResult<Unit>> withdrawShowcaseConsent(qint64 submissionId);
    QCoro::Task<ApiResult<UgcShowcase>> getShowcase();
    // The answer's "data" map.
    QCoro::Task<ApiResult<Json>> setUseful(qint64 itemId, bool useful);
    QCoro::Task<ApiResult<Json>> recordView(qint64 itemId);
    QCoro::Task<ApiResult<Unit>> reportShowcaseVideo(qint64 itemId, QString reason);

private:
    ApiClient& api_;
};

// "ugc." and the lower-cased text after the path's last dot; "ugc.mp4" without a dot.
QString uploadFileName(const QString& path);

extern const ServiceProvider<UgcRepository> ugcRepositoryProvider;

}  // namespace ugc
