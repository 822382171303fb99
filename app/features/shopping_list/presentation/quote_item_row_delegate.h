#pragma once
// Paints one line of a quote under four columns: the item, then quantity, price and its total
// (semi-bold), right-aligned.
#include <QtCore/QList>
#include <QtWidgets/QStyledItemDelegate>

namespace shoppinglist {

class QuoteItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sidePadding = 16;
    static constexpr int rowHeight = 48;
    static const QList<int>& columnFlex();

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace shoppinglist
