#pragma once
// The chat's thread as rows: its messages in order and, once placed, the "new messages" divider
// above the first reply that came while the chat was closed. A thread that only grew at its end
// is appended to, one that only grew at its start is inserted into; any other change resets the
// rows.
#include "features/ai_support/data/ai_support_repository.h"

#include <QtCore/QAbstractListModel>

namespace ai_support {

struct AiThreadEntry {
    ChatMessagePtr message;  // null for the divider
    bool isNew = false;      // a reply that arrived while the chat was closed
    bool isDivider() const { return !message; }
    bool operator==(const AiThreadEntry& other) const { return message == other.message && isNew == other.isNew; }
};

class AiThreadModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IsNewRole = Qt::UserRole + 1, IsDividerRole, RoleRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setEntries(QList<AiThreadEntry> entries);
    const QList<AiThreadEntry>& entries() const { return entries_; }
    const AiThreadEntry& entry(int row) const { return entries_.at(row); }
    // The divider's row, or -1.
    int dividerRow() const;

private:
    QList<AiThreadEntry> entries_;
};

}  // namespace ai_support
