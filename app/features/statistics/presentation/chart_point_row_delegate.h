#pragma once
// One row of the chart's points: the date, the debt in the error colour and the repayment in
// green, in columns of 3 : 4 : 4 under the table's head, a divider below.
#include <QtWidgets/QStyledItemDelegate>

namespace stats {

inline const QList<int> chartPointColumns{3, 4, 4};
inline constexpr int chartPointPadding = 16;

class ChartPointRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace stats
