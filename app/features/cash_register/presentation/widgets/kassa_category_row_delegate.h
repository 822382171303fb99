#pragma once
// Paints one category of the statistics' table: colour dot and name, the amount in the kind's
// colour, the share as a bar and a percent, and the pencil where the row may be edited. A click
// on the pencil edits; anywhere else on a row with an id opens the category.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

class KassaCategoryListModel;

namespace kassacategories {
// Name, amount, share.
inline const QList<int> columnFlex{5, 3, 2};
inline constexpr int padding = 16;
inline constexpr int editWidth = 44;
inline constexpr int rowHeight = 52;
QList<QRect> cells(const QRect& row);
QRect editRect(const QRect& row);
}  // namespace kassacategories

class KassaCategoryRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    KassaCategoryRowDelegate(KassaCategoryListModel* model, QObject* parent = nullptr);

    void setKind(bool incomes, bool editable) {
        incomes_ = incomes;
        editable_ = editable;
    }
    // A pencil on the row: it has an id and editing is allowed.
    bool hasEdit(int row) const;

    // The row itself opens; the pencil edits.
    enum Action { Open, Edit };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void opened(int row);
    void editRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    KassaCategoryListModel* model_;
    bool incomes_ = false;
    bool editable_ = false;
};
