#pragma once
// Paints one row of the share dialogs' lists: a leading mark (the tick of an item, the initial of
// a supplier, or the shop icon), the title and the subtitle below it, and, for a chosen shop, a
// trailing tick.
#include <QtWidgets/QStyledItemDelegate>

namespace shoppinglist {

class ShareRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Leading { tick, initial, shop };
    static constexpr int rowHeight = 52;
    static constexpr int padding = 12;

    explicit ShareRowDelegate(Leading leading, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), leading_(leading) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Leading leading_;
};

}  // namespace shoppinglist
