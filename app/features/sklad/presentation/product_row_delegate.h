#pragma once
// Paints one cell of the warehouse table: the row's tint and highlight bar, the check box, the
// picture placeholder with the name and its code line, and the receipt stepper in cart mode,
// whose plus and minus it reports as steps. A row's tint fades to its new strength when the
// row is highlighted, selected or put into the cart. Pictures are fetched as rows show them.
#include "core/time/clock.h"
#include "shared/widgets/row_tints.h"

#include <QtWidgets/QStyledItemDelegate>

class QTableView;
class RemoteImages;

class ProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The view's model is set before.
    ProductRowDelegate(QTableView* view, Clock& clock);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the stepper's buttons lie in a cell of the receipt column.
    static QRect minusRect(const QRect& cell);
    static QRect plusRect(const QRect& cell);
    // A short window's lower rows: a smaller picture, the two lines closer.
    void setCompact(bool compact) { compact_ = compact; }

signals:
    // delta +1 or -1 on the stepper of row.
    void stepped(int row, int delta);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // reset: the rows are new, so each starts at its tint at once.
    void syncTints(bool reset);

    QTableView* view_;
    Clock& clock_;
    RemoteImages* images_;
    RowTints tints_;
    Timer frames_;
    bool compact_ = false;
};
