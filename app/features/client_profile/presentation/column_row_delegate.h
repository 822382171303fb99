#pragma once
#include <QtWidgets/QStyledItemDelegate>

namespace columnlist {
// A row's inner padding and the gap between its columns; the card's header lines up on them.
inline constexpr int sidePadding = 12;
inline constexpr int columnGap = 8;
}  // namespace columnlist

// How one text column is drawn.
struct ColumnSpec {
    int stretch = 1;
    bool muted = false;
    int lines = 1;  // cut with an ellipsis after this many lines
    int pixelSize = 14;
};

// Paints one record: its text columns by their stretches, then the status chip.
class ColumnRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The text columns, then the chip column's stretch.
    ColumnRowDelegate(QList<ColumnSpec> columns, int chipStretch, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The column rectangles of a row, the chip's last.
    QList<QRect> columnRects(const QRect& row) const;
    // A text laid out in at most maxLines lines of the width, as painted; the last one shown ends
    // in an ellipsis when text remains.
    static QStringList shownLines(const QString& text, const QFont& font, int width, int maxLines);

private:
    QList<ColumnSpec> columns_;
    int chipStretch_;
};
