#pragma once
// The community's shared room: the thread, the reply banner and the composer. It loads the room
// when shown, fetches what came after the last message every 20 s and on each change signal of
// the room, and keeps the unread counter at 0 while it lives.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/community/data/community_models.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class ChatInputField;
class ProviderContainer;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;
class RemoteImages;
class Spinner;

namespace community {

class CommunityBubbleDelegate;
class CommunityRepository;
class CommunityThreadModel;
class CommunityUnreadNotifier;

class CommunityChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 pollMs = 20'000;
    static constexpr int followDistance = 120;
    static constexpr qint64 jumpMs = 300;
    static constexpr qint64 highlightMs = 1200;

    explicit CommunityChatView(ProviderContainer& container, QWidget* parent = nullptr);
    ~CommunityChatView() override;

    CommunityThreadModel* model() const { return model_; }
    CommunityBubbleDelegate* delegate() const { return delegate_; }
    QListView* thread() const { return list_; }
    ChatInputField* input() const { return input_; }
    QToolButton* sendButton() const { return sendButton_; }
    QWidget* replyBanner() const { return banner_; }
    QLabel* replyTitle() const { return bannerTitle_; }
    QLabel* replyPreview() const { return bannerPreview_; }
    QStackedWidget* states() const { return stack_; }
    QLabel* stateText() const { return stateText_; }
    // The menu of the message at row, opened by its button or the keyboard.
    QMenu* openMenu(int row);
    const std::optional<CommunityMessage>& replyTo() const { return replyTo_; }
    bool isSending() const { return sending_; }

    void reload() { load(); }
    void startReply(int row);
    void jumpTo(qint64 messageId);
    void send();
    void report(int row);
    void block(int row);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void fetchNewer();
    void afterMessages(bool scroll);
    void scrollToEndLater();
    // Shows earlier messages while the reader is within a screen of the top, keeping what they
    // look at in place.
    void showEarlierNearTop();
    // Runs grow, which adds rows at the top; what lies below the top of the screen keeps its
    // distance to the end.
    void growKeepingPlace(const std::function<bool()>& grow);
    void showState();
    void updateBanner();
    void retranslate();
    void openMember(qint64 authorId);
    bool nearEnd() const;
    void setReply(std::optional<CommunityMessage> message);

    ProviderContainer& container_;
    CommunityRepository& repository_;
    std::shared_ptr<CommunityUnreadNotifier> inbox_;
    Clock& clock_;
    Timer poll_;
    Timer highlightTimer_;
    CommunityThreadModel* model_ = nullptr;
    CommunityBubbleDelegate* delegate_ = nullptr;
    RemoteImages* avatars_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    Spinner* spinner_ = nullptr;
    QWidget* failedPage_ = nullptr;
    QLabel* stateText_ = nullptr;
    QToolButton* retry_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerTitle_ = nullptr;
    QLabel* bannerPreview_ = nullptr;
    ChatInputField* input_ = nullptr;
    QToolButton* sendButton_ = nullptr;
    Spinner* sendRing_ = nullptr;
    std::optional<CommunityMessage> replyTo_;
    bool loading_ = true;
    bool failed_ = false;
    bool sending_ = false;
    bool fetching_ = false;
    bool growing_ = false;
    int loadSeq_ = 0;
};

}  // namespace community
