#pragma once
// The chats of the selected shop: the list (unread counts, muted marks) beside the open chat,
// whose messages show as bubbles, ledger cards and service pills, newest at the bottom, over a
// send field while the chat can be written to.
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
class QLineEdit;
class QListView;
class QScrollArea;
class QVBoxLayout;
class ChatMedia;
class QStackedWidget;
class QToolButton;
class ShopChatListModel;
struct RouteMatch;

// The page of "/chats" and "/chats/:chatId" (shopChatRouteArgs reads the match).
QWidget* buildShopChatsPage(ProviderContainer& container, const RouteMatch& match);

// The list's rows: the last message's text (else the kind of its card), muted at now.
QList<ShopChatListRow> shopChatListRows(const QList<ShopChatSummary>& chats, const QDateTime& now);
// What a plain row says of a message: its text, else what kind of card or media it is.
QString shopChatMessageText(const ChatMessage& message);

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
    QLabel* chatName() const { return chatName_; }
    QLabel* endedNote() const { return ended_; }
    AsyncStack* threadStack() const { return threadStack_; }
    // The messages, oldest at the top, one view each.
    QScrollArea* messageScroll() const { return messageScroll_; }
    QList<QWidget*> messageViews() const;
    // The view of a message by its key (shopChatMessageKey), if shown.
    QWidget* messageView(const QString& key) const;
    ChatMedia* media() const { return media_; }

    // The view of one message of the open chat: a pill for the start and the end of the chat, a
    // bubble for anything else, wired to this page. The list calls it for each message it shows.
    QWidget* buildMessageView(const ChatMessage& message, bool startsGroup, bool endsGroup);
    // The photo at that index among the message's images, in the viewer (when it has an address).
    void openPhoto(const ChatMessage& message, int index);
    QLineEdit* input() const { return input_; }
    QToolButton* sendButton() const { return send_; }
    QWidget* composer() const { return composer_; }
    QToolButton* recordButton() const { return record_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void renderList();
    void renderThread();
    void reportVisible();
    void maybeLoadMore();
    void renderMessages(const ShopChatThreadState& state);
    QWidget* buildJoinCard(const ShopChatThreadState* state, const ChatMessage& message);
    // state: the thread's, read once per rendering.
    ChatBubbleArgs bubbleArgs(const ShopChatThreadState* state, const ChatMessage& message, bool startsGroup,
                              bool endsGroup);
    ShopChatActionScope actionScope();
    void dropMessageViews();
    void runInlineAction(const ChatMessage& message, const ChatAction& action);
    void openMenu(const ChatMessage& message);
    void jumpTo(qint64 messageId);
    std::optional<ShopChatThreadState> threadState() const;

    ProviderContainer& container_;
    ShopChatRouteArgs args_;
    bool stickToBottom_ = true;

    QLabel* title_ = nullptr;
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
    QLabel* chatName_ = nullptr;
    QLabel* ended_ = nullptr;
    QToolButton* record_ = nullptr;
    AsyncStack* threadStack_ = nullptr;
    QStackedWidget* threadContent_ = nullptr;
    EmptyState* noMessages_ = nullptr;
    QScrollArea* messageScroll_ = nullptr;
    QWidget* messageColumn_ = nullptr;
    QVBoxLayout* messageLayout_ = nullptr;
    ChatMedia* media_ = nullptr;
    // The views shown, by key, with what each was built from.
    struct ShownView {
        QWidget* view = nullptr;
        ChatBubbleArgs built;
    };
    QHash<QString, ShownView> views_;
    QStringList order_;
    QString namesShown_;
    QWidget* composer_ = nullptr;
    QLineEdit* input_ = nullptr;
    QToolButton* send_ = nullptr;
    Subscriptions subscriptions_;
};
