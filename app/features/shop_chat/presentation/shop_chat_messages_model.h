#pragma once
// The open chat's messages as plain rows, oldest at the top: who wrote, when, the text (or the
// kind of a card until the chat widgets draw cards) and the send state of a message of mine.
#include <QtCore/QAbstractListModel>
#include <QtCore/QDateTime>

struct ShopChatMessageRow {
    qint64 id = 0;  // zero or below: not yet stored on the service
    QString key;    // the retry client id, else the id: what keeps a row across refreshes
    bool mine = false;
    bool service = false;  // a line of the chat itself (started, ended, …), centred
    QString author;
    QString text;
    QDateTime at;
    enum class State { Sent, Sending, Failed } state = State::Sent;
};

class ShopChatMessagesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, MineRole, StateRole };

    explicit ShopChatMessagesModel(QObject* parent = nullptr);

    // Rows in the order shown (oldest first). Messages added at the newest end or older ones
    // loaded at the top are inserted; the rest changes in place; another list resets.
    void setRows(QList<ShopChatMessageRow> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const ShopChatMessageRow& at(int row) const { return rows_.at(row); }
    const QList<ShopChatMessageRow>& rows() const { return rows_; }

private:
    QList<ShopChatMessageRow> rows_;
};
