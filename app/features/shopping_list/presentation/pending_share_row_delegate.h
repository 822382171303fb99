#pragma once
// Paints one pending request: the list's name with the sending shop, its creator and the items
// count below; the share's badge and the quote's; the date; and, unless the quote was accepted,
// the reject and quote buttons. Which button a click hit is read once by the page.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

namespace shoppinglist {

class PendingShareRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    enum class Hit { row, reject, quote };
    static constexpr int rowHeight = 104;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The two buttons' places on a row.
    static QRect rejectRect(const QRect& row, const QFont& font);
    static QRect quoteRect(const QRect& row, const QFont& font);

    // What the last click on a row hit; a row click after being read.
    Hit takeHit();

    // Actions are Hit values; a key sets the hit as a click would and reports the row.
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // Enter or Space on a row, after its hit is set: the page answers it as a click.
    void keyPressed(int row);

private:
    Hit hit_ = Hit::row;
};

}  // namespace shoppinglist
