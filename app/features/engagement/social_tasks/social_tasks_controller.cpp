/*
 * Loads the user's tasks and proofs through the repository and sends new proofs. Both lists depend
 * on the signed-in user's id, and an accepted proof invalidates both, so whoever watches them gets
 * fresh data without asking.
 */
#include "features/engagement/social_tasks/social_tasks_controller.h"

#include "core/session/session.h"
#include "core/state/container.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace socialtasks {

namespace {
// Selecting the id alone keeps other changes of the session from reloading the lists.
qint64 userIdOf(const Session& s) { return s.id; }
}  // namespace

const FutureProvider<SocialTasks> socialTasksProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<SocialTasks>> {
    (void)ref.watch(sessionProvider.select(&userIdOf));
    SocialTaskRepository& repository = ref.read(socialTaskRepositoryProvider);
    ApiResult<SocialTasks> result = co_await repository.getTasks();
    if (result.isFailure()) co_return result;
    SocialTasks tasks = result.takeData();
    // The sort has to be stable: tasks with equal sortOrder keep the order in which the service
    // sent them.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const SocialTask& a, const SocialTask& b) { return a.sortOrder < b.sortOrder; });
    co_return tasks;
});

const FutureProvider<SocialTaskSubmissions> socialTaskSubmissionsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<SocialTaskSubmissions>> {
        (void)ref.watch(sessionProvider.select(&userIdOf));
        SocialTaskRepository& repository = ref.read(socialTaskRepositoryProvider);
        co_return co_await repository.getMySubmissions();
    });

QString normalizedHandle(const QString& typed) {
    QString name = typed.trimmed();
    while (name.startsWith(u'@')) name.remove(0, 1);
    // The second trim handles a space after the sign: "@ john" becomes " john", then "john", and
    // leaves as "@john".
    name = name.trimmed();
    return name.isEmpty() ? QString() : u'@' + name;
}

QCoro::Task<ApiResult<std::optional<SocialTaskSubmission>>> submitProof(ProviderContainer& container, qint64 taskId,
                                                                        std::optional<QString> handle, QString note,
                                                                        QStringList imagePaths) {
    SocialTaskRepository& repository = container.read(socialTaskRepositoryProvider);
    auto sent = repository.submit(taskId, std::move(handle), std::move(note), std::move(imagePaths));
    ApiResult<std::optional<SocialTaskSubmission>> result = co_await std::move(sent);
    if (result.isSuccess()) {
        // Only an accepted proof gets here; after a failure both lists keep what they hold.
        container.invalidate(socialTasksProvider);
        container.invalidate(socialTaskSubmissionsProvider);
    }
    co_return result;
}

}  // namespace socialtasks
