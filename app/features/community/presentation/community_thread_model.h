#pragma once
// The room's thread, oldest first: the messages as loaded, new ones appended as they come
// (never re-sorted), and whether a day separator stands above each.
#include "features/community/data/community_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QDate>
#include <QtCore/QSet>

#include <functional>
#include <optional>

namespace community {

class CommunityThreadModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { MessageRole = Qt::UserRole + 1, NewDayRole, HighlightRole, OwnRole };

    explicit CommunityThreadModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<CommunityMessage>& messages() const { return messages_; }
    const CommunityMessage& at(int row) const { return messages_.at(row); }
    void setMessages(QList<CommunityMessage> messages);
    // Appends those whose id is not shown yet, in the given order; gives how many.
    int appendNew(const QList<CommunityMessage>& fetched);
    // Removes every message that matches; gives how many.
    int removeIf(const std::function<bool(const CommunityMessage&)>& matches);
    std::optional<int> rowOf(qint64 id) const;
    std::optional<qint64> lastId() const;
    void setHighlight(std::optional<qint64> id);
    std::optional<qint64> highlight() const { return highlight_; }
    // Whose messages sit on the right.
    void setOwnId(qint64 id) { ownId_ = id; }

    // A separator above a dated message whose previous neighbour is undated, absent or of
    // another local day.
    static bool startsNewDay(const CommunityMessage* previous, const CommunityMessage& message);

private:
    static QDate localDayOf(const CommunityMessage& m);
    bool startsNewDayAt(int row) const;

    QList<CommunityMessage> messages_;
    // Each message's local day, worked out once: a long thread asks for every row's separator
    // on every layout, and a time zone conversion per row would cost more than the rest.
    QList<QDate> days_;
    QSet<qint64> ids_;
    std::optional<qint64> highlight_;
    qint64 ownId_ = 0;
};

}  // namespace community

Q_DECLARE_METATYPE(const community::CommunityMessage*)
