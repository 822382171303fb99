#pragma once
// This shop's orders to one supplier as list rows (one page, it comes whole: a new answer
// replaces the rows), and which of them are being received into the warehouse. The busy mark is
// kept by order id, so a reload while a receipt runs keeps it on the same order.
#include "features/suppliers/data/user_order_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>

class SupplierOrdersListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SupplierOrdersListModel(QObject* parent = nullptr);

    void setOrders(QList<UserOrder> orders);
    const QList<UserOrder>& orders() const { return orders_; }
    const UserOrder& at(int row) const { return orders_.at(row); }
    // The row of an order by id; -1 when it is not shown.
    int rowOf(qint64 orderId) const;

    void setBusy(qint64 orderId, bool busy);
    bool isBusy(const UserOrder& order) const { return order.id && busy_.contains(*order.id); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<UserOrder> orders_;
    QSet<qint64> busy_;
};
