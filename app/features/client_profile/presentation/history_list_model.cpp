/*
 * Serves the rows of one history page to the list view and remembers which sales are opened up. A
 * new page goes in through setEntries as a full reset; expansion is kept by sale id, apart from
 * the rows, so an open sale stays open when the page is loaded again or its row moves.
 * HistoryRowDelegate asks for ExpandedRole and CanCloseRole to size, paint and hit-test a row.
 */
#include "features/client_profile/presentation/history_list_model.h"

using namespace Qt::StringLiterals;

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void HistoryListModel::setEntries(QList<HistoryEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void HistoryListModel::setCanAddRepayment(bool can) {
    if (can == canAddRepayment_) return;
    canAddRepayment_ = can;
    // An empty list has no last row to name in the range, hence the check.
    if (!entries_.isEmpty()) emit dataChanged(index(0), index(int(entries_.size()) - 1), {CanCloseRole});
}

void HistoryListModel::toggleExpanded(int row) {
    if (row < 0 || row >= entries_.size() || !entries_[row].isSale()) return;
    const qint64 sale = entries_[row].head.sale->id;
    // The row's height changes: the view lays its rows out again.
    emit layoutAboutToBeChanged();
    // remove returns true if the sale was open, so it is inserted only when it was closed.
    if (!expandedSales_.remove(sale)) expandedSales_.insert(sale);
    emit layoutChanged();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const HistoryEntry& e = entries_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return historyview::rowTitle(e.head) + u" "_s + historyview::rowAmountText(e.head);
    case ExpandedRole: return e.isSale() && expandedSales_.contains(e.head.sale->id);
    case CanCloseRole: return canAddRepayment_ && e.head.canCloseDebt();
    default: return {};
    }
}
