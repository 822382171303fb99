/*
 * Holds one agreement's payments as a flat list and tells its views of a reset when their number
 * changes, or of changed data when it stays the same.
 */
#include "features/rentals/presentation/rental_payments_list_model.h"

RentalPaymentsListModel::RentalPaymentsListModel(QObject* parent) : QAbstractListModel(parent) {}

void RentalPaymentsListModel::setPayments(QList<RentalPayment> payments) {
    if (payments == payments_) return;
    if (payments.size() != payments_.size()) {
        beginResetModel();
        payments_ = std::move(payments);
        endResetModel();
        return;
    }
    payments_ = std::move(payments);
    // The lists differ but have equal sizes, so there is at least one row and both indexes are
    // valid.
    emit dataChanged(index(0), index(int(payments_.size()) - 1));
}

int RentalPaymentsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(payments_.size());
}

QVariant RentalPaymentsListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role == Qt::DisplayRole) return payments_.at(index.row()).amount.value_or(QString());
    return {};
}
