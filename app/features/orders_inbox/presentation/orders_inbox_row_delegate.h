#pragma once
// Paints one incoming order as a table row: its tick box, number, buyer block, dates, sum with
// its item count, status chip and action buttons (or a spinner while its change runs). The
// background of a ticked row fades in over 200 ms. Clicks on the box, on a button or elsewhere
// on the row are reported; the page decides what they do. Keys reach the row and its buttons too
// (Left and Right between them, Enter fires one).
#include "core/time/clock.h"
#include "shared/widgets/painted_action_keys.h"
#include "shared/widgets/row_tints.h"

#include <QtWidgets/QStyledItemDelegate>

#include <array>
#include <functional>

class OrdersInboxListModel;
class QAbstractItemView;
struct UserOrder;

namespace ordersinbox {

// The tick box column, then "#", buyer, date, delivery, sum, status and actions by their shares.
inline constexpr int checkColumnWidth = 44;
inline constexpr int columnFlex[] = {1, 4, 3, 3, 3, 2, 4};
inline constexpr int rowPadding = 12;
inline constexpr int rowHeight = 68;
// A folded list's rows (a short window): the buyer block in two lines, lower buttons.
inline constexpr int compactRowHeight = 40;
// The eight cells of a row (or of the head) of that width: the shares of columnFlex, but no
// column narrower than its content needs (columnNeeds) but the buyer's.
QList<QRect> columnRects(const QRect& row);
std::array<int, std::size(columnFlex)> columnNeeds();

// One painted action button of a row.
struct RowAction {
    QRect rect;
    QString status;  // what it asks for
    QString label;
    bool filled = false;
    QColor color;
};
// The buttons of the order's status, right-aligned in its action cell and centred in its height
// (lower in a low row).
QList<RowAction> rowActions(const UserOrder& order, const QRect& cell);
// The buyer's shown name: a guest's name (else "Mehmon"), else the buyer shop's (else
// "Xaridor do'koni").
QString buyerName(const UserOrder& order);

}  // namespace ordersinbox

class OrdersInboxRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    // The actions keys reach: the row itself (what a tap on it does), then its status buttons.
    enum Action { Open = 0, Reject, Accept, Done };

    OrdersInboxRowDelegate(QAbstractItemView* view, OrdersInboxListModel* model, Clock& clock);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QRect checkRect(const QRect& row);
    // Lower rows: the buyer's second line and the note share one line.
    void setCompact(bool compact) { compact_ = compact; }
    bool isCompact() const { return compact_; }

    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

signals:
    void toggled(qint64 id);
    void actionPressed(int row, const QString& status);
    void rowTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void syncTints(bool reset);

    QAbstractItemView* view_;
    OrdersInboxListModel* model_;
    Clock& clock_;
    RowTints tints_;
    Timer frames_;
    bool compact_ = false;
};
