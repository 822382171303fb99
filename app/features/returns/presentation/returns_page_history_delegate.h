#pragma once
// Paints one return document of the history as a table row: the kind's tile, "<kind> #id",
// the date and the status under the head's columns, and a chevron. A click reports its row.
#include <QtCore/QList>
#include <QtCore/QStringView>
#include <QtWidgets/QStyledItemDelegate>

class QPainter;
class ReturnsPageRowsModel;

namespace returnspage {
// The document, date and status columns by their shares; what a row keeps left of them (its
// tile) and right of them (its chevron).
inline const QList<int> historyFlex{3, 2, 2};
inline constexpr int rowPadding = 16;
inline constexpr int tileSize = 36;
inline constexpr int historyLeft = rowPadding + tileSize + 12;
inline constexpr int historyRight = rowPadding + 28;
inline constexpr int historyRowHeight = 60;
// The rounded tile of a kind: its tint and its glyph.
void paintKindTile(QPainter& painter, const QRect& tile, QStringView kind);
}  // namespace returnspage

class ReturnsPageHistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ReturnsPageHistoryDelegate(ReturnsPageRowsModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void rowTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    ReturnsPageRowsModel* model_;
};
