#pragma once
// Paints one shop found nearby: its avatar, name and distance, and the tonal "add" button at
// the right (disabled, with a spinner, while its add runs). A click on the button asks to add
// the shop; one elsewhere on the row asks to show it on the map.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

class SupplierDiscoveryRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr qreal avatarRadius = 20;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The add button inside a row.
    static QRect addButtonRect(const QRect& row);

    // The row shows the shop on the map; the button adds it.
    enum Action { Show, Add };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void addPressed(int row);
    void rowTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
