/*
 * Holds the state of chats between shops: the chat list, the invitations, the entry of a
 * counterparty and one thread per chat, and carries the user's actions to the repository. The
 * lists are future providers that load again when invalidated by a realtime event, a poll or an
 * action. A thread keeps its visible state in the notifier and its timers, channel and counters in
 * a Sync that belongs to one build. Its coroutines read state() afresh after waiting and drop
 * their answer if that build has been replaced or stopped. Messages being sent are listed at once
 * under negative local ids and settled when the service replies.
 */
#include "features/shop_chat/shop_chat_controller.h"

#include "core/realtime/realtime_provider.h"
#include "core/session/session.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/shop_chat/shop_chat_routes.h"
#include "features/shop_chat/shop_chat_texts.h"

#include <QtCore/QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Status 0 stands for no answer at all and counts as a network failure. Codes without a branch,
// such as 400 or 409, end as unknown; 503 falls under the test for 500 and above.
ApiFailureKind shopChatFailureKind(int status) {
    if (status == 0) return ApiFailureKind::network;
    if (status == 401) return ApiFailureKind::unauthorized;
    if (status == 403) return ApiFailureKind::forbidden;
    if (status == 404) return ApiFailureKind::notFound;
    if (status == 422) return ApiFailureKind::validation;
    if (status >= 500) return ApiFailureKind::server;
    return ApiFailureKind::unknown;
}

// Copies what a quote shows, so the reply still reads properly once the quoted message has left
// the list.
ChatReplyRef shopChatReplyRefOf(const ChatMessage& m) {
    ChatReplyRef r;
    r.id = m.id;
    r.kind = m.kind;
    r.authorName = m.author.name;
    r.authorShopName = m.author.shopName;
    r.body = m.body;
    r.amount = m.amount;
    r.currencyCode = m.currencyCode;
    r.mine = m.mine;
    r.preview = m.preview;
    return r;
}

// Finds a message of mine by the client id it was sent under, or gives −1. Local messages are
// matched this way because their id changes when the service accepts them.
int shopChatIndexOfClientId(const QList<ChatMessage>& messages, const QString& clientId) {
    for (int i = 0; i < messages.size(); ++i)
        if (messages[i].retryClientId == clientId) return i;
    return -1;
}

bool shopChatHasId(const QList<ChatMessage>& messages, qint64 id) {
    return std::any_of(messages.begin(), messages.end(), [id](const ChatMessage& m) { return m.id == id; });
}

}  // namespace

// The service's own words win when there are some. Otherwise status 0 gives the network text and
// other codes the generic one, so the message is not left empty by a missing or blank answer.
ApiFailure shopChatFailure(const std::optional<QString>& message, int status) {
    ApiFailure f;
    f.kind = shopChatFailureKind(status);
    // The code stays unset for 0, which is not an HTTP status.
    if (status != 0) f.statusCode = status;
    if (message && !message->isEmpty())
        f.message = *message;
    else if (status == 0)
        f.message = ApiFailure::networkFailure().message;
    else
        f.message = ApiFailure::genericMessage();
    return f;
}

