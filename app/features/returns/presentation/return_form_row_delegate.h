#pragma once
// Paints one chooser row: the title, its one or two muted lines below, a chevron at the end and
// a divider under it. A row that cannot be chosen is painted faded.
#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;

class ReturnFormRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The rows wrap their second line at the view's width.
    explicit ReturnFormRowDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int padding = 12;
    static constexpr int chevronWidth = 28;

private:
    QAbstractItemView* view_;
};
