#pragma once
// The scrolling body of an open conversation, newest at the bottom. Only what stands in the
// viewport or within 120 px of it is built, so a long conversation costs what is on screen; the
// read report relies on that and reports only built messages. How a message looks is the item
// builder's business: the list draws only its day pills, the unread band, the busy mark of the
// oldest end and the jump-to-newest button.
#include "core/time/clock.h"
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class ChatMessageList;
class QAbstractButton;

// The page's handle on its list: the list attaches itself on creation and on every update and
// lets go on removal. Either may go first.
class ChatListController : public QObject {
public:
    explicit ChatListController(QObject* parent = nullptr) : QObject(parent) {}

    // False when no list is attached, else the list's answer (see ChatMessageList::jumpToMessage).
    QCoro::Task<bool> jumpTo(qint64 messageId);
    // Animates the attached list to its newest end; nothing without one.
    void toBottom();
    ChatMessageList* list() const;

private:
    friend class ChatMessageList;
    QPointer<ChatMessageList> list_;
};

struct ChatListEntry {
    enum class Kind { message, day, unread };
    Kind kind = Kind::message;
    int message = -1;          // index into the messages; a day pill names the day of that message
    bool startsGroup = false;  // the older neighbour is not grouped with it
    bool endsGroup = false;    // the newer neighbour is not grouped with it
    bool operator==(const ChatListEntry&) const = default;
};
// Newest first, as drawn from the bottom up: a message, then (above it) the unread band when it
// is the first unread one, then the day pill when the older neighbour is of another local day.
// Neighbours run together when neither is a service message nor an opening balance, they share
// side, author shop and local day, and stand under 5 whole minutes apart.
std::vector<ChatListEntry> chatListEntries(const QList<ChatMessage>& newestFirst, std::optional<qint64> firstUnreadId);

class ChatMessageList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(const ChatMessage& message, bool startsGroup, bool endsGroup)>;
    using VisibleFn = std::function<void(const QList<ChatMessage>& messages)>;

    static constexpr int cacheExtent = 120;
    static constexpr int loadMoreDistance = 400;
    static constexpr int jumpButtonDistance = 400;
    static constexpr double jumpAlignment = 0.4;
    static constexpr qint64 jumpMs = 300;
    static constexpr qint64 toBottomMs = 250;

    // The clock drives the scroll animations (a manual one in tests).
    ChatMessageList(Clock& clock, ItemBuilder builder, ChatListController* controller = nullptr,
                    QWidget* parent = nullptr);
    ~ChatMessageList() override;

    // What the page passes on every change of its thread. The entries are derived again only for
    // another list object or another firstUnreadId; paging flags alone change the busy mark and
    // the load-more test.
    void setMessages(const QList<ChatMessage>& newestFirst, std::optional<qint64> firstUnreadId, bool hasMore,
                     bool isLoadingMore);
    void setOnLoadMore(std::function<void()> fn) { onLoadMore_ = std::move(fn); }
    // The messages built on screen (all members of a grouped card), once per turn of the event loop.
    void setOnVisible(VisibleFn fn) { onVisible_ = std::move(fn); }
    void setController(ChatListController* controller);

    // Builds the built items of these messages again (all of them for none), for what the item
    // builder draws beyond the message itself: a highlight, running actions, upload progress.
    // (An item that can show such a change itself is reached by builtItem instead.)
    void rebuildItems(const QList<qint64>& messageIds = {});

    // Scrolls a built message to 0.4 of the free height from the bottom (animated) and answers
    // true once there; false at once for a message not built now.
    QCoro::Task<bool> jumpToMessage(qint64 messageId);
    // Animates to the newest end.
    void toBottom();

    const std::vector<ChatListEntry>& entries() const { return entries_; }
    const QList<ChatMessage>& messages() const { return messages_; }
    bool hasMore() const { return hasMore_; }
    // Distance of the view from the newest end, and its largest value.
    int offset() const { return offset_; }
    int maxOffset() const { return maxOffset_; }
    // Without animation (the user's own scrolling goes through the scroll bar the same way).
    void scrollToOffset(int offset);
    bool isAnimating() const { return animation_.active(); }

    // The built item of a message (by the id of the entry, not of a group's member); null when
    // not built now.
    QWidget* builtItem(qint64 messageId) const;
    // Ids of the built message entries, newest first.
    QList<qint64> builtMessageIds() const;
    // Built widgets of every kind (messages, day pills, the band, the busy mark), newest first.
    QList<QWidget*> builtItems() const;
    // How many times the entries were derived from a message list.
    int entriesDerived() const { return derived_; }
    QWidget* progressItem() const;
    QAbstractButton* jumpButton() const { return jumpButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> widget;
        int height = 0;
        bool measured = false;
    };

    void rebuildEntries(const QList<ChatMessage>& newestFirst);
    qint64 itemKey(int index) const;
    int estimateFor(int index) const;
    QWidget* buildItem(int index);
    void dropWidget(QWidget* widget);
    void recomputePrefix();
    int itemBottom(int index) const { return prefix_[size_t(index)]; }
    int firstItemAbove(int offset) const;
    void relayout();
    void remeasure(QWidget* only);
    void syncScrollBar();
    void setOffset(int offset);
    void afterScroll();
    void queueSeen(const ChatMessage& message);
    void flushSeen();
    void animateTo(int target, qint64 ms, bool easeInOut);
    void finishAnimation();
    void placeJumpButton();

    Clock& clock_;
    ItemBuilder builder_;
    QPointer<ChatMessageList> self_;
    QPointer<ChatListController> controller_;
    std::function<void()> onLoadMore_;
    VisibleFn onVisible_;

    QList<ChatMessage> messages_;  // the page's list object, shared
    std::optional<qint64> firstUnreadId_;
    bool hasMore_ = false;
    bool isLoadingMore_ = false;
    bool hasList_ = false;

    std::vector<ChatListEntry> entries_;
    std::vector<Item> items_;     // entries_, then the busy mark while hasMore_
    std::vector<int> prefix_;     // prefix_[i]: height of the items below item i
    QHash<qint64, int> entryOf_;  // message id -> entry index
    QHash<qint64, int> heights_;  // measured heights by item key, estimates for the unbuilt
    int derived_ = 0;
    int offset_ = 0;
    int maxOffset_ = 0;
    int width_ = -1;
    bool laying_ = false;
    bool layoutAgain_ = false;
    bool relayingAgain_ = false;
    bool syncing_ = false;

    QList<ChatMessage> seen_;
    bool reportScheduled_ = false;

    Timer animation_;
    qint64 animStartMs_ = 0;
    qint64 animMs_ = 0;
    int animFrom_ = 0;
    int animTo_ = 0;
    bool animEaseInOut_ = false;

    bool showJump_ = false;
    QAbstractButton* jumpButton_ = nullptr;
};
