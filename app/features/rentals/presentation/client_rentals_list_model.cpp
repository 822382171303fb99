/*
 * Keeps the agreements as the rows of a flat list and disturbs attached views as little as each
 * new list allows: an equal list is dropped, the same ids in the same order only mark the data as
 * changed, and all else resets the rows.
 */
#include "features/rentals/presentation/client_rentals_list_model.h"

#include <algorithm>

ClientRentalsListModel::ClientRentalsListModel(QObject* parent) : QAbstractListModel(parent) {}

void ClientRentalsListModel::setItems(QList<RentalItem> items) {
    if (items == items_) return;
    // Ids are optional and two missing ones compare equal, so rows without an id match by place.
    const bool sameRows = items.size() == items_.size() &&
                          std::equal(items.begin(), items.end(), items_.begin(),
                                     [](const RentalItem& a, const RentalItem& b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
        return;
    }
    items_ = std::move(items);
    // Never reached with an empty list: two empty ones are equal and returned above.
    emit dataChanged(index(0), index(int(items_.size()) - 1));
}

int ClientRentalsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant ClientRentalsListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const RentalItem& item = items_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return item.propertyName.value_or(QString());
    case IdRole: return item.id ? QVariant(*item.id) : QVariant();
    case StatusRole: return item.status ? QVariant(*item.status) : QVariant();
    default: return {};
    }
}
