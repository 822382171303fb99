/*
 * Draws a draft row by hand and turns mouse and action events on it into resume and delete
 * requests. The model's roles supply the contents, the flex list divides the row into six columns,
 * and the last column holds the two marks. Painting, hit testing and tooltips take the marks'
 * places from the same two rect functions, so moving a mark there moves it for all three. The
 * delegate changes no data itself: its signals carry a row number.
 */
#include "features/kirim/presentation/kirim_drafts_row_delegate.h"

#include "features/kirim/presentation/kirim_drafts_list_model.h"
#include "features/kirim/presentation/kirim_page_texts.h"
#include "features/kirim/presentation/kirim_row_columns.h"
#include "shared/format/display_text.h"
#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;

namespace kirim {

namespace {
// Text wider than the rect is cut with an ellipsis at the right, measured with the same font it is
// drawn in.
void kdDrawText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(r, align, QFontMetrics(font).elidedText(format::displayText(text), Qt::ElideRight, r.width()));
}
}  // namespace

QRect KirimDraftsRowDelegate::binRect(const QRect& row) {
    // QRect::right() is the last pixel inside the rect, hence 31 and not 32: a column ending at x
    // 799 gives a bin from 768 to 799.
    const QRect last = rowcolumns::columnRects(row, flex).last();
    return QRect(last.right() - 31, row.center().y() - 16, 32, 32);
}

// The shift of 36 is the bin's width of 32 plus a gap of 4.
QRect KirimDraftsRowDelegate::playRect(const QRect& row) { return binRect(row).translated(-36, 0); }

QString KirimDraftsRowDelegate::markToolTip(const QRect& row, const QPoint& at) {
    if (playRect(row).contains(at)) return pagetexts::resume();
    if (binRect(row).contains(at)) return pagetexts::remove();
    return {};
}

QSize KirimDraftsRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {320, rowHeight};
}

void KirimDraftsRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.04));
    // The line is drawn at a row's top, so the first row goes without one.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QList<QRect> cells = rowcolumns::columnRects(r, flex);
    // Leaves 8 pixels free at the right of a cell, so that neighbouring texts do not touch.
    const auto inner = [](const QRect& cell) { return cell.adjusted(0, 0, -8, 0); };
    const QFont regular = theme::uiFont(14);
    const QFont semibold = theme::uiFont(14, QFont::DemiBold);

    const QString author = index.data(KirimDraftsListModel::CreatedByRole).toString();
    const QRect supplier = inner(cells[0]);
    // Without an author the supplier is centred over the full height. With one, two lines share
    // the 60 pixels: the name at 10 to 29, the author at 31 to 48.
    if (author.isEmpty()) {
        kdDrawText(p, supplier, index.data(KirimDraftsListModel::SupplierRole).toString(), semibold, theme.onSurface);
    } else {
        kdDrawText(p, QRect(supplier.left(), r.top() + 10, supplier.width(), 20),
                   index.data(KirimDraftsListModel::SupplierRole).toString(), semibold, theme.onSurface);
        kdDrawText(p, QRect(supplier.left(), r.top() + 31, supplier.width(), 18), author, theme::uiFont(12),
                   theme.secondaryText);
    }

    const QString source = index.data(KirimDraftsListModel::SourceTextRole).toString();
    const ChipLook look{.color = index.data(KirimDraftsListModel::SourceColorRole).value<QColor>(), .leading = true};
    const QRect sourceCell = inner(cells[1]);
    // A chip wider than its cell is narrowed to the cell.
    paintChip(
        *p, QRect(sourceCell.left(), r.center().y() - 12, std::min(chipWidthFor(source, look), sourceCell.width()), 24),
        source, look);

    kdDrawText(p, inner(cells[2]), index.data(KirimDraftsListModel::LinesRole).toString(), regular,
               theme.secondaryText);
    kdDrawText(p, inner(cells[3]), index.data(KirimDraftsListModel::AmountRole).toString(), regular, theme.onSurface);
    kdDrawText(p, inner(cells[4]), index.data(KirimDraftsListModel::UpdatedRole).toString(), regular,
               theme.secondaryText);

    p->setFont(theme::iconFont(22));
    p->setPen(AppColors::primaryColor());
    p->drawText(playRect(r), Qt::AlignCenter, QString(QChar(icons::play)));
    p->setPen(AppColors::errorColor());
    p->drawText(binRect(r), Qt::AlignCenter, QString(QChar(icons::deleteOutline)));
    // Drawn after the marks, so the focus sign lies on top of them.
    paintActionFocus(p, option, index, Resume, playRect(r));
    paintActionFocus(p, option, index, Delete, binRect(r));
    p->restore();
}

bool KirimDraftsRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    // Acts on the release; other events are left unhandled with false.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // The play mark needs no test of its own, because whatever is not the bin resumes.
    firePaintedAction(index, binRect(option.rect).contains(mouse->position().toPoint()) ? Delete : Resume);
    return true;
}

QList<int> KirimDraftsRowDelegate::paintedActions(const QModelIndex&) const { return {Resume, Delete}; }

void KirimDraftsRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    // Mouse clicks and the painted actions both end here, so the two ways cannot drift apart.
    if (action == Delete)
        emit deleteRequested(index.row());
    else
        emit resumeRequested(index.row());
}

bool KirimDraftsRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        const QString tip = markToolTip(option.rect, event->pos());
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    // Off the marks, and for help events other than tooltips, the base class decides.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace kirim
