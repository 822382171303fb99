#pragma once
// One FAQ row: the question mark box, the question (three lines at most) and the view count.
#include <QtWidgets/QStyledItemDelegate>

namespace faq {

class FaqRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace faq
