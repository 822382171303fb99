#pragma once
// The shop chat's state: the chat list and the incoming invitations of the selected shop, kept
// fresh by the user's realtime channel and a poll, and the thread of one open chat with its
// paging, read reports, optimistic sending, direction mode and running card actions.
//
// Sync: the list and the invitations load again on "shop-chat.changed" of the user's channel,
// an open chat on that event of its own channel, and each whenever its channel resyncs (is
// subscribed again, or an event may have been lost); each polls every 60 s, every 300 s while
// its channel is subscribed. A refresh of a thread merges the newest page by id: older pages
// stay, and so do messages of mine still on their way or failed, unless the page leaves a hole
// below it.
#include "core/network/api_result.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/shop_chat/chat_counts.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/data/shop_chat_repository.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class LedgerReloads;
class ProviderContainer;

inline constexpr qint64 shopChatPollMs = 60'000;
inline constexpr qint64 shopChatSubscribedPollMs = 300'000;

// A failed chat call as the graph and ErrorView take it: the service's message (else the
// generic text), the HTTP status (none when no answer came).
ApiFailure shopChatFailure(const std::optional<QString>& message, int status);
template <class T>
ApiFailure shopChatFailure(const ShopChatResult<T>& result) {
    return shopChatFailure(result.message, result.status);
}

// The selected shop's id, 0 without one.
extern const Provider<qint64> shopChatShopIdProvider;

// The list's and the invitations' realtime channel and its state; one per signed-in user.
class ShopChatListSync;
extern const Provider<std::shared_ptr<ShopChatListSync>> shopChatListSyncProvider;

// The chats of the selected shop (empty without a shop or signed out). Each load tells
// chatsDisabledShopsProvider what the service said of "chats_enabled".
extern const FutureProvider<ShopChatList> shopChatListProvider;
// The user's incoming invitations and the shops that may accept them.
extern const FutureProvider<ShopChatInvitations> shopChatInvitationsProvider;

// The shops whose chat list said chats are off.
class ChatsDisabledShopsController : public Notifier<QSet<qint64>> {
public:
    void report(qint64 shopId, bool chatsEnabled);

protected:
    QSet<qint64> build(Ref ref) override;
};
extern const NotifierProvider<ChatsDisabledShopsController> chatsDisabledShopsProvider;

// The user's chat channel failed and is not back yet: the list polls meanwhile, and the chats
// page says it is reconnecting.
class ShopChatListLinkDown : public Notifier<bool> {
public:
    void set(bool down) { setState(down); }

protected:
    bool build(Ref) override { return false; }
};
extern const NotifierProvider<ShopChatListLinkDown> shopChatListLinkDownProvider;

// The sum of unread counts, leaving out chats muted until a time after now.
int unreadChatsCount(const QList<ShopChatSummary>& chats, const QDateTime& now);

// The list and the invitations load again (after accepting or declining an invitation).
void reloadShopChats(ProviderContainer& container);

// ---- A client's or supplier's way into a chat ----

// Whose chat a chip stands for: "client" or "supplier" and the record's id.
struct ShopChatEntryKey {
    QString type;
    qint64 id = 0;
    bool operator==(const ShopChatEntryKey&) const = default;
};
inline size_t qHash(const ShopChatEntryKey& k, size_t seed = 0) { return qHashMulti(seed, k.type, k.id); }

// The entry state of a record in the selected shop; "ineligible" without a shop.
extern const FutureProviderFamily<ShopChatEntry, ShopChatEntryKey> shopChatEntryProvider;

// Invites the record's shop to a chat with shopId; a success loads the record's entry again.
QCoro::Task<ShopChatResult<ShopChatEntry>> inviteShopChatCounterparty(ProviderContainer& container, qint64 shopId,
                                                                      ShopChatEntryKey key);

// ---- Answering an incoming invitation ----

// What accepting would do for that shop (none: the service picks).
QCoro::Task<ShopChatResult<AcceptPreview>> shopChatInvitationPreview(ProviderContainer& container, qint64 invitationId,
                                                                     std::optional<qint64> shopId);
// The new chat's id. A success loads the list and the invitations again.
QCoro::Task<ShopChatResult<qint64>> acceptShopChatInvitation(ProviderContainer& container, qint64 invitationId,
                                                             std::optional<QString> openingBasis,
                                                             std::optional<QString> openingToken,
                                                             std::optional<qint64> shopId, QString termsVersion);
