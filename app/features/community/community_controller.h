#pragma once
// The community room's unread counter with its realtime subscription, the message preview the
// quotes and the reply banner show, and the community's writes: blocking and unblocking a member,
// saving and deleting the shop's community profile. Each write gives a typed outcome; the pages
// only show it.
#include "core/realtime/realtime_service.h"
#include "core/state/notifier.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/community/data/community_repository.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

class LocalStorage;
class ProviderContainer;

namespace community {

// The room's change signals, passed on to the open chat view.
class CommunityChanges : public QObject {
    Q_OBJECT
signals:
    void changed();
};

class CommunityUnreadNotifier : public Notifier<int> {
public:
    static constexpr qint64 refreshEveryMs = 60'000;

    QCoro::Task<void> refresh();
    // 0 at once; the read mark goes to the service without being awaited.
    void markRead(qint64 messageId);
    CommunityChanges& changes() { return *changes_; }
    // Set by the chat view for its whole life: the count stays 0 meanwhile.
    void setInChat(bool inChat) { inChat_ = inChat; }
    bool inChat() const { return inChat_; }

protected:
    int build(Ref ref) override;

private:
    void listen(const std::optional<QString>& channel, const std::optional<QString>& event);
    bool mounted() const;

    CommunityRepository* repository_ = nullptr;
    LocalStorage* storage_ = nullptr;
    Timer timer_;
    RealtimeSubscription subscription_;
    std::optional<QString> listenKey_;
    bool busy_ = false;
    bool inChat_ = false;
    std::uint64_t generation_ = 0;
    std::unique_ptr<CommunityChanges> changes_ = std::make_unique<CommunityChanges>();
    // Its own listener: without one, a sign-out would rebuild it only at its next read, and the
    // timer and the subscription of the signed-out user would run on meanwhile.
    Subscription followSession_;
};

// Lives from its first read for the rest of the run; rebuilt when the user signs in or out.
extern const NotifierProvider<CommunityUnreadNotifier> communityUnreadProvider;

// A message as one plain line: Markdown markers dropped, line breaks made spaces.
QString communityPlainPreview(const QString& text);

// What the community's writes reload: every writer names its change through reloadCommunity,
// the one list of what each change touches.
enum class CommunityChange {
    blocksChanged,   // a member blocked or unblocked: the room's unread count
    profileChanged,  // saved or deleted: nothing shared; the directory reloads on the form's answer
};
void reloadCommunity(ProviderContainer& container, CommunityChange change);

// A write that brings nothing back but its failure.
struct CommunityWriteOutcome {
    std::optional<ApiFailure> failure;
    bool succeeded() const { return !failure; }
};

QCoro::Task<CommunityWriteOutcome> blockMember(ProviderContainer& container, qint64 userId);
QCoro::Task<CommunityWriteOutcome> unblockMember(ProviderContainer& container, qint64 userId);

struct CommunityProfileSaveOutcome {
    enum class Status {
        failed,  // the service refused, or the connection broke
        saved,
    };
    Status status = Status::failed;
    std::optional<ApiFailure> failure;
    // failed: the service's field errors, one per line in the order sent; none when it sent none.
    std::optional<QString> fieldErrors;
};
QCoro::Task<CommunityProfileSaveOutcome> saveCommunityProfile(ProviderContainer& container, qint64 shopId,
                                                              CommunityProfileDraft draft);
QCoro::Task<CommunityWriteOutcome> deleteCommunityProfile(ProviderContainer& container, qint64 shopId);

// The service's field errors of a failed save, one per line in the order sent (a list item by
// item); none when the answer carries no "errors" object.
std::optional<QString> communityFieldErrors(const ApiFailure& failure);

}  // namespace community
