#pragma once
// Paints a catalog product as a tile: the picture (or a box), the shown name in two lines, the
// unit price for the cart quantity (blue when wholesale), the wholesale tier, and at the bottom
// the "Add" button, the disabled "unavailable" one, or room for the quantity stepper, which is
// the tile's editor while the product is in the cart.
#include <QtWidgets/QStyledItemDelegate>

class Clock;
class QListView;
class RemoteImages;
class SupplierCatalogListModel;

class SupplierCatalogTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int tileWidth = 204;
    static constexpr int tileHeight = 292;
    static constexpr int tileGap = 12;
    static constexpr int imageHeight = 124;
    // A folded grid's tiles (a short window): the picture a thumbnail beside the name, so that
    // two rows of tiles show.
    static constexpr int compactTileHeight = 160;
    static constexpr int thumbSize = 56;
    static QColor wholesaleBlue() { return QColor::fromRgba(0xFF2F80ED); }

    SupplierCatalogTileDelegate(SupplierCatalogListModel* model, Clock& clock, QAbstractItemView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Within a grid cell: the tile, and the button or stepper at its foot.
    static QRect tileRect(const QRect& cell);
    static QRect controlRect(const QRect& cell);

    // What the tile shows as text, for tests and accessibility.
    struct TileTexts {
        QString name;
        QString price;
        bool wholesale = false;
        QString wholesaleLine;  // empty without a tier
        QString control;        // the button's label; empty while the stepper shows
    };
    TileTexts textsAt(int sourceRow) const;
    RemoteImages* images() const { return images_; }
    void setCompact(bool compact) { compact_ = compact; }
    bool isCompact() const { return compact_; }
    int tileHeightNow() const { return compact_ ? compactTileHeight : tileHeight; }

signals:
    void addPressed(int sourceRow);
    void quantityEdited(qint64 productId, double quantity);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    SupplierCatalogListModel* model_;
    RemoteImages* images_;
    int pressedAddRow_ = -1;  // the tile whose "Add" the button went down on
    bool compact_ = false;
};

// The grid the tiles sit in: icon mode, wrapping, uniform cells of the tile's size, no selection;
// the stepper is the only editor and opens only for products in the cart.
void setUpSupplierCatalogGrid(QListView* grid);
