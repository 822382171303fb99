#pragma once
// The shown page of a supplier's reports. A page comes whole, so a new answer replaces the rows;
// the same reports (by id, in order) change in place.
#include "features/suppliers/data/supplier_catalog_models.h"

#include <QtCore/QAbstractListModel>

class SupplierReportListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // DisplayRole: the kind's label.
    enum Role { IdRole = Qt::UserRole + 1, OpenableRole };

    explicit SupplierReportListModel(QObject* parent = nullptr);
    void setReports(QList<SupplierReport> reports);
    const QList<SupplierReport>& reports() const { return reports_; }
    const SupplierReport& at(int row) const { return reports_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<SupplierReport> reports_;
};
