/*
 * Draws one request between businesses with the painter alone and reports a left click by row
 * number. The title and the subtitle come from the row helpers, and the subtitle's line breaks
 * decide how many small lines are laid out. Rows are read from the borrowed model by index, so it
 * has to be the model the view shows.
 */
#include "features/returns/presentation/returns_page_linked_delegate.h"

#include "features/returns/presentation/returns_page_rows_model.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

ReturnsPageLinkedDelegate::ReturnsPageLinkedDelegate(ReturnsPageRowsModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize ReturnsPageLinkedDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), returnspage::linkedRowHeight};
}

void ReturnsPageLinkedDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Json& row = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, theme.surfaceLowest);
    p->setPen(theme.outline);
    // bottom() is the last pixel inside the row, so painting the next row does not cover the line.
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    constexpr int pad = 16;
    p->setFont(theme::iconFont(24));
    p->setPen(AppColors::primaryColor());
    p->drawText(QRect(r.left() + pad, r.top(), 28, r.height()), Qt::AlignCenter, QString(QChar(icons::exchange)));
    p->setFont(theme::iconFont(22));
    p->setPen(theme.secondaryText);
    p->drawText(QRect(r.right() - pad - 24, r.top(), 24, r.height()), Qt::AlignCenter,
                QString(QChar(icons::chevronRight)));

    const int left = r.left() + pad + 28 + 16;
    // The text ends 12 pixels before the chevron: in a row 400 wide from x 0, it starts at 60 and
    // is 399 - 16 - 24 - 12 - 60 = 287 wide.
    const int width = r.right() - pad - 24 - 12 - left;
    QFont title = option.font;
    title.setPixelSize(14);
    title.setWeight(QFont::DemiBold);
    QFont small = option.font;
    small.setPixelSize(13);
    const QStringList lines = returnspage::linkedSubtitle(row).split(u'\n');
    // Centres the whole text block, 20 pixels of title plus 18 for each line. Two lines make 56,
    // so in a 76 pixel row the block starts at 37 - 28 = 9. A line break inside a shop name would
    // add a line and move the block up.
    int top = r.center().y() - (20 + 18 * int(lines.size())) / 2;
    p->setFont(title);
    p->setPen(theme.onSurface);
    p->drawText(QRect(left, top, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(title).elidedText(returnspage::linkedTitle(row), Qt::ElideRight, width));
    top += 20;
    p->setFont(small);
    p->setPen(theme.secondaryText);
    for (const QString& line : lines) {
        p->drawText(QRect(left, top, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(line, Qt::ElideRight, width));
        top += 18;
    }
    p->restore();
}

bool ReturnsPageLinkedDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                            const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    emit rowTapped(index.row());
    return true;
}
