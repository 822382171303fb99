#pragma once
// The user's social tasks and his proofs of them, and the send of a proof, which reloads both
// lists whatever became of the dialog that asked.
#include "core/state/provider.h"
#include "features/engagement/social_tasks/data/social_task_repository.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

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

// A task that another screen offers for proof at once (a banner's action).
struct TaskProofOffer {
    qint64 taskId = 0;
    QString title;
    std::optional<QString> description;
    std::optional<QString> targetUrl;
    std::optional<QString> howToVideoUrl;
    double rewardAmount = 0;
};
// The proof dialog over context, without the name field; true once the proof was accepted.
QCoro::Task<bool> offerTaskProof(QWidget* context, ProviderContainer& container, TaskProofOffer offer);

}  // namespace socialtasks
