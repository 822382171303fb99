#pragma once
// Paints one unfinished draft: supplier (and who made it, when someone else did), source chip,
// lines, amount, update time, and the play and bin marks at the right. The play mark and a click
// anywhere else on the row resume the draft; the bin asks to delete it.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

namespace kirim {

class KirimDraftsRowDelegate final : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static inline const QList<int> flex{4, 2, 2, 3, 3, 2};
    static constexpr int rowHeight = 60;

    // The two marks, right-aligned in the last column of a row.
    static QRect binRect(const QRect& row);
    static QRect playRect(const QRect& row);
    // The tooltip of the mark under a point of the row; empty off the marks.
    static QString markToolTip(const QRect& row, const QPoint& at);

    enum Action { Resume, Delete };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void resumeRequested(int row);
    void deleteRequested(int row);
};

}  // namespace kirim
