#pragma once
// Paints one price change: the type chip, the old and new value over the unit line, and the
// time at the right.
#include "features/sklad/presentation/detail/price_history_list_model.h"

#include <QtWidgets/QStyledItemDelegate>

class PriceHistoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Parts {
        QRect chip;
        QRect oldValue;
        QRect arrow;
        QRect newValue;
        QRect unitLine;
        QRect when;
    };
    static Parts parts(const QRect& row, const PriceHistoryRowView& view);
    static int rowHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
