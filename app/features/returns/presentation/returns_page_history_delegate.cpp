/*
 * Draws each return document straight from the rows model and turns a left click into a signal
 * carrying the row number. The view asks sizeHint for a fixed height, then paint lays the tile,
 * three text cells and the chevron over the row, taking its strings from the row helpers that
 * belong to the model. The delegate borrows the model pointer and looks rows up by index, so the
 * view must show that same model, unsorted and unfiltered, for as long as the delegate is in use.
 */
#include "features/returns/presentation/returns_page_history_delegate.h"

#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/presentation/returns_page_rows_model.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

void returnspage::paintKindTile(QPainter& painter, const QRect& tile, QStringView kind) {
    const ReturnVisual look = returnVisual(ReturnColorScheme::current(), kind);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.container);
    painter.drawRoundedRect(tile, 10, 10);
    // Multiplying before dividing keeps the integer arithmetic right: a 36 pixel tile gives 36 * 5
    // / 9 = 20, while 5 / 9 alone would be 0.
    painter.setFont(theme::iconFont(tile.height() * 5 / 9));
    painter.setPen(look.foreground);
    painter.drawText(tile, Qt::AlignCenter, QString(QChar(look.icon)));
    painter.restore();
}

ReturnsPageHistoryDelegate::ReturnsPageHistoryDelegate(ReturnsPageRowsModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize ReturnsPageHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), returnspage::historyRowHeight};
}

void ReturnsPageHistoryDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const Json& row = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    // The hover fill goes first, since it covers the whole row and would hide the divider drawn
    // next.
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, theme.surfaceLowest);
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QString kind = returnText(returnField(row, "kind"));
    // For a row at y 0 and 60 high, center() is 29, so the tile starts at 29 - 18 + 1 = 12 and
    // leaves 12 pixels above and below.
    const int tileTop = r.center().y() - returnspage::tileSize / 2 + 1;
    returnspage::paintKindTile(
        *p, QRect(r.left() + returnspage::rowPadding, tileTop, returnspage::tileSize, returnspage::tileSize), kind);

    const QList<QRect> cells =
        tableRowCells(r, returnspage::historyFlex, returnspage::historyLeft, returnspage::historyRight);
    QFont base = option.font;
    base.setPixelSize(14);
    const auto text = [&](const QRect& cell, const QFont& f, const QColor& color, const QString& t) {
        p->setFont(f);
        p->setPen(color);
        // Each cell gives up 8 pixels on its right so that a long text, elided to the same width,
        // never touches the next column.
        const QRect box(cell.left(), cell.top(), cell.width() - 8, cell.height());
        p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(t, Qt::ElideRight, box.width()));
    };
    QFont medium = base;
    medium.setWeight(QFont::Medium);
    text(cells.value(0), medium, theme.onSurface, returnspage::historyTitle(row));
    QFont small = base;
    small.setPixelSize(13);
    text(cells.value(1), small, theme.secondaryText, formatReturnDate(returnField(row, "created_at")));
    text(cells.value(2), small, returnspage::historyCancelled(row) ? theme.error : theme.onSurface,
         returnspage::historyStatus(row));

    p->setFont(theme::iconFont(22));
    p->setPen(theme.secondaryText);
    p->drawText(QRect(r.right() - returnspage::rowPadding - 24, r.top(), 24, r.height()), Qt::AlignCenter,
                QString(QChar(icons::chevronRight)));
    p->restore();
}

bool ReturnsPageHistoryDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                             const QModelIndex& index) {
    // Only the release counts, so one click emits once; false leaves other events unhandled.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    emit rowTapped(index.row());
    return true;
}
