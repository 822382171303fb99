#pragma once
#include "features/client_profile/presentation/history_entries.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>

// The entries of the loaded page for the list view; a sale row can be expanded.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1, ExpandedRole, CanCloseRole };

    explicit HistoryListModel(QObject* parent = nullptr);
    void setEntries(QList<HistoryEntry> entries);
    void setCanAddRepayment(bool can);
    const QList<HistoryEntry>& entries() const { return entries_; }
    void toggleExpanded(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<HistoryEntry> entries_;
    QSet<qint64> expandedSales_;
    bool canAddRepayment_ = false;
};
