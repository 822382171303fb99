#pragma once
// The shown page of incoming orders, with what the page marks on them: the ticked ids and the
// order whose status change runs.
#include "features/orders_inbox/orders_inbox_controller.h"

#include <QtCore/QAbstractListModel>

#include <optional>

class OrdersInboxListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SelectedRole, BusyRole, StatusRole };

    explicit OrdersInboxListModel(QObject* parent = nullptr);

    // The same orders (by id, in order) change in place; another list replaces the rows.
    void setOrders(QList<UserOrder> orders);
    void setSelected(QList<qint64> ids);
    void setBusyOrder(std::optional<qint64> id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const UserOrder& at(int row) const { return orders_.at(row); }
    const QList<UserOrder>& orders() const { return orders_; }
    bool isSelected(const UserOrder& order) const { return order.id && selected_.contains(*order.id); }
    bool isBusy(const UserOrder& order) const { return order.id && busy_ == order.id; }
    bool anyBusy() const { return busy_.has_value(); }
    // The shown orders' ids, in page order (orders without id left out).
    QList<qint64> pageIds() const;
    // Those of them that are ticked, in page order.
    QList<qint64> shownSelection() const;

private:
    void changedAll();

    QList<UserOrder> orders_;
    QList<qint64> selected_;
    std::optional<qint64> busy_;
};
