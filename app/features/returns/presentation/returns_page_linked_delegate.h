#pragma once
// Paints one request between businesses as a three-line row: an exchange icon, the operation
// with the id, the two shops and the status, a chevron, and a divider under it. A click
// reports its row.
#include <QtWidgets/QStyledItemDelegate>

class ReturnsPageRowsModel;

namespace returnspage {
inline constexpr int linkedRowHeight = 76;
}

class ReturnsPageLinkedDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ReturnsPageLinkedDelegate(ReturnsPageRowsModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void rowTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    ReturnsPageRowsModel* model_;
};
