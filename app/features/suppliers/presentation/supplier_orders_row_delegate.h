#pragma once
// Paints one order to the supplier in the tab's six columns: number, date, item count, total,
// status chip, and the action cell: received, the receive button (a spinner in it while the
// order is being received), or the hourglass of an order the supplier has still to fulfil.
// A press on the button and a tap elsewhere on the row are reported; the tab decides.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;
class SupplierOrdersListModel;
struct UserOrder;

namespace supplierorders {

inline constexpr int sidePadding = 16;
inline constexpr int rowHeight = 56;
// "Order", "Date", "Items", "Sum", "Status" and the action cell.
QList<int> columnFlex();

enum class Action { none, received, receive, waiting };
Action actionOf(const UserOrder& order);

// Where the action cell's button or mark sits in a row.
QRect receiveButtonRect(const QRect& row);
QRect waitingMarkRect(const QRect& row);

}  // namespace supplierorders

class SupplierOrdersRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    SupplierOrdersRowDelegate(QAbstractItemView* view, SupplierOrdersListModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row opens the order; the button receives it.
    enum KeyAction { Open, Receive };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

signals:
    void receivePressed(int row);
    void rowTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    SupplierOrdersListModel* model_;
};
