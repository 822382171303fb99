/*
 * Draws each product row by hand and turns taps on it into signals, so a row needs no widgets
 * except while its quantity is being typed. Painting, hit testing and placing the editor all take
 * their rectangles from the same static functions, which is why what is drawn and what reacts stay
 * together. A tap is answered when the left button is released, and the typed number comes back
 * through the view's editor calls. Nothing here writes to the model: changes leave as addRequested
 * or quantityRequested, and the row looks different once the model does.
 */
#include "features/sales/presentation/pos_product_row_delegate.h"

#include "features/sales/presentation/pos_product_list_model.h"
#include "features/sales/sales_texts.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/qty_input.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

// The violet of the quantity buttons is fixed, not the theme's.
void posDrawRound(QPainter* p, const QRect& r, bool plus) {
    // Everything is measured from the width, so the sign scales with the button: at 34 pixels the
    // stroke is about 2.9 wide and each arm reaches about 8.2 from the centre. Save and restore
    // keep the pen and brush from leaking into the rest of the row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x69, 0x38, 0xEF));
    // Drawn one pixel inside the rectangle so that the smoothed edge stays within it.
    p->drawEllipse(r.adjusted(1, 1, -1, -1));
    const qreal w = r.width();
    p->setPen(QPen(Qt::white, 0.085 * w, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(r).center();
    p->drawLine(QPointF(c.x() - 0.24 * w, c.y()), QPointF(c.x() + 0.24 * w, c.y()));
    if (plus) p->drawLine(QPointF(c.x(), c.y() - 0.24 * w), QPointF(c.x(), c.y() + 0.24 * w));
    p->restore();
}

// Stands in for a picture that is absent or has not arrived yet, with the same 6 pixel corners as
// a real one so the row does not change shape when it comes.
void posDrawThumb(QPainter* p, const QRect& r) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    p->fillPath(path, withAlpha(AppColors::muted(), 0.12));
    p->setFont(theme::iconFont(18));
    p->setPen(AppColors::muted());
    p->drawText(r, Qt::AlignCenter, QString(QChar(icons::inventory)));
    p->restore();
}

}  // namespace

PosProductRowDelegate::PosProductRowDelegate(QListView* view, Clock& clock)
    : QStyledItemDelegate(view), view_(view), images_(new RemoteImages(clock, 72, this)) {
    // An arrived picture is not traced to its row: the whole viewport is repainted and each
    // visible row asks for its image again. The view is the context object, so the connection ends
    // with it.
    connect(images_, &RemoteImages::arrived, view, [view] { view->viewport()->update(); });
}

// The list gives every row its full width; asking for more would only add a scroll bar.
QSize PosProductRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {1, rowHeight}; }

// QRect::right() is the last pixel inside, hence the + 1. A row 420 wide from 0 has its right at
// 419, so the wide column runs from 244 to 411 and leaves 8 pixels free.
QRect PosProductRowDelegate::controlsRect(const QRect& row, bool wide) {
    const int w = wide ? 168 : 48;
    return QRect(row.right() - 8 - w + 1, row.top(), w, row.height());
}
// Shares out what lies between the picture and the controls. For a row 420 wide with wide controls
// and a stock text of 64, free is 181, the stock's share 36 and the price 55. The stock asks for
// 72, may have up to 90 and gets 72, which leaves 54 for the name. With a text of 10 it keeps its
// 36 and the name has 90. The gaps of 8 come off afterwards, so the drawn widths are smaller, and
// on a tiny row they stop at 0.
PosProductRowDelegate::Columns PosProductRowDelegate::columns(const QRect& row, bool wide, int stockTextWidth) {
    const QRect controls = controlsRect(row, wide);
    const int left = row.left() + 8 + 36 - 1 + 12;  // after the picture
    const int free = std::max(0, controls.left() - 8 - left);
    // Half, a fifth and the rest; each column ends in a gap of 8.
    const int shareW = free * 2 / 10;
    // The price takes the remainder of the integer divisions, so no pixel is lost between the
    // three columns.
    const int priceW = free - free * 5 / 10 - shareW;
    // The stock grows into the name's room up to the text it shows; the name keeps a fifth.
    const int stockW = std::clamp(stockTextWidth + 8, shareW, std::max(shareW, free - priceW - free / 5));
    const int labelW = free - stockW - priceW;
    return {QRect(left, row.top(), std::max(0, labelW - 8), row.height()),
            QRect(left + labelW, row.top(), std::max(0, stockW - 8), row.height()),
            QRect(left + labelW + stockW, row.top(), std::max(0, priceW - 8), row.height())};
}

