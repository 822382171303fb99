#pragma once
// The assistant's state: the chat thread with its local turns, the unread counter the sidebar
// shows and whether the side panel is open.
#include "core/realtime/realtime_service.h"
#include "core/state/notifier.h"
#include "core/state/result_promise.h"
#include "core/time/clock.h"
#include "features/ai_support/data/ai_support_repository.h"

#include <QtCore/QDateTime>

#include <memory>
#include <optional>

class LocalStorage;

namespace ai_support {

struct AiSupportAwaitingReply {
    std::optional<qint64> userMessageId;
    QDateTime since;
};

struct AiSupportCompletion {
    std::optional<QString> ratingToken;
    std::optional<qint64> userMessageId;
    int turn = 0;
};

struct AiSupportState {
    bool isSending = false;
    bool isLoadingHistory = false;
    bool historyFailed = false;
    bool serviceDown = false;
    std::optional<QString> channel;
    QList<ChatMessagePtr> messages;
    bool isRateLimited = false;
    AiSupportCapabilities capabilities;
    std::optional<AiSupportAwaitingReply> awaitingReply;
};

// A failure that means the service is down: the poll gives way to a backoff.
bool aiIsServerDown(const ApiFailure& failure);

// One question asked in this chat's life, until both it and its reply carry server ids.
struct AiLocalTurn {
    int seq = 0;
    bool completed = false;
    ChatMessagePtr user;
    ChatMessagePtr reply;
    std::optional<qint64> anchorId;  // the highest server id known when it was asked
};
using AiLocalTurnPtr = std::shared_ptr<AiLocalTurn>;

struct AiMergeResult {
    QList<ChatMessagePtr> messages;
    std::optional<AiSupportCompletion> completion;  // the last turn the merge completed
    bool answeredAwaited = false;                   // a newer non-user message than the one waited on
};

// Merges a history into the thread: the server's copies by id, the local turns paired with them
// (and dropped once both sides have ids), then the local messages no copy replaced.
AiMergeResult aiMergeHistory(const QList<ChatMessagePtr>& shown, QList<AiLocalTurnPtr>& turns,
                             const QList<ChatMessagePtr>& incoming, std::optional<qint64> awaitedId);

class AiSupportNotifier : public Notifier<AiSupportState> {
public:
    static constexpr qint64 pollMs = 15'000;
    static constexpr qint64 backoffBaseMs = 30'000;
    static constexpr qint64 backoffMaxMs = 600'000;

    struct AskInput {
        QString message;
        QString failedText;
        QString throttledText;
        std::optional<qint64> fileId;
        std::optional<qint64> imageId;
        std::optional<QString> attachmentName;
        std::optional<QString> imagePath;
        std::optional<qint64> voiceId;
    };

    QCoro::Task<void> ask(AskInput input);
    QCoro::Task<void> retry(ChatMessagePtr failedMessage, AskInput input);
    QCoro::Task<void> refresh();

    std::optional<AiSupportCompletion> lastCompletion;
    int turnCounter = 0;

    // Whether the 15 s poll runs (it gives way to a backoff while the service is down).
    bool pollRunning() const { return poll_.active(); }

protected:
    AiSupportState build(Ref ref) override;

private:
    using LocalTurn = AiLocalTurn;
    using TurnPtr = AiLocalTurnPtr;

    bool current(std::uint64_t generation) const;
    QCoro::Task<void> load();
    void startPoll();
    void scheduleBackoff();
    void listen(const std::optional<QString>& channel);
    void adoptAwaiting(const AiSupportHistory& h, AiSupportState& s);
    void merge(const AiSupportHistory& h);
    void finish(const TurnPtr& turn, const AskInput& input, std::optional<QString> answer,
                std::optional<QString> ratingToken, std::optional<qint64> userId, std::optional<qint64> assistantId,
                QList<AiChatAction> actions, QList<AiCharge> charges, bool throttled);
    void endPending();

    AiSupportRepository* repository_ = nullptr;
    LocalStorage* storage_ = nullptr;
    std::shared_ptr<RealtimeService> realtime_;
    Clock* clock_ = nullptr;
    qint64 lastId_ = 0;
    std::uint64_t generation_ = 0;
    bool historyLoaded_ = false;
    std::optional<ResultPromise> inflight_;
    QList<TurnPtr> turns_;
    TurnPtr pendingTurn_;
    std::optional<AiSupportHistory> deferred_;
    Timer poll_;
    RealtimeSubscription subscription_;
    std::optional<QString> channel_;
    int backoffAttempt_ = 0;
    Timer backoff_;
    Timer firstLoad_;
};

// Auto-disposed: the chat page keeps it; rebuilt on the signed-in user's id.
extern const NotifierProvider<AiSupportNotifier> aiSupportProvider;

class AiSupportUnreadNotifier : public Notifier<int> {
public:
    QCoro::Task<void> refresh();
    void markRead();
    // The count it had before; the chat page calls it once shown.
    int enterChat();
    void leaveChat();
    // The count shown, as a refresh would set it.
    void set(int count) { setState(count < 0 ? 0 : count); }

protected:
    int build(Ref ref) override;

private:
    void scheduleNext();
    void listen(const std::optional<QString>& channel);
    bool mounted() const;

    AiSupportRepository* repository_ = nullptr;
    LocalStorage* storage_ = nullptr;
    std::shared_ptr<RealtimeService> realtime_;
    Clock* clock_ = nullptr;
    Timer timer_;
    RealtimeSubscription subscription_;
    std::optional<QString> channel_;
    bool busy_ = false;
    bool inChat_ = false;
    int readSeq_ = 0;
    bool signedIn_ = false;
    int failures_ = 0;
    std::uint64_t generation_ = 0;
};

// Kept for the whole signed-in life of the shell.
extern const NotifierProvider<AiSupportUnreadNotifier> aiSupportUnreadProvider;

}  // namespace ai_support

class AiSupportPanelNotifier : public Notifier<bool> {
public:
    void open() { setState(true); }
    void close() { setState(false); }
    void toggle() { setState(!state()); }

protected:
    // Closed at start and again whenever the signed-in user changes.
    bool build(Ref ref) override;
};

extern const NotifierProvider<AiSupportPanelNotifier> aiSupportPanelProvider;
using ai_support::AiSupportUnreadNotifier;
using ai_support::aiSupportUnreadProvider;
