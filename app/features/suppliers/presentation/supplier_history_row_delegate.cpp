/*
 * Paints one row of the history list, gives its size and answers its tooltip. Painting and the
 * tooltip both fetch the row's ready texts and colours from the model as one SupplierHistoryCells
 * value, and both take column positions from tableRowCells with the same shares and padding. That
 * keeps the area that answers the mouse on top of the painted mark. Nothing is stored between
 * calls, so a change of columns has to reach both paths through the shared flex list.
 */
#include "features/suppliers/presentation/supplier_history_row_delegate.h"

#include "features/suppliers/presentation/supplier_history_list_model.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;

namespace {
// Two such lines take 40 of the row's 60, which leaves about 10 above and below.
constexpr int shLineHeight = 20;
// Taken off the right of a cell before drawing, so a text that fills its column does not run into
// the next one.
constexpr int shGap = 8;
// The warehouse glyph of a record linked to a goods receipt.
constexpr char16_t shWarehouse = 0xe8d1;

// Elides after displayText has run, because the width has to be measured on the text that is
// really drawn. The painter keeps the font and pen set here, so a caller sets its own before
// drawing anything else.
void shDrawText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(r, align, QFontMetrics(font).elidedText(format::displayText(text), Qt::ElideRight, r.width()));
}

// Centres a chip 24 high in the cell: in a row from 0 to 59 the centre is 29, so the chip starts
// at 17. A label that needs 90 in a cell of 70 gets 70.
QRect shChipRect(const QRect& cell, const QString& label, const ChipLook& look) {
    const int w = std::min(cell.width(), chipWidthFor(label, look));
    return {cell.left(), cell.center().y() - 12, w, 24};
}
}  // namespace

// Index 5 is the last of the six columns. The cell comes without the shGap cut, which moves the
// right edge only, so its left edge is where paint puts the mark.
QRect SupplierHistoryRowDelegate::statusCell(const QRect& row) {
    return tableRowCells(row, supplierHistoryFlex(), sidePadding, sidePadding).at(5);
}

QString SupplierHistoryRowDelegate::linkedToReceiptTip() {
    return l10n::tr(u"Связано с приходом на склад", u"Omborga kirim bilan bog‘langan");
}

bool SupplierHistoryRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                           const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto cells = index.data(SupplierHistoryListModel::CellsRole).value<SupplierHistoryCells>();
    // The same left edge, width of 24 and full row height as the glyph's rectangle in paint;
    // change them together.
    const QRect mark(statusCell(option.rect).left(), option.rect.top(), 24, option.rect.height());
    // Follows paint's order: a status chip takes the place of the mark, so a cancelled record
    // linked to a receipt gets no tip.
    if (!cells.status && cells.linkedToReceipt && mark.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), linkedToReceiptTip(), view);
        return true;
    }
    // Takes away a tip still open from the mark once the pointer rests elsewhere. Returning true
    // reports the event as handled.
    QToolTip::hideText();
    return true;
}

// A fixed height whatever the texts are, which is why paint limits the description to two lines
// and the amount to one line and a note.
QSize SupplierHistoryRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {640, 60}; }

void SupplierHistoryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    const auto cells = index.data(SupplierHistoryListModel::CellsRole).value<SupplierHistoryCells>();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool openable = index.data(SupplierHistoryListModel::OpenableRole).toBool();
    // The tint marks rows that open something, under the pointer or at the keyboard focus; other
    // rows stay plain.
    if (openable && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)))
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.05));
    // The divider belongs to the lower row of a pair, so there is none above the first row or
    // below the last.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QList<QRect> cols = tableRowCells(r, supplierHistoryFlex(), sidePadding, sidePadding);
    const auto inner = [](const QRect& cell) { return cell.adjusted(0, 0, -shGap, 0); };
    const QFont regular = theme::uiFont(13);
    const QFont bold = theme::uiFont(14, QFont::Bold);

    shDrawText(p, inner(cols[0]), cells.date, regular, theme.secondaryText);

    // One look serves both measuring and painting, so the width fits what is drawn.
    ChipLook kindLook{.color = cells.kind.color, .leading = true, .glyph = cells.kind.glyph};
    paintChip(*p, shChipRect(inner(cols[1]), cells.kind.label, kindLook), cells.kind.label, kindLook);

    QFont amountFont = bold;
    amountFont.setStrikeOut(cells.struck);
    const QRect amountCell = inner(cols[2]);
    if (cells.amountNote.isEmpty()) {
        shDrawText(p, amountCell, cells.amount, amountFont, cells.amountColor);
    } else {
        // Splits the cell around the row's centre: with the centre at 29 the amount takes 9 to 28
        // and the note 29 to 48.
        const int top = r.center().y() - shLineHeight;
        shDrawText(p, QRect(amountCell.left(), top, amountCell.width(), shLineHeight), cells.amount, amountFont,
                   cells.amountColor);
        shDrawText(p, QRect(amountCell.left(), top + shLineHeight, amountCell.width(), shLineHeight), cells.amountNote,
                   theme::uiFont(12), theme.secondaryText);
    }

    shDrawText(p, inner(cols[3]), cells.enteredBy, regular, theme.secondaryText);

    const QRect descriptionCell = inner(cols[4]);
    const QStringList lines = twoLinesElided(cells.description, regular, descriptionCell.width());
    // Centres the block by its number of lines: with the centre at 29, one line starts at 19 and
    // two start at 9.
    const int linesTop = r.center().y() - int(lines.size()) * shLineHeight / 2;
    for (qsizetype i = 0; i < lines.size(); ++i)
        shDrawText(
            p, QRect(descriptionCell.left(), linesTop + int(i) * shLineHeight, descriptionCell.width(), shLineHeight),
            lines.at(i), regular, theme.secondaryText);

    const QRect statusCell = inner(cols[5]);
    if (cells.status) {
        ChipLook look{.color = cells.status->color, .leading = true};
        paintChip(*p, shChipRect(statusCell, cells.status->label, look), cells.status->label, look);
    } else if (cells.linkedToReceipt) {
        QFont glyphs = theme::iconFont(20);
        p->setFont(glyphs);
        p->setPen(AppColors::muted());
        p->drawText(QRect(statusCell.left(), r.top(), 24, r.height()), Qt::AlignCenter, QString(QChar(shWarehouse)));
    }
    p->restore();
}
