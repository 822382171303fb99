#pragma once
// The shop chat's state: the chat list and the incoming invitations of the selected shop, kept
// fresh by the user's realtime channel and a poll, and the thread of one open chat with its
// paging, read reports, optimistic sending, direction mode and running card actions.
//
// Sync: the list and the invitations load again on "shop-chat.changed" of the user's channel,
// an open chat on that event of its own channel; each polls every 60 s, every 300 s while its
// channel is subscribed. A refresh of a thread merges the newest page by id: older pages stay,
// and so do messages of mine still on their way or failed.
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

// The sum of unread counts, leaving out chats muted until a time after now.
int unreadChatsCount(const QList<ShopChatSummary>& chats, const QDateTime& now);

// The list and the invitations load again (after accepting or declining an invitation).
void reloadShopChats(ProviderContainer& container);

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
    // Deletes a message of mine; a success refreshes.
    QCoro::Task<ShopChatResult<bool>> deleteMessage(qint64 messageId);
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
