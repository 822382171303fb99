#pragma once
// Paints one list in the lists pane: the name with its status chip, the notes, and the item
// count with the creation date; the chosen list on a tint of the primary colour.
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

namespace shoppinglist {

// The chip of a list's status, compared without letter case: the known words in their texts
// and colours, any other as it came in grey.
QString listStatusLabel(const QString& status);
QColor listStatusColor(const QString& status);

class ShoppingListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int padding = 14;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace shoppinglist
