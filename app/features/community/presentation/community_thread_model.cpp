#include "features/community/presentation/community_thread_model.h"

namespace community {

int CommunityThreadModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(messages_.size());
}

QVariant CommunityThreadModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CommunityMessage& m = messages_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return m.content;
    case MessageRole: return QVariant::fromValue(&m);
    case NewDayRole: return startsNewDayAt(index.row());
    case HighlightRole: return highlight_ == m.id;
    case OwnRole: return ownId_ != 0 && m.authorId == ownId_;
    default: return {};
    }
}

void CommunityThreadModel::setMessages(QList<CommunityMessage> messages) {
    beginResetModel();
    messages_ = std::move(messages);
    ids_.clear();
    days_.clear();
    days_.reserve(messages_.size());
    for (const CommunityMessage& m : messages_) {
        ids_.insert(m.id);
        days_.push_back(localDayOf(m));
    }
    endResetModel();
}

int CommunityThreadModel::appendNew(const QList<CommunityMessage>& fetched) {
    QList<CommunityMessage> fresh;
    QSet<qint64> seen = ids_;
    for (const CommunityMessage& m : fetched)
        if (!seen.contains(m.id)) {
            seen.insert(m.id);
            fresh.push_back(m);
        }
    if (fresh.isEmpty()) return 0;
    const int first = int(messages_.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    for (const CommunityMessage& m : fresh) days_.push_back(localDayOf(m));
    messages_.append(fresh);
    ids_ = std::move(seen);
    endInsertRows();
    return int(fresh.size());
}

int CommunityThreadModel::removeIf(const std::function<bool(const CommunityMessage&)>& matches) {
    int removed = 0;
    for (int row = int(messages_.size()) - 1; row >= 0; --row) {
        if (!matches(messages_.at(row))) continue;
        int first = row;
        while (first > 0 && matches(messages_.at(first - 1))) --first;
        beginRemoveRows({}, first, row);
        for (int i = first; i <= row; ++i) ids_.remove(messages_.at(i).id);
        messages_.remove(first, row - first + 1);
        days_.remove(first, row - first + 1);
        endRemoveRows();
        removed += row - first + 1;
        row = first;
    }
    // The row after a removed stretch may now start a new day.
    if (removed && !messages_.isEmpty()) emit dataChanged(index(0), index(int(messages_.size()) - 1), {NewDayRole});
    return removed;
}

std::optional<int> CommunityThreadModel::rowOf(qint64 id) const {
    if (!ids_.contains(id)) return std::nullopt;
    for (int row = 0; row < messages_.size(); ++row)
        if (messages_.at(row).id == id) return row;
    return std::nullopt;
}

std::optional<qint64> CommunityThreadModel::lastId() const {
    if (messages_.isEmpty()) return std::nullopt;
    return messages_.last().id;
}

void CommunityThreadModel::setHighlight(std::optional<qint64> id) {
    if (highlight_ == id) return;
    const std::optional<qint64> before = highlight_;
    highlight_ = id;
    for (const std::optional<qint64>& changed : {before, id})
        if (changed)
            if (const std::optional<int> row = rowOf(*changed))
                emit dataChanged(index(*row), index(*row), {HighlightRole});
}

QDate CommunityThreadModel::localDayOf(const CommunityMessage& m) {
    return m.createdAt ? m.createdAt->toLocalTime().date() : QDate();
}

bool CommunityThreadModel::startsNewDayAt(int row) const {
    if (!days_.at(row).isValid()) return false;
    return row == 0 || !days_.at(row - 1).isValid() || days_.at(row - 1) != days_.at(row);
}

bool CommunityThreadModel::startsNewDay(const CommunityMessage* previous, const CommunityMessage& message) {
    if (!message.createdAt) return false;
    if (!previous || !previous->createdAt) return true;
    return previous->createdAt->toLocalTime().date() != message.createdAt->toLocalTime().date();
}

}  // namespace community
