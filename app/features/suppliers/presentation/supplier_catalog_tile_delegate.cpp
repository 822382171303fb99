/*
 * Catalog products are drawn as cards, and mouse input on them is turned into signals. An index
 * leads through its source row to the product and its cart quantity in the list model, which
 * painting and mouse handling read afresh each time. A product outside the cart shows a painted
 * add button that ends in addPressed; an editor opened on a tile puts a stepper in the same
 * rectangle, and its edits leave as quantityEdited. The delegate does not change quantities
 * itself: the owner acts on the signals, and setEditorData brings the result back to the stepper.
 */
#include "features/suppliers/presentation/supplier_catalog_tile_delegate.h"

#include "features/suppliers/presentation/supplier_catalog_list_model.h"
#include "features/suppliers/presentation/supplier_catalog_stepper.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/money_format.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/painted_text.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListView>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int ctPad = 10;
// The stepper's buttons have a fixed height of 34, so a lower control would not hold them.
constexpr int ctControlHeight = 34;

// A tonal button: the colour faint behind a glyph and the label, centred.
void ctTonalButton(QPainter* p, const QRect& r, const QString& label, char16_t glyph, const QColor& color, qreal fill) {
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 8, 8);
    p->fillPath(path, withAlpha(color, fill));
    const QFont font = theme::uiFont(13, QFont::DemiBold);
    const QFontMetrics fm(font);
    // The glyph's box is 20 wide with a gap of 2 after it; a glyph of 0 takes no room, and the
    // label is centred alone.
    const int glyphWidth = glyph ? 22 : 0;
    // 8 pixels stay free at each side: in a button 180 wide with a glyph, the label is elided
    // beyond 180 - 16 - 22 = 142.
    const QString shown = fm.elidedText(label, Qt::ElideRight, r.width() - 16 - glyphWidth);
    const int width = glyphWidth + fm.horizontalAdvance(shown);
    const int left = r.center().x() - width / 2;
    if (glyph)
        paintElidedText(p, QRect(left, r.top(), 20, r.height()), QString(QChar(glyph)), theme::iconFont(18), color);
    paintElidedText(p, QRect(left + glyphWidth, r.top(), r.right() - left - glyphWidth, r.height()), shown, font,
                    color);
}
}  // namespace

SupplierCatalogTileDelegate::SupplierCatalogTileDelegate(SupplierCatalogListModel* model, Clock& clock,
                                                         QAbstractItemView* view)
    : QStyledItemDelegate(view), model_(model), images_(new RemoteImages(clock, 2 * tileWidth, this)) {
    // The viewport is also the connection's context, so the connection ends with it. An arriving
    // picture repaints the whole viewport, and paint then asks for its image again.
    QWidget* viewport = view->viewport();
    connect(images_, &RemoteImages::arrived, viewport, [viewport] { viewport->update(); });
}

QRect SupplierCatalogTileDelegate::tileRect(const QRect& cell) {
    // Half the gap goes to each side of the cell, so two neighbouring cards end up a full gap
    // apart.
    return QRect(cell.left() + tileGap / 2, cell.top() + tileGap / 2, cell.width() - tileGap, cell.height() - tileGap);
}

QRect SupplierCatalogTileDelegate::controlRect(const QRect& cell) {
    const QRect tile = tileRect(cell);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For a tile at 0 with
    // height 300, bottom is 299 and the control starts at 256, covers rows 256 to 289 and leaves
    // 10 free below.
    return QRect(tile.left() + ctPad, tile.bottom() - ctPad - ctControlHeight + 1, tile.width() - 2 * ctPad,
                 ctControlHeight);
}

QSize SupplierCatalogTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The page spreads the cells over the grid's width.
    if (const auto* grid = qobject_cast<const QListView*>(parent()); grid && grid->gridSize().isValid())
        return grid->gridSize();
    // Used when the view is no list view or has no grid size set.
    return {tileWidth + tileGap, tileHeight + tileGap};
}

// An empty control text means that an available product is in the cart; paint then leaves the foot
// of the tile free for the stepper.
SupplierCatalogTileDelegate::TileTexts SupplierCatalogTileDelegate::textsAt(int sourceRow) const {
    const CatalogProduct& p = model_->at(sourceRow);
    const double inCart = model_->quantityAt(sourceRow);
    TileTexts t;
    t.name = p.displayName();
    if (!p.price) {
        t.price = u"—"_s;
    } else {
        // A product not in the cart is priced as for one unit. Once it is in the cart, its real
        // quantity counts, so the price shown can change as the stepper moves.
        const auto [wholesale, unitPrice] = p.unitPriceFor(inCart > 0 ? inCart : 1);
        t.wholesale = wholesale;
        t.price = format::formatMoney(unitPrice, p.currency.value_or(QString()));
        if (p.unit && !p.unit->isEmpty()) t.price += u" / "_s + *p.unit;
    }
    // hasWholesaleTier must hold only when both the wholesale price and the minimum quantity are
    // set, since both are dereferenced here. The minimum is formatted without a currency.
    if (p.hasWholesaleTier())
        t.wholesaleLine = suppliers_texts::catalogWholesale(format::formatMoney(*p.wholesalePrice),
                                                            format::formatMoney(*p.clientWholesaleMinQuantity));
    if (!p.isAvailable)
        t.control = suppliers_texts::catalogUnavailable();
    else if (!(inCart > 0))
        t.control = suppliers_texts::catalogAdd();
    return t;
}

void SupplierCatalogTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const int row = index.data(SupplierCatalogListModel::SourceRowRole).toInt();
    const CatalogProduct& product = model_->at(row);
    const TileTexts texts = textsAt(row);
    const QRect tile = tileRect(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half pixel inset puts a one pixel outline on pixel centres, so it is drawn sharp.
    card.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->fillPath(card, theme.surface);
    const bool focused = option.state & QStyle::State_HasFocus;
    p->setPen(QPen(focused ? AppColors::primaryColor() : theme.outline, focused ? 2 : 1));
    p->drawPath(card);

    // The picture, greyed and faded while the product cannot be ordered; a thumbnail at the
    // top left of a low tile.
    const QRect image = compact_ ? QRect(tile.left() + ctPad, tile.top() + ctPad, thumbSize, thumbSize)
                                 : QRect(tile.left() + 1, tile.top() + 1, tile.width() - 2, imageHeight);
    // A null image, whether there is no address or no picture to give yet, leads to the
    // placeholder glyph below.
    QImage picture = product.imageUrl ? images_->image(*product.imageUrl) : QImage();
    QPainterPath top;
    top.addRoundedRect(QRectF(image), compact_ ? 8 : 11, compact_ ? 8 : 11);
    // In a full tile only the upper corners are round: a plain rectangle over the lower half
    // squares off the other two. The radius of 11 is the card's 12 less the one pixel inset.
    if (!compact_) top.addRect(QRectF(image.left(), image.center().y(), image.width(), image.height() / 2.0));
    // The two shapes overlap, and the default odd-even rule would leave a hole there; winding fill
    // joins them.
    top.setFillRule(Qt::WindingFill);
    p->fillPath(top.simplified(), withAlpha(AppColors::primaryColor(), 0.06));
    const qreal faded = product.isAvailable ? 1.0 : 0.45;
    p->setOpacity(faded);
    if (!picture.isNull()) {
        // The conversion yields a new image, so the one kept for other paints stays in colour.
        if (!product.isAvailable) picture = picture.convertToFormat(QImage::Format_Grayscale8);
        // This inner save limits the clip to the picture; without the restore, the texts below
        // would be cut away.
        p->save();
        p->setClipPath(top.simplified());
        drawFilledImage(p, QRectF(image), picture, 0);
        p->restore();
    } else {
        paintElidedText(p, image, QString(QChar(icons::inventory)), theme::iconFont(compact_ ? 28 : 44),
                        withAlpha(theme.secondaryText, 0.6), Qt::AlignCenter);
    }
    // The badge is drawn at full strength over the faded picture.
    p->setOpacity(1);
    // A thumbnail has no room for the badge: the disabled button at the foot says as much.
    if (!product.isAvailable && !compact_) {
        const QFont badgeFont = theme::uiFont(11, QFont::DemiBold);
        const QString badge = suppliers_texts::catalogUnavailable();
        // The badge keeps 8 pixels from both sides of the picture, and a label too long for that
        // is elided.
        const int w = std::min(image.width() - 16, QFontMetrics(badgeFont).horizontalAdvance(badge) + 18);
        const QRect b(image.left() + 8, image.top() + 8, w, 22);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(b), 6, 6);
        p->fillPath(pill, AppColors::errorColor());
        paintElidedText(p, b.adjusted(7, 0, -7, 0), badge, badgeFont, QColor(Qt::white));
    }

    // Name, price and tier.
    p->setOpacity(faded);
    const int left = tile.left() + ctPad;
    const int width = tile.width() - 2 * ctPad;
    int y = image.bottom() + 10;
    const QFont nameFont = theme::uiFont(14, QFont::DemiBold);
    const int nameLine = QFontMetrics(nameFont).height();
    // Beside the thumbnail in a low tile.
    const int nameLeft = compact_ ? image.right() + 1 + 10 : left;
    const int nameWidth = compact_ ? tile.right() - ctPad - nameLeft + 1 : width;
    if (compact_) y = image.top();
    const QStringList lines = twoLinesElided(texts.name, nameFont, nameWidth);
    // Both lines advance y even when the name needs just one, so prices stand at the same height
    // across the tiles.
    for (qsizetype i = 0; i < 2; ++i) {
        if (i < lines.size())
            paintElidedText(p, QRect(nameLeft, y, nameWidth, nameLine), lines[i], nameFont, theme.onSurface);
        y += nameLine;
    }
    // The price starts below whichever reaches lower, the name or the thumbnail, because it uses
    // the full width again.
    if (compact_) y = std::max(y, image.bottom() + 1);
    y += 6;
    const QFont priceFont = theme::uiFont(14, QFont::Bold);
    const int priceLine = QFontMetrics(priceFont).height();
    paintElidedText(p, QRect(left, y, width, priceLine), texts.price, priceFont,
                    texts.wholesale ? wholesaleBlue() : theme.onSurface);
    y += priceLine + 2;
    if (!texts.wholesaleLine.isEmpty()) {
        const QFont small = theme::uiFont(12);
        paintElidedText(p, QRect(left, y, width, QFontMetrics(small).height()), texts.wholesaleLine, small,
                        theme.secondaryText);
    }
    p->setOpacity(1);

    const QRect control = controlRect(option.rect);
    // This comes first, so an unavailable product gets the grey label even if some of it is in the
    // cart.
    if (!product.isAvailable) {
        ctTonalButton(p, control, texts.control, 0, theme.secondaryText, 0.10);
    } else if (!texts.control.isEmpty()) {
        // The mouse-over state covers the whole cell, so the cursor's position decides whether the
        // button itself is lit.
        const bool hover = (option.state & QStyle::State_MouseOver) &&
                           control.contains(option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint());
        ctTonalButton(p, control, texts.control, icons::add, AppColors::primaryColor(), hover ? 0.18 : 0.10);
    }
    p->restore();
}

