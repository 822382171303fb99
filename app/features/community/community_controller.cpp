/*
 * Keeps the community room's unread count current and carries out the community's writes. A build
 * for a signed-in user starts a periodic refresh and queues a first one; each successful answer
 * sets the count and names the realtime channel, whose events trigger further refreshes. Every
 * build takes a new generation number, which late callbacks and answers compare before they touch
 * anything. The writes await the repository, announce a success through reloadCommunity and turn
 * the answer into an outcome for the caller.
 */
#include "features/community/community_controller.h"

#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

#include "shared/models/json_io.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace community {

namespace {

// Null once the notifier is gone. The cast is unchecked, so N must be the notifier's real type.
template <class N>
std::shared_ptr<N> lockAs(const std::weak_ptr<state_detail::NotifierBase>& weak) {
    return std::static_pointer_cast<N>(weak.lock());
}

QCoro::Task<void> ignoreResult(QCoro::Task<ApiResult<Unit>> task) { (void)co_await std::move(task); }

// A value that is not a string is shown as its JSON text, so the number 42 reads "42".
QString fieldErrorText(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

CommunityWriteOutcome communityOutcomeOf(const ApiResult<Unit>& answer) {
    if (answer.isFailure()) return CommunityWriteOutcome{answer.failure()};
    return {};
}

}  // namespace

int CommunityUnreadNotifier::build(Ref ref) {
    const bool signedIn = ref.watch(sessionProvider.select([](const Session& s) { return s.isLoggedIn && s.id > 0; }));
    repository_ = &ref.read(communityRepositoryProvider);
    storage_ = &ref.read(localStorageProvider);
    Clock& clock = ref.container().clock();
    const std::uint64_t generation = ++generation_;
    // The dispose callback drops the subscription, so the key must go too: with the old one kept,
    // listen() would take the same channel for already subscribed and return.
    listenKey_.reset();
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    ref.onDispose([weak, generation] {
        auto self = lockAs<CommunityUnreadNotifier>(weak);
        // Only the build that registered this callback may stop the timer and the subscription;
        // after a newer build they belong to that one.
        if (!self || self->generation_ != generation) return;
        self->timer_.cancel();
        self->subscription_.dispose();
    });
    if (!followSession_.isActive()) {
        // Not from inside the build: listening builds what it listens to.
        ProviderContainer* container = &ref.container();
        // With changes_ as the context object, Qt drops the queued call if the notifier is
        // destroyed first.
        QMetaObject::invokeMethod(
            changes_.get(),
            [weak, container] {
                auto self = lockAs<CommunityUnreadNotifier>(weak);
                // Asked again because several builds can queue this call before the first one
                // runs.
                if (self && !self->followSession_.isActive())
                    self->followSession_ = container->listen(communityUnreadProvider, [](int) {});
            },
            Qt::QueuedConnection);
    }
    if (signedIn) {
        auto tick = [weak] {
            if (auto self = lockAs<CommunityUnreadNotifier>(weak)) spawn(self->refresh());
        };
        timer_ = clock.every(refreshEveryMs, tick);
        // The first count right after this build, at the next turn of the event loop rather than
        // as a timer, which waits for the clock to move.
        QMetaObject::invokeMethod(
            changes_.get(),
            [weak, generation] {
                auto self = lockAs<CommunityUnreadNotifier>(weak);
                // A rebuild before this turn of the loop queues its own first refresh, so the
                // older one is skipped.
                if (self && self->generation_ == generation) spawn(self->refresh());
            },
            Qt::QueuedConnection);
    }
    return 0;
}

bool CommunityUnreadNotifier::mounted() const { return ref().mounted(); }

QCoro::Task<void> CommunityUnreadNotifier::refresh() {
    // Keeps the notifier alive until the coroutine ends, even if its last other owner lets go
    // during the await.
    auto keep = shared_from_this();
    if (busy_ || !mounted() || storage_->token().isEmpty()) co_return;
    busy_ = true;
    const std::uint64_t generation = generation_;
    QCoro::Task<ApiResult<CommunityChatUnread>> request = repository_->unread();
    const ApiResult<CommunityChatUnread> r = co_await std::move(request);
    // Cleared before the checks below: an early return with it still set would block every later
    // refresh.
    busy_ = false;
    // A failure keeps the last count and the subscription. An answer asked for under an earlier
    // build is dropped, so one user's count never shows for the next.
    if (!mounted() || generation != generation_ || r.isFailure()) co_return;
    // The service's 64-bit count is forced into int: -3 becomes 0 and 5000000000 becomes
    // 2147483647.
    setState(inChat_ ? 0 : int(std::clamp<qint64>(r.data().count, 0, INT_MAX)));
    listen(r.data().channel, r.data().event);
}

void CommunityUnreadNotifier::listen(const std::optional<QString>& channel, const std::optional<QString>& event) {
    // An answer that lacks either name leaves the current subscription running.
    if (!channel || !event || !mounted()) return;
    const QString key = *channel + u'|' + *event;
    if (listenKey_ == key) return;
    subscription_.dispose();
    listenKey_ = key;
    const std::shared_ptr<RealtimeService> realtime = ref().read(realtimeServiceProvider);
    if (!realtime) return;
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    auto reload = [weak] {
        auto self = lockAs<CommunityUnreadNotifier>(weak);
        if (!self) return;
        // Signalled before the refresh and whatever becomes of it: refresh() returns at once while
        // another runs, but the open chat still hears of each event.
        emit self->changes_->changed();
        spawn(self->refresh());
    };
    // The same reload serves the event and the channel coming on, which catches up on what was
    // missed before. The payload is ignored, since the count is asked from the service.
    subscription_ = realtime->subscribe(
        *channel, *event, [reload](const Json&) { reload(); }, {}, {}, reload);
}

void CommunityUnreadNotifier::markRead(qint64 messageId) {
    if (!mounted()) return;
    // Zeroed before the request and not restored if it fails; the next successful refresh brings
    // the service's count.
    setState(0);
    if (storage_->token().isEmpty()) return;
    spawn(ignoreResult(repository_->markRead(messageId)));
}

const NotifierProvider<CommunityUnreadNotifier> communityUnreadProvider;

QString communityPlainPreview(const QString& text) {
    static const QRegularExpression markers(u"(\\*\\*|__|~~|`|^#+\\s*)"_s, QRegularExpression::MultilineOption);
    // The lookahead's "\$" is a literal dollar sign, not the end of the text.
    static const QRegularExpression emphasis(u"(^|\\s)[*_](\\S(?:.*?\\S)?)[*_](?=\\s|\\$|[.,!?])"_s);
    static const QRegularExpression breaks(u"\\s*\\n\\s*"_s);
    QString out = text;
    // Doubled markers go first, so the emphasis pattern meets only single ones: "**Hi** _there_
    // friend" becomes "Hi _there_ friend", then "Hi there friend".
    out.remove(markers);
    out.replace(emphasis, u"\\1\\2"_s);
    out.replace(breaks, u" "_s);
    return out.trimmed();
}

void reloadCommunity(ProviderContainer& container, CommunityChange change) {
    if (change == CommunityChange::blocksChanged) {
        // Read first, so the counter is built before it is refreshed.
        (void)container.read(communityUnreadProvider);
        // Spawned, not awaited: a write's outcome does not wait for the new count.
        spawn(container.notifier(communityUnreadProvider).refresh());
    }
}

// The container is used again after the await, so it must outlive the task.
QCoro::Task<CommunityWriteOutcome> blockMember(ProviderContainer& container, qint64 userId) {
    QCoro::Task<ApiResult<Unit>> blocking = container.read(communityRepositoryProvider).block(userId);
    const ApiResult<Unit> answer = co_await std::move(blocking);
    if (answer.isSuccess()) reloadCommunity(container, CommunityChange::blocksChanged);
    co_return communityOutcomeOf(answer);
}

QCoro::Task<CommunityWriteOutcome> unblockMember(ProviderContainer& container, qint64 userId) {
    QCoro::Task<ApiResult<Unit>> unblocking = container.read(communityRepositoryProvider).unblock(userId);
    const ApiResult<Unit> answer = co_await std::move(unblocking);
    if (answer.isSuccess()) reloadCommunity(container, CommunityChange::blocksChanged);
    co_return communityOutcomeOf(answer);
}

QCoro::Task<CommunityProfileSaveOutcome> saveCommunityProfile(ProviderContainer& container, qint64 shopId,
                                                              CommunityProfileDraft draft) {
    QCoro::Task<ApiResult<Unit>> saving =
        container.read(communityRepositoryProvider).save(shopId, std::make_shared<const Json>(draft.toJson()));
    const ApiResult<Unit> answer = co_await std::move(saving);
    // Starts as failed; only the success path below changes the status.
    CommunityProfileSaveOutcome outcome;
    if (answer.isFailure()) {
        outcome.failure = answer.failure();
        outcome.fieldErrors = communityFieldErrors(answer.failure());
        co_return outcome;
    }
    outcome.status = CommunityProfileSaveOutcome::Status::saved;
    reloadCommunity(container, CommunityChange::profileChanged);
    co_return outcome;
}

QCoro::Task<CommunityWriteOutcome> deleteCommunityProfile(ProviderContainer& container, qint64 shopId) {
    QCoro::Task<ApiResult<Unit>> removing = container.read(communityRepositoryProvider).remove(shopId);
    const ApiResult<Unit> answer = co_await std::move(removing);
    if (answer.isSuccess()) reloadCommunity(container, CommunityChange::profileChanged);
    co_return communityOutcomeOf(answer);
}

std::optional<QString> communityFieldErrors(const ApiFailure& failure) {
    // Only a failure with a status code and a JSON object as its body can carry field errors.
    if (!failure.statusCode || !failure.raw || !failure.raw->is_object()) return std::nullopt;
    const auto errors = failure.raw->find("errors");
    if (errors == failure.raw->end() || !errors->is_object()) return std::nullopt;
    QStringList lines;
    for (const auto& [key, value] : errors->items()) {
        // {"name": ["Too short", "Required"], "phone": "Taken"} gives three lines, without the
        // field names. An empty "errors" object gives an empty text, not none.
        if (value.is_array())
            for (const Json& item : value) lines << fieldErrorText(item);
        else
            lines << fieldErrorText(value);
    }
    return lines.join(u'\n');
}

}  // namespace community
