/*
 * Keeps the chat rows and the id of the open chat, and tells the views no more than they need.
 * When setRows gets the same ids in the same order it only reports changed data, so selection and
 * scroll position survive; anything else resets the model. The open chat is held by id, not by
 * row, so its mark follows a chat that moves.
 */
#include "features/shop_chat/presentation/shop_chat_list_model.h"

ShopChatListModel::ShopChatListModel(QObject* parent) : QAbstractListModel(parent) {}

void ShopChatListModel::setRows(QList<ShopChatListRow> rows) {
    bool same = rows.size() == rows_.size();
    // Order counts: 3, 5 against 5, 3 has equal sizes but differs at the first row, so it resets.
    for (qsizetype i = 0; same && i < rows.size(); ++i) same = rows[i].chatId == rows_[i].chatId;
    if (!same) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    rows_ = std::move(rows);
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

void ShopChatListModel::setOpenChat(std::optional<qint64> chatId) {
    if (chatId == open_) return;
    const int before = open_ ? rowOf(*open_) : -1;
    open_ = chatId;
    const int after = open_ ? rowOf(*open_) : -1;
    // Either row is -1 when no chat was open or the chat is not listed; those are skipped.
    for (const int row : {before, after})
        if (row >= 0) emit dataChanged(index(row), index(row), {OpenRole});
}

int ShopChatListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ShopChatListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const ShopChatListRow& row = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.name;
    case ChatIdRole: return row.chatId;
    case UnreadRole: return row.unread;
    case MutedRole: return row.muted;
    case OpenRole: return open_ == row.chatId;
    default: return {};
    }
}

int ShopChatListModel::rowOf(qint64 chatId) const {
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i].chatId == chatId) return int(i);
    return -1;
}
