/*
 * Turns a whole new report into the change the list view needs. setReport() compares it with the
 * rows held: another type, another currency code or an altered row resets the model, else new rows
 * go in at the end and the footer is then added, removed or repainted. data() and rowCount() read
 * the same fields, so the number of rows changes only between the matching begin and end calls.
 */
#include "features/operation_reports/presentation/report_table_model.h"

#include "features/operation_reports/operation_reports_texts.h"

namespace opreports {

namespace {
// With nothing held, whatever comes extends it, so a first page of the same kind is inserted
// without a reset.
bool extends(const QList<OperationReportRow>& old, const QList<OperationReportRow>& next) {
    if (next.size() < old.size()) return false;
    for (qsizetype i = 0; i < old.size(); ++i)
        if (!(old[i] == next[i])) return false;
    return true;
}
}  // namespace

void ReportTableModel::setReport(const QList<OperationReportRow>& rows, OperationReportType type,
                                 const QString& currencyCode, bool hasMore, bool loadingMore) {
    const bool sameKind = type == type_ && currencyCode == currencyCode_;
    if (!sameKind || !extends(rows_, rows)) {
        beginResetModel();
        rows_ = rows;
        type_ = type;
        currencyCode_ = currencyCode;
        footer_ = hasMore;
        loadingMore_ = loadingMore;
        endResetModel();
        return;
    }
    const int oldCount = int(rows_.size());
    if (rows.size() > rows_.size()) {
        // The old footer still counts here, so the rows go in above it: 50 rows growing to 70
        // insert 50 to 69 and move the footer to 70.
        beginInsertRows({}, oldCount, int(rows.size()) - 1);
        rows_ = rows;
        endInsertRows();
    }
    const int footerRow = int(rows_.size());
    if (footer_ && !hasMore) {
        beginRemoveRows({}, footerRow, footerRow);
        footer_ = false;
        loadingMore_ = loadingMore;
        endRemoveRows();
    } else if (!footer_ && hasMore) {
        beginInsertRows({}, footerRow, footerRow);
        footer_ = true;
        loadingMore_ = loadingMore;
        endInsertRows();
    } else if (footer_ && loadingMore_ != loadingMore) {
        loadingMore_ = loadingMore;
        emit dataChanged(index(footerRow), index(footerRow));
    } else {
        loadingMore_ = loadingMore;
    }
}

// The pointer goes into rows_ and must not be kept past the next setReport().
const OperationReportRow* ReportTableModel::rowAt(int row) const {
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size()) + (footer_ ? 1 : 0);
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (isFooter(index.row())) {
        if (role == FooterRole) return true;
        if (role == LoadingMoreRole) return loadingMore_;
        if (role == Qt::DisplayRole) return loadingMore_ ? QVariant() : QVariant(operation_reports_texts::loadMore());
        return {};
    }
    const OperationReportRow& r = rows_[index.row()];
    if (role == FooterRole) return false;
    if (role == Qt::DisplayRole) return r.title;
    return {};
}

}  // namespace opreports
