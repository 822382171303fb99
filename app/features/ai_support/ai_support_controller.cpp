/*
 * Keeps the assistant chat and its unread counter in step with the service, and holds the open
 * state of the assistant panel. In the chat, a timer, the realtime channel or ask() leads to
 * refresh(), then load(), then aiMergeHistory(), which joins the service's messages with the local
 * turns. While a question is being sent, loaded messages are set aside in deferred_ and merged by
 * endPending() once the answer is in. Both notifiers outlive their requests and timers only by
 * chance, so callbacks hold weak pointers and coroutines hold a shared one. The chat also numbers
 * its builds and drops results that belong to an earlier build.
 */
#include "features/ai_support/ai_support_controller.h"

#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <climits>
#include <vector>

using namespace Qt::StringLiterals;

namespace ai_support {

namespace {

// The chat and the unread counter subscribe to the same event name.
QString changedEvent() { return u"ai-support.messages.changed"_s; }

// The cast is unchecked, so N must be the type of the notifier the pointer was taken from. The
// result is null once that notifier is gone.
template <class N>
std::shared_ptr<N> lockAs(const std::weak_ptr<state_detail::NotifierBase>& weak) {
    return std::static_pointer_cast<N>(weak.lock());
}

// Turns the mark-read call into a void task for spawn(); its outcome, a failure included, is
// dropped.
QCoro::Task<void> ignoreResult(QCoro::Task<ApiResult<qint64>> task) { (void)co_await std::move(task); }

// Compares pointers, not contents: a message equal in text but held in another object stays as it
// is.
void replaceIn(QList<ChatMessagePtr>& list, const ChatMessagePtr& old, const ChatMessagePtr& next) {
    for (ChatMessagePtr& m : list)
        if (m == old) m = next;
}

}  // namespace

// Decides whether callers slow down their requests. A missing status counts as 0, so a failure of
// another kind with status 503 is a server that is down, and one with 404 is not.
bool aiIsServerDown(const ApiFailure& f) {
    return f.kind == ApiFailureKind::server || f.kind == ApiFailureKind::network || f.kind == ApiFailureKind::timeout ||
           f.statusCode.value_or(0) >= 500;
}

// Works in three steps: index all messages by id, pair each local turn with its service copies,
// then list the result. Each incoming message must have an id, since it is read unchecked. The
// turns are changed in place, and those fully paired are removed from the caller's list.
AiMergeResult aiMergeHistory(const QList<ChatMessagePtr>& shown, QList<AiLocalTurnPtr>& turns,
                             const QList<ChatMessagePtr>& incoming, std::optional<qint64> awaitedId) {
    AiMergeResult out;
    QHash<qint64, ChatMessagePtr> mapped;
    mapped.reserve(shown.size() + incoming.size());
    for (const ChatMessagePtr& m : shown)
        if (m->id) mapped.insert(*m->id, m);
    for (const ChatMessagePtr& m : incoming) {
        const ChatMessagePtr e = mapped.value(*m->id);
        // The service's version wins for every field copied here. The image path and attachment
        // name are then carried over from the message already shown under that id.
        auto n = std::make_shared<ChatMessage>();
        n->id = m->id;
        n->ratingToken = m->ratingToken;
        n->createdAt = m->createdAt;
        n->isFallback = m->isFallback;
        n->role = m->role;
        n->content = m->content;
        n->actions = m->actions;
        n->charges = m->charges;
        if (e) {
            n->imagePath = e->imagePath;
            n->attachmentName = e->attachmentName;
        }
        mapped.insert(*m->id, std::move(n));
    }
    // The hash has no order, so the sorted ids serve both the searches below and the final order.
    // They stay valid because later inserts only replace values under ids already present.
    std::vector<qint64> ids(mapped.keyBegin(), mapped.keyEnd());
    std::sort(ids.begin(), ids.end());
    // An id taken by one turn is closed to the others. If the same question was asked twice after
    // anchor 40 and the service holds it as 41 and 43, the first turn takes 41 and the second 43.
    QSet<qint64> claimed;
    for (const AiLocalTurnPtr& t : turns)
        if (t->user->id) claimed.insert(*t->user->id);
    QSet<const ChatMessage*> replaced;

    for (const AiLocalTurnPtr& t : turns) {
        std::optional<qint64> uid = t->user->id;
        if (!uid && t->anchorId) {
            // The search starts strictly above the anchor, the highest id known when the question
            // was asked, so an identical older question is never taken for this one.
            for (auto it = std::upper_bound(ids.begin(), ids.end(), *t->anchorId); it != ids.end(); ++it) {
                const ChatMessagePtr& c = mapped[*it];
                if (!claimed.contains(*it) && c->role == ChatRole::user && c->content == t->user->content) {
                    uid = *it;
                    break;
                }
            }
        }
        // Without a service copy the turn stays in the list and is tried again at the next merge.
        if (!uid || !mapped.contains(*uid)) continue;
        claimed.insert(*uid);
        // A second copy is made to carry the turn's own image and attachment name. The turn and
        // the map then share this one object, so the list shows the same pointer the turn holds.
        auto paired = std::make_shared<ChatMessage>(*mapped.value(*uid));
        paired->imagePath = t->user->imagePath;
        if (t->user->attachmentName) paired->attachmentName = t->user->attachmentName;
        // Must come before the turn takes the new object: it is the old local message that has to
        // be left out of the result.
        replaced.insert(t->user.get());
        t->user = paired;
        mapped.insert(*uid, paired);

        // A reply with no id yet is looked for after the question, passing over operator messages.
        // With question 41, operator 42 and assistant 43 the reply is 43; if 42 were another user
        // question, the search would stop with no reply.
        std::optional<qint64> rid = t->reply ? t->reply->id : std::nullopt;
        if (!rid) {
            for (auto it = std::upper_bound(ids.begin(), ids.end(), *uid); it != ids.end(); ++it) {
                const ChatRole role = mapped.value(*it)->role;
                if (role == ChatRole::operator_) continue;
                if (role == ChatRole::assistant) rid = *it;
                break;
            }
        }
        if (!rid || !mapped.contains(*rid)) continue;
        if (t->reply) replaced.insert(t->reply.get());
        t->reply = mapped.value(*rid);
        // A turn reports its completion once, even if later merges meet it again. When several
        // turns complete in one merge, the last one is reported.
        if (!t->completed) {
            t->completed = true;
            out.completion = AiSupportCompletion{t->reply->ratingToken, t->user->id, t->seq};
        }
    }

    // Messages with ids come first in id order. Local ones without an id follow in the order
    // shown, except those that a service copy has replaced.
    out.messages.reserve(qsizetype(ids.size()) + shown.size());
    for (qint64 id : ids) out.messages.push_back(mapped.value(id));
    for (const ChatMessagePtr& m : shown)
        if (!m->id && !replaced.contains(m.get())) out.messages.push_back(m);
    turns.removeIf([](const AiLocalTurnPtr& t) { return t->user->id && t->reply && t->reply->id; });
    // An operator's message counts as an answer too; only its id has to be above the awaited
    // question's.
    if (awaitedId)
        for (const ChatMessagePtr& m : out.messages)
            if (m->role != ChatRole::user && m->id && *m->id > *awaitedId) {
                out.answeredAwaited = true;
                break;
            }
    return out;
}

// ---- chat ----

AiSupportState AiSupportNotifier::build(Ref ref) {
    (void)ref.watch(sessionProvider.select(&Session::id));
    realtime_ = ref.watch(realtimeServiceProvider);
    repository_ = &ref.read(aiSupportRepositoryProvider);
    storage_ = &ref.read(localStorageProvider);
    clock_ = &ref.container().clock();
    // Marks everything started by this build. Later callbacks and coroutines compare their copy
    // with the member and stop when a newer build has begun.
    const std::uint64_t generation = ++generation_;
    lastCompletion.reset();
    lastId_ = 0;
    historyLoaded_ = false;
    inflight_.reset();
    deferred_.reset();
    pendingTurn_.reset();
    channel_.reset();
    subscription_.dispose();
    turns_.clear();
    backoffAttempt_ = 0;
    startPoll();
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    ref.onDispose([weak, generation] {
        auto self = lockAs<AiSupportNotifier>(weak);
        // Acts only while its own build is the latest, so it can't cancel the timers or the
        // subscription of a newer one.
        if (!self || self->generation_ != generation) return;
        self->poll_.cancel();
        self->backoff_.cancel();
        self->firstLoad_.cancel();
        self->subscription_.dispose();
    });
    // The first load is put off through the clock because load() reads the state that build() has
    // yet to return.
    firstLoad_ = clock_->after(0, [weak, generation] {
        auto self = lockAs<AiSupportNotifier>(weak);
        if (self && self->generation_ == generation) spawn(self->refresh());
    });
    return {};
}

// Asked after an await, before touching state: the notifier may have been unmounted or rebuilt
// meanwhile.
bool AiSupportNotifier::current(std::uint64_t generation) const { return ref().mounted() && generation_ == generation; }

// Cancels the backoff as well, so the steady poll and the backoff timer don't run side by side.
void AiSupportNotifier::startPoll() {
    backoff_.cancel();
    poll_.cancel();
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    poll_ = clock_->every(pollMs, [weak] {
        if (auto self = lockAs<AiSupportNotifier>(weak)) spawn(self->refresh());
    });
}

// Replaces the poll with a single delayed try that doubles with each failure: the base delay, then
// 2, 4 and 8 times it, up to backoffMaxMs. The exponent stops at 10 to keep the shift bounded
// however long the outage lasts.
void AiSupportNotifier::scheduleBackoff() {
    poll_.cancel();
    backoff_.cancel();
    const int n = std::min(backoffAttempt_, 10);
    const qint64 delay = std::min(backoffBaseMs << n, backoffMaxMs);
    ++backoffAttempt_;
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    backoff_ = clock_->after(delay, [weak] {
        if (auto self = lockAs<AiSupportNotifier>(weak)) spawn(self->refresh());
    });
}

// Lets one load run at a time. A caller that comes while one is waiting for its answer waits for
// the same result instead of sending a second request.
QCoro::Task<void> AiSupportNotifier::refresh() {
    auto keep = shared_from_this();
    if (inflight_) {
        const ResultPromise running = *inflight_;
        co_await running;
        co_return;
    }
    const ResultPromise mine;
    inflight_ = mine;
    QCoro::Task<void> loading = load();
    co_await std::move(loading);
    // Clears only its own promise: load() has usually cleared it already, and a newer refresh or
    // build may have changed the member since.
    if (inflight_ && *inflight_ == mine) inflight_.reset();
    // Completed on the way out even when load() dropped its result, or those waiting above would
    // never resume.
    mine.complete(true);
}

QCoro::Task<void> AiSupportNotifier::load() {
    if (!ref().mounted()) co_return;
    const std::uint64_t generation = generation_;
    AiSupportState loading = state();
    loading.isLoadingHistory = true;
    setState(std::move(loading));
    // Once a message id has been seen, only the part after it is asked for; before that the
    // request carries no id.
    const std::optional<qint64> after = lastId_ >= 1 ? std::optional<qint64>(lastId_) : std::nullopt;
    QCoro::Task<ApiResult<AiSupportHistory>> request = repository_->messages(after);
    ApiResult<AiSupportHistory> result = co_await std::move(request);
    if (!current(generation)) co_return;
    // The answer is in, so a refresh from here on has to send a new request rather than wait for
    // this one.
    inflight_.reset();

    if (result.isFailure()) {
        // The messages shown are kept on a failure. Only a server that is down switches to the
        // backoff; other failures leave the timers alone.
        const bool down = aiIsServerDown(result.failure());
        AiSupportState s = state();
        s.isLoadingHistory = false;
        s.historyFailed = true;
        s.serviceDown = down;
        setState(std::move(s));
        if (down) scheduleBackoff();
        co_return;
    }
    const AiSupportHistory h = result.takeData();
    historyLoaded_ = true;
    // A poll that is already running is left to its rhythm; it is restarted only after a backoff
    // or when it was cancelled.
    if (backoffAttempt_ > 0 || !poll_.active()) {
        backoffAttempt_ = 0;
        startPoll();
    }
    AiSupportState s = state();
    s.isLoadingHistory = false;
    s.historyFailed = false;
    s.serviceDown = false;
    s.channel = h.channel;
    if (h.capabilities) s.capabilities = *h.capabilities;
    listen(h.channel);
    // Without a channel the answer is not this user's chat: its messages are not used.
    if (!h.channel) {
        setState(std::move(s));
        co_return;
    }
    // Moves forward even for messages that are set aside below. Later requests start after this
    // id, so deferred_ has to keep them until they are merged.
    for (const ChatMessagePtr& m : h.messages) lastId_ = std::max(lastId_, m->id.value_or(0));
    if (h.hasAwaitingReplyTo && !pendingTurn_) adoptAwaiting(h, s);
    if (!pendingTurn_) {
        // Stored first because merge() starts from the current state.
        setState(std::move(s));
        merge(h);
        co_return;
    }
    // A question is in flight: only a human operator's messages show now.
    QSet<qint64> known;
    // Polls and pushes may bring the same operator message again, so ids already shown are
    // skipped.
    for (const ChatMessagePtr& m : s.messages)
        if (m->id) known.insert(*m->id);
    for (const ChatMessagePtr& m : h.messages)
        if (m->role == ChatRole::operator_ && !known.contains(*m->id)) {
            s.messages.push_back(m);
            known.insert(*m->id);
        }
    // Adds to what earlier loads set aside during the same question. Operator messages already
    // shown are in here as well, which does no harm since the merge goes by id.
    AiSupportHistory next;
    next.channel = h.channel;
    if (deferred_) next.messages = deferred_->messages;
    next.messages += h.messages;
    deferred_ = std::move(next);
    setState(std::move(s));
}

// Does nothing without a channel or when it is the one already taken. With no realtime service the
// channel is still remembered, and the timers alone bring new messages.
void AiSupportNotifier::listen(const std::optional<QString>& channel) {
    if (!channel || channel == channel_ || !ref().mounted()) return;
    channel_ = channel;
    if (!realtime_) {
        subscription_.dispose();
        return;
    }
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    const std::uint64_t generation = generation_;
    auto reload = [weak, generation] {
        auto self = lockAs<AiSupportNotifier>(weak);
        if (self && self->generation_ == generation) spawn(self->refresh());
    };
    // Refreshing once subscribed catches what was sent between the load and the subscription.
    // The new channel is taken before the old one is let go: the old one was the connection's
    // last listener, and letting it go first would close the connection under the new one.
    RealtimeSubscription next = realtime_->subscribe(
        *channel, changedEvent(), [reload](const Json&) { reload(); }, {}, {}, reload);
    subscription_ = std::move(next);
}

// Takes over the question the service says it is still answering; an empty value clears the wait.
// The same id keeps its start time, so repeated loads don't restart the wait.
void AiSupportNotifier::adoptAwaiting(const AiSupportHistory& h, AiSupportState& s) {
    if (!h.awaitingReplyTo) {
        s.awaitingReply.reset();
        return;
    }
    const qint64 id = *h.awaitingReplyTo;
    if (s.awaitingReply && s.awaitingReply->userMessageId == id) return;
    const QDateTime now = clock_->now();
    QDateTime since = now;
    auto find = [id](const QList<ChatMessagePtr>& list) -> ChatMessagePtr {
        for (const ChatMessagePtr& m : list)
            if (m->id == id) return m;
        return nullptr;
    };
    ChatMessagePtr m = find(h.messages);
    if (!m) m = find(s.messages);
    // The message's own time is used unless it lies ahead of the local clock. At 10:00, a question
    // of 09:58 has waited since 09:58, while one stamped 10:03 counts from 10:00.
    if (m && m->createdAt && *m->createdAt <= now) since = *m->createdAt;
    s.awaitingReply = AiSupportAwaitingReply{id, since};
}

// Also run by endPending() on what was set aside. lastCompletion changes only when this merge
// completed a turn.
void AiSupportNotifier::merge(const AiSupportHistory& h) {
    AiSupportState s = state();
    const std::optional<qint64> awaited = s.awaitingReply ? s.awaitingReply->userMessageId : std::nullopt;
    AiMergeResult r = aiMergeHistory(s.messages, turns_, h.messages, awaited);
    if (r.completion) lastCompletion = r.completion;
    if (r.answeredAwaited) s.awaitingReply.reset();
    s.messages = std::move(r.messages);
    setState(std::move(s));
}

// Sends one question from start to finish. isSending is set before the first await, so a second
// call returns at once; blank text is ignored.
QCoro::Task<void> AiSupportNotifier::ask(AskInput input) {
    auto keep = shared_from_this();
    const QString message = input.message.trimmed();
    if (message.isEmpty() || state().isSending) co_return;
    const std::uint64_t generation = generation_;
    const int seq = ++turnCounter;
    const QDateTime start = clock_->now();
    AiSupportState s = state();
    s.isSending = true;
    s.isRateLimited = false;
    setState(std::move(s));

    // The history has to be known before the question goes out, since it gives the anchor. If this
    // load fails, the question is still sent, but without an anchor its copy can't be found by
    // text.
    if (!historyLoaded_) {
        QCoro::Task<void> first = refresh();
        co_await std::move(first);
        if (!current(generation)) co_return;
    }
    std::optional<qint64> anchor;
    if (historyLoaded_) {
        // Takes the highest id from either source: with lastId_ 40 and a shown message 42, the
        // anchor is 42.
        qint64 top = lastId_;
        for (const ChatMessagePtr& m : state().messages) top = std::max(top, m->id.value_or(0));
        anchor = top;
    }
    auto turn = std::make_shared<LocalTurn>();
    turn->seq = seq;
    turn->user = ChatMessage::user(message, input.attachmentName, input.imagePath);
    turn->anchorId = anchor;
    turns_.push_back(turn);
    // From here until endPending() loads set their messages aside. Otherwise a load could show the
    // service's reply and finish() would then append it a second time.
    pendingTurn_ = turn;
    s = state();
    s.messages.push_back(turn->user);
    setState(std::move(s));

    QCoro::Task<AiAskResult> asking =
        repository_->ask(message, storage_->getLang(), input.imageId, input.voiceId, input.fileId);
    const AiAskResult r = co_await std::move(asking);
    if (!current(generation)) co_return;

    const AiSupportAnswer* a = r.response && r.response->data ? &*r.response->data : nullptr;
    // Three outcomes follow: a failed request, an answer given at once, and a question queued for
    // later. Status 429 marks the failure as throttled.
    if (r.failure) {
        finish(turn, input, std::nullopt, std::nullopt, a ? a->userMessageId : std::nullopt,
               a ? a->assistantMessageId : std::nullopt, {}, {}, r.statusCode == 429);
    } else if (!a || !a->queued) {
        std::optional<QString> answer;
        // An answer counts only with success set and text that isn't blank; anything else ends as
        // a failed reply.
        if (a && r.response->success == true && a->answer && !a->answer->trimmed().isEmpty()) answer = a->answer;
        finish(turn, input, answer, a ? a->ratingToken : std::nullopt, a ? a->userMessageId : std::nullopt,
               a ? a->assistantMessageId : std::nullopt, a ? a->actions : QList<AiChatAction>{},
               a ? a->charges : QList<AiCharge>{}, false);
    } else {
        // A queued question gets its id but no reply. The turn stays in turns_ until a later merge
        // finds the answer, and the wait is counted from when ask() was called.
        const ChatMessagePtr old = turn->user;
        turn->user = old->withServerId(a->userMessageId);
        AiSupportState q = state();
        replaceIn(q.messages, old, turn->user);
        q.isSending = false;
        q.awaitingReply = AiSupportAwaitingReply{a->userMessageId, start};
        setState(std::move(q));
    }
    // Comes after the turn has taken the ids the service gave, so the merge can pair by id instead
    // of by text.
    endPending();
}

void AiSupportNotifier::finish(const TurnPtr& turn, const AskInput& input, std::optional<QString> answer,
                               std::optional<QString> ratingToken, std::optional<qint64> userId,
                               std::optional<qint64> assistantId, QList<AiChatAction> actions, QList<AiCharge> charges,
                               bool throttled) {
    // The old pointer is kept because replaceIn() finds the shown message by it after the turn has
    // moved to the new object.
    const ChatMessagePtr old = turn->user;
    turn->user = old->withServerId(userId);
    if (answer) {
        turn->reply =
            ChatMessage::assistant(*answer, std::move(actions), std::move(charges))->withServerId(assistantId);
        if (!turn->completed) {
            // Set here so that a later merge, on finding the same reply in the history, doesn't
            // report the completion again.
            turn->completed = true;
            lastCompletion = AiSupportCompletion{ratingToken, turn->user->id, turn->seq};
        }
    } else {
        // The failed reply carries the question's text and its file and image details along with
        // the message to show.
        turn->reply = ChatMessage::failedReply(turn->user->content, input.fileId, input.attachmentName, input.imageId,
                                               input.imagePath, throttled ? input.throttledText : input.failedText);
    }
    AiSupportState s = state();
    replaceIn(s.messages, old, turn->user);
    s.messages.push_back(turn->reply);
    s.isSending = false;
    s.isRateLimited = throttled;
    setState(std::move(s));
}

void AiSupportNotifier::endPending() {
    pendingTurn_.reset();
    if (!deferred_) return;
    // Moving the value out leaves the optional filled, so it is reset as well, and before the
    // merge.
    const AiSupportHistory h = std::move(*deferred_);
    deferred_.reset();
    merge(h);
}

// Takes the failed exchange out of the thread and asks again as a new turn with a new number. If
// no turn matches, the question is asked all the same.
QCoro::Task<void> AiSupportNotifier::retry(ChatMessagePtr failedMessage, AskInput input) {
    auto keep = shared_from_this();
    if (state().isSending) co_return;
    // Searches from the newest turn and matches the reply by pointer, so the same question failed
    // twice loses only the exchange that was chosen.
    for (qsizetype i = turns_.size() - 1; i >= 0; --i) {
        const TurnPtr t = turns_[i];
        if (t->user->content != input.message || t->reply != failedMessage || !t->reply->failed) continue;
        turns_.removeAt(i);
        AiSupportState s = state();
        // A question that already has a service id stays in the thread; only a purely local one
        // goes with its failed reply.
        s.messages.removeIf([&t](const ChatMessagePtr& m) { return m == t->reply || (m == t->user && !m->id); });
        setState(std::move(s));
        break;
    }
    input.voiceId.reset();
    QCoro::Task<void> again = ask(std::move(input));
    co_await std::move(again);
}

const NotifierProvider<AiSupportNotifier> aiSupportProvider(AutoDispose);

// ---- unread ----

int AiSupportUnreadNotifier::build(Ref ref) {
    // Signed out, the count is 0, no first load is set and scheduleNext() starts no timer.
    const bool signedIn = ref.watch(sessionProvider.select([](const Session& s) { return s.isLoggedIn && s.id >= 1; }));
    realtime_ = ref.watch(realtimeServiceProvider);
    repository_ = &ref.read(aiSupportRepositoryProvider);
    storage_ = &ref.read(localStorageProvider);
    clock_ = &ref.container().clock();
    const std::uint64_t generation = ++generation_;
    signedIn_ = signedIn;
    channel_.reset();
    subscription_.dispose();
    failures_ = 0;
    timer_.cancel();
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    ref.onDispose([weak, generation] {
        auto self = lockAs<AiSupportUnreadNotifier>(weak);
        if (!self || self->generation_ != generation) return;
        self->timer_.cancel();
        self->subscription_.dispose();
    });
    if (signedIn)
        timer_ = clock_->after(0, [weak] {
            if (auto self = lockAs<AiSupportUnreadNotifier>(weak)) spawn(self->refresh());
        });
    return 0;
}

bool AiSupportUnreadNotifier::mounted() const { return ref().mounted(); }

// An overlapping call is dropped, not queued. Each path past that check ends in scheduleNext(),
// which keeps the chain of single timers going.
QCoro::Task<void> AiSupportUnreadNotifier::refresh() {
    auto keep = shared_from_this();
    if (busy_ || !mounted()) co_return;
    // Without a token nothing is sent, but the next try is still scheduled.
    if (storage_->token().isEmpty()) {
        scheduleNext();
        co_return;
    }
    busy_ = true;
    // Remembered before the request so that a markRead() during the await can be noticed
    // afterwards.
    const int seq = readSeq_;
    QCoro::Task<ApiResult<AiSupportUnread>> request = repository_->unread();
    const ApiResult<AiSupportUnread> r = co_await std::move(request);
    if (!mounted()) {
        busy_ = false;
        scheduleNext();
        co_return;
    }
    if (r.isFailure()) {
        // Only a server that is down lengthens the pause; any other failure returns to the normal
        // pace.
        failures_ = aiIsServerDown(r.failure()) ? failures_ + 1 : 0;
    } else {
        failures_ = 0;
        // A mark-read while the request ran wins over the count it fetched.
        if (readSeq_ == seq) {
            // With the chat open, new messages are marked read instead of being counted on the
            // badge.
            if (inChat_ && r.data().unreadCount > 0)
                markRead();
            else
                setState(int(std::clamp<qint64>(r.data().unreadCount, 0, INT_MAX)));
        }
        listen(r.data().channel);
    }
    busy_ = false;
    scheduleNext();
}

void AiSupportUnreadNotifier::scheduleNext() {
    timer_.cancel();
    if (!signedIn_ || !mounted()) return;
    // One minute without failures, then 2, 4, 8 and 16 minutes. The fifth gives 32, cut to 30, and
    // the capped shift keeps later ones there.
    const qint64 minutes = failures_ == 0 ? 0 : std::min<qint64>(qint64(1) << std::min(failures_, 5), 30);
    const qint64 ms = failures_ == 0 ? 60'000 : minutes * 60'000;
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    timer_ = clock_->after(ms, [weak] {
        if (auto self = lockAs<AiSupportUnreadNotifier>(weak)) spawn(self->refresh());
    });
}

void AiSupportUnreadNotifier::listen(const std::optional<QString>& channel) {
    if (!channel || channel == channel_ || !mounted()) return;
    channel_ = channel;
    if (!realtime_) {
        subscription_.dispose();
        return;
    }
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    // The new channel first, so the connection outlives the change (see the chat's listen).
    auto reload = [weak] {
        if (auto self = lockAs<AiSupportUnreadNotifier>(weak)) spawn(self->refresh());
    };
    RealtimeSubscription next = realtime_->subscribe(
        *channel, changedEvent(), [reload](const Json&) { reload(); }, {}, {}, reload);
    subscription_ = std::move(next);
}

// Shows 0 at once without waiting for the service. The raised readSeq_ makes a refresh already
// under way discard its older count.
void AiSupportUnreadNotifier::markRead() {
    if (!mounted() || storage_->token().isEmpty()) return;
    ++readSeq_;
    setState(0);
    spawn(ignoreResult(repository_->markRead()));
}

// Returns the count from before it is cleared, since markRead() sets the state to 0.
int AiSupportUnreadNotifier::enterChat() {
    const int before = state();
    inChat_ = true;
    markRead();
    return before;
}

void AiSupportUnreadNotifier::leaveChat() {
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    // Queued: the page leaves while it is being torn down.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            auto self = lockAs<AiSupportUnreadNotifier>(weak);
            // A second leave finds the flag cleared and does nothing. The first marks read again,
            // for messages that came while the chat was open.
            if (!self || !self->inChat_) return;
            self->inChat_ = false;
            self->markRead();
        },
        Qt::QueuedConnection);
}

const NotifierProvider<AiSupportUnreadNotifier> aiSupportUnreadProvider;

}  // namespace ai_support

// realtimeUserProvider is the program's binding of the signed-in user (nothing when signed
// out), so a sign-out or an account switch closes the panel.
bool AiSupportPanelNotifier::build(Ref ref) {
    (void)ref.watch(realtimeUserProvider);
    // The watched value itself isn't used; being built again is what puts the state back to false.
    return false;
}

const NotifierProvider<AiSupportPanelNotifier> aiSupportPanelProvider;
