#pragma once
// Paints one cell of the warehouse table: the row's tint and highlight bar, the check box, the
// picture placeholder with the name and its code line, and the receipt stepper in cart mode,
// whose plus and minus it reports as steps.
#include <QtWidgets/QStyledItemDelegate>

class QTableView;

class ProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProductRowDelegate(QTableView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the stepper's buttons lie in a cell of the receipt column.
    static QRect minusRect(const QRect& cell);
    static QRect plusRect(const QRect& cell);

signals:
    // delta +1 or -1 on the stepper of row.
    void stepped(int row, int delta);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QTableView* view_;
};
