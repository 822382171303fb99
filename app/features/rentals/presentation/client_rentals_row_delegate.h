#pragma once
// Paints one rental agreement of a client as a table row: its number, the rented object with
// the customer and the document id under it, the rate, the period, what was paid, the date and
// the status badge. A click anywhere on the row is reported; the section decides what it does.
#include <QtWidgets/QStyledItemDelegate>

#include <optional>
#include <utility>

class ClientRentalsListModel;
class QAbstractItemView;

namespace clientrentals {

inline constexpr int numberColumnWidth = 70;
inline constexpr int badgeColumnWidth = 110;
// The object's name, the rate, the period, the total paid and the date share the rest.
inline constexpr int columnFlex[] = {4, 3, 2, 3, 2};
inline constexpr int rowPadding = 16;
inline constexpr int columnGap = 12;
inline constexpr int rowHeight = 60;
// What the period and the date columns need in the current language.
struct ColumnNeeds {
    int period = 0;
    int date = 0;
};
ColumnNeeds columnNeeds();
// The seven cells of a row (or of the head) of that width, each less the gap after it.
QList<QRect> columnRects(const QRect& row, const ColumnNeeds& needs);
QList<QRect> columnRects(const QRect& row);
// How the text of each of the seven columns is aligned.
Qt::Alignment columnAlignment(int column);

}  // namespace clientrentals

class ClientRentalsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ClientRentalsRowDelegate(QAbstractItemView* view, ClientRentalsListModel* model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void rowTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // Measured once per language, not per row.
    const clientrentals::ColumnNeeds& needs() const;

    QAbstractItemView* view_;
    ClientRentalsListModel* model_;
    QFont semi_;
    QFont plain_;
    QFont small_;
    QFont glyphs_;
    mutable std::optional<std::pair<bool, clientrentals::ColumnNeeds>> needs_;
};
