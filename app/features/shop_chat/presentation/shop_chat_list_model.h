#pragma once
// The chat list as the page shows it: one row per chat with its partner's name, the last
// message, its time, the unread count and whether the chat is muted. The page fills it from the
// loaded list; the open chat is marked.
#include <QtCore/QAbstractListModel>
#include <QtCore/QDateTime>

#include <optional>

struct ShopChatListRow {
    qint64 chatId = 0;
    QString name;
    QString preview;
    std::optional<QDateTime> lastAt;
    int unread = 0;
    bool muted = false;
    QString counterpartyType;  // "client" or "supplier"; empty when unknown
    std::optional<qint64> counterpartyId;
    bool active = true;  // false: an ended chat, only its history
};

class ShopChatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ChatIdRole = Qt::UserRole + 1, UnreadRole, MutedRole, OpenRole };

    explicit ShopChatListModel(QObject* parent = nullptr);

    // The same chats (by id, in order) change in place; another list replaces the rows.
    void setRows(QList<ShopChatListRow> rows);
    void setOpenChat(std::optional<qint64> chatId);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const ShopChatListRow& at(int row) const { return rows_.at(row); }
    const QList<ShopChatListRow>& rows() const { return rows_; }
    std::optional<qint64> openChat() const { return open_; }
    // The row of a chat; -1 when it is not listed.
    int rowOf(qint64 chatId) const;

private:
    QList<ShopChatListRow> rows_;
    std::optional<qint64> open_;
};
