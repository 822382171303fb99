#pragma once
// Paints a ProductStatRow: the title over its code and detail at the left, the value over its
// profit at the right and, for a row with a tap action, a chevron at the far right.
#include <QtWidgets/QStyledItemDelegate>

namespace stats {

class ProductStatRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int rowHeight = 52;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace stats
