#pragma once
// The incoming chat invitations of the user's shops. A row opens the accept sheet; once it
// closes the invitations and the chat list load again, and an accepted invitation opens its chat.
#include "core/state/subscription.h"
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AsyncStack;
class EmptyState;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class ShopChatInvitationsModel;
struct RouteMatch;

// The page of "/chats/invitations".
QWidget* buildShopChatInvitationsPage(ProviderContainer& container, const RouteMatch& match);

// Opens the accept sheet of an incoming invitation and then does what its closing asks: reloads
// the invitations and the chat list; with a chat id opens that chat when its summary names the
// counterparty, else says that the chat started. Completes when all that is done.
QCoro::Task<void> openShopChatInvitation(QWidget* context, ProviderContainer& container, ShopChatInvitation invitation,
                                         QList<ShopRef> eligible);

class ShopChatInvitationsPage : public QWidget {
    Q_OBJECT
public:
    explicit ShopChatInvitationsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~ShopChatInvitationsPage() override;

    // The accept sheet of the invitation on that row.
    void openRow(int row);

    QListView* list() const { return list_; }
    ShopChatInvitationsModel* model() const { return model_; }
    AsyncStack* stack() const { return stack_; }
    EmptyState* emptyState() const { return empty_; }
    QToolButton* refreshButton() const { return refresh_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void render();

    ProviderContainer& container_;
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AsyncStack* stack_ = nullptr;
    QStackedWidget* content_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    ShopChatInvitationsModel* model_ = nullptr;
    Subscriptions subscriptions_;
};
