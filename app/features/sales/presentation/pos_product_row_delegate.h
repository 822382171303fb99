#pragma once
// Paints a product row: picture, name, second line, stock, price and the quantity controls;
// reports a tap on plus and a typed quantity.
#include <QtWidgets/QStyledItemDelegate>

class Clock;
class QListView;
class RemoteImages;

namespace sales {

class PosProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Pictures are fetched on the clock as rows show them.
    PosProductRowDelegate(QListView* view, Clock& clock);

    static constexpr int rowHeight = 56;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The name, stock and price columns of a row: the stock is given the width its text needs
    // (stockTextWidth), taken from the name, which is cut instead.
    struct Columns {
        QRect name;
        QRect stock;
        QRect price;
    };
    static Columns columns(const QRect& row, bool wide, int stockTextWidth);
    // The widest stock text of the listed products: one stock column for every row.
    void setStockTextWidth(int width) { stockTextWidth_ = width; }
    int stockTextWidth() const { return stockTextWidth_; }
    static QFont stockFont();

    // The control column and its parts within a row.
    static QRect controlsRect(const QRect& row, bool wide);
    static QRect plusRect(const QRect& row, bool wide);
    static QRect minusRect(const QRect& row, bool wide);
    static QRect qtyRect(const QRect& row, bool wide);

signals:
    void addRequested(int row);
    void quantityRequested(int row, double quantity);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QListView* view_;
    RemoteImages* images_;
    int stockTextWidth_ = 0;
};

}  // namespace sales
