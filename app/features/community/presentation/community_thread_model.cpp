/*
 * Keeps a thread's messages in one list and exposes its tail, from first_ on, as rows; a row is an
 * index in messages_ less first_. The day cache runs parallel to that list and the id set mirrors
 * it, so whatever adds or removes messages changes all three together. Changes to shown rows
 * happen between Qt's begin and end calls, while held messages above first_ change without them.
 */
#include "features/community/presentation/community_thread_model.h"

#include <algorithm>

namespace community {

int CommunityThreadModel::rowCount(const QModelIndex& parent) const {
    // A flat list, so a valid parent has no children. With 200 messages held and first_ at 120
    // there are 80 rows.
    return parent.isValid() ? 0 : int(messages_.size() - first_);
}

QVariant CommunityThreadModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const qsizetype at = first_ + index.row();
    const CommunityMessage& m = messages_.at(at);
    switch (role) {
    case Qt::DisplayRole: return m.content;
    // The pointer leads into messages_ and holds only until the list next changes; a view should
    // not keep it.
    case MessageRole: return QVariant::fromValue(&m);
    case NewDayRole: return startsNewDayAt(at);
    case HighlightRole: return highlight_ == m.id;
    // An own id of 0 means not known yet, and then no message counts as own.
    case OwnRole: return ownId_ != 0 && m.authorId == ownId_;
    default: return {};
    }
}

void CommunityThreadModel::setMessages(QList<CommunityMessage> messages) {
    beginResetModel();
    messages_ = std::move(messages);
    // With pages of 80, 200 messages start at 120 and 50 start at 0.
    first_ = std::max<qsizetype>(0, messages_.size() - pageRows_);
    ids_.clear();
    ids_.reserve(messages_.size());
    for (const CommunityMessage& m : messages_) ids_.insert(m.id);
    days_ = QList<std::optional<QDate>>(messages_.size());
    endResetModel();
}

int CommunityThreadModel::appendNew(const QList<CommunityMessage>& fetched) {
    QList<CommunityMessage> fresh;
    // Catches an id repeated within the batch, as ids_ is not updated until the rows go in.
    QSet<qint64> seen;
    for (const CommunityMessage& m : fetched)
        if (!ids_.contains(m.id) && !seen.contains(m.id)) {
            seen.insert(m.id);
            fresh.push_back(m);
        }
    if (fresh.isEmpty()) return 0;
    const int first = rowCount();
    // The new rows follow the current last one, so the range is taken before messages_ grows. The
    // added day entries start out empty.
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    days_.resize(days_.size() + fresh.size());
    messages_.append(fresh);
    ids_.unite(seen);
    endInsertRows();
    return int(fresh.size());
}

int CommunityThreadModel::removeIf(const std::function<bool(const CommunityMessage&)>& matches) {
    int removed = 0;
    // Shown rows first, each stretch as one removal; then the held ones above them.
    for (qsizetype at = messages_.size() - 1; at >= first_; --at) {
        if (!matches(messages_.at(at))) continue;
        // Widens the match upwards. With first_ at 2 and matches at 3 and 4, rows 1 to 2 go in one
        // removal, and the scan resumes at index 2.
        qsizetype from = at;
        while (from > first_ && matches(messages_.at(from - 1))) --from;
        beginRemoveRows({}, int(from - first_), int(at - first_));
        for (qsizetype i = from; i <= at; ++i) ids_.remove(messages_.at(i).id);
        messages_.remove(from, at - from + 1);
        days_.remove(from, at - from + 1);
        endRemoveRows();
        removed += int(at - from + 1);
        at = from;
    }
    for (qsizetype at = first_ - 1; at >= 0; --at) {
        if (!matches(messages_.at(at))) continue;
        ids_.remove(messages_.at(at).id);
        messages_.remove(at);
        days_.remove(at);
        // Held messages have no rows, so nothing is announced; first_ moves down to stay on the
        // same message.
        --first_;
        ++removed;
    }
    // The row after a removed stretch may now start a new day.
    if (removed && rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {NewDayRole});
    return removed;
}

int CommunityThreadModel::showFrom(qsizetype at) {
    // Only ever moves first_ towards 0. From 120 with pages of 80 it goes to 40, then -40 is
    // clamped to 0 and 40 rows are added.
    at = std::clamp<qsizetype>(at, 0, first_);
    const int added = int(first_ - at);
    if (added == 0) return 0;
    beginInsertRows({}, 0, added - 1);
    first_ = at;
    endInsertRows();
    return added;
}

int CommunityThreadModel::showEarlier() { return showFrom(first_ - pageRows_); }

bool CommunityThreadModel::reveal(qint64 id) {
    if (!ids_.contains(id)) return false;
    for (qsizetype at = 0; at < first_; ++at)
        if (messages_.at(at).id == id) {
            showFrom(at);
            return true;
        }
    // Held but not above first_, so it is a row already.
    return true;
}

std::optional<int> CommunityThreadModel::rowOf(qint64 id) const {
    if (!ids_.contains(id)) return std::nullopt;
    for (qsizetype at = first_; at < messages_.size(); ++at)
        if (messages_.at(at).id == id) return int(at - first_);
    // Held, but still above the first row.
    return std::nullopt;
}

std::optional<qint64> CommunityThreadModel::lastId() const {
    if (messages_.isEmpty()) return std::nullopt;
    return messages_.last().id;
}

void CommunityThreadModel::setHighlight(std::optional<qint64> id) {
    if (highlight_ == id) return;
    const std::optional<qint64> before = highlight_;
    // Set before the signals, so a view that reads back on dataChanged sees the new state for both
    // rows.
    highlight_ = id;
    for (const std::optional<qint64>& changed : {before, id})
        if (changed)
            if (const std::optional<int> row = rowOf(*changed))
                emit dataChanged(index(*row), index(*row), {HighlightRole});
}

QDate CommunityThreadModel::localDayOf(const CommunityMessage& m) {
    return m.createdAt ? m.createdAt->toLocalTime().date() : QDate();
}

QDate CommunityThreadModel::dayAt(qsizetype at) const {
    // An empty entry means not worked out yet; an undated message stores an invalid date, which is
    // not computed again.
    std::optional<QDate>& day = days_[at];
    if (!day) day = localDayOf(messages_.at(at));
    return *day;
}

bool CommunityThreadModel::startsNewDayAt(qsizetype at) const {
    if (!dayAt(at).isValid()) return false;
    // The neighbour is looked up among held messages, shown or not, so showing earlier ones leaves
    // the first row's separator as it was.
    return at == 0 || !dayAt(at - 1).isValid() || dayAt(at - 1) != dayAt(at);
}

// The same rule for two messages outside the list, without the day cache.
bool CommunityThreadModel::startsNewDay(const CommunityMessage* previous, const CommunityMessage& message) {
    if (!message.createdAt) return false;
    if (!previous || !previous->createdAt) return true;
    return previous->createdAt->toLocalTime().date() != message.createdAt->toLocalTime().date();
}

}  // namespace community
