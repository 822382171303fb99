#pragma once
// The checkout's line rows, painted.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

namespace sales {

// Paints a line: its number, title (two lines at most), subtitle, amount, and the price edit
// button at the end of an editable line, which reports editRequested.
class CheckoutLineDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Where the edit button of a row drawn in rect sits.
    static QRect editRect(const QRect& rect);

    enum Action { EditPrice };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

signals:
    void editRequested(int row);
};

}  // namespace sales
