#pragma once
#include <QtWidgets/QStyledItemDelegate>

// Paints a row: avatar letter, name and phone, the balances right-aligned at the end.
class ClientTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
