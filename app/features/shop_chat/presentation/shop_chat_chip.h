#pragma once
// The chat chip of a client or supplier page: the state of the chat with that record's shop in
// the selected shop, and the way into it. Nothing shows while the state loads or when the record
// cannot have a chat; a tap opens the chat (or its history), invites the shop after a
// confirmation, or opens the incoming invitations.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/shop_chat_controller.h"  // ShopChatEntryKey, shopChatEntryProvider

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class ProviderContainer;

class ShopChatChip : public QWidget {
    Q_OBJECT
public:
    ShopChatChip(ProviderContainer& container, QString kind, qint64 id, QString name, QString phone,
                 QWidget* parent = nullptr);
    ~ShopChatChip() override;

    // The record's name and phone once its page has loaded them.
    void setIdentity(QString name, QString phone);
    // While suppressed the chip shows nothing, whatever the state (a page without its record).
    void setSuppressed(bool suppressed);

    // The flow of the shown state; nothing while nothing is shown.
    void tap();

    AppButton* button() const { return button_; }
    // The shown label; empty while hidden.
    QString label() const;
    const QString& kind() const { return kind_; }
    qint64 recordId() const { return id_; }
    const QString& name() const { return name_; }
    const QString& phone() const { return phone_; }
    bool isInviting() const { return inviting_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> runInvite(QPointer<ShopChatChip> self);
    void render();

    ProviderContainer& container_;
    QString kind_;
    qint64 id_;
    QString name_;
    QString phone_;
    bool inviting_ = false;
    bool suppressed_ = false;
    AppButton* button_ = nullptr;
    Subscriptions subscriptions_;
};
