#pragma once
// The least accept sheet of an incoming chat invitation: who invites, the shop that answers
// (chosen when the invitation leaves it open), and accept or decline through the repository.
// It closes with the new chat's id after an accept, with 0 after a decline, and with nothing
// when dismissed. A failure shows the service's message in red inside the sheet.
#include "features/shop_chat/data/shop_chat_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class OverlayDialog;
class ProviderContainer;
class QComboBox;
class QLabel;

class ShopChatAcceptSheet : public DialogContent {
    Q_OBJECT
public:
    ShopChatAcceptSheet(ProviderContainer& container, ShopChatInvitation invitation, QList<ShopRef> eligible,
                        QWidget* parent = nullptr);

    // The shops that may answer: the invitation's guest shop when it names one, else every
    // eligible shop.
    QList<ShopRef> answeringShops() const { return shops_; }
    std::optional<qint64> chosenShop() const;
    bool canAccept() const { return canAccept_; }
    bool isBusy() const { return busy_; }

    AppButton* acceptButton() const { return accept_; }
    AppButton* declineButton() const { return decline_; }
    QComboBox* shopChoice() const { return shopChoice_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* hintLabel() const { return hint_; }

    void acceptInvitation();
    void declineInvitation();

protected:
    void retranslate() override;

private:
    static QCoro::Task<void> runAccept(QPointer<ShopChatAcceptSheet> self);
    static QCoro::Task<void> runDecline(QPointer<ShopChatAcceptSheet> self);
    void render();

    ProviderContainer& container_;
    ShopChatInvitation invitation_;
    QList<ShopRef> shops_;
    bool canAccept_ = false;
    bool busy_ = false;
    std::optional<QString> errorText_;
    QLabel* title_ = nullptr;
    QLabel* by_ = nullptr;
    QLabel* shopLabel_ = nullptr;
    QComboBox* shopChoice_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* accept_ = nullptr;
    AppButton* decline_ = nullptr;
};

// Opens the sheet 540 wide over context; null without an in-window layer.
OverlayDialog* openShopChatAcceptSheet(QWidget* context, ProviderContainer& container, ShopChatInvitation invitation,
                                       QList<ShopRef> eligible);
