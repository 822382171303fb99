/*
 * Draws an employee's row directly with QPainter, reading text and colours from the roles of
 * EmployeesListModel. paint() splits the row by columnFlex() through tableRowCells, keeps the side
 * padding and endWidth() free on the right, then draws background, separator, cells and menu glyph
 * in that order. A header laid out with the same flex list and end width lines up with the rows.
 * menuRect() is also where the glyph is drawn, so a hit test against it matches what is seen.
 */
#include "features/employees/presentation/employee_row_delegate.h"

#include "features/employees/presentation/employees_list_model.h"
#include "shared/format/display_text.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace employees {

namespace {
constexpr int rowHeight = 56;
constexpr int badgeSize = 32;
constexpr int cellGap = 8;

// The text goes through format::displayText before it is measured, so the ellipsis is fitted to
// what is really drawn, in the same font.
void drawText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p->setFont(font);
    p->setPen(color);
    p->drawText(r, align, QFontMetrics(font).elidedText(format::displayText(text), Qt::ElideRight, r.width()));
}
}  // namespace

const QList<int>& EmployeeRowDelegate::columnFlex() {
    static const QList<int> flex{4, 3, 3, 2};
    return flex;
}

QRect EmployeeRowDelegate::menuRect(const QRect& row) {
    // QRect::right() is left + width - 1, hence the + 1: a row 1000 wide from 0 has right 999, so
    // the button covers 936 to 983 and leaves 16 of padding.
    return {row.right() - sidePadding - menuWidth + 1, row.top(), menuWidth, row.height()};
}

QSize EmployeeRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {640, rowHeight}; }

void EmployeeRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    // The painter is shared with the other rows, so the pen, brush, font and hint set below must
    // be undone by restore().
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected))
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.05));
    // The line lies on the row's own top edge, so the first row goes without one.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QList<QRect> cols = tableRowCells(r, columnFlex(), sidePadding, sidePadding + endWidth(canManage_));
    const auto inner = [](const QRect& cell) { return cell.adjusted(0, 0, -cellGap, 0); };

    // The badge, then the name.
    const QRect nameCell = inner(cols[0]);
    const QRect badge(nameCell.left(), r.center().y() - badgeSize / 2, badgeSize, badgeSize);
    const QColor primary = AppColors::primaryColor();
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(primary, 0.12));
    p->drawEllipse(badge);
    drawText(p, badge, index.data(EmployeesListModel::InitialsRole).toString(), theme::uiFont(12, QFont::DemiBold),
             primary, Qt::AlignCenter);
    drawText(p, nameCell.adjusted(badgeSize + 10, 0, 0, 0), index.data(EmployeesListModel::NameRole).toString(),
             theme::uiFont(14, QFont::Medium), theme.onSurface);

    drawText(p, inner(cols[1]), index.data(EmployeesListModel::PhoneRole).toString(), theme::uiFont(13),
             theme.secondaryText);
    // Right-aligned cells keep their gap on the left, so they end under their heads.
    drawText(p, cols[2].adjusted(cellGap, 0, 0, 0), index.data(EmployeesListModel::BalanceRole).toString(),
             theme::uiFont(14, QFont::DemiBold), index.data(EmployeesListModel::BalanceColorRole).value<QColor>(),
             Qt::AlignRight | Qt::AlignVCenter);
    drawText(p, cols[3].adjusted(cellGap, 0, 0, 0), index.data(EmployeesListModel::CreatedRole).toString(),
             theme::uiFont(13), theme.secondaryText, Qt::AlignRight | Qt::AlignVCenter);

    if (canManage_) {
        p->setFont(theme::iconFont(20));
        p->setPen(theme.secondaryText);
        p->drawText(menuRect(r), Qt::AlignCenter, QString(QChar(icons::moreVert)));
    }
    p->restore();
}

}  // namespace employees
