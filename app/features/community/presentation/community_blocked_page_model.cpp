/*
 * Holds the blocked users for the list view, and beside them a set of the user ids whose
 * unblocking is running. The set is kept by id and not by row, so it stays right while rows are
 * removed around it.
 */
#include "features/community/presentation/community_blocked_page_model.h"

using namespace Qt::StringLiterals;

namespace community {

// A flat list must report no children for a valid parent.
int CommunityBlockedModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(users_.size());
}

QVariant CommunityBlockedModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CommunityBlockedUser& u = users_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return u.name ? *u.name : u"—"_s;
    case UserIdRole: return u.userId;
    case AvatarRole: return u.avatarUrl.value_or(QString());
    // A missing date gives an invalid QVariant, by which the delegate knows to leave out the date
    // line.
    case DateRole: return u.blockedAt ? QVariant(u.blockedAt->toLocalTime().toString(u"dd.MM.yyyy"_s)) : QVariant();
    case PendingRole: return pending_.contains(u.userId);
    default: return {};
    }
}

// Leaves pending_ alone, so a user still being unblocked keeps a disabled button after a reload.
void CommunityBlockedModel::setUsers(QList<CommunityBlockedUser> users) {
    beginResetModel();
    users_ = std::move(users);
    endResetModel();
}

// Changes the set before signalling, so a view that reads the role again gets the new value. A
// user who is no longer listed causes no signal.
void CommunityBlockedModel::setPending(qint64 userId, bool pending) {
    if (pending)
        pending_.insert(userId);
    else
        pending_.remove(userId);
    for (int row = 0; row < users_.size(); ++row)
        if (users_.at(row).userId == userId) emit dataChanged(index(row), index(row), {PendingRole});
}

void CommunityBlockedModel::removeUser(qint64 userId) {
    // Runs from the end so that a removal doesn't shift the rows still to be checked, and goes on
    // after a match, so a user listed twice goes completely.
    for (int row = int(users_.size()) - 1; row >= 0; --row) {
        if (users_.at(row).userId != userId) continue;
        beginRemoveRows({}, row, row);
        users_.removeAt(row);
        endRemoveRows();
    }
}

}  // namespace community
