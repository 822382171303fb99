/*
 * Serves a list view from two pieces of state: the found shops, in the order they were handed in,
 * and the ids of shops whose add is running. The two are kept apart and joined by shop id on each
 * read, so a running add stays marked when a new result list replaces the rows.
 */
#include "features/suppliers/presentation/supplier_discovery_list_model.h"

#include "features/suppliers/suppliers_texts.h"

SupplierDiscoveryListModel::SupplierDiscoveryListModel(QObject* parent) : QAbstractListModel(parent) {}

void SupplierDiscoveryListModel::setResults(QList<DiscoveredSupplier> results) {
    beginResetModel();
    results_ = std::move(results);
    endResetModel();
}

void SupplierDiscoveryListModel::setAdding(QSet<qint64> shopIds) {
    const QSet<qint64> before = std::exchange(adding_, std::move(shopIds));
    for (int row = 0; row < results_.size(); ++row) {
        const qint64 id = results_.at(row).shopId;
        // Going from {201} to {201, 202} announces the row of shop 202 alone.
        if (before.contains(id) != adding_.contains(id)) emit dataChanged(index(row), index(row), {AddingRole});
    }
}

void SupplierDiscoveryListModel::retranslate() {
    // An empty list has no first or last row to build a range from.
    if (!results_.isEmpty()) emit dataChanged(index(0), index(int(results_.size()) - 1), {DistanceTextRole});
}

int SupplierDiscoveryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(results_.size());
}

QVariant SupplierDiscoveryListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const DiscoveredSupplier& s = results_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return s.name;
    case ShopIdRole: return s.shopId;
    case DistanceTextRole: return suppliers_texts::discoveryDistance(s.distanceKm);
    case AddingRole: return adding_.contains(s.shopId);
    default: return {};
    }
}
