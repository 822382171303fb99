#pragma once
// The chats of the selected shop: the list (unread counts, muted marks) beside the open chat,
// whose messages show as plain rows over a send field while the chat can be written to.
#include "core/state/subscription.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/shop_chat_list_model.h"
#include "features/shop_chat/presentation/shop_chat_messages_model.h"
#include "features/shop_chat/shop_chat_routes.h"

#include <QtWidgets/QWidget>

class AppButton;
class AsyncStack;
class EmptyState;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class ShopChatListModel;
class ShopChatMessagesModel;
struct RouteMatch;

// The page of "/chats" and "/chats/:chatId" (shopChatRouteArgs reads the match).
QWidget* buildShopChatsPage(ProviderContainer& container, const RouteMatch& match);

// The list's rows: the last message's text (else the kind of its card), muted at now.
QList<ShopChatListRow> shopChatListRows(const QList<ShopChatSummary>& chats, const QDateTime& now);
// The thread's messages (newest first) as rows, oldest first.
QList<ShopChatMessageRow> shopChatMessageRows(const QList<ChatMessage>& newestFirst);
// What a plain row says of a message: its text, else what kind of card or media it is.
QString shopChatMessageText(const ChatMessage& message);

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
    QListView* messageList() const { return messageList_; }
    ShopChatMessagesModel* messageModel() const { return messageModel_; }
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
    void retryRow(int row);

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
    QListView* messageList_ = nullptr;
    ShopChatMessagesModel* messageModel_ = nullptr;
    QWidget* composer_ = nullptr;
    QLineEdit* input_ = nullptr;
    QToolButton* send_ = nullptr;
    Subscriptions subscriptions_;
};
