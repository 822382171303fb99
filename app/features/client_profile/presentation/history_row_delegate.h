#pragma once
#include "features/client_profile/presentation/history_entries.h"

#include <QtWidgets/QStyledItemDelegate>

// Paints one history row; for an expanded sale also its goods, the paid and owed parts and a
// button per debt and repayment of the sale.
class HistoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What a click at a point of a row means.
    struct Hit {
        enum Kind { Row, CloseDebt, SaleDebt, SaleRepayment } kind = Row;
        int line = -1;  // the sale line of SaleDebt / SaleRepayment
    };

    // The height of a row that is not opened up.
    static constexpr int plainRowHeight = 48;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    Hit hitTest(const QRect& rowRect, const QModelIndex& index, const QPoint& pos) const;

    // The five columns 3 : 4 : 3 : 3 : 2 over a width; on a narrow line the status gives the amount
    // room for a large sum with its currency.
    static QList<QRect> columns(const QRect& line);
    static QRect closeButtonRect(const QRect& line, const HistoryEntry& entry);
    static QList<QRect> saleButtonRects(const QRect& rowRect, const HistoryEntry& entry);
};
