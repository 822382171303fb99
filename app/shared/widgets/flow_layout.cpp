/*
 * Wraps items into rows in two passes inside arrange(): the first splits them by their size hints,
 * the second positions each row. heightForWidth() runs it without applying and setGeometry() with,
 * so the reported height and the real placement come from the same arithmetic. The layout owns
 * what is in items_ until takeAt() hands it out.
 */
#include "shared/widgets/flow_layout.h"

#include <QtWidgets/QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    // Null once the list is empty is what ends the destructor's loop.
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? hSpacing_ : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    // Rows first, so each row's items can be centred on its height.
    QList<QList<QLayoutItem*>> rows(1);
    int x = area.x();
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const int w = item->sizeHint().width();
        // right() is x + width - 1, hence the + 1. At width 100 and spacing 8, the second of three
        // 40 px items ends at 88 and stays; the third would end at 136 and wraps. The first item
        // of a row is never wrapped, however wide it is.
        if (x > area.x() && x + w > area.right() + 1) {
            rows.push_back({});
            x = area.x();
        }
        rows.back().push_back(item);
        x += w + hSpacing_;
    }
    int y = area.y();
    for (const QList<QLayoutItem*>& row : std::as_const(rows)) {
        if (row.isEmpty()) continue;
        int height = 0;
        for (const QLayoutItem* item : row) height = std::max(height, item->sizeHint().height());
        // Starts one spacing short, as the loop adds one per item: two 40 px items give -8 + 48 +
        // 48 = 88.
        int rowWidth = -hSpacing_;
        for (const QLayoutItem* item : row) rowWidth += item->sizeHint().width() + hSpacing_;
        int left = area.x();
        if (alignment() & Qt::AlignRight)
            left = std::max(area.x(), area.right() + 1 - rowWidth);
        else if (alignment() & Qt::AlignHCenter)
            left = std::max(area.x(), area.x() + (area.width() - rowWidth) / 2);
        for (QLayoutItem* item : row) {
            const QSize hint = item->sizeHint();
            if (apply) item->setGeometry(QRect(QPoint(left, y + (height - hint.height()) / 2), hint));
            left += hint.width() + hSpacing_;
        }
        y += height + vSpacing_;
    }
    // Takes off the spacing added after the last row: two 20 px rows without margins give 56 - 8 =
    // 48.
    return y - vSpacing_ - rect.y() + m.bottom();
}