bool SupplierCatalogTileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                              const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Where the button went down decides: the press can make the view scroll this tile into
    // full view, so the release may land elsewhere on the same tile.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = index.data(SupplierCatalogListModel::SourceRowRole).toInt();
        // Checked on press and again on release, since the quantity or availability may have
        // changed in between.
        const bool addable =
            mouse->button() == Qt::LeftButton && model_->at(row).isAvailable && !(model_->quantityAt(row) > 0);
        // A press stores the row it armed, or -1. A release always clears it, so an old press
        // cannot add a product later, and a release over another tile finds a different row and
        // adds nothing.
        if (event->type() == QEvent::MouseButtonPress) {
            pressedAddRow_ = addable && controlRect(option.rect).contains(mouse->position().toPoint()) ? row : -1;
        } else if (std::exchange(pressedAddRow_, -1) == row && addable) {
            emit addPressed(row);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* SupplierCatalogTileDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                   const QModelIndex& index) const {
    auto* stepper = new SupplierCatalogStepper(parent);
    // The id is captured instead of the row, because rows can shift while the editor stays open.
    const qint64 id = index.data(SupplierCatalogListModel::ProductIdRole).toLongLong();
    // createEditor is const, but emitting the signal needs a non-const delegate.
    auto* self = const_cast<SupplierCatalogTileDelegate*>(this);
    connect(stepper, &SupplierCatalogStepper::valueEdited, self,
            [self, id](double value) { emit self->quantityEdited(id, value); });
    return stepper;
}

// The view calls this when the editor opens and again when the model reports changed data for its
// index; the second call is how the accepted quantity reaches the stepper.
void SupplierCatalogTileDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const int row = index.data(SupplierCatalogListModel::SourceRowRole).toInt();
    // The cast relies on createEditor making nothing but steppers.
    static_cast<SupplierCatalogStepper*>(editor)->setValue(model_->quantityAt(row), model_->at(row).stockCap());
}

void SupplierCatalogTileDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                       const QModelIndex&) const {
    // The same rectangle as the painted button, so the stepper takes its place exactly.
    editor->setGeometry(controlRect(option.rect));
}

void setUpSupplierCatalogGrid(QListView* grid) {
    grid->setViewMode(QListView::IconMode);
    // Icon mode lets items be dragged about by default; Static keeps them in the grid.
    grid->setMovement(QListView::Static);
    grid->setResizeMode(QListView::Adjust);
    grid->setFlow(QListView::LeftToRight);
    grid->setWrapping(true);
    // Holds because sizeHint gives the same size for every index, and it spares the view from
    // asking for each one.
    grid->setUniformItemSizes(true);
    grid->setLayoutMode(QListView::SinglePass);
    // A starting size, which sizeHint follows from then on, including when the grid size is
    // changed later.
    grid->setGridSize({SupplierCatalogTileDelegate::tileWidth + SupplierCatalogTileDelegate::tileGap,
                       SupplierCatalogTileDelegate::tileHeight + SupplierCatalogTileDelegate::tileGap});
    grid->setSpacing(0);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Clicks and keys do not open editors, so a stepper appears only where code opens one.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A stable width: the cells are spread over it.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, the view gets mouse moves only while a button is held.
    grid->setMouseTracking(true);
    grid->setAutoFillBackground(false);
    grid->viewport()->setAutoFillBackground(false);
}
