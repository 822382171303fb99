/*
 * Holds the thread's rows and turns each new list into the narrowest change signal that fits: rows
 * added at the end, rows added at the start, or a full reset. Entries compare by message pointer
 * and flag, so a message loaded again as a new object counts as a change.
 */
#include "features/ai_support/presentation/ai_thread_model.h"

#include <algorithm>

namespace ai_support {

int AiThreadModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant AiThreadModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const AiThreadEntry& e = entries_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return e.message ? e.message->content : QString();
    case IsNewRole: return e.isNew;
    case IsDividerRole: return e.isDivider();
    case RoleRole: return e.message ? int(e.message->role) : -1;
    default: return {};
    }
}

void AiThreadModel::setEntries(QList<AiThreadEntry> entries) {
    const qsizetype old = entries_.size();
    // An empty model takes this branch for a non-empty list, since comparing nothing succeeds.
    const bool grew = entries.size() > old && std::equal(entries_.begin(), entries_.end(), entries.begin());
    if (grew) {
        // The last row is inclusive: growing from 3 entries to 5 announces rows 3 to 4.
        beginInsertRows({}, int(old), int(entries.size() - 1));
        entries_ = std::move(entries);
        endInsertRows();
        return;
    }
    const bool older =
        entries.size() > old && old > 0 && std::equal(entries_.begin(), entries_.end(), entries.end() - old);
    // With 3 old entries and 5 new ones, the old must equal new rows 2 to 4; rows 0 to 1 are then
    // announced.
    if (older) {
        beginInsertRows({}, 0, int(entries.size() - old - 1));
        entries_ = std::move(entries);
        endInsertRows();
        return;
    }
    if (entries == entries_) return;
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int AiThreadModel::dividerRow() const {
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_[i].isDivider()) return int(i);
    return -1;
}

}  // namespace ai_support
