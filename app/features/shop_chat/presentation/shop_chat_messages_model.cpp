/*
 * Holds the chat's rows as a flat list and works out, on each new list, the smallest set of change
 * signals it can describe. setRows is the sole place where rows_ changes; data and at() just read
 * it, the delegate using at() to get a whole row at once.
 */
#include "features/shop_chat/presentation/shop_chat_messages_model.h"

#include <algorithm>

ShopChatMessagesModel::ShopChatMessagesModel(QObject* parent) : QAbstractListModel(parent) {}

namespace {

bool shopChatSameKeys(const QList<ShopChatMessageRow>& a, qsizetype aFrom, const QList<ShopChatMessageRow>& b,
                      qsizetype bFrom, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i)
        if (a[aFrom + i].key != b[bFrom + i].key) return false;
    return true;
}

}  // namespace

void ShopChatMessagesModel::setRows(QList<ShopChatMessageRow> rows) {
    const qsizetype old = rows_.size();
    // An empty model or a shorter new list goes straight to the reset below, since neither can
    // contain the old rows as a block to insert around.
    if (old > 0 && rows.size() >= old) {
        const qsizetype added = rows.size() - old;
        // The old rows as a block, with new ones before them (older pages) and after them (new
        // messages): insert around them, so that the view keeps its place.
        for (qsizetype before = 0; before <= added; ++before) {
            // Slides the old keys along the new list until they all match. With old [a, b] and new
            // [x, a, b, c], added is 2; before = 0 fails on x, before = 1 matches, which leaves
            // one row for the head and one for the tail. Equal sizes try only before = 0.
            if (!shopChatSameKeys(rows, before, rows_, 0, old)) continue;
            const qsizetype after = added - before;
            QList<ShopChatMessageRow> head = rows.mid(0, before);
            QList<ShopChatMessageRow> tail = rows.mid(before + old);
            // Matching keys do not mean equal rows: state, id or text may have changed, so the
            // contents are replaced and announced while the row numbers are still the old ones.
            for (qsizetype i = 0; i < old; ++i) rows_[i] = rows[before + i];
            emit dataChanged(index(0), index(int(old) - 1));
            if (before > 0) {
                beginInsertRows({}, 0, int(before) - 1);
                rows_ = head + rows_;
                endInsertRows();
            }
            if (after > 0) {
                // rows_ already includes the head here, so the range starts after it: in the
                // example above size is 3 and row 3 is inserted.
                beginInsertRows({}, int(rows_.size()), int(rows_.size() + after) - 1);
                rows_ += tail;
                endInsertRows();
            }
            return;
        }
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ShopChatMessagesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ShopChatMessagesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const ShopChatMessageRow& row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.text;
    case IdRole: return row.id;
    case MineRole: return row.mine;
    case StateRole: return int(row.state);
    default: return {};
    }
}
