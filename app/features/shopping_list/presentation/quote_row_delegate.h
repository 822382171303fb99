#pragma once
// Paints one quote under the quotes table's five columns: the supplier with the phone below,
// the items count, the total, the creation time and the status chip at the right.
#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>

namespace shoppinglist {

class QuoteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sidePadding = 16;
    static constexpr int rowHeight = 64;
    static const QList<int>& columnFlex();

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace shoppinglist
