#pragma once
// Paints one shop of the list: its mark (a tick on the selected one, else a storefront), name and
// address, its currency, the user's role there and, on the selected one, a "selected" chip.
#include <QtWidgets/QStyledItemDelegate>

class ShopListModel;
class QAbstractItemView;

namespace shoprows {
inline constexpr int rowHeight = 72;
inline constexpr int padding = 16;
inline constexpr int markSize = 40;
// The parts of a row of that rectangle, left to right.
struct RowCells {
    QRect mark;
    QRect text;
    QRect currency;
    QRect role;
    QRect selected;
};
RowCells rowCells(const QRect& row);
}  // namespace shoprows

class ShopRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ShopRowDelegate(QAbstractItemView* view, ShopListModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QAbstractItemView* view_;
    ShopListModel* model_;
};
