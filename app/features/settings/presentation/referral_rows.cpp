/*
 * Lays out, measures and paints table rows made of cells, with one model holding the rows and one
 * delegate drawing them. The view asks sizeHint for a height and paint for the drawing; both go
 * through the same cell rectangles, fonts and line breaking, so a change to one must be made in
 * the other or text will be cut off. The delegate reads whole rows from the model directly, while
 * the model's data method only supplies plain text.
 */
#include "features/settings/presentation/referral_rows.h"

#include "features/settings/presentation/settings_common.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace settings {

namespace {
constexpr int rrSidePad = 20;
constexpr int rrGlyphSize = 18;

QFont rrCellFont(const RowCell& c) { return theme::uiFont(14, c.weight); }
}  // namespace

void CellRowsModel::setRows(QList<CellRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int CellRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// Empty cells are skipped, so "Ali", "" and "10" read as "Ali, 10" without a doubled comma.
QVariant CellRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    QStringList texts;
    for (const RowCell& c : rows_.at(index.row()).cells)
        if (!c.text.isEmpty()) texts << c.text;
    return texts.join(u", "_s);
}

CellRowDelegate::CellRowDelegate(QAbstractItemView* view, CellRowsModel* model, QList<int> flexes, int verticalPadding)
    : QStyledItemDelegate(view), view_(view), model_(model), flexes_(std::move(flexes)), padding_(verticalPadding) {}

// Every cell but the last gives up 12 px on its right as a gap to the next: one spanning x 20 to
// 119 ends at 107.
QList<QRect> CellRowDelegate::cells(const QRect& inner) const {
    QList<QRect> out = tableRowCells(inner, flexes_, rrSidePad, rrSidePad);
    for (qsizetype i = 0; i + 1 < out.size(); ++i) out[i].setRight(out[i].right() - 12);
    return out;
}

QSize CellRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The floor of 200 keeps text from wrapping into very tall rows while the viewport is still
    // narrow.
    const int width = std::max(200, view_->viewport()->width());
    if (index.row() < 0 || index.row() >= model_->rowCount()) return {};
    const CellRow& row = model_->at(index.row());
    const QList<QRect> rects = cells(QRect(0, 0, width, 10));
    int h = QFontMetrics(theme::uiFont(14)).height();
    for (qsizetype i = 0; i < row.cells.size() && i < rects.size(); ++i) {
        const RowCell& c = row.cells[i];
        if (c.pill) {
            h = std::max(h, statusPillSize(c.text).height());
            continue;
        }
        // A glyph takes 18 + 8 = 26 px, the same shift paint applies, so both break the text at
        // the same width.
        const int w = rects[i].width() - (c.glyph ? rrGlyphSize + 8 : 0);
        const int lines = int(linesElided(c.text, rrCellFont(c), std::max(10, w), std::max(1, c.maxLines)).size());
        h = std::max(h, lines * QFontMetrics(rrCellFont(c)).lineSpacing());
    }
    // The extra pixel is the divider: a 20 px line with padding 12 gives 20 + 24 + 1 = 45.
    return {width, h + 2 * padding_ + 1};
}

void CellRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.row() < 0 || index.row() >= model_->rowCount()) return;
    const CellRow& row = model_->at(index.row());
    p->save();
    p->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), AppTheme::colors().outline);
    const QRect inner = option.rect.adjusted(0, padding_, 0, -padding_ - 1);
    const QList<QRect> rects = cells(inner);
    const QColor ink = option.palette.color(QPalette::Text);
    for (qsizetype i = 0; i < row.cells.size() && i < rects.size(); ++i) {
        const RowCell& c = row.cells[i];
        QRect r = rects[i];
        if (c.glyph) {
            p->setFont(theme::iconFont(rrGlyphSize));
            p->setPen(c.glyphColor.isValid() ? c.glyphColor : ink);
            p->drawText(QRect(r.left(), r.top(), rrGlyphSize, rrGlyphSize), Qt::AlignCenter, QString(QChar(c.glyph)));
            r.setLeft(r.left() + rrGlyphSize + 8);
        }
        if (c.pill) {
            QSize size = statusPillSize(c.text);
            size.setWidth(std::min(size.width(), r.width()));
            // QRect's right edge is inclusive, hence the + 1: a 30 px pill in a cell spanning 100
            // to 149 starts at 120.
            const int x = c.align & Qt::AlignRight ? r.right() - size.width() + 1 : r.left();
            paintStatusPill(*p, QRect(QPoint(x, r.top()), size), c.text, c.color);
            continue;
        }
        const QFont font = rrCellFont(c);
        const QFontMetrics fm(font);
        p->setFont(font);
        // An explicit colour wins over muted, and muted wins over the palette's text colour.
        p->setPen(c.color.isValid() ? c.color : c.muted ? AppTheme::colors().secondaryText : ink);
        int y = r.top();
        for (const QString& line : linesElided(c.text, font, std::max(10, r.width()), std::max(1, c.maxLines))) {
            p->drawText(QRect(r.left(), y, r.width(), fm.height()), c.align | Qt::AlignVCenter, line);
            y += fm.lineSpacing();
        }
    }
    p->restore();
}

}  // namespace settings
