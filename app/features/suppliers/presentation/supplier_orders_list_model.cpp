/*
 * Serves a list of orders to a view and, beside it, a set of order ids marked busy. New orders
 * reset the whole model and leave the set alone, while a change of mark repaints only the row
 * found through rowOf.
 */
#include "features/suppliers/presentation/supplier_orders_list_model.h"

#include "shared/format/date_format.h"

using namespace Qt::StringLiterals;

SupplierOrdersListModel::SupplierOrdersListModel(QObject* parent) : QAbstractListModel(parent) {}

void SupplierOrdersListModel::setOrders(QList<UserOrder> orders) {
    if (orders == orders_) return;
    beginResetModel();
    orders_ = std::move(orders);
    endResetModel();
}

int SupplierOrdersListModel::rowOf(qint64 orderId) const {
    // An order without an id never equals the number, so it is passed over.
    for (int i = 0; i < orders_.size(); ++i)
        if (orders_[i].id == orderId) return i;
    return -1;
}

void SupplierOrdersListModel::setBusy(qint64 orderId, bool busy) {
    // Leaves when the mark already stands as asked, so a repeated call emits nothing. An id with
    // no row is still stored, and shows once its order arrives.
    if (busy ? busy_.contains(orderId) : !busy_.contains(orderId)) return;
    if (busy)
        busy_.insert(orderId);
    else
        busy_.remove(orderId);
    if (const int row = rowOf(orderId); row >= 0) emit dataChanged(index(row), index(row));
}

int SupplierOrdersListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(orders_.size());
}

QVariant SupplierOrdersListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= orders_.size()) return {};
    const UserOrder& o = orders_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QStringList{o.id ? u"#"_s + QString::number(*o.id) : u"—"_s, format::formatDateTime(o.createdAt),
                           o.totalText()}
            .join(u", ");
    default: return {};
    }
}
