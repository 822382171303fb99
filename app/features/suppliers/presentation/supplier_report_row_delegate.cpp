/*
 * Draws a report row by hand, without child widgets. Each paint fetches the report from the model
 * by row, splits the row into five cells with the column shares the header also uses, then draws
 * icon and kind, period, format, date and status chip from left to right. Painter state is saved
 * first and restored last, so nothing leaks into the next row.
 */
#include "features/suppliers/presentation/supplier_report_row_delegate.h"

#include "features/suppliers/presentation/supplier_report_list_model.h"
#include "features/suppliers/presentation/supplier_reports_tab.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int reportRowGap = 8;

// Draws one line of text, cut with an ellipsis at the cell's width so that it cannot run into the
// next column.
void reportRowText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(font).elidedText(format::displayText(text), Qt::ElideRight, r.width()));
}
}  // namespace

QSize SupplierReportRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {640, 52}; }

void SupplierReportRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The report is read through the model's own class, not through roles, so a proxy model
    // between list and model would leave the rows blank.
    const auto* model = qobject_cast<const SupplierReportListModel*>(index.model());
    if (!model) return;
    const SupplierReport& report = model->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (report.id && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)))
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.05));
    // The line is drawn at the top of each row but the first, so no line doubles the header's
    // edge.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QList<QRect> cells = tableRowCells(r, columnFlex(), sidePadding, sidePadding);
    const auto inner = [](const QRect& cell) { return cell.adjusted(0, 0, -reportRowGap, 0); };
    const QFont regular = theme::uiFont(14);
    const QFont medium = theme::uiFont(14, QFont::Medium);

    const QRect kind = inner(cells[0]);
    const bool pdf = report.format.value_or(QString()).toLower() == u"pdf";
    p->setFont(theme::iconFont(20));
    p->setPen(AppColors::primaryColor());
    // The icon takes 22 pixels and the text starts at 30, which leaves 8 between them.
    const QRect glyph(kind.left(), kind.center().y() - 11, 22, 22);
    p->drawText(glyph, Qt::AlignCenter, QString(QChar(pdf ? icons::pdf : icons::table)));
    reportRowText(p, kind.adjusted(30, 0, 0, 0), supplierReportTypeName(report.type), medium, theme.onSurface);
    reportRowText(p, inner(cells[1]), supplierReportRangeText(report), regular, theme.onSurface);
    reportRowText(p, inner(cells[2]), supplierReportFormatText(report), regular, theme.secondaryText);
    reportRowText(p, inner(cells[3]), format::formatDateTime(report.createdAt), regular, theme.secondaryText);

    const SupplierReportStatusLook status = supplierReportStatus(report.status);
    ChipLook look{status.color};
    look.leading = true;
    const QRect cell = inner(cells[4]);
    // The chip is as wide as its label needs but never wider than the cell; 12 above the centre
    // with a height of 24 keeps it in the middle of the row.
    const QRect chip(cell.left(), cell.center().y() - 12, std::min(cell.width(), chipWidthFor(status.label, look)), 24);
    paintChip(*p, chip, status.label, look);
    p->restore();
}
