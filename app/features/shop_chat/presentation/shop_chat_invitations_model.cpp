/*
 * Holds the invitations as a flat list and picks the smallest notice that fits when a new list
 * arrives.
 */
#include "features/shop_chat/presentation/shop_chat_invitations_model.h"

#include "features/shop_chat/shop_chat_texts.h"

ShopChatInvitationsModel::ShopChatInvitationsModel(QObject* parent) : QAbstractListModel(parent) {}

// Compares ids by position. Going from ids 4, 7 to 4, 7 keeps the rows and refreshes their
// contents, while 7, 4 or a different length resets the model, which makes views drop their
// selection.
void ShopChatInvitationsModel::setInvitations(QList<ShopChatInvitation> invitations) {
    bool same = invitations.size() == invitations_.size();
    for (qsizetype i = 0; same && i < invitations.size(); ++i) same = invitations[i].id == invitations_[i].id;
    if (!same) {
        beginResetModel();
        invitations_ = std::move(invitations);
        endResetModel();
        return;
    }
    invitations_ = std::move(invitations);
    // An empty list has no last row to name, so nothing is emitted.
    if (!invitations_.isEmpty()) emit dataChanged(index(0), index(int(invitations_.size()) - 1));
}

int ShopChatInvitationsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(invitations_.size());
}

QVariant ShopChatInvitationsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= invitations_.size()) return {};
    const ShopChatInvitation& invitation = invitations_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return ShopChatStrings::shop_chat_invitation_from(invitation.hostShopName);
    case IdRole: return invitation.id;
    case InvitedByRole: return invitation.invitedByName;
    default: return {};
    }
}