const Provider<qint64> shopChatShopIdProvider([](Ref ref) -> qint64 {
    // Selecting the id means a change elsewhere in the shop's record does not rebuild what depends
    // on this; 0 means no shop is selected.
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

// ---- The list's sync ----

class ShopChatListSync : public std::enable_shared_from_this<ShopChatListSync> {
public:
    explicit ShopChatListSync(ProviderContainer& container) : container_(container) {}

    // Must be called on an object already owned by a shared_ptr, since weak_from_this() gives
    // nothing before that; hence it is not done in the constructor. The callbacks hold weak
    // pointers because the object owns the subscription that holds them, and strong ones would
    // keep both alive. Without a realtime service the short poll period stays in force.
    void start(const std::shared_ptr<RealtimeService>& realtime, qint64 userId) {
        if (!realtime) return;
        std::weak_ptr<ShopChatListSync> weak = weak_from_this();
        subscription_ = realtime->subscribe(
            shopChatUserChannel(userId), QString::fromLatin1(shopChatChangedEvent),
            [weak](const Json&) {
                if (auto self = weak.lock()) self->changed();
            },
            [weak] {
                if (auto self = weak.lock()) self->linked(true);
            },
            [weak](const QString&) {
                if (auto self = weak.lock()) self->linked(false);
            },
            [weak] {
                if (auto self = weak.lock()) self->changed();
            });
    }
    void dispose() {
        // Set before the subscription is let go, so a callback arriving during or after the
        // disposal changes nothing outside.
        disposed_ = true;
        subscription_.dispose();
    }
    bool subscribed() const { return subscribed_ && !disposed_; }
    // The long period applies while the channel delivers events; without it the poll is the way
    // changes are noticed.
    qint64 pollMs() const { return subscribed() ? shopChatSubscribedPollMs : shopChatPollMs; }

private:
    void linked(bool on) {
        subscribed_ = on;
        // Publishes the link's state for the list's screen. The check comes first because the
        // container must not be touched on behalf of a disposed sync.
        if (!disposed_) container_.notifier(shopChatListLinkDownProvider).set(!on);
    }
    void changed() {
        // One event stands for both lists, so both are loaded again whatever it was about.
        if (disposed_) return;
        container_.invalidate(shopChatListProvider);
        container_.invalidate(shopChatInvitationsProvider);
    }

    ProviderContainer& container_;
    RealtimeSubscription subscription_;
    bool subscribed_ = false;
    bool disposed_ = false;
};

// One sync is shared by the two list loaders, as both watch this provider. A change of the
// signed-in user disposes the old one and subscribes to the new user's channel; signed out there
// is none, and the value is null.
const Provider<std::shared_ptr<ShopChatListSync>> shopChatListSyncProvider([](Ref ref) {
    const auto [signedIn, userId] = ref.watch(sessionProvider.select(&Session::signedInUser));
    if (!signedIn || userId == 0) return std::shared_ptr<ShopChatListSync>();
    auto sync = std::make_shared<ShopChatListSync>(ref.container());
    sync->start(ref.watch(realtimeServiceProvider), userId);
    // The closure owns a share of the sync, so it lives until the provider is disposed even though
    // the poll timers hold it weakly.
    ref.onDispose([sync] { sync->dispose(); });
    return sync;
});

namespace {

// The next poll of a list loader: armed before its fetch, so a round counts from its start;
// any rebuild ends the build and with it the timer. It looks every minute whether the round is
// due, by the channel's state then: a channel that went down brings the short period back.
void armShopChatListPoll(Ref ref, const std::shared_ptr<ShopChatListSync>& sync) {
    Clock& clock = ref.read(clockProvider);
    const qint64 startedAt = clock.nowMs();
    std::weak_ptr<ShopChatListSync> weak = sync;
    auto timer = std::make_shared<Timer>(clock.every(shopChatPollMs, [ref, weak, startedAt, &clock] {
        const std::shared_ptr<ShopChatListSync> current = weak.lock();
        // Read at each tick and not once at arming. If the sync is gone the short period is used.
        const qint64 period = current ? current->pollMs() : shopChatPollMs;
        // The tick is short and the period may be long: while subscribed, ticks pass without
        // effect until the long period has run since startedAt. Invalidating reruns the loader,
        // which arms a timer of its own.
        if (clock.nowMs() - startedAt >= period && ref.mounted()) ref.invalidateSelf();
    }));
    // The shared pointer gives the closure ownership of the timer, which keeps it running for the
    // length of the build.
    ref.onDispose([timer] { timer->cancel(); });
}

}  // namespace

const FutureProvider<ShopChatList> shopChatListProvider([](Ref ref) -> QCoro::Task<ApiResult<ShopChatList>> {
    const qint64 shopId = ref.watch(shopChatShopIdProvider);
    const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
    // Without a user or a shop the answer is an empty list, with neither a request nor a timer.
    // The watches above start the loader again once either appears.
    if (!signedIn || shopId == 0) co_return ShopChatList{};
    armShopChatListPoll(ref, ref.watch(shopChatListSyncProvider));
    ShopChatRepository& repository = ref.read(shopChatRepositoryProvider);
    auto loading = repository.chats(shopId);
    ShopChatResult<ShopChatList> result = co_await std::move(loading);
    // A success that carries no data is treated as a failure too, so the dereferences below have
    // something to read.
    if (!result.isSuccess() || !result.data) co_return shopChatFailure(result);
    // The service's list also says whether chats are enabled for this shop. The provider may have
    // been disposed during the wait, so the ref is tested before use.
    if (ref.mounted()) ref.notifier(chatsDisabledShopsProvider).report(shopId, result.data->chatsEnabled);
    co_return ShopChatList(*result.data);
});

// Follows the session but not the selected shop: changing shops leaves the invitations as they
// are. Polling and realtime work as for the chat list.
const FutureProvider<ShopChatInvitations> shopChatInvitationsProvider(
    [](Ref ref) -> QCoro::Task<ApiResult<ShopChatInvitations>> {
        const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
        if (!signedIn) co_return ShopChatInvitations{};
        armShopChatListPoll(ref, ref.watch(shopChatListSyncProvider));
        ShopChatRepository& repository = ref.read(shopChatRepositoryProvider);
        auto loading = repository.invitations();
        ShopChatResult<ShopChatInvitations> result = co_await std::move(loading);
        if (!result.isSuccess() || !result.data) co_return shopChatFailure(result);
        co_return ShopChatInvitations(*result.data);
    });

QSet<qint64> ChatsDisabledShopsController::build(Ref ref) {
    // A new user starts with no answer from the service.
    (void)ref.watch(sessionProvider.select(&Session::signedInUser));
    return {};
}

// Stores the latest answer for one shop and leaves the others alone. The state is copied, changed
// and set as a whole; repeating an answer gives the same set.
void ChatsDisabledShopsController::report(qint64 shopId, bool chatsEnabled) {
    QSet<qint64> next = state();
    if (chatsEnabled)
        next.remove(shopId);
    else
        next.insert(shopId);
    setState(next);
}

const NotifierProvider<ChatsDisabledShopsController> chatsDisabledShopsProvider;
const NotifierProvider<ShopChatListLinkDown> shopChatListLinkDownProvider;

// Unread messages for the badge. Muted chats do not count and a negative count is taken as zero:
// chats with 3, a muted 5 and −1 give 3.
int unreadChatsCount(const QList<ShopChatSummary>& chats, const QDateTime& now) {
    int sum = 0;
    for (const ShopChatSummary& chat : chats) {
        if (chat.mutedAt(now)) continue;
        sum += std::max(0, chat.unreadCount);
    }
    return sum;
}

void reloadShopChats(ProviderContainer& container) {
    container.invalidate(shopChatListProvider);
    container.invalidate(shopChatInvitationsProvider);
}

// ---- Entries and invitations ----

namespace {
qint64 shopChatEntryShopId(const std::optional<UserShop>& shop) { return shop ? shop->id : 0; }
}  // namespace

const FutureProviderFamily<ShopChatEntry, ShopChatEntryKey> shopChatEntryProvider(
    AutoDispose, [](Ref ref, ShopChatEntryKey key) -> QCoro::Task<ApiResult<ShopChatEntry>> {
        const qint64 shopId = ref.watch(selectedShopProvider.select(&shopChatEntryShopId));
        // Ids that cannot exist are answered with a blank entry without asking the service.
        if (shopId <= 0 || key.id <= 0) co_return ShopChatEntry{};
        ShopChatRepository& repository = ref.read(shopChatRepositoryProvider);
        auto asking = repository.entry(shopId, key.type, key.id);
        ShopChatResult<ShopChatEntry> answer = co_await std::move(asking);
        if (answer.isSuccess() && answer.data) co_return ShopChatEntry(*answer.data);
        co_return shopChatFailure(answer);
    });

QCoro::Task<ShopChatResult<ShopChatEntry>> inviteShopChatCounterparty(ProviderContainer& container, qint64 shopId,
                                                                      ShopChatEntryKey key) {
    ShopChatRepository& repository = container.read(shopChatRepositoryProvider);
    auto inviting = repository.invite(shopId, key.type, key.id);
    ShopChatResult<ShopChatEntry> answer = co_await std::move(inviting);
    // The entry is asked for again because an invitation changes what the counterparty's page
    // offers. After a failure it still holds.
    if (answer.isSuccess()) container.invalidate(shopChatEntryProvider(key));
    co_return answer;
}

QCoro::Task<ShopChatResult<AcceptPreview>> shopChatInvitationPreview(ProviderContainer& container, qint64 invitationId,
                                                                     std::optional<qint64> shopId) {
    ShopChatRepository& repository = container.read(shopChatRepositoryProvider);
    auto loading = repository.preview(invitationId, shopId);
    co_return co_await std::move(loading);
}

QCoro::Task<ShopChatResult<qint64>> acceptShopChatInvitation(ProviderContainer& container, qint64 invitationId,
                                                             std::optional<QString> openingBasis,
                                                             std::optional<QString> openingToken,
                                                             std::optional<qint64> shopId, QString termsVersion) {
    ShopChatRepository& repository = container.read(shopChatRepositoryProvider);
    auto accepting = repository.accept(invitationId, openingBasis, openingToken, shopId, termsVersion);
    ShopChatResult<qint64> answer = co_await std::move(accepting);
    // A successful accept can change both the chats and the invitations, so both load again; after
    // a failure the lists stay and the caller gets the answer.
    if (answer.isSuccess()) reloadShopChats(container);
    co_return answer;
}

QCoro::Task<ShopChatResult<bool>> declineShopChatInvitation(ProviderContainer& container, qint64 invitationId,
                                                            std::optional<QString> reason) {
    ShopChatRepository& repository = container.read(shopChatRepositoryProvider);
    auto declining = repository.decline(invitationId, reason);
    ShopChatResult<bool> answer = co_await std::move(declining);
    if (answer.isSuccess()) reloadShopChats(container);
    co_return answer;
}

// Decides where to go once an invitation sheet closes. No value reloads the lists and goes
// nowhere; 0 does neither; a chat id leads to that chat. With closedWith 42 and 42 among openChats
// the lists reload as well, since that chat existed before.
QCoro::Task<ShopChatInvitationNext> afterShopChatInvitation(ProviderContainer& container,
                                                            std::optional<qint64> closedWith, QList<qint64> openChats) {
    const qint64 chatId = closedWith.value_or(0);
    const bool toOpenChat = chatId != 0 && openChats.contains(chatId);
    // An accept or a decline reloaded both when it succeeded.
    if (!closedWith || toOpenChat) reloadShopChats(container);
    if (chatId == 0) co_return ShopChatInvitationNext{};
    // Read and not watched: this is a single decision taken with the shop selected now.
    const qint64 shopId = shopChatEntryShopId(container.read(selectedShopProvider));
    ShopChatRepository& repository = container.read(shopChatRepositoryProvider);
    auto asking = repository.summary(shopId, chatId);
    const ShopChatResult<ShopChatSummary> summary = co_await std::move(asking);
    // The route needs the counterparty's id, so a summary without one cannot open the chat. A
    // missing type is taken as a client.
    if (summary.isSuccess() && summary.data && summary.data->counterpartyId) {
        const QString type = summary.data->counterpartyType.value_or(u"client"_s);
        co_return ShopChatInvitationNext{.step = ShopChatInvitationNext::Step::openChat,
                                         .route = ShopChatRoutes::chat(chatId, type, *summary.data->counterpartyId)};
    }
    // If the route cannot be built, a chat that was already open needs no announcement, whereas a
    // new one is reported as started.
    if (toOpenChat) co_return ShopChatInvitationNext{};
    co_return ShopChatInvitationNext{.step = ShopChatInvitationNext::Step::sayStarted};
}

QCoro::Task<ShopChatResult<AcceptPreview>> shopChatLinkPreview(ProviderContainer& container, qint64 chatId,
                                                               qint64 linkId, qint64 shopId) {
    ShopChatRepository& repository = container.read(shopChatRepositoryProvider);
    auto loading = repository.linkPreview(chatId, linkId, shopId);
    co_return co_await std::move(loading);
}

// Hands the answer back without reloading anything; the summary in it describes the chat after the
// accept.
QCoro::Task<ShopChatResult<ShopChatSummary>> acceptShopChatLink(ProviderContainer& container, qint64 chatId,
                                                                qint64 linkId, std::optional<QString> openingBasis,
                                                                std::optional<QString> openingToken, qint64 shopId) {
    ShopChatRepository& repository = container.read(shopChatRepositoryProvider);
    auto accepting = repository.acceptLink(chatId, linkId, openingBasis, openingToken, shopId);
    co_return co_await std::move(accepting);
}

QCoro::Task<ShopChatResult<bool>> declineShopChatLink(ProviderContainer& container, qint64 chatId, qint64 linkId,
                                                      qint64 shopId) {
    ShopChatRepository& repository = container.read(shopChatRepositoryProvider);
    auto declining = repository.declineLink(chatId, linkId, shopId);
    co_return co_await std::move(declining);
}

// ---- What the chats show owed ----

const Provider<std::shared_ptr<const int>> shopChatBalancesMarkProvider([](Ref) {
    // Each build makes a new pointer, so an invalidation yields a value unequal to the last
    // although the number inside stays 0. Listeners react to the change and not to the number.
    return std::make_shared<const int>(0);
});

// Registers one reaction for two kinds of ledger change. Threads listen to the mark and load their
// summary again, so the books' writers need not know about chats.
void addShopChatLedgerReloads(LedgerReloads& reloads) {
    const auto balances = [](const ReloadTarget& target, std::optional<qint64>) {
        target.invalidate(shopChatBalancesMarkProvider);
    };
    reloads.add(LedgerChange::clientTransaction, balances);
    reloads.add(LedgerChange::chatBalance, balances);
}

// ---- Deciding a card ----

QList<std::pair<ChatMessage, ChatAction>> shopChatMutateTargets(const ChatMessage& card, const QString& key) {
    // A card may stand for several messages. The result pairs each member offering this key with
    // its own copy of the action, because versions and confirm blocks can differ between members.
    // Members without the key are left out.
    QList<std::pair<ChatMessage, ChatAction>> out;
    for (const ChatMessage& member : card.allMembers()) {
        for (const ChatAction& a : member.actions) {
            if (a.key != key) continue;
            out.push_back({member, a});
            // One pair per member, the first match, even if a member lists the key twice.
            break;
        }
    }
    return out;
}

std::optional<ConfirmBlock> shopChatDecisionConfirm(const ChatMessage& card, const ChatAction& action) {
    const QList<std::pair<ChatMessage, ChatAction>> targets = shopChatMutateTargets(card, action.key);
    // Nothing to decide, so there is no confirmation to show; this differs from the plain block
    // below, which does ask.
    if (targets.isEmpty()) return std::nullopt;
    QList<ConfirmBlock> blocks;
    for (const auto& target : targets)
        if (target.second.confirm) blocks.push_back(*target.second.confirm);
    if (!blocks.isEmpty()) return mergedConfirm(blocks);
    // No target brought its own confirmation text, so the action's label serves as both title and
    // button.
    ConfirmBlock plain;
    plain.title = action.label;
    plain.confirmLabel = action.label;
    return plain;
}

// ---- The thread ----

QSet<QString> ShopChatThreadState::runningKeysFor(const QList<qint64>& messageIds) const {
    QSet<QString> keys;
    for (const QString& running : runningActions) {
        // Entries have the form "id:key" as written by runAction(). "30:confirm_opening" gives id
        // 30 and the key after the first colon; entries without a colon or with a non-numeric id
        // are passed over.
        const qsizetype colon = running.indexOf(u':');
        if (colon < 0) continue;
        bool ok = false;
        const qint64 id = running.left(colon).toLongLong(&ok);
        if (ok && messageIds.contains(id)) keys.insert(running.mid(colon + 1));
    }
    return keys;
}

// Points into the state's own list, so it holds no longer than that list stays unchanged. Null
// when nothing was sent under this id.
const ChatMessage* ShopChatThreadState::byClientId(const QString& clientId) const {
    const int i = shopChatIndexOfClientId(messages, clientId);
    return i < 0 ? nullptr : &messages[i];
}

// What one build of the thread runs: its timers, its channel and its read queue. A rebuild or
// the provider's disposal stops it, so nothing of an old build fires later.
struct ShopChatThreadNotifier::Sync {
    // The shop this build works for, or 0 when signed out. Requests use this value, so they keep
    // to the shop the build began with.
    qint64 shopId = 0;
    bool stopped = false;
    bool subscribed = false;
    // Set by the first summary that arrives, whether through refresh() or reloadSummary(). Until
    // then each refresh asks for it again.
    bool summaryLoaded = false;
    // Summary requests are numbered as they leave and summaryApplied keeps the number last shown,
    // so answers that overtake one another can be told apart.
    quint64 summarySeq = 0;
    quint64 summaryApplied = 0;
    // Separates a first load, whose failure is shown, from later ones that fail quietly over
    // messages already listed.
    bool firstPageLoaded = false;
    Timer poll;
    Timer read;
    Timer highlight;
    RealtimeSubscription channel;
    // Ids waiting for the read timer. readQueued remembers every id put here during the build, so
    // scrolling back over a message does not queue it twice.
    QList<qint64> readPending;
    QSet<qint64> readQueued;
    // Counts down: the first local message gets −1, the next −2. Service ids are positive, so id
    // <= 0 marks a message that has not been settled.
    qint64 nextLocalId = 0;
    quint64 refreshSeq = 0;
    quint64 refreshApplied = 0;

    // Raises the flag before letting go of timers and channel, so a callback or a coroutine still
    // on its way finds the build stopped.
    void stop() {
        stopped = true;
        poll.cancel();
        read.cancel();
        highlight.cancel();
        channel.dispose();
    }
};

ShopChatThreadNotifier::ShopChatThreadNotifier(qint64 chatId) : chatId_(chatId) {}

ShopChatThreadNotifier::~ShopChatThreadNotifier() = default;

namespace {
std::shared_ptr<ShopChatThreadNotifier> shopChatThreadSelf(const std::weak_ptr<state_detail::NotifierBase>& weak) {
    return std::static_pointer_cast<ShopChatThreadNotifier>(weak.lock());
}
}  // namespace

ShopChatThreadState ShopChatThreadNotifier::build(Ref ref) {
    const qint64 shopId = ref.watch(shopChatShopIdProvider);
    const bool signedIn = ref.watch(sessionProvider.select(&Session::isLoggedIn));
    const std::shared_ptr<RealtimeService> realtime = ref.watch(realtimeServiceProvider);
    if (sync_) sync_->stop();
    sync_ = std::make_unique<Sync>();
    // Signed out counts as no shop, which takes the early return below.
    sync_->shopId = signedIn ? shopId : 0;
    // Serves as the identity of this build. Callbacks compare it with the current sync_ before
    // reading through it, because a rebuild frees the old Sync and leaves this pointer dangling;
    // that order of tests must be kept.
    Sync* mine = sync_.get();
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    ref.onDispose([weak, mine] {
        if (auto self = shopChatThreadSelf(weak); self && self->sync_.get() == mine) self->sync_->stop();
    });

    ShopChatThreadState s;
    s.chatId = chatId_;
    s.shopId = sync_->shopId;
    if (sync_->shopId == 0 || chatId_ <= 0) {
        // There is nothing to load, so the thread must not appear to be loading. Marking the sync
        // stopped turns the public methods that check it into no-ops.
        s.loading = false;
        sync_->stopped = true;
        return s;
    }
    if (realtime) {
        // Runs for an incoming event and also as the subscription's last callback.
        const auto reload = [weak, mine] {
            auto self = shopChatThreadSelf(weak);
            if (!self || self->sync_.get() != mine || mine->stopped) return;
            spawn(self->refresh());
            // The other side may have decided a card or written a record: the balances move.
            spawn(self->reloadSummary());
        };
        sync_->channel = realtime->subscribe(
            shopChatThreadChannel(chatId_, shopId), QString::fromLatin1(shopChatChangedEvent),
            [reload](const Json&) { reload(); },
            [weak, mine] {
                auto self = shopChatThreadSelf(weak);
                if (!self || self->sync_.get() != mine || mine->stopped) return;
                // Kept in two places: the Sync's copy sets the poll period and the state's copy is
                // for the screen.
                mine->subscribed = true;
                ShopChatThreadState next = self->state();
                next.subscribed = true;
                next.linkDown = false;
                self->setState(next);
            },
            [weak, mine](const QString&) {
                auto self = shopChatThreadSelf(weak);
                if (!self || self->sync_.get() != mine || mine->stopped) return;
                mine->subscribed = false;
                ShopChatThreadState next = self->state();
                next.subscribed = false;
                next.linkDown = true;
                self->setState(next);
            },
            reload);
    }
    // A write to the shop's books (here or elsewhere) may have moved the balances shown.
    ref.listen(shopChatBalancesMarkProvider, [weak, mine] {
        auto self = shopChatThreadSelf(weak);
        if (self && self->sync_.get() == mine && !mine->stopped) spawn(self->reloadSummary());
    });
    // The first load starts now; refresh() reads nothing of the state before its first await.
    spawn(refresh());
    return s;
}

// Called from each refresh(), so the period is counted from the start of the latest one, whatever
// caused it. A subscribed thread waits the long period and an unsubscribed one the short.
void ShopChatThreadNotifier::armPoll() {
    if (!sync_ || sync_->stopped) return;
    Sync* mine = sync_.get();
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    // Looked at every minute with the channel's state then, as the list's poll is.
    Clock& clock = ref().read(clockProvider);
    const qint64 startedAt = clock.nowMs();
    mine->poll = clock.every(shopChatPollMs, [weak, mine, startedAt, &clock] {
        auto self = shopChatThreadSelf(weak);
        if (!self || self->sync_.get() != mine || mine->stopped) return;
        const qint64 period = mine->subscribed ? shopChatSubscribedPollMs : shopChatPollMs;
        if (clock.nowMs() - startedAt >= period) spawn(self->refresh());
    });
}

namespace {

// The newest page over what is listed: unsettled messages of mine first, then the page, then
// the listed messages older than the page (pages loaded before). A page that has more below it
// yet reaches none of the listed ones leaves a hole between: those go, and paging goes on from
// the page. A page with nothing below it is the whole chat.
QList<ChatMessage> shopChatMergeNewest(const QList<ChatMessage>& current, const ChatMessagesPage& page,
                                       bool* keptOlder) {
    // With −1, 50, 49, 48 listed and a page of 51, 50, 49 that has a cursor, the result is −1, 51,
    // 50, 49, 48 and keptOlder is true. With a page of 60, 59, 58 the oldest, 58, is above the
    // newest listed, 50, so the result is −1, 60, 59, 58.
    QList<ChatMessage> merged;
    qint64 newestListed = 0;
    for (const ChatMessage& m : current) {
        if (m.id <= 0) merged << m;
        newestListed = std::max(newestListed, m.id);
    }
    QSet<qint64> pageIds;
    qint64 oldest = 0;
    for (const ChatMessage& m : page.messages) {
        pageIds.insert(m.id);
        // Takes the smallest positive id, so it does not rely on the order of the page. It stays 0
        // for an empty page, which then counts as the whole chat.
        if (m.id > 0 && (oldest == 0 || m.id < oldest)) oldest = m.id;
    }
    merged << page.messages;
    *keptOlder = false;
    if (oldest == 0 || !page.nextCursor || oldest > newestListed) return merged;
    // A listed message that falls within the page's range but is not in the page is left out here,
    // which is how a deleted message disappears.
    for (const ChatMessage& m : current)
        if (m.id > 0 && m.id < oldest && !pageIds.contains(m.id)) {
            merged << m;
            *keptOlder = true;
        }
    return merged;
}

}  // namespace

// Loads the newest page and lays it over the list, fetching the summary first if none has arrived
// yet. Several refreshes may overlap, as events, polls and actions start them independently; the
// numbering lets the later one win.
QCoro::Task<void> ShopChatThreadNotifier::refresh() {
    if (!sync_ || sync_->stopped) co_return;
    const StateGuard guard = this->guard();
    Sync* mine = sync_.get();
    const qint64 shopId = mine->shopId;
    const quint64 seq = ++mine->refreshSeq;
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    // Armed before the requests, so a slow or failed load does not put off the next round.
    armPoll();
    if (!mine->summaryLoaded) {
        auto asking = repository.summary(shopId, chatId_);
        ShopChatResult<ShopChatSummary> summary = co_await std::move(asking);
        // The guard comes first: after a rebuild the Sync behind mine no longer exists, and the
        // short-circuit keeps it from being read.
        if (!guard.current() || mine->stopped) co_return;
        // Tested again because reloadSummary() may have stored a newer summary during the wait.
        if (summary.isSuccess() && summary.data && !mine->summaryLoaded) {
            mine->summaryLoaded = true;
            ShopChatThreadState next = state();
            next.summary = *summary.data;
            // The service's mode fills in only while none is set, so a mode the user picked
            // meanwhile is kept.
            if (!next.mode) next.mode = summary.data->mode;
            setState(next);
        }
    }
    auto loading = repository.messages(shopId, chatId_, pageSize, std::nullopt);
    ShopChatResult<ChatMessagesPage> page = co_await std::move(loading);
    if (!guard.current() || mine->stopped) co_return;
    // An answer older than one already shown is stale.
    if (seq < mine->refreshApplied) co_return;
    // Taken after the waits and not before: messages sent or progress made in between would be
    // lost by writing back an old copy.
    ShopChatThreadState next = state();
    if (page.isSuccess() && page.data) {
        // If refresh 2 answers before refresh 1, this becomes 2 and the late answer of 1 is
        // dropped by the test above.
        mine->refreshApplied = seq;
        bool keptOlder = false;
        next.messages = shopChatMergeNewest(next.messages, *page.data, &keptOlder);
        // When older pages were kept, the present cursor continues from the oldest of them; the
        // page's cursor would fetch them over again.
        if (!keptOlder) next.nextCursor = page.data->nextCursor;
        // Taken from the first page alone, so the unread mark stays in place while later refreshes
        // come in and messages are being read.
        if (!mine->firstPageLoaded) next.firstUnreadId = page.data->firstUnreadId;
        mine->firstPageLoaded = true;
        next.loading = false;
        next.loadError.reset();
    } else if (!mine->firstPageLoaded) {
        next.loading = false;
        // An error is shown only while there are no messages to show; later failures leave the
        // list untouched.
        next.loadError = shopChatFailure(page);
    }
    setState(next);
}

QCoro::Task<void> ShopChatThreadNotifier::loadMore() {
    if (!sync_ || sync_->stopped) co_return;
    // One older page at a time, and none once the cursor is gone, which marks the beginning of the
    // chat.
    if (state().loadingMore || !state().nextCursor) co_return;
    const StateGuard guard = this->guard();
    Sync* mine = sync_.get();
    const QString cursor = *state().nextCursor;
    ShopChatThreadState loadingState = state();
    loadingState.loadingMore = true;
    setState(loadingState);
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto loading = repository.messages(mine->shopId, chatId_, pageSize, cursor);
    ShopChatResult<ChatMessagesPage> page = co_await std::move(loading);
    if (!guard.current() || mine->stopped) co_return;
    ShopChatThreadState next = state();
    // Cleared after a failure as well. The cursor then stays where it was, so the same page can be
    // asked for again.
    next.loadingMore = false;
    if (page.isSuccess() && page.data) {
        // A refresh during the wait may have brought some of these messages, so ids already listed
        // are skipped.
        QSet<qint64> listed;
        for (const ChatMessage& m : next.messages) listed.insert(m.id);
        for (const ChatMessage& m : page.data->messages)
            if (!listed.contains(m.id)) {
                next.messages << m;
                listed.insert(m.id);
            }
        next.nextCursor = page.data->nextCursor;
    }
    setState(next);
}

// Collects messages of the other side as they come into view. A card counts through its members,
// so a grouped card reports each of their ids.
void ShopChatThreadNotifier::markVisible(const QList<ChatMessage>& messages) {
    if (!sync_ || sync_->stopped) return;
    Sync* mine = sync_.get();
    bool added = false;
    for (const ChatMessage& shown : messages)
        for (const ChatMessage& m : shown.allMembers()) {
            // Passes over local messages, which the service does not know yet, my own, and those
            // queued earlier in this build.
            if (m.id <= 0 || m.author.isMe || mine->readQueued.contains(m.id)) continue;
            mine->readQueued.insert(m.id);
            mine->readPending << m.id;
            added = true;
        }
    if (!added) return;
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    // Arms the timer anew for new ids. flushRead() sends whatever has gathered when it fires, so
    // messages shown close together share a request.
    mine->read = ref().read(clockProvider).after(readDelayMs, [weak, mine] {
        auto self = shopChatThreadSelf(weak);
        if (self && self->sync_.get() == mine && !mine->stopped) self->flushRead();
    });
}

namespace {
// A free function that gets what it needs as arguments, so the request can finish after the
// notifier's build has ended; the ref is tested before the list is reloaded.
QCoro::Task<void> shopChatPostRead(ShopChatRepository& repository, Ref ref, qint64 shopId, qint64 chatId,
                                   QList<qint64> ids) {
    auto posting = repository.markRead(shopId, chatId, ids);
    ShopChatResult<bool> answer = co_await std::move(posting);
    // The badge counts what is unread.
    if (answer.isSuccess() && ref.mounted()) ref.invalidate(shopChatListProvider);
}
}  // namespace

void ShopChatThreadNotifier::flushRead() {
    if (!sync_ || sync_->stopped || sync_->readPending.isEmpty()) return;
    // Emptied before the request leaves, so ids that arrive meanwhile go into the next batch.
    QList<qint64> ids = std::exchange(sync_->readPending, {});
    spawn(shopChatPostRead(ref().read(shopChatRepositoryProvider), ref(), sync_->shopId, chatId_, std::move(ids)));
}

QCoro::Task<void> ShopChatThreadNotifier::markListened(ChatAttachment attachment) {
    if (!sync_ || sync_->stopped) co_return;
    // My own recordings, those already heard and local attachments without a service id need no
    // report.
    if (attachment.isMine || attachment.listened || attachment.id <= 0) co_return;
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto posting = repository.markListened(sync_->shopId, chatId_, attachment.id);
    (void)co_await std::move(posting);
}

// Surrounding blanks are cut, and a text of blanks alone sends nothing and uses up no local id.
QCoro::Task<void> ShopChatThreadNotifier::sendText(QString text) {
    const QString body = text.trimmed();
    if (body.isEmpty() || !sync_ || sync_->stopped) co_return;
    ChatMessage m;
    m.id = --sync_->nextLocalId;
    m.kind = u"text"_s;
    m.body = body;
    // The client id is made once per message and reused by retry(), so repeated attempts go out
    // under the same id.
    co_await send(QUuid::createUuid().toString(QUuid::WithoutBraces), std::move(m), {});
}

QCoro::Task<void> ShopChatThreadNotifier::sendPhotos(QList<ChatPhotoFile> photos, QString caption) {
    if (photos.isEmpty() || !sync_ || sync_->stopped) co_return;
    ChatMessage m;
    m.id = --sync_->nextLocalId;
    m.kind = u"photo"_s;
    const QString trimmed = caption.trimmed();
    if (!trimmed.isEmpty()) m.body = trimmed;
    qint64 localId = 0;
    for (const ChatPhotoFile& photo : photos) {
        ChatAttachment a;
        // Attachments count down from −1 within their own message, apart from the message ids.
        a.id = --localId;
        a.isMine = true;
        // The path lets the photo be shown before the upload is done, and retry() builds the
        // upload from it again.
        a.localPath = photo.path;
        a.width = photo.width;
        a.height = photo.height;
        m.attachments << a;
    }
    co_await send(QUuid::createUuid().toString(QUuid::WithoutBraces), std::move(m), std::move(photos));
}

// Lists the message at once, sends it and leaves the outcome to settle(). Whether the client id is
// already listed tells a retry from a first attempt; a retry keeps its place, its author and its
// time.
QCoro::Task<void> ShopChatThreadNotifier::send(QString clientId, ChatMessage optimistic, QList<ChatPhotoFile> photos) {
    if (!sync_ || sync_->stopped) co_return;
    Sync* mine = sync_.get();
    ShopChatThreadState next = state();
    const int listed = shopChatIndexOfClientId(next.messages, clientId);
    std::optional<qint64> replyToId;
    if (listed >= 0) {
        // A retry: the same message, on its way again.
        ChatMessage& again = next.messages[listed];
        again.sendState = ChatSendState::sending;
        // The retry answers the message it first answered, not the one now chosen in the composer.
        if (again.replyTo) replyToId = again.replyTo->id;
        optimistic = again;
    } else {
        const Session session = ref().read(sessionProvider);
        optimistic.mine = true;
        optimistic.author.isMe = true;
        optimistic.author.id = session.id;
        optimistic.author.name = session.name;
        optimistic.author.shopId = mine->shopId;
        optimistic.createdAt = ref().read(clockProvider).now();
        optimistic.retryClientId = clientId;
        optimistic.sendState = ChatSendState::sending;
        if (next.replyTo) {
            optimistic.replyTo = shopChatReplyRefOf(*next.replyTo);
            replyToId = next.replyTo->id;
        }
        // The reply choice is used up as the message is listed, so the next one does not quote the
        // same message.
        next.replyTo.reset();
        // The list runs from newest to oldest, so a new message goes to the front.
        next.messages.prepend(optimistic);
    }
    if (!photos.isEmpty()) next.uploadProgress.insert(clientId, 0);
    setState(next);

    const StateGuard guard = this->guard();
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    ShopChatResult<ChatMessage> answer;
    if (photos.isEmpty()) {
        auto sending =
            repository.sendText(mine->shopId, chatId_, clientId, optimistic.body.value_or(QString()), replyToId);
        answer = co_await std::move(sending);
    } else {
        std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
        std::function<void(qint64, qint64)> onProgress = [weak, guard, clientId](qint64 sent, qint64 total) {
            auto self = shopChatThreadSelf(weak);
            if (!self || !guard.current() || total <= 0) return;
            ShopChatThreadState progress = self->state();
            // settle() removes the entry, so a report arriving after it must not bring the
            // progress back.
            if (!progress.uploadProgress.contains(clientId)) return;
            // 512 of 2048 bytes gives 0.25. The clamp holds the value to the range even if more is
            // reported sent than the total; a total of 0 was turned away above.
            progress.uploadProgress.insert(clientId, std::clamp(double(sent) / double(total), 0.0, 1.0));
            self->setState(progress);
        };
        auto sending = repository.sendPhotos(mine->shopId, chatId_, clientId, photos,
                                             optimistic.body.value_or(QString()), replyToId, onProgress);
        answer = co_await std::move(sending);
    }
    if (!guard.current() || mine->stopped) co_return;
    settle(clientId, answer);
}

// Replaces the local message with the service's one. If a refresh already listed that id, say 71,
// the local row −1 is removed instead, or the message would appear twice. On failure the row
// stays, marked failed, for retry() or discard(); if it is no longer listed, just the progress
// goes.
void ShopChatThreadNotifier::settle(const QString& clientId, const ShopChatResult<ChatMessage>& answer) {
    ShopChatThreadState next = state();
    next.uploadProgress.remove(clientId);
    const int at = shopChatIndexOfClientId(next.messages, clientId);
    if (at >= 0) {
        if (answer.isSuccess() && answer.data) {
            if (shopChatHasId(next.messages, answer.data->id))
                next.messages.removeAt(at);  // a refresh brought it first
            else
                next.messages[at] = *answer.data;
        } else {
            next.messages[at].sendState = ChatSendState::failed;
        }
    }
    setState(next);
}

// Sends a failed message again under its first client id. Kinds other than text and photo are left
// alone.
QCoro::Task<void> ShopChatThreadNotifier::retry(ChatMessage message) {
    if (!message.retryClientId || !sync_ || sync_->stopped) co_return;
    const QString clientId = *message.retryClientId;
    if (message.kind == u"text") {
        co_await send(clientId, std::move(message), {});
    } else if (message.kind == u"photo") {
        QList<ChatPhotoFile> photos;
        for (const ChatAttachment& a : message.attachments)
            if (!a.localPath.isEmpty()) photos << ChatPhotoFile{a.localPath, a.width, a.height};
        // Without local paths there is nothing to upload. Going on would take the text branch of
        // send(), which is chosen by an empty photo list.
        if (photos.isEmpty()) co_return;
        co_await send(clientId, std::move(message), std::move(photos));
    }
}

void ShopChatThreadNotifier::discard(const ChatMessage& message) {
    // Positive ids exist on the service and go through deleteMessage(); this drops just a local
    // message that was not settled.
    if (message.id > 0 || !message.retryClientId) return;
    ShopChatThreadState next = state();
    const int at = shopChatIndexOfClientId(next.messages, *message.retryClientId);
    if (at < 0) return;
    next.messages.removeAt(at);
    next.uploadProgress.remove(*message.retryClientId);
    setState(next);
}

void ShopChatThreadNotifier::setReply(std::optional<ChatMessage> message) {
    ShopChatThreadState next = state();
    next.replyTo = std::move(message);
    setState(next);
}

// Shows the new mode before the service has answered, then loads the messages that go with it.
// Choosing the mode already in force does nothing.
QCoro::Task<void> ShopChatThreadNotifier::setMode(QString mode) {
    if (!sync_ || sync_->stopped || state().mode == mode) co_return;
    Sync* mine = sync_.get();
    ShopChatThreadState next = state();
    next.mode = mode;
    setState(next);
    const StateGuard guard = this->guard();
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto sending = repository.setMode(mine->shopId, chatId_, mode);
    const ShopChatResult<bool> answer = co_await std::move(sending);
    if (!guard.current() || mine->stopped) co_return;
    // The other direction's cards.
    if (answer.isSuccess()) co_await refresh();
}

// Fetches the summary again, unlike refresh(), which is content with the first one. The chosen
// mode is left as it is.
QCoro::Task<void> ShopChatThreadNotifier::reloadSummary() {
    if (!sync_ || sync_->stopped) co_return;
    Sync* mine = sync_.get();
    const StateGuard guard = this->guard();
    const quint64 seq = ++mine->summarySeq;
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto asking = repository.summary(mine->shopId, chatId_);
    const ShopChatResult<ShopChatSummary> summary = co_await std::move(asking);
    // With requests 4 and 5 under way and 5 answered first, the answer to 4 is dropped because 4
    // is below summaryApplied.
    if (!guard.current() || mine->stopped || seq < mine->summaryApplied) co_return;
    if (summary.isSuccess() && summary.data) {
        mine->summaryApplied = seq;
        mine->summaryLoaded = true;
        ShopChatThreadState next = state();
        next.summary = *summary.data;
        setState(next);
    }
}

// Summary first, then messages, so the new directions are known when their cards appear. The guard
// is taken before the first wait to notice a rebuild during it.
QCoro::Task<void> ShopChatThreadNotifier::reloadDirections() {
    if (!sync_ || sync_->stopped) co_return;
    Sync* mine = sync_.get();
    const StateGuard guard = this->guard();
    co_await reloadSummary();
    if (!guard.current() || mine->stopped) co_return;
    co_await refresh();
}

// Turns a choice into an end time: "8h" at 10:00 gives 18:00 the same day and "1w" adds seven
// days. Other texts give no end time.
std::optional<QDateTime> chatMutedUntil(const QString& mute, const QDateTime& now) {
    if (mute == u"1h") return now.addSecs(3600);
    if (mute == u"8h") return now.addSecs(8 * 3600);
    if (mute == u"1w") return now.addDays(7);
    // Until unmuted: the last second the service's times can name.
    if (mute == u"forever") return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    return std::nullopt;
}

QCoro::Task<ShopChatResult<bool>> ShopChatThreadNotifier::setMute(QString mute) {
    if (!sync_ || sync_->stopped) co_return ShopChatResult<bool>{};
    Sync* mine = sync_.get();
    const StateGuard guard = this->guard();
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto sending = repository.setMute(mine->shopId, chatId_, chatMutedUntil(mute, ref().read(clockProvider).now()));
    ShopChatResult<bool> answer = co_await std::move(sending);
    if (!guard.current() || mine->stopped || !answer.isSuccess()) co_return answer;
    // The badge leaves out muted chats, so the list has to learn of the change.
    ref().invalidate(shopChatListProvider);
    // The summary says until when.
    auto asking = repository.summary(mine->shopId, chatId_);
    const ShopChatResult<ShopChatSummary> summary = co_await std::move(asking);
    if (guard.current() && !mine->stopped && summary.isSuccess() && summary.data) {
        ShopChatThreadState next = state();
        next.summary = *summary.data;
        setState(next);
    }
    co_return answer;
}

QCoro::Task<ShopChatResult<ChatActionOutcome>> ShopChatThreadNotifier::runAction(
    ChatMessage message, QString key, std::optional<QString> reason, std::optional<qint64> expectedVersion) {
    if (!sync_ || sync_->stopped) co_return ShopChatResult<ChatActionOutcome>{};
    Sync* mine = sync_.get();
    // The same "id:key" form that runningKeysFor() takes apart; it marks this action on this
    // message as under way.
    const QString running = QString::number(message.id) + u':' + key;
    ShopChatThreadState next = state();
    next.runningActions.insert(running);
    setState(next);
    const StateGuard guard = this->guard();
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto sending = repository.runAction(mine->shopId, chatId_, message.id, key, reason, expectedVersion);
    ShopChatResult<ChatActionOutcome> answer = co_await std::move(sending);
    if (!guard.current() || mine->stopped) co_return answer;
    ShopChatThreadState done = state();
    // Taken out on success and failure alike, so the card's buttons become usable again.
    done.runningActions.remove(running);
    // The updated message is put in place at once, so the card does not show its old state until
    // the refresh below arrives.
    if (answer.isSuccess() && answer.data && answer.data->updated)
        for (ChatMessage& m : done.messages)
            if (m.id == answer.data->updated->id) m = *answer.data->updated;
    setState(done);
    if (answer.isSuccess()) {
        ref().invalidate(shopChatListProvider);
        co_await refresh();
    }
    co_return answer;
}

// Applies one decision to the members of a card in turn and stops at the first failure. For
// members A, B, C where B was changed and C fails, the outcome is failed with C's text, while A
// and B stay decided.
QCoro::Task<ShopChatDecision> ShopChatThreadNotifier::decide(ChatMessage card, QString key,
                                                             std::optional<QString> reason) {
    const QList<std::pair<ChatMessage, ChatAction>> targets = shopChatMutateTargets(card, key);
    if (targets.isEmpty() || !sync_ || sync_->stopped) co_return ShopChatDecision{};
    const StateGuard guard = this->guard();
    ShopChatDecision decision{.outcome = ShopChatMutateOutcome::done};
    bool wentThrough = false;
    for (const auto& target : targets) {
        const ChatMessage& member = target.first;
        const ChatAction& memberAction = target.second;
        // Each member answers for its own record's version.
        const std::optional<qint64> version =
            memberAction.confirm ? memberAction.confirm->expectedVersion : std::optional<qint64>();
        auto running = runAction(member, memberAction.key, reason, version);
        const ShopChatResult<ChatActionOutcome> answer = co_await std::move(running);
        // The provider went away or was rebuilt during the wait, so neither the state nor the ref
        // may be used; a blank decision is returned.
        if (!guard.current()) co_return ShopChatDecision{};
        if (!answer.isSuccess()) {
            decision = ShopChatDecision{.outcome = ShopChatMutateOutcome::failed,
                                        .message = localizedMessage(shopChatFailure(answer))};
            break;
        }
        wentThrough = true;
        // The first notice of a change is kept; a later member that also changed does not replace
        // its text. A blank message falls back to the standard wording.
        if (answer.data && answer.data->messageChanged && decision.outcome != ShopChatMutateOutcome::changed)
            decision = ShopChatDecision{.outcome = ShopChatMutateOutcome::changed,
                                        .message = answer.data->message && !answer.data->message->trimmed().isEmpty()
                                                       ? *answer.data->message
                                                       : ShopChatStrings::messageChanged()};
    }
    // What went through stays written even when a later member failed.
    if (wentThrough && ref().mounted()) invalidateAfterConfirmationDecided(ref());
    co_return decision;
}

// The row is not taken out here: the refresh after a success brings a page without it, and the
// merge then drops it. A failure leaves the list as it was.
QCoro::Task<ShopChatResult<bool>> ShopChatThreadNotifier::deleteMessage(qint64 messageId) {
    if (!sync_ || sync_->stopped) co_return ShopChatResult<bool>{};
    Sync* mine = sync_.get();
    const StateGuard guard = this->guard();
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto sending = repository.deleteMessage(mine->shopId, chatId_, messageId);
    ShopChatResult<bool> answer = co_await std::move(sending);
    if (guard.current() && !mine->stopped && answer.isSuccess()) co_await refresh();
    co_return answer;
}

QCoro::Task<ShopChatResult<bool>> ShopChatThreadNotifier::sharePhotos(qint64 messageId) {
    if (!sync_ || sync_->stopped) co_return ShopChatResult<bool>{};
    Sync* mine = sync_.get();
    const StateGuard guard = this->guard();
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto sending = repository.sharePhotos(mine->shopId, chatId_, messageId);
    ShopChatResult<bool> answer = co_await std::move(sending);
    // The photos' visibility changed on the service.
    if (guard.current() && !mine->stopped && answer.isSuccess()) co_await refresh();
    co_return answer;
}

// Changes nothing in the thread, so no guard is needed and the answer goes straight to the caller.
QCoro::Task<ShopChatResult<bool>> ShopChatThreadNotifier::report(qint64 messageId, QString reason) {
    if (!sync_ || sync_->stopped) co_return ShopChatResult<bool>{};
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto sending = repository.report(sync_->shopId, chatId_, messageId, reason);
    co_return co_await std::move(sending);
}

QCoro::Task<ShopChatResult<ChatMessageInfo>> ShopChatThreadNotifier::messageInfo(qint64 messageId) {
    if (!sync_ || sync_->stopped) co_return ShopChatResult<ChatMessageInfo>{};
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto asking = repository.info(chatId_, messageId, sync_->shopId);
    co_return co_await std::move(asking);
}

QCoro::Task<ShopChatResult<QList<ChatChange>>> ShopChatThreadNotifier::messageChanges(qint64 messageId) {
    if (!sync_ || sync_->stopped) co_return ShopChatResult<QList<ChatChange>>{};
    ShopChatRepository& repository = ref().read(shopChatRepositoryProvider);
    auto asking = repository.changes(chatId_, messageId, sync_->shopId);
    co_return co_await std::move(asking);
}

// Marks a message for a short while. The mark is written whether or not the message is in the
// list.
void ShopChatThreadNotifier::highlight(qint64 messageId) {
    if (!sync_ || sync_->stopped) return;
    Sync* mine = sync_.get();
    ShopChatThreadState next = state();
    next.highlightedId = messageId;
    setState(next);
    std::weak_ptr<state_detail::NotifierBase> weak = weak_from_this();
    mine->highlight = ref().read(clockProvider).after(highlightMs, [weak, mine, messageId] {
        auto self = shopChatThreadSelf(weak);
        // The id is compared as well: if 7 was marked and then 9, a timer set for 7 must not take
        // the mark off 9.
        if (!self || self->sync_.get() != mine || mine->stopped || self->state().highlightedId != messageId) return;
        ShopChatThreadState cleared = self->state();
        cleared.highlightedId.reset();
        self->setState(cleared);
    });
}

// One notifier per chat id. Once nothing uses a thread it is disposed, and the handler set in
// build() stops its timers and channel.
const NotifierProviderFamily<ShopChatThreadNotifier, qint64> shopChatThreadProvider(AutoDispose);
