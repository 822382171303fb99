#pragma once
// The incoming invitations as rows: who invites and who sent it.
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QAbstractListModel>

class ShopChatInvitationsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, InvitedByRole };

    explicit ShopChatInvitationsModel(QObject* parent = nullptr);

    // The same invitations (by id, in order) change in place; another list replaces the rows.
    void setInvitations(QList<ShopChatInvitation> invitations);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const ShopChatInvitation& at(int row) const { return invitations_.at(row); }
    const QList<ShopChatInvitation>& invitations() const { return invitations_; }

private:
    QList<ShopChatInvitation> invitations_;
};
