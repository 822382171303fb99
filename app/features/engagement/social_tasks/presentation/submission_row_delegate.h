#pragma once
// Paints one submission under the page's column heads: the task's kind and title with the
// rejection reason and the note under it, the state pill, the reward and the date.
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtWidgets/QStyledItemDelegate>

namespace socialtasks {

// The four columns (4, 2, 2, 2) and the 24 px before the last, inside 20 px at either side.
QList<QRect> submissionCells(const QRect& row);

class SubmissionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sidePadding = 20;
    static constexpr int lastGap = 24;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace socialtasks
