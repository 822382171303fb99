#pragma once
// An agreement's schedule as the details page lists it: one row per monthly payment, with the
// day overdue entries are judged by and the agreement's currency.
#include "features/instalments/data/instalment_models.h"
#include "features/instalments/presentation/instalment_status_chip.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QDate>

namespace instalmentschedule {
// Paid, overdue, partly paid (its percentage when the service sent one) or waiting.
StatusLook entryLook(const InstalmentPayment& entry, QDate today);
}  // namespace instalmentschedule

class InstalmentScheduleModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, PaidRole, StatusTextRole };

    explicit InstalmentScheduleModel(QObject* parent = nullptr);

    // The same entries (by id, in order) change in place; another list replaces the rows.
    void setEntries(QList<InstalmentPayment> entries, QDate today, QString currency);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const InstalmentPayment& at(int row) const { return entries_.at(row); }
    const QList<InstalmentPayment>& entries() const { return entries_; }
    QDate today() const { return today_; }
    const QString& currency() const { return currency_; }

private:
    QList<InstalmentPayment> entries_;
    QDate today_;
    QString currency_;
};
