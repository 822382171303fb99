/*
 * Draws one delivery as a row of five cells and tells the view how tall that row must be. What it
 * shows is read from the index through KirimHistoryListModel's roles, so the delegate holds no
 * data but its compact flag. sizeHint and paint both reckon with amountLineHeight per receipt;
 * were one changed alone, the amounts would no longer fit their row.
 */
#include "features/kirim/presentation/kirim_history_row_delegate.h"

#include "features/kirim/presentation/kirim_history_list_model.h"
#include "features/kirim/presentation/kirim_row_columns.h"
#include "shared/format/display_text.h"
#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace kirim {

namespace {
void khDrawText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color) {
    p->setFont(font);
    p->setPen(color);
    // Measured with the same font it is drawn in, struck out or bold, so the ellipsis falls inside
    // r.
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(font).elidedText(format::displayText(text), Qt::ElideRight, r.width()));
}
}  // namespace

QSize KirimHistoryRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const qsizetype lines = index.data(KirimHistoryListModel::AmountLinesRole).toStringList().size();
    // Two receipts take max(56, 16 + 40) = 56, or max(40, 8 + 40) = 48 when compact; three take 76
    // or 68.
    return {320, compact_ ? std::max(40, 8 + int(lines) * amountLineHeight)
                          : std::max(56, 16 + int(lines) * amountLineHeight)};
}

void KirimHistoryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    // Hover is shown only on rows that can be opened.
    if (option.state & QStyle::State_MouseOver && index.data(KirimHistoryListModel::OpenableRole).toBool())
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.04));
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QList<QRect> cells = rowcolumns::columnRects(r, flex);
    const QFont regular = theme::uiFont(14);
    const QFont semibold = theme::uiFont(14, QFont::DemiBold);
    const int gap = 8;
    const auto inner = [gap](const QRect& cell) { return cell.adjusted(0, 0, -gap, 0); };
    khDrawText(p, inner(cells[0]), index.data(KirimHistoryListModel::SupplierRole).toString(), semibold,
               theme.onSurface);
    khDrawText(p, inner(cells[1]), index.data(KirimHistoryListModel::DateRole).toString(), regular,
               theme.secondaryText);
    khDrawText(p, inner(cells[2]), index.data(KirimHistoryListModel::GoodsRole).toString(), regular,
               theme.secondaryText);

    const QStringList amounts = index.data(KirimHistoryListModel::AmountLinesRole).toStringList();
    const QVariantList struck = index.data(KirimHistoryListModel::StruckRole).toList();
    const QRect amountCell = inner(cells[3]);
    // Centres the block of amounts: two in a row 56 high start (56 - 40) / 2 = 8 below its top.
    int y = r.top() + (r.height() - int(amounts.size()) * amountLineHeight) / 2;
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        QFont f = semibold;
        // value(i) gives an empty variant, read as false, should a flag be missing.
        f.setStrikeOut(struck.value(i).toBool());
        khDrawText(p, QRect(amountCell.left(), y, amountCell.width(), amountLineHeight), amounts[i], f,
                   theme.onSurface);
        y += amountLineHeight;
    }

    const QString status = index.data(KirimHistoryListModel::StatusTextRole).toString();
    const ChipLook look{.color = index.data(KirimHistoryListModel::StatusColorRole).value<QColor>(), .leading = true};
    const QRect statusCell = cells[4];
    // The chip is as wide as its text asks, but held to the cell.
    const QRect chip(statusCell.left(), r.center().y() - 12, std::min(chipWidthFor(status, look), statusCell.width()),
                     24);
    paintChip(*p, chip, status, look);
    p->restore();
}

}  // namespace kirim
