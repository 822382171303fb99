#pragma once
// The payments of one agreement, in the order the service sent them.
#include "features/rentals/data/rentals_models.h"

#include <QtCore/QAbstractListModel>

class RentalPaymentsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RentalPaymentsListModel(QObject* parent = nullptr);

    // Payments carry no id: the same number of them changes in place, another replaces them.
    void setPayments(QList<RentalPayment> payments);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const RentalPayment& at(int row) const { return payments_.at(row); }
    const QList<RentalPayment>& payments() const { return payments_; }

private:
    QList<RentalPayment> payments_;
};
