#pragma once
// A report's loaded rows, one list row each, and while a further page exists one more row at
// the end: the "load more" button, or its spinner while that page loads. A page that extends
// the rows shown is appended, never a reset, so the scroll position stays.
#include "features/operation_reports/data/operation_reports_models.h"

#include <QtCore/QAbstractListModel>

namespace opreports {

class ReportTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FooterRole = Qt::UserRole + 1, LoadingMoreRole };
    using QAbstractListModel::QAbstractListModel;

    void setReport(const QList<OperationReportRow>& rows, OperationReportType type, const QString& currencyCode,
                   bool hasMore, bool loadingMore);

    const QList<OperationReportRow>& rows() const { return rows_; }
    OperationReportType type() const { return type_; }
    const QString& currencyCode() const { return currencyCode_; }
    // None for the footer.
    const OperationReportRow* rowAt(int row) const;
    bool isFooter(int row) const { return footer_ && row == rows_.size(); }
    bool loadingMore() const { return loadingMore_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<OperationReportRow> rows_;
    OperationReportType type_ = OperationReportType::sales;
    QString currencyCode_;
    bool footer_ = false;
    bool loadingMore_ = false;
};

}  // namespace opreports
