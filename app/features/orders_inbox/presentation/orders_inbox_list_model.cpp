/*
 * Holds the orders of one page together with the ticked ids and the busy id, and answers the
 * view's roles from all three. The setters return early when nothing differs, so the page can push
 * its full state on every render at little cost. A change of marks or order contents emits
 * dataChanged; only a different sequence of ids resets the rows.
 */
#include "features/orders_inbox/presentation/orders_inbox_list_model.h"

OrdersInboxListModel::OrdersInboxListModel(QObject* parent) : QAbstractListModel(parent) {}

void OrdersInboxListModel::setOrders(QList<UserOrder> orders) {
    const auto idsOf = [](const QList<UserOrder>& list) {
        QList<std::optional<qint64>> ids;
        for (const UserOrder& o : list) ids << o.id;
        return ids;
    };
    // Ids are compared by position, missing ones included: 3, none, 5 against the same three
    // updates in place, which keeps the view's scroll position and current row.
    if (idsOf(orders) == idsOf(orders_)) {
        if (orders == orders_) return;
        orders_ = std::move(orders);
        changedAll();
        return;
    }
    beginResetModel();
    orders_ = std::move(orders);
    endResetModel();
}

void OrdersInboxListModel::setSelected(QList<qint64> ids) {
    if (ids == selected_) return;
    selected_ = std::move(ids);
    changedAll();
}

void OrdersInboxListModel::setBusyOrder(std::optional<qint64> id) {
    if (id == busy_) return;
    busy_ = id;
    changedAll();
}

// The guard matters because an empty list would give index(-1) as the last row.
void OrdersInboxListModel::changedAll() {
    if (!orders_.isEmpty()) emit dataChanged(index(0), index(int(orders_.size()) - 1));
}

int OrdersInboxListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(orders_.size());
}

QVariant OrdersInboxListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= orders_.size()) return {};
    const UserOrder& o = orders_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return o.id ? QVariant(u'#' + QString::number(*o.id)) : QVariant(QStringLiteral("—"));
    case IdRole: return o.id ? QVariant(*o.id) : QVariant();
    case SelectedRole: return isSelected(o);
    case BusyRole: return isBusy(o);
    case StatusRole: return o.status;
    default: return {};
    }
}

QList<qint64> OrdersInboxListModel::pageIds() const {
    QList<qint64> ids;
    for (const UserOrder& o : orders_)
        if (o.id) ids << *o.id;
    return ids;
}

// isSelected is false for an order without an id, so *o.id has a value here.
QList<qint64> OrdersInboxListModel::shownSelection() const {
    QList<qint64> ids;
    for (const UserOrder& o : orders_)
        if (isSelected(o)) ids << *o.id;
    return ids;
}
