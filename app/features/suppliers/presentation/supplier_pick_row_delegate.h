#pragma once
#include "features/suppliers/suppliers_feature.h"

#include <QtWidgets/QStyledItemDelegate>

// Paints a picker row: the supplier's avatar, its name over its phone, its balance at the right
// in the balance's colour; a 1 px divider under every row but the last.
class SupplierPickRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 60;
    static constexpr int avatarRadius = 20;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