// The width given to setStockTextWidth has to be measured in this font, since paint draws the
// stock with it.
QFont PosProductRowDelegate::stockFont() { return theme::uiFont(14); }

// The controls are laid out from the right: plus sits at the column's edge, the field hangs on
// plus and minus hangs on the field. Moving plus moves all three.
QRect PosProductRowDelegate::plusRect(const QRect& row, bool wide) {
    const QRect c = controlsRect(row, wide);
    return QRect(c.right() - 34 + 1, c.center().y() - 17, 34, 34);
}
QRect PosProductRowDelegate::qtyRect(const QRect& row, bool wide) {
    const QRect plus = plusRect(row, wide);
    return QRect(plus.left() - 6 - 64, plus.center().y() - 18, 64, 36);
}
// Minus, field and plus with their gaps take 34 + 6 + 64 + 6 + 34 = 144 pixels, which fits the
// column of 168 but not the one of 48.
QRect PosProductRowDelegate::minusRect(const QRect& row, bool wide) {
    const QRect qty = qtyRect(row, wide);
    return QRect(qty.left() - 6 - 34, qty.center().y() - 17, 34, 34);
}

// The model must be a PosProductListModel itself: with another one, a proxy included, the cast
// gives null and the row stays blank.
void PosProductRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const PosProductListModel*>(index.model());
    const PosProductRowData* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row) return;
    const QRect r = option.rect;
    p->save();
    if (row->selected || row->inCartQuantity > 0) p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.07));
    // The rule under the row as a one-pixel fill: drawn as a line, each of its pixels is a span
    // of its own and the raster engine hands the blend of every row's line to its threads.
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), withAlpha(AppColors::muted(), 0.25));

    const QRect thumb(r.left() + 8, r.center().y() - 18, 36, 36);
    // Asked on every paint; a null image means the placeholder is drawn for now.
    const QImage picture = row->product.imageUrl ? images_->image(*row->product.imageUrl) : QImage();
    if (picture.isNull())
        posDrawThumb(p, thumb);
    else
        drawFilledImage(p, QRectF(thumb), picture, 6);
    const QString stock = posStockText(row->product);
    const Columns cols = columns(r, row->wideControls, stockTextWidth_);
    const QPalette& pal = option.palette;

    const QString second = posSecondLine(row->product);
    QFont nameFont = theme::uiFont(15, QFont::Medium);
    // With a second line the name takes 24 pixels from 6 and the line below starts at 31. Without
    // one the name is centred over nearly the whole height.
    const QRect nameRect(cols.name.left(), second.isEmpty() ? r.top() + 4 : r.top() + 6, cols.name.width(),
                         second.isEmpty() ? r.height() - 8 : 24);
    p->setFont(nameFont);
    p->setPen(pal.color(QPalette::Text));
    p->drawText(
        nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nameFont).elidedText(format::displayText(row->product.label()), Qt::ElideRight, nameRect.width()));
    if (!second.isEmpty()) {
        const QFont small = theme::uiFont(12);
        p->setFont(small);
        p->setPen(AppColors::muted());
        const QRect line(cols.name.left(), r.top() + 31, cols.name.width(), 18);
        p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(format::displayText(second), Qt::ElideRight, line.width()));
    }

    const QRect stockRect = cols.stock;
    // Only a product that tracks stock can run out; for the others the number is ignored and the
    // text is muted.
    const bool noStock = row->product.tracksStock && row->product.stock <= 0;
    p->setFont(stockFont());
    p->setPen(noStock ? AppColors::errorColor()
                      : (row->product.tracksStock ? pal.color(QPalette::Text) : AppColors::muted()));
    p->drawText(stockRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(stock, Qt::ElideRight, stockRect.width()));

    // With a last price below it the price ends at 30, where that line begins; alone it is centred
    // in the row.
    const QRect priceRect(cols.price.left(), r.top() + 4, cols.price.width(), row->lastPriceText ? 26 : r.height() - 8);
    QFont priceFont = theme::uiFont(15, QFont::DemiBold);
    const QString price = posPriceText(*row);
    // Shrunk to fit rather than cut: a price must be read whole.
    while (priceFont.pixelSize() > 10 && QFontMetrics(priceFont).horizontalAdvance(price) > priceRect.width())
        priceFont.setPixelSize(priceFont.pixelSize() - 1);
    p->setFont(priceFont);
    p->setPen(pal.color(QPalette::Text));
    p->drawText(priceRect, Qt::AlignRight | Qt::AlignVCenter, price);
    if (row->lastPriceText) {
        const QFont small = theme::uiFont(11);
        p->setFont(small);
        p->setPen(AppColors::muted());
        p->drawText(QRect(priceRect.left(), r.top() + 30, priceRect.width(), 18), Qt::AlignRight | Qt::AlignVCenter,
                    sales_texts::lastPrice() + u": "_s + *row->lastPriceText);
    }

    // The same condition decides in editorEvent whether minus and the field can be hit, so the two
    // must change together.
    if (row->inCartQuantity > 0 && row->quantityEditable) {
        posDrawRound(p, minusRect(r, row->wideControls), false);
        const QRect qty = qtyRect(r, row->wideControls);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(withAlpha(AppColors::muted(), 0.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(qty).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p->setFont(theme::uiFont(15, QFont::DemiBold));
        p->setPen(pal.color(QPalette::Text));
        p->drawText(qty, Qt::AlignCenter, format::formatTradeQuantity(format::TradeValue(row->inCartQuantity)));
    }
    posDrawRound(p, plusRect(r, row->wideControls), true);
    p->restore();
}

// The view passes mouse events here first, and true tells it that the event is dealt with.
bool PosProductRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    const auto* list = qobject_cast<const PosProductListModel*>(model);
    const PosProductRowData* row = list ? list->rowAt(index.row()) : nullptr;
    if (!row) return false;
    // Taking the press and the double click keeps the view's own edit triggers from opening the
    // editor; the action waits for the release.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) return true;
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return true;
    const QPoint at = mouse->position().toPoint();
    const bool controls = row->inCartQuantity > 0 && row->quantityEditable;
    // The signal carries the new quantity, not a step: with 1 in the cart it asks for 0, and the
    // receiver decides what that means.
    if (controls && minusRect(option.rect, row->wideControls).contains(at)) {
        emit quantityRequested(index.row(), row->inCartQuantity - 1);
        return true;
    }
    if (controls && qtyRect(option.rect, row->wideControls).contains(at)) {
        view_->edit(index);
        return true;
    }
    // Any other spot adds the product, the picture and the name as much as plus. Without the
    // quantity controls that is the whole row.
    emit addRequested(index.row());
    return true;
}

