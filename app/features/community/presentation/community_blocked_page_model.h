#pragma once
// The users the signed-in user has blocked, in the service's order, and which of them are being
// unblocked right now (each row's button is disabled on its own).
#include "features/community/data/community_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>

namespace community {

class CommunityBlockedModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { UserIdRole = Qt::UserRole + 1, NameRole, AvatarRole, DateRole, PendingRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setUsers(QList<CommunityBlockedUser> users);
    const QList<CommunityBlockedUser>& users() const { return users_; }
    const CommunityBlockedUser& at(int row) const { return users_.at(row); }
    void setPending(qint64 userId, bool pending);
    bool isPending(qint64 userId) const { return pending_.contains(userId); }
    void removeUser(qint64 userId);

private:
    QList<CommunityBlockedUser> users_;
    QSet<qint64> pending_;
};

}  // namespace community
