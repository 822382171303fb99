/*
 * Paints the cells of the product table and turns mouse releases in the quantity column into
 * stepped() signals. What it shows comes from the model through the roles of ProductTableModel; it
 * keeps just the thumbnails and the fading row tints itself. Model signals set a target strength
 * per product, and a timer repaints the view until the fades are over. Painting and hit testing
 * share minusRect() and plusRect(), so a button is hit where it is drawn.
 */
#include "features/sklad/presentation/product_row_delegate.h"

#include "features/sklad/presentation/product_table_model.h"
#include "shared/format/display_text.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>

using namespace Qt::StringLiterals;

namespace {

// The plus is the minus with a second, vertical stroke, and the two also differ in fill colour.
void drawRound(QPainter* p, const QRect& r, bool plus, bool enabled = true) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    QColor fill = plus ? AppColors::primaryColor() : AppColors::muted();
    if (!enabled) fill = withAlpha(fill, 0.4);
    p->setBrush(fill);
    // Drawn one pixel inside the rectangle, so that the smoothed edge is not cut off: a 32 pixel
    // square holds a 30 pixel circle.
    p->drawEllipse(r.adjusted(1, 1, -1, -1));
    p->setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The centre is taken in floating point: in a 32 pixel square it lies 16 from the left, while
    // QRect::center() would round down to 15 and set the strokes off centre.
    const QPointF c = QRectF(r).center();
    p->drawLine(QPointF(c.x() - 6, c.y()), QPointF(c.x() + 6, c.y()));
    if (plus) p->drawLine(QPointF(c.x(), c.y() - 6), QPointF(c.x(), c.y() + 6));
    p->restore();
}
}  // namespace

ProductRowDelegate::ProductRowDelegate(QTableView* view, Clock& clock)
    : QStyledItemDelegate(view), view_(view), clock_(clock), images_(new RemoteImages(clock, 80, this)), tints_(clock) {
    // paint() draws a placeholder for a picture that is not there yet, so an arrival has to
    // trigger a repaint.
    connect(images_, &RemoteImages::arrived, view, [view] { view->viewport()->update(); });
    // The view needs its model before the delegate is made: the signals are connected here and
    // nowhere else, and syncTints() uses the model without a null check.
    QAbstractItemModel* model = view->model();
    if (!model) return;
    connect(model, &QAbstractItemModel::modelReset, this, [this] { syncTints(true); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { syncTints(false); });
    syncTints(true);
}

// Sets the target strength of each row's product. Tints are kept by product id and not by row, so
// they stay with the product when rows move. After a reset the old tints are dropped first; after
// a data change they stay and fade towards the new target.
void ProductRowDelegate::syncTints(bool reset) {
    if (reset) tints_.clear();
    const QAbstractItemModel* model = view_->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex at = model->index(row, ProductTableModel::NameColumn);
        // Highlighted wins over tinted: a row with both roles gets 0.12, not 0.06.
        const double strength = at.data(ProductTableModel::HighlightedRole).toBool() ? 0.12
                                : at.data(ProductTableModel::TintedRole).toBool()    ? 0.06
                                                                                     : 0.0;
        tints_.setTarget(at.data(ProductTableModel::ProductIdRole).toLongLong(), strength);
    }
    // One timer serves all fades. It starts only if none is running, as data can change again in
    // the middle of a fade.
    if (tints_.isFading() && !frames_.active())
        frames_ = clock_.every(16, this, [this] {
            // Repaints before it checks for the end, so the last tick still paints the final
            // strength.
            view_->viewport()->update();
            if (!tints_.isFading()) frames_.cancel();
        });
}