// A success loads the list and the invitations again.
QCoro::Task<ShopChatResult<bool>> declineShopChatInvitation(ProviderContainer& container, qint64 invitationId,
                                                            std::optional<QString> reason);

// Where the invitations page goes once the accept sheet has closed.
struct ShopChatInvitationNext {
    enum class Step {
        stay,        // dismissed, declined, or back to a chat the shop already had
        openChat,    // the new chat, by route
        sayStarted,  // a new chat whose counterparty is not known yet
    };
    Step step = Step::stay;
    QString route;
    bool operator==(const ShopChatInvitationNext&) const = default;
};
// closedWith is what the sheet closed with (a chat id, 0 after a decline, nothing when
// dismissed); openChats are the chats the user's shops already had with the host. The list and
// the invitations load again unless an accept or decline just did that; a chat id is then looked
// up in the selected shop to find its counterparty.
QCoro::Task<ShopChatInvitationNext> afterShopChatInvitation(ProviderContainer& container,
                                                            std::optional<qint64> closedWith, QList<qint64> openChats);

// ---- Answering a second direction inside a chat ----
// The conversation reloads its directions after an answer (the direction card's onChanged).

QCoro::Task<ShopChatResult<AcceptPreview>> shopChatLinkPreview(ProviderContainer& container, qint64 chatId,
                                                               qint64 linkId, qint64 shopId);
QCoro::Task<ShopChatResult<ShopChatSummary>> acceptShopChatLink(ProviderContainer& container, qint64 chatId,
                                                                qint64 linkId, std::optional<QString> openingBasis,
                                                                std::optional<QString> openingToken, qint64 shopId);
QCoro::Task<ShopChatResult<bool>> declineShopChatLink(ProviderContainer& container, qint64 chatId, qint64 linkId,
                                                      qint64 shopId);

// ---- What the chats show owed ----

// A new token each time the shop's books may have moved; an open thread loads its summary (the
// balances of its header) again when it changes.
extern const Provider<std::shared_ptr<const int>> shopChatBalancesMarkProvider;

// The chats' loaders: after a client transaction (a decided confirmation names one too) and
// after a ledger form opened from a chat.
void addShopChatLedgerReloads(LedgerReloads& reloads);

// ---- Deciding a card ----

// What a mutate action of a card came to.
enum class ShopChatMutateOutcome { cancelled, done, changed, failed };

// The members' first actions with this key, in member order: what a mutate runs on.
QList<std::pair<ChatMessage, ChatAction>> shopChatMutateTargets(const ChatMessage& card, const QString& key);

// The one confirmation asked before a mutate: the members' blocks merged, else the action's
// label as title and button; none when no member has the action.
std::optional<ConfirmBlock> shopChatDecisionConfirm(const ChatMessage& card, const ChatAction& action);

struct ShopChatDecision {
    ShopChatMutateOutcome outcome = ShopChatMutateOutcome::cancelled;
    // changed: the service's notice, else the generic one; failed: why.
    QString message;
    bool operator==(const ShopChatDecision&) const = default;
};

// ---- The thread of one open chat ----

struct ShopChatThreadState {
    qint64 chatId = 0;
    qint64 shopId = 0;
    std::optional<ShopChatSummary> summary;
    // Newest first; messages of mine not yet stored (ids of zero or below) on top.
    QList<ChatMessage> messages;
    std::optional<QString> nextCursor;  // none: no older page
    std::optional<qint64> firstUnreadId;
    bool loading = true;                  // the first page has not come yet
    std::optional<ApiFailure> loadError;  // the first page failed (nothing loaded)
    bool loadingMore = false;
    std::optional<ChatMessage> replyTo;
    std::optional<QString> mode;            // the direction shown in a two-way chat
    QSet<QString> runningActions;           // message id + ":" + action key
    QHash<QString, double> uploadProgress;  // by retry client id: 0 to 1
    std::optional<qint64> highlightedId;
    bool subscribed = false;  // the chat's realtime channel is on
    bool linkDown = false;    // the channel failed and is not back yet: the thread polls

    // The action keys running on one of these message ids.
    QSet<QString> runningKeysFor(const QList<qint64>& messageIds) const;
    // The optimistic message sent under this client id, if still listed.
    const ChatMessage* byClientId(const QString& clientId) const;

