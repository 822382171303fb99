#pragma once
// Paints one stock movement: the direction mark, the time, the client, cancel, note and edit
// lines, and on the right the quantity, the unit price and the profit or loss.
#include "features/sklad/presentation/stock_movement_list_model.h"

#include <QtWidgets/QStyledItemDelegate>

class StockMovementRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where each part of a row goes; lines of a column top to bottom.
    struct Parts {
        QRect mark;
        QRect when;
        QList<QRect> middle;  // client, cancelled, note, then the edits, as the view has them
        QRect quantity;
        QRect unitPrice;
        QRect profit;
    };
    // compact: a low row for a short window, the unit price and the profit on one line under
    // the quantity, a smaller mark.
    static Parts parts(const QRect& row, const StockMovementRowView& view, bool compact = false);
    static int rowHeight(const StockMovementRowView& view, bool compact = false);

    void setCompact(bool compact) { compact_ = compact; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool compact_ = false;
};