QWidget* PosProductRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const {
    auto* input = new QtyInput(index.data(Qt::EditRole).toDouble(), parent);
    input->setObjectName(u"posProductQty"_s);
    // The editor answers its own commits: the view hands the value on when it closes it.
    connect(input, &QtyInput::valueEdited, input, &QtyInput::setValue);
    return input;
}

// The view calls this on opening and again when the row's data changes under an open editor, so
// the field follows the model.
void PosProductRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* input = qobject_cast<QtyInput*>(editor)) input->setValue(index.data(Qt::EditRole).toDouble());
}

// Reports the number instead of storing it, and stays silent when it equals the model's. The cast
// is needed because the signal is not const while this override is.
void PosProductRowDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    auto* input = qobject_cast<QtyInput*>(editor);
    if (!input) return;
    // Tab commits before the field does: its text as typed. After Enter the field has taken
    // the number and shows it rounded, so its value. An unreadable text leaves the quantity.
    const std::optional<double> typed = input->isModified() ? parseQtyText(input->text()) : input->value();
    if (typed && *typed != index.data(Qt::EditRole).toDouble())
        emit const_cast<PosProductRowDelegate*>(this)->quantityRequested(index.row(), *typed);
}

// The editor lies exactly over the painted field, also after the view is resized or scrolled.
void PosProductRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    const auto* list = qobject_cast<const PosProductListModel*>(index.model());
    const PosProductRowData* row = list ? list->rowAt(index.row()) : nullptr;
    editor->setGeometry(qtyRect(option.rect, row && row->wideControls));
}

}  // namespace sales