    bool operator==(const ShopChatThreadState&) const = default;
};

// Until when a mute code ("1h", "8h", "1w", "forever") silences a chat from now; none for "off".
std::optional<QDateTime> chatMutedUntil(const QString& mute, const QDateTime& now);

class ShopChatThreadNotifier : public Notifier<ShopChatThreadState> {
public:
    static constexpr int pageSize = 30;
    static constexpr qint64 readDelayMs = 600;
    static constexpr qint64 highlightMs = 1200;

    explicit ShopChatThreadNotifier(qint64 chatId);
    ~ShopChatThreadNotifier() override;

    // The newest page merged into the list (see the top of this header).
    QCoro::Task<void> refresh();
    // The next older page, once: nothing while it loads or without a cursor; a failure only
    // ends the loading.
    QCoro::Task<void> loadMore();
    // Queues the partner's ids above 0 not queued before; 600 ms after the last batch one POST
    // reports them read.
    void markVisible(const QList<ChatMessage>& messages);
    // A voice note of the partner's not yet listened: reports it. The message stays as it is.
    QCoro::Task<void> markListened(ChatAttachment attachment);
    // Trimmed; nothing when empty. Shown at once on top, sent under a new client id with the
    // reply target's id (which is cleared), settled by the answer.
    QCoro::Task<void> sendText(QString text);
    // The same for photos with a caption; the upload's progress under the client id.
    QCoro::Task<void> sendPhotos(QList<ChatPhotoFile> photos, QString caption);
    // A failed message of mine again, under its client id: a text's body, a photo's files and
    // caption. Other messages: nothing.
    QCoro::Task<void> retry(ChatMessage message);
    // Forgets a message of mine that was not stored.
    void discard(const ChatMessage& message);
    void setReply(std::optional<ChatMessage> message);
    // A different mode: kept and sent to the service; the same: nothing.
    QCoro::Task<void> setMode(QString mode);
    // The chat's summary again (the old one stays when that fails), then the messages.
    QCoro::Task<void> reloadDirections();
    // "1h", "8h", "1w", "forever" or "off"; on success the list and the summary load again.
    QCoro::Task<ShopChatResult<bool>> setMute(QString mute);
    // A server-defined action of one message, marked running meanwhile; a success refreshes.
    QCoro::Task<ShopChatResult<ChatActionOutcome>> runAction(ChatMessage message, QString key,
                                                             std::optional<QString> reason,
                                                             std::optional<qint64> expectedVersion);
    // Runs the action on each member of the card in turn with the reason and the member's own
    // expected version, stopping at the first failure. Once a member's action went through, what
    // a decided confirmation reloads everywhere loads again (the chats' balances with it).
    QCoro::Task<ShopChatDecision> decide(ChatMessage card, QString key, std::optional<QString> reason);
    // The chat's summary again; the old one stays when that fails, and an older answer never
    // replaces a newer one.
    QCoro::Task<void> reloadSummary();
    // Deletes a message of mine; a success refreshes.
    QCoro::Task<ShopChatResult<bool>> deleteMessage(qint64 messageId);
    // Shares my photos of a message that were private to my shop; a success refreshes.
    QCoro::Task<ShopChatResult<bool>> sharePhotos(qint64 messageId);
    // Reports a message to the support.
    QCoro::Task<ShopChatResult<bool>> report(qint64 messageId, QString reason);
    // What the info and history sheets of a message show, fetched each time they open.
    QCoro::Task<ShopChatResult<ChatMessageInfo>> messageInfo(qint64 messageId);
    QCoro::Task<ShopChatResult<QList<ChatChange>>> messageChanges(qint64 messageId);
    // Marks a message highlighted for 1200 ms (a later highlight replaces it).
    void highlight(qint64 messageId);

protected:
    ShopChatThreadState build(Ref ref) override;

private:
    struct Sync;
    QCoro::Task<void> send(QString clientId, ChatMessage optimistic, QList<ChatPhotoFile> photos);
    void settle(const QString& clientId, const ShopChatResult<ChatMessage>& answer);
    void armPoll();
    void flushRead();

    qint64 chatId_;
    std::unique_ptr<Sync> sync_;
};

// By chat id, in the selected shop; disposed when nobody watches.
extern const NotifierProviderFamily<ShopChatThreadNotifier, qint64> shopChatThreadProvider;
