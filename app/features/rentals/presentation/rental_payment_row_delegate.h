#pragma once
// Paints one payment of an agreement: the day, the amount in green, the method, the notes (two
// lines at most) and, in the last column, compact buttons for its picture and its file. A click
// on a button is reported; the page opens what it names.
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>

class QAbstractItemView;
class RentalPaymentsListModel;
struct RentalPayment;

namespace rentalpayments {

// The day, the amount, a gap, the method and the notes share the width; the buttons' column
// is fixed.
inline constexpr int columnFlex[] = {2, 3, 2, 4};
inline constexpr int amountGap = 16;
inline constexpr int buttonsColumnWidth = 80;
inline constexpr int rowPadding = 16;
inline constexpr int columnGap = 8;
inline constexpr int rowHeight = 56;
// The five cells of a row (or of the head) of that width.
QList<QRect> columnRects(const QRect& row);
Qt::Alignment columnAlignment(int column);

// The attachment buttons of a payment in its buttons cell, right-aligned: the picture's, then
// the file's, each only when the payment has one.
struct PaymentButton {
    QRect rect;
    bool image = false;  // else the file
};
QList<PaymentButton> paymentButtons(const RentalPayment& payment, const QRect& cell);

}  // namespace rentalpayments

class RentalPaymentRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    RentalPaymentRowDelegate(QAbstractItemView* view, RentalPaymentsListModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    enum Action { Image, File };
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;

signals:
    void imagePressed(int row);
    void filePressed(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QAbstractItemView* view_;
    RentalPaymentsListModel* model_;
};
