#pragma once
// The user's social tasks and his proofs of them, and the send of a proof, which reloads both
// lists whatever became of the dialog that asked.
#include "core/state/provider.h"
#include "features/engagement/social_tasks/data/social_task_repository.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

namespace socialtasks {

// By sort order, ascending; tasks of one order keep the service's order.
extern const FutureProvider<SocialTasks> socialTasksProvider;
// As the service sent them.
extern const FutureProvider<SocialTaskSubmissions> socialTaskSubmissionsProvider;

// Trimmed, leading "@" signs dropped, then exactly one "@" in front; empty when nothing is left.
QString normalizedHandle(const QString& typed);

// Sends a proof; on success both lists are invalidated.
QCoro::Task<ApiResult<std::optional<SocialTaskSubmission>>> submitProof(ProviderContainer& container, qint64 taskId,
                                                                        std::optional<QString> handle, QString note,
                                                                        QStringList imagePaths);

}  // namespace socialtasks
