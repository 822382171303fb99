#pragma once
// The social tasks' REST calls; they belong to the signed-in user, so no shop is sent.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/engagement/social_tasks/data/social_task_models.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

namespace socialtasks {

class SocialTaskRepository {
public:
    explicit SocialTaskRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<SocialTasks>> getTasks();
    // Only the first page is ever asked for.
    QCoro::Task<ApiResult<SocialTaskSubmissions>> getMySubmissions();
    // "note" and "handle" only when not empty, then one "proofs[]" part per image in order,
    // streamed from disk. An answer without a numeric id is a success without a submission.
    QCoro::Task<ApiResult<std::optional<SocialTaskSubmission>>> submit(qint64 taskId, std::optional<QString> handle,
                                                                       QString note, QStringList imagePaths);

private:
    ApiClient& api_;
};

extern const ServiceProvider<SocialTaskRepository> socialTaskRepositoryProvider;

}  // namespace socialtasks
