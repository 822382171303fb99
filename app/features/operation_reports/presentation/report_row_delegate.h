#pragma once
// Paints one report row under the table header: a sale (client, date and time, payment
// labels, its amounts with their profit) or a document (products, date, quantity, status
// badge, amount), and the footer's "load more" button or spinner.
#include "features/operation_reports/data/operation_reports_models.h"

#include <QtWidgets/QStyledItemDelegate>

namespace opreports {

// The columns' relative widths, as the header lays them out.
QList<int> reportColumnFlex(OperationReportType type);
inline constexpr int reportSidePadding = 16;

class ReportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lower rows: the lines keep their height, the padding around them thins.
    void setCompact(bool compact) { compact_ = compact; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int lineHeight = 20;
    static constexpr int footerHeight = 56;

private:
    bool compact_ = false;
};

}  // namespace opreports
