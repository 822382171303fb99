#pragma once
// The chats of the selected shop: the list (unread counts, muted marks) beside the open chat:
// its header, what the two shops owe each other, the messages (bubbles, ledger cards, service
// pills, newest at the bottom, built only where they show) and the composer while the chat can be
// written to.
#include "core/state/subscription.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/shop_chat_action_runner.h"
#include "features/shop_chat/presentation/shop_chat_list_model.h"
#include "features/shop_chat/presentation/widgets/chat_bubble.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_routes.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

class AppButton;
class AsyncStack;
class EmptyState;
class ProviderContainer;
class QLabel;
class QAbstractButton;
class QListView;
class QTextEdit;
class ChatBalanceStrip;
class ChatComposer;
class ChatHeader;
class ChatListController;
class ChatMedia;
class ChatMessageList;
class ChatNetBar;
class QStackedWidget;
class QToolButton;
class ShopChatListModel;
struct RouteMatch;

// The page of "/chats" and "/chats/:chatId" (shopChatRouteArgs reads the match).
QWidget* buildShopChatsPage(ProviderContainer& container, const RouteMatch& match);

// The list's rows: the last message's text (else the kind of its card), muted at now.
QList<ShopChatListRow> shopChatListRows(const QList<ShopChatSummary>& chats, const QDateTime& now);

// The key a message's view keeps across rebuilds: "msg-" and the client id of a message still
// on its way, else its id.
QString shopChatMessageKey(const ChatMessage& message);
// A message as the conversation hands it to its bubble: my message with a photo private to my
// shop gets the action that shares it.
ChatMessage shopChatBubbleMessage(const ChatMessage& message);
// Whether a kind is drawn as the centred pill of a chat's start or end.
bool shopChatIsPill(const QString& kind);

class ShopChatsPage : public QWidget {
    Q_OBJECT
public:
    ShopChatsPage(ProviderContainer& container, ShopChatRouteArgs args, QWidget* parent = nullptr);
    ~ShopChatsPage() override;

    const ShopChatRouteArgs& args() const { return args_; }
    // Opens the chat on that row of the list.
    void openRow(int row);
    // Sends the typed text in the open chat; the field empties.
    void sendTyped();

    QListView* chatList() const { return chatList_; }
    ShopChatListModel* chatModel() const { return chatModel_; }
    AsyncStack* listStack() const { return listStack_; }
    EmptyState* listEmpty() const { return listEmpty_; }
    AppButton* invitationsButton() const { return invitations_; }
    QWidget* conversation() const { return conversation_; }
    EmptyState* pickChat() const { return pickChat_; }
    ChatHeader* header() const { return header_; }
    QLabel* chatName() const;
    QLabel* endedNote() const { return ended_; }
    // "Reconnecting…" while the realtime channel of the list or of the open chat is down.
    QLabel* linkNote() const { return linkNote_; }
    ChatNetBar* netBar() const { return netBar_; }
    ChatBalanceStrip* balanceStrip() const { return strip_; }
    AsyncStack* threadStack() const { return threadStack_; }
    ChatMessageList* messageList() const { return list_; }
    ChatListController* listController() const { return listController_; }
    // The messages built now, oldest at the top, one view each.
    QList<QWidget*> messageViews() const;
    // The view of a message by its key (shopChatMessageKey), if built now.
    QWidget* messageView(const QString& key) const;
    ChatMedia* media() const { return media_; }

    // The view of one message of the open chat: a pill for the start and the end of the chat, a
    // card for a second direction or the opening balance, a bubble for anything else, wired to
    // this page. The list calls it for each message it builds.
    QWidget* buildMessageView(const ChatMessage& message, bool startsGroup, bool endsGroup);
    // The photo at that index among the message's images, in the viewer (when it has an address).
    void openPhoto(const ChatMessage& message, int index);
    // Brings the message (or the card it is a member of) into view and lights it up a moment.
    void jumpTo(qint64 messageId);
    // Null without an open chat.
    ChatComposer* composer() const { return composer_; }
    QTextEdit* input() const;
    QAbstractButton* sendButton() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void renderList();
    void renderThread();
    void renderLink();
    void renderHeader(const ShopChatThreadState& state, const QString& name);
    void renderBalances(const ShopChatThreadState& state, const QString& name);
    void renderMessages(const ShopChatThreadState& state);
    QWidget* buildJoinCard(const ShopChatThreadState* state, const ChatMessage& message);
    // state: the thread's, read once per rendering.
    ChatBubbleArgs bubbleArgs(const ShopChatThreadState* state, const ChatMessage& message, bool startsGroup,
                              bool endsGroup);
    ShopChatActionScope actionScope();
    void rebuildAll();
    void runInlineAction(const ChatMessage& message, const ChatAction& action);
    void openMenu(const ChatMessage& message);
    void onHeaderMenu(int item);
    void openCurrentRecord();
    // The record of the partner in the mode shown.
    std::optional<ChatCounterparty> currentCounterparty() const;
    std::optional<ShopChatThreadState> threadState() const;

    ProviderContainer& container_;
    ShopChatRouteArgs args_;

    QLabel* title_ = nullptr;
    QLabel* linkNote_ = nullptr;
    AppButton* invitations_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AsyncStack* listStack_ = nullptr;
    QStackedWidget* listContent_ = nullptr;
    EmptyState* listEmpty_ = nullptr;
    QListView* chatList_ = nullptr;
    ShopChatListModel* chatModel_ = nullptr;
    QStackedWidget* side_ = nullptr;
    QWidget* pickBox_ = nullptr;
    EmptyState* pickChat_ = nullptr;
    QWidget* conversation_ = nullptr;
    ChatHeader* header_ = nullptr;
    ChatNetBar* netBar_ = nullptr;
    ChatBalanceStrip* strip_ = nullptr;
    QLabel* ended_ = nullptr;
    AsyncStack* threadStack_ = nullptr;
    QStackedWidget* threadContent_ = nullptr;
    EmptyState* noMessages_ = nullptr;
    ChatListController* listController_ = nullptr;
    ChatMessageList* list_ = nullptr;
    ChatMedia* media_ = nullptr;
    ChatComposer* composer_ = nullptr;
    // Sale groups folded once per list of the thread: the same list object gives the list the
    // same folded object, so its entries are not derived again.
    QList<ChatMessage> foldedFrom_;
    QList<ChatMessage> folded_;
    // What each built bubble was drawn from, by message id: one that would draw otherwise now is
    // built again.
    QHash<qint64, ChatBubbleArgs> built_;
    QString namesShown_;
    int bubbleWidth_ = 0;
    Subscriptions subscriptions_;
};
