/*
 * Paints a chart point as three elided texts over a divider. The cells are cut from the row's
 * rectangle by shared column and padding constants, and the texts are read from the model by role,
 * already formatted. The painter's state is saved and restored because the view uses the same
 * painter for other rows.
 */
#include "features/statistics/presentation/chart_point_row_delegate.h"

#include "features/statistics/presentation/chart_points_model.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>

namespace stats {

void ChartPointRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    painter->save();
    const ThemeColors& colors = AppTheme::colors();
    const QList<QRect> cells = tableRowCells(option.rect, chartPointColumns, chartPointPadding, chartPointPadding);
    const QFont font = theme::uiFont(13);
    painter->setFont(font);
    const QFontMetrics fm(font);
    // Entry i belongs to cell i, so the order here must follow chartPointColumns.
    const struct {
        int role;
        QColor color;
        Qt::Alignment align;
    } columns[] = {{ChartPointsModel::DateLabelRole, colors.onSurface, Qt::AlignLeft},
                   {ChartPointsModel::DebtTextRole, AppColors::errorColor(), Qt::AlignRight},
                   {ChartPointsModel::RepaymentTextRole, AppColors::positive(), Qt::AlignRight}};
    // The second bound guards against fewer cells than columns.
    for (int i = 0; i < 3 && i < cells.size(); ++i) {
        painter->setPen(columns[i].color);
        const QString text = fm.elidedText(index.data(columns[i].role).toString(), Qt::ElideRight, cells[i].width());
        painter->drawText(cells[i], int(columns[i].align | Qt::AlignVCenter), text);
    }
    painter->setPen(QPen(colors.outline, 1));
    // bottomLeft() and bottomRight() lie on the last pixel line inside the rectangle, so the next
    // row does not paint over the divider.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize ChartPointRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {320, 40}; }

}  // namespace stats
