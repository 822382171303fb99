#pragma once
// Paints one compact row of the goods-receipt product search: a box icon, the product's name
// with its code and stock under it, its price at the end, and a thin divider under every row
// but the last.
#include <QtWidgets/QStyledItemDelegate>

class KirimProductSearchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
