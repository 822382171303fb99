/*
 * Keeps the feed's rows and turns each new list into row changes: a reset when the old rows are
 * not its beginning, else steps that remove the spinner row, append the new rows, announce a new
 * direction and put the spinner row back. The spinner is the row after the last item, which
 * rowCount adds while loadingMore_ is set.
 */
#include "features/transactions_feed/presentation/feed_table_model.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace feed {

bool isExpenseRow(const FeedItem& item, const std::optional<QString>& listDirection) {
    const std::optional<QString>& direction = item.direction ? item.direction : listDirection;
    // With neither direction set the comparison is false, so the row is no expense.
    return direction == QStringView(FeedDirection::chiqim);
}

double signedFeedAmount(const FeedItem& item, bool expense) {
    const double magnitude = std::fabs(item.amount);
    return expense ? -magnitude : magnitude;
}

void FeedTableModel::setFeed(const QList<FeedItem>& items, std::optional<QString> direction, bool loadingMore) {
    // The size test comes first because std::equal reads as many new items as there are old ones.
    // An empty model is extended by any list, so its first page is inserted without a reset.
    const bool extends = items.size() >= items_.size() && std::equal(items_.begin(), items_.end(), items.begin());
    if (!extends) {
        beginResetModel();
        items_ = items;
        direction_ = std::move(direction);
        loadingMore_ = loadingMore;
        endResetModel();
        return;
    }
    const int oldCount = int(items_.size());
    // The spinner row goes first, so the new rows land where it stood.
    if (loadingMore_ && (!loadingMore || items.size() > items_.size())) {
        beginRemoveRows({}, oldCount, oldCount);
        loadingMore_ = false;
        endRemoveRows();
    }
    if (items.size() > items_.size()) {
        // From 20 rows to 40 this announces rows 20 to 39.
        beginInsertRows({}, oldCount, int(items.size()) - 1);
        items_ = items;
        endInsertRows();
    }
    if (direction != direction_) {
        direction_ = std::move(direction);
        // Rows without a direction of their own change sign with the list's, so all item rows are
        // announced.
        if (!items_.isEmpty()) emit dataChanged(index(0), index(int(items_.size()) - 1));
    }
    if (loadingMore && !loadingMore_) {
        const int at = int(items_.size());
        beginInsertRows({}, at, at);
        loadingMore_ = true;
        endInsertRows();
    }
}

const FeedItem* FeedTableModel::itemAt(int row) const {
    // The pointer leads into items_, so it must not be kept across a setFeed.
    return row >= 0 && row < items_.size() ? &items_[row] : nullptr;
}

bool FeedTableModel::isExpense(int row) const {
    const FeedItem* item = itemAt(row);
    return item && isExpenseRow(*item, direction_);
}

int FeedTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size()) + (loadingMore_ ? 1 : 0);
}

QVariant FeedTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const FeedItem* item = itemAt(index.row());
    // Answered before the null check below, since the spinner row has no item.
    if (role == SpinnerRole) return item == nullptr;
    if (!item) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return item->clientName.value_or(QString()) + u" · "_s + item->date;
    case ExpenseRole: return isExpense(index.row());
    case AmountRole: return signedFeedAmount(*item, isExpense(index.row()));
    default: return {};
    }
}

}  // namespace feed
