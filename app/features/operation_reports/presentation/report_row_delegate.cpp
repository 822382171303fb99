/*
 * Measures and paints the rows of the report table, with no widget per row. sizeHint counts the
 * text lines a row needs, and paint later draws those lines in blocks centred on the row. Both
 * take their lines from paymentLabels and SaleReportAmount::of, so a line added to the painting
 * must also be counted in the height. An index that yields no report row is treated as the footer,
 * drawn as a spinner arc or a button. Compact mode changes only the height that sizeHint returns.
 */
#include "features/operation_reports/presentation/report_row_delegate.h"

#include "features/operation_reports/operation_reports_texts.h"
#include "features/operation_reports/presentation/report_display.h"
#include "features/operation_reports/presentation/report_table_model.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace opreports {

namespace {
constexpr int reportGap = 8;
constexpr int reportRowPadding = 12;
constexpr int reportMinRowHeight = 60;

// Draws one line, cut with an ellipsis at the width of r. The text is measured with the same font
// copy that draws it, strike-out included.
void reportText(QPainter* p, const QRect& r, const QString& s, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool struck = false) {
    QFont f = font;
    f.setStrikeOut(struck);
    p->setFont(f);
    p->setPen(color);
    p->drawText(r, align, QFontMetrics(f).elidedText(format::displayText(s), Qt::ElideRight, r.width()));
}

// Returns null both for an index of another model type, such as a proxy, and for a row the model
// has no report for. *model may be null only when the result is null, so callers must test the row
// before using the model.
const OperationReportRow* reportRowOf(const QModelIndex& index, const ReportTableModel** model) {
    *model = qobject_cast<const ReportTableModel*>(index.model());
    return *model ? (*model)->rowAt(index.row()) : nullptr;
}

// Finds the tallest column of a row, in lines. A sale in two currencies, each with a profit, needs
// 2 × 2 = 4 lines, whatever its labels need.
int reportLinesOf(const OperationReportRow& row, const ReportTableModel& model) {
    // Documents paint their title and amount in at most two lines each, so two is enough.
    if (model.type() != OperationReportType::sales) return 2;
    const SaleReportAmount amounts = SaleReportAmount::of(row, model.currencyCode(), row.cancelled());
    int amountLines = 0;
    for (const SaleReportAmountLine& l : amounts.lines) amountLines += l.profit ? 2 : 1;
    const int labels = int(paymentLabels(row).size());
    // A cancelled sale reserves a third line, for the note under a title that may itself take two.
    return std::max({2, amountLines, labels, row.cancelled() ? 3 : 2});
}
}  // namespace

// The number of entries is the number of cells paint indexes: sales use cells 0 to 3, documents 0
// to 4. Changing a list here means changing those indexes too.
QList<int> reportColumnFlex(OperationReportType type) {
    if (type == OperationReportType::sales) return {4, 3, 4, 3};
    return {5, 3, 2, 2, 3};
}

QSize ReportRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const ReportTableModel* model = nullptr;
    const OperationReportRow* row = reportRowOf(index, &model);
    // The footer's button is 36 high, so it still fits the compact height of 40.
    if (!row) return {640, compact_ ? 40 : footerHeight};
    const int padding = compact_ ? 3 : reportRowPadding;
    // Four lines take 4 × 20 + 2 × 12 = 104, or 4 × 20 + 2 × 3 = 86 when compact. Two lines give
    // 64 and 46, both already above their minimum.
    return {640, std::max(compact_ ? 40 : reportMinRowHeight, reportLinesOf(*row, *model) * lineHeight + 2 * padding)};
}

void ReportRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The divider is drawn along the top edge, so the first row goes without one and the last has
    // none below it.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const ReportTableModel* model = nullptr;
    const OperationReportRow* row = reportRowOf(index, &model);
    if (!row) {
        if (index.data(ReportTableModel::LoadingMoreRole).toBool()) {
            const QRectF mark(r.center().x() - 10, r.center().y() - 10, 20, 20);
            p->setPen(QPen(AppColors::primaryColor(), 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree: the arc starts at twelve o'clock and
            // runs 270 degrees clockwise.
            p->drawArc(mark.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
        } else {
            // An outlined button in the middle.
            const QString label = operation_reports_texts::loadMore();
            const QFont font = theme::uiFont(14, QFont::Medium);
            const int w = QFontMetrics(font).horizontalAdvance(label) + 40;
            const QRectF button(r.center().x() - w / 2.0, r.center().y() - 18, w, 36);
            p->setPen(QPen(theme.outline, 1));
            p->setBrush(option.state & QStyle::State_MouseOver ? withAlpha(AppColors::primaryColor(), 0.06)
                                                               : QColor(Qt::transparent));
            p->drawRoundedRect(button, 18, 18);
            reportText(p, button.toRect(), label, font, AppColors::primaryColor(), Qt::AlignCenter);
        }
        // The early return must undo the save above, or the pen, brush and font would carry over
        // to the next row.
        p->restore();
        return;
    }
    // Filled before any text is drawn, so the tint lies behind it.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.05));

    const bool sales = model->type() == OperationReportType::sales;
    const QList<QRect> cells = tableRowCells(r, reportColumnFlex(model->type()), reportSidePadding, reportSidePadding);
    // Keeps a gap to the next column. The amount is the last column and skips this, so its text
    // ends at the table's side padding.
    const auto inner = [](const QRect& cell) {
        return cell.adjusted(0, reportRowPadding, -reportGap, -reportRowPadding);
    };
    const QFont medium = theme::uiFont(14, QFont::Medium);
    const QFont regular = theme::uiFont(13);
    const QFont small = theme::uiFont(12);
    const bool cancelled = row->cancelled();

    // The title in at most two lines; a cancelled sale says so under it.
    const QRect titleCell = inner(cells[0]);
    QStringList titleLines = twoLinesElided(row->title, medium, titleCell.width());
    const int extra = sales && cancelled ? 1 : 0;
    // Centres the whole block: two title lines and the cancelled note make 3 × 20 = 60, so drawing
    // starts 30 above the middle.
    int top = r.center().y() - int(titleLines.size() + extra) * lineHeight / 2;
    for (const QString& line : titleLines) {
        reportText(p, QRect(titleCell.left(), top, titleCell.width(), lineHeight), line, medium, theme.onSurface);
        top += lineHeight;
    }
    if (extra)
        reportText(p, QRect(titleCell.left(), top, titleCell.width(), lineHeight),
                   operation_reports_texts::cancelledSale(), small, AppColors::errorColor());

    reportText(p, inner(cells[1]), reportRowDate(row->date, sales), regular, theme.secondaryText);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QFont bold = theme::uiFont(14, QFont::Bold);
    if (sales) {
        const QRect payCell = inner(cells[2]);
        const QStringList labels = paymentLabels(*row);
        int y = r.center().y() - int(labels.size()) * lineHeight / 2;
        for (const QString& label : labels) {
            reportText(p, QRect(payCell.left(), y, payCell.width(), lineHeight), label, small, theme.secondaryText);
            y += lineHeight;
        }
        const QRect amountCell = cells[3].adjusted(0, reportRowPadding, 0, -reportRowPadding);
        const SaleReportAmount amounts = SaleReportAmount::of(*row, model->currencyCode(), cancelled);
        int count = 0;
        // An amount with a profit takes two lines. The total must be known before drawing, because
        // the block is centred by it.
        for (const SaleReportAmountLine& l : amounts.lines) count += l.profit ? 2 : 1;
        y = r.center().y() - count * lineHeight / 2;
        for (const SaleReportAmountLine& l : amounts.lines) {
            // Amounts of a cancelled sale are struck through and muted; they have no profit line,
            // as SaleReportAmount::of leaves it out.
            reportText(p, QRect(amountCell.left(), y, amountCell.width(), lineHeight), l.amount, bold,
                       cancelled ? AppColors::muted() : AppColors::primaryColor(), right, cancelled);
            y += lineHeight;
            if (l.profit) {
                reportText(p, QRect(amountCell.left(), y, amountCell.width(), lineHeight), l.profit->text, small,
                           l.profit->color(), right);
                y += lineHeight;
            }
        }
    } else {
        reportText(p, inner(cells[2]), reportQuantity(row->quantity), regular, theme.secondaryText, right);
        if (cancelled) {
            const QString badge = operation_reports_texts::cancelled();
            const QFont badgeFont = theme::uiFont(11, QFont::Medium);
            const QRect cell = inner(cells[3]);
            // The pill is 8 wider than its text on each side, but never wider than the cell;
            // reportText then shortens the badge.
            const int w = std::min(cell.width(), QFontMetrics(badgeFont).horizontalAdvance(badge) + 16);
            // The inner cell lost 8 on its right, which moved its centre 4 to the left; half the
            // gap is added back to centre the pill in the full column.
            const QRectF pill(cell.center().x() - w / 2.0 + reportGap / 2.0, r.center().y() - 11, w, 22);
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(AppColors::errorColor(), 0.12));
            p->drawRoundedRect(pill, 11, 11);
            reportText(p, pill.toRect(), badge, badgeFont, AppColors::errorColor(), Qt::AlignCenter);
        }
        const QRect amountCell = cells[4].adjusted(0, reportRowPadding, 0, -reportRowPadding);
        const QString amount = format::formatMoney(row->amount, model->currencyCode());
        // A long amount may wrap onto a second line, which the two lines counted for documents
        // leave room for.
        const QStringList lines = twoLinesElided(amount, bold, amountCell.width());
        int y = r.center().y() - int(lines.size()) * lineHeight / 2;
        for (const QString& line : lines) {
            reportText(p, QRect(amountCell.left(), y, amountCell.width(), lineHeight), line, bold,
                       cancelled ? AppColors::muted() : AppColors::primaryColor(), right, cancelled);
            y += lineHeight;
        }
    }
    p->restore();
}

}  // namespace opreports
