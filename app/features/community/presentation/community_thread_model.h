#pragma once
// The room's thread, oldest first: the messages as loaded, new ones appended as they come
// (never re-sorted), and whether a day separator stands above each. A long room shows only its
// newest messages as rows, and older ones a page at a time as the reader scrolls up: every row
// shown is laid out, and a room of thousands would take that long to open.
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

    // Rows shown when a thread is loaded, and added each time the reader reaches the top.
    static constexpr int defaultPageRows = 80;

    explicit CommunityThreadModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Every message held, shown or not yet.
    const QList<CommunityMessage>& messages() const { return messages_; }
    const CommunityMessage& at(int row) const { return messages_.at(first_ + row); }
    void setMessages(QList<CommunityMessage> messages);
    // Appends those whose id is not held yet, in the given order; gives how many.
    int appendNew(const QList<CommunityMessage>& fetched);
    // Removes every held message that matches; gives how many.
    int removeIf(const std::function<bool(const CommunityMessage&)>& matches);
    // The row of a shown message.
    std::optional<int> rowOf(qint64 id) const;
    std::optional<qint64> lastId() const;
    void setHighlight(std::optional<qint64> id);
    std::optional<qint64> highlight() const { return highlight_; }
    // Whose messages sit on the right.
    void setOwnId(qint64 id) { ownId_ = id; }

    void setPageRows(int rows) { pageRows_ = std::max(1, rows); }
    // Held messages older than the first row.
    int earlierCount() const { return int(first_); }
    // Shows up to a page of earlier messages as rows at the top; gives how many.
    int showEarlier();
    // Shows earlier messages down to the one with this id; false when it is not held.
    bool reveal(qint64 id);

    // A separator above a dated message whose previous neighbour is undated, absent or of
    // another local day.
    static bool startsNewDay(const CommunityMessage* previous, const CommunityMessage& message);

private:
    static QDate localDayOf(const CommunityMessage& m);
    QDate dayAt(qsizetype at) const;
    bool startsNewDayAt(qsizetype at) const;
    int showFrom(qsizetype at);

    QList<CommunityMessage> messages_;
    // The index in messages_ of the first row.
    qsizetype first_ = 0;
    // Each message's local day, worked out when first asked: a long thread asks for every row's
    // separator on every layout, and a time zone conversion per row would cost more than the rest.
    mutable QList<std::optional<QDate>> days_;
    QSet<qint64> ids_;
    std::optional<qint64> highlight_;
    qint64 ownId_ = 0;
    int pageRows_ = defaultPageRows;
};

}  // namespace community

Q_DECLARE_METATYPE(const community::CommunityMessage*)
