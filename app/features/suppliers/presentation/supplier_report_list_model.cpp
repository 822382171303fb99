/*
 * Holds one page of a supplier's reports and feeds it to a list view. When the ids match in order,
 * the rows are updated in place, so the view keeps its current row and scroll position; otherwise
 * the whole model is reset.
 */
#include "features/suppliers/presentation/supplier_report_list_model.h"

#include "features/suppliers/presentation/supplier_reports_tab.h"

SupplierReportListModel::SupplierReportListModel(QObject* parent) : QAbstractListModel(parent) {}

void SupplierReportListModel::setReports(QList<SupplierReport> reports) {
    const auto idsOf = [](const QList<SupplierReport>& list) {
        QList<std::optional<qint64>> ids;
        for (const SupplierReport& r : list) ids << r.id;
        return ids;
    };
    if (idsOf(reports) == idsOf(reports_)) {
        if (reports == reports_) return;
        reports_ = std::move(reports);
        // The last row is never -1 here: two empty lists are equal, so they have already returned
        // above.
        emit dataChanged(index(0), index(int(reports_.size()) - 1));
        return;
    }
    beginResetModel();
    reports_ = std::move(reports);
    endResetModel();
}

int SupplierReportListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(reports_.size());
}

QVariant SupplierReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= reports_.size()) return {};
    const SupplierReport& r = reports_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return supplierReportTypeName(r.type);
    case IdRole: return r.id ? QVariant(*r.id) : QVariant();
    // A report without an id still has a row, but there is nothing to ask the service for, so it
    // cannot be opened.
    case OpenableRole: return r.id.has_value();
    default: return {};
    }
}
