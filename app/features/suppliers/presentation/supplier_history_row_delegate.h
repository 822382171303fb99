#pragma once
// Paints one history row in the tab's six columns: date, a kind chip, the amount (a sale's
// debt under it), who entered it, the description in up to two lines, and the status.
#include <QtWidgets/QStyledItemDelegate>

class SupplierHistoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The side padding the header uses, so the cells stand under its labels.
    static constexpr int sidePadding = 16;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The tooltip of the warehouse mark, over the mark only.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The status column's cell of a row.
    static QRect statusCell(const QRect& row);
    static QString linkedToReceiptTip();
};
