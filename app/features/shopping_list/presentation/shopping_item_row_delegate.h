#pragma once
// Paints one item of a list: the tick, the name (struck through once bought) with its notes,
// the quantity, and the edit and delete buttons; a row whose tick is being saved is faded and
// takes no tick. A press is told by what it hit.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

namespace shoppinglist {

class ShoppingItemRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    static constexpr int rowHeight = 56;
    static constexpr int padding = 16;
    static constexpr int button = 32;
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the edit and delete buttons of a row are.
    static QRect editRect(const QRect& row);
    static QRect deleteRect(const QRect& row);

    // The row ticks; the buttons edit and delete.
    enum Action { Toggle, Edit, Delete };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void toggleRequested(int row);
    void editRequested(int row);
    void deleteRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

}  // namespace shoppinglist