QRect ProductRowDelegate::minusRect(const QRect& cell) {
    return QRect(cell.left() + 12, cell.center().y() - 16, 32, 32);
}
// From the cell's left edge: margin 12, minus 32, gap 6, quantity 64, gap 6, so the plus starts at
// 120. The column must be at least 152 wide to show it whole.
QRect ProductRowDelegate::plusRect(const QRect& cell) {
    return QRect(cell.left() + 12 + 32 + 6 + 64 + 6, cell.center().y() - 16, 32, 32);
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Measured over the shown text: a name can be megabytes long.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text = format::displayText(opt.text);
    const QWidget* widget = opt.widget;
    QSize s =
        (widget ? widget->style() : QApplication::style())->sizeFromContents(QStyle::CT_ItemViewItem, &opt, {}, widget);
    // The style's measure is used for the width only; the height is fixed.
    s.setHeight(56);
    return s;
}

// Layers go from back to front: tint, highlight bar, bottom line, then the column's content. Pen,
// font and render hints change on the way, so the painter is saved and restored around it all.
void ProductRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r = option.rect;
    const int column = index.column();
    const bool highlighted = index.data(ProductTableModel::HighlightedRole).toBool();
    p->save();
    const double tint = tints_.current(index.data(ProductTableModel::ProductIdRole).toLongLong());
    if (tint > 0) p->fillRect(r, withAlpha(AppColors::primaryColor(), tint));
    // The highlight bar belongs at the row's left edge, so it moves to the name column when the
    // check column is hidden.
    const int firstColumn = view_->isColumnHidden(ProductTableModel::CheckColumn) ? ProductTableModel::NameColumn
                                                                                  : ProductTableModel::CheckColumn;
    if (highlighted && column == firstColumn)
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), AppColors::primaryColor());
    p->setPen(withAlpha(AppColors::muted(), 0.25));
    p->drawLine(r.bottomLeft(), r.bottomRight());

    const QPalette& pal = option.palette;
    QFont font = option.font;
    if (column == ProductTableModel::CheckColumn) {
        QStyleOptionButton box;
        box.rect = QRect(r.left() + 8, r.center().y() - 9, 18, 18);
        box.state = QStyle::State_Enabled |
                    (index.data(ProductTableModel::SelectedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, view_);
    } else if (column == ProductTableModel::NameColumn) {
        const int side = compact_ ? 28 : 40;
        const QRect thumb(r.left() + 8, r.center().y() - side / 2, side, side);
        QPainterPath path;
        path.addRoundedRect(thumb, 8, 8);
        p->setRenderHint(QPainter::Antialiasing);
        const QString url = index.data(ProductTableModel::ThumbnailUrlRole).toString();
        // The picture is null until it has loaded, and an empty address is not asked for at all;
        // both cases show the basket icon.
        const QImage picture = url.isEmpty() ? QImage() : images_->image(url);
        if (!picture.isNull()) {
            drawFilledImage(p, QRectF(thumb), picture, 8);
        } else {
            p->fillPath(path, withAlpha(AppColors::muted(), 0.15));
            p->setFont(theme::iconFont(22));
            p->setPen(AppColors::muted());
            p->drawText(thumb, Qt::AlignCenter, QString(QChar(icons::basket)));
        }
        // right() is the last pixel inside the thumbnail: in a cell at 0 the 40 pixel thumbnail
        // covers 8 to 47 and the text starts at 59.
        const int textLeft = thumb.right() + 12;
        const QString secondary = index.data(ProductTableModel::SecondaryRole).toString();
        const bool visible = index.data(ProductTableModel::VisibleToClientsRole).toBool();
        QFont nameFont = font;
        nameFont.setWeight(QFont::Medium);
        const QFontMetrics fm(nameFont);
        // Narrows the name so that the eye after it stays in the cell. The name may end 30 before
        // the cell's right edge; the eye adds a gap of 6 and its own 18, which leaves 6.
        const int eyeRoom = visible ? 22 : 0;
        const int nameTop = compact_ ? 1 : 8;
        // Without a second line the name takes the whole row height and is centred in it;
        // otherwise it gets a 20 pixel strip at the top.
        const QRect nameRect(textLeft, secondary.isEmpty() ? r.top() : r.top() + nameTop,
                             r.right() - textLeft - 8 - eyeRoom, secondary.isEmpty() ? r.height() : 20);
        // Shortened before it is measured for the ellipsis, for the same reason as in sizeHint().
        // The shortened name is also what places the eye.
        const QString name =
            fm.elidedText(format::displayText(index.data().toString()), Qt::ElideRight, nameRect.width());
        p->setFont(nameFont);
        p->setPen(pal.color(QPalette::Text));
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
        if (visible) {
            p->setFont(theme::iconFont(16));
            p->setPen(AppColors::primaryColor());
            p->drawText(QRect(textLeft + fm.horizontalAdvance(name) + 6, nameRect.top(), 18, nameRect.height()),
                        Qt::AlignCenter, QString(QChar(icons::visibility)));
        }
        if (!secondary.isEmpty()) {
            QFont small = font;
            small.setPixelSize(12);
            p->setFont(small);
            p->setPen(AppColors::muted());
            const QRect line(textLeft, r.top() + (compact_ ? 19 : 29), r.right() - textLeft - 8, compact_ ? 16 : 18);
            p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(small).elidedText(format::displayText(secondary), Qt::ElideRight, line.width()));
        }
    } else if (column == ProductTableModel::KirimColumn) {
        const double qty = index.data(ProductTableModel::CartQuantityRole).toDouble();
        // With nothing in the cart there is a single button, the plus, in the place of the minus.
        // editorEvent() makes the same choice, so change both together.
        if (qty > 0) {
            drawRound(p, minusRect(r), false);
            p->setPen(pal.color(QPalette::Text));
            QFont bold = font;
            bold.setWeight(QFont::DemiBold);
            p->setFont(bold);
            p->drawText(QRect(minusRect(r).right() + 6, r.top(), 64, r.height()), Qt::AlignCenter,
                        index.data().toString());
        }
        drawRound(p, qty > 0 ? plusRect(r) : minusRect(r), true);
    } else {
        const QRect text = r.adjusted(8, 4, -12, -4);
        QColor color = pal.color(QPalette::Text);
        // The later test wins: an alert overrides muted, and the folders column overrides both.
        if (index.data(ProductTableModel::MutedRole).toBool()) color = AppColors::muted();
        if (index.data(ProductTableModel::AlertRole).toBool()) color = AppColors::errorColor();
        if (column == ProductTableModel::FoldersColumn) color = AppColors::primaryColor();
        QFont f = font;
        if (column == ProductTableModel::FoldersColumn) f.setPixelSize(12);
        if (column == ProductTableModel::StockColumn && !index.data(ProductTableModel::MutedRole).toBool())
            f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(color);
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        // Folders wrap over several lines. Other columns stay on one line and are cut at the left,
        // so the end of the text remains readable.
        if (column == ProductTableModel::FoldersColumn)
            p->drawText(text, align | Qt::TextWordWrap, format::displayText(index.data().toString()));
        else
            p->drawText(
                text, align,
                QFontMetrics(f).elidedText(format::displayText(index.data().toString()), Qt::ElideLeft, text.width()));
    }
    p->restore();
}

// Acts on the release of the mouse button. It changes no data itself: the row and the step of -1
// or +1 go out through stepped(), and returning true marks the event as handled.
bool ProductRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (index.column() == ProductTableModel::KirimColumn && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const double qty = index.data(ProductTableModel::CartQuantityRole).toDouble();
        const QPoint at = mouse->position().toPoint();
        // The quantity is tested first because at 0 the plus stands in this very rectangle, and a
        // click there must add, not subtract.
        if (qty > 0 && minusRect(option.rect).contains(at)) {
            emit stepped(index.row(), -1);
            return true;
        }
        if ((qty > 0 ? plusRect(option.rect) : minusRect(option.rect)).contains(at)) {
            emit stepped(index.row(), +1);
            return true;
        }
        return true;  // the cell itself adds nothing
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
