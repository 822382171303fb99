/*
 * Draws a table row straight from the model's mailing, without any child widgets. The height from
 * sizeHint and the positions in paint rest on the same fonts and paddings, so a change to one
 * needs the same change in the other. The column ranges come from one function for both the
 * painting and the cancel button. That button is only a painted glyph, and cancelRect alone
 * decides whether and where it appears.
 */
#include "features/telegram_mailings/presentation/telegram_mailing_row_delegate.h"

#include "features/mailings_common/presentation/mailing_rows.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/telegram_mailings_list_model.h"
#include "features/telegram_mailings/presentation/telegram_mailings_page.h"
#include "shared/format/date_format.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
constexpr int tgRowPadV = 12;

QFont tgRowFont(int px, QFont::Weight w = QFont::Normal) { return theme::uiFont(px, w); }

// Saves and restores the painter so that the icon font and colour don't carry over to the text
// drawn next.
void tgPaintGlyph(QPainter& p, const QRect& r, char16_t glyph, const QColor& color, int px) {
    p.save();
    p.setFont(theme::iconFont(px));
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, QString(QChar(glyph)));
    p.restore();
}

}  // namespace

QList<QRect> telegramTableColumns(const QRect& row) { return mailingTableColumns(row, telegramTableFlexes); }

// The view is also the Qt parent, so it deletes the delegate. The model is only pointed to and
// must outlive the painting.
TelegramMailingRowDelegate::TelegramMailingRowDelegate(QAbstractItemView* view, TelegramMailingsListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

// The tallest of three things sets the height: the title line, the bar with its gap and counts, or
// the 32 px cancel button. With font heights of 17 and 15 these are 25, 25 and 32, so the row is
// 24 + 32 + 1 = 57 px, the last pixel being the divider.
QSize TelegramMailingRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const QFontMetrics body(tgRowFont(14, QFont::Medium));
    const QFontMetrics small(tgRowFont(12));
    const int content = std::max({body.height() + 8, 6 + 4 + small.height(), 32});
    return {view_->viewport()->width(), 2 * tgRowPadV + content + 1};
}

QRect TelegramMailingRowDelegate::cancelRect(int row, const QRect& rowRect) const {
    // The range is checked first because at() must not be called with a row outside the list.
    if (row < 0 || row >= model_->rowCount() || !model_->at(row).isCancellable()) return {};
    const QRect cell = telegramTableColumns(rowRect).last();
    const int side = 32;
    // QRect::right() is the last pixel inside, hence the + 1: a cell covering 900 to 999 gives a
    // button from 968 to 999.
    return QRect(cell.right() - side + 1, rowRect.center().y() - side / 2, side, side);
}

void TelegramMailingRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const int row = index.row();
    if (row >= model_->rowCount()) return;
    const TelegramMailing& m = model_->at(row);
    if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.04));
    if (option.state & QStyle::State_HasFocus) p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.08));
    // Drawn after the hover and focus tints, which can both apply, so the divider stays visible on
    // top of them.
    p->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), withAlpha(mutedColor(), 0.2));

    // The bottom loses one pixel more than the top, for the divider.
    const QRect inner = option.rect.adjusted(0, tgRowPadV, 0, -tgRowPadV - 1);
    const QList<QRect> cols = telegramTableColumns(inner);
    const QFont body = tgRowFont(14, QFont::Medium);
    const QFont small = tgRowFont(12);
    const QFontMetrics bodyFm(body);
    const QFontMetrics smallFm(small);
    const int lineH = bodyFm.height() + 8;
    // Title, pill and date are placed from this one line, which keeps them level across the
    // columns.
    const int top = inner.top() + (inner.height() - lineH) / 2;

    p->save();
    p->setFont(body);
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(QRect(cols[0].left(), top, cols[0].width(), lineH), Qt::AlignLeft | Qt::AlignVCenter,
                bodyFm.elidedText(m.titleFor(localeOf(view_)), Qt::ElideRight, cols[0].width()));
    p->restore();

    const QColor color = telegramStatusColor(m.status);
    paintMailingPill(*p, QRect(cols[1].left(), top + (lineH - smallFm.height() - 8) / 2, cols[1].width(), lineH),
                     telegramStatusLabel(m.status), color);

    // Progress: the bar only with messages to send, then the people icon and the counts.
    const QRect progress = cols[2].adjusted(0, 0, -24, 0);
    // Centres the bar and counts as one block, or the counts alone when there is no bar. In 32 px
    // with a 15 px font, y is 3 with the bar and 8 without.
    int y = inner.top() + (inner.height() - (m.totalMessages > 0 ? 10 : 0) - smallFm.height()) / 2;
    if (m.totalMessages > 0) {
        const QRectF track(progress.left(), y, progress.width(), 6);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(color, 0.15));
        p->drawRoundedRect(track, 3, 3);
        // Clamped so that a percentage above 100 can't run past the track; 25 fills a quarter of
        // it.
        const double share = std::clamp(m.progressPercentage / 100.0, 0.0, 1.0);
        if (share > 0) {
            p->setBrush(color);
            p->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), 3, 3);
        }
        p->restore();
        // The bar's 6 px and a gap of 4.
        y += 10;
    }
    tgPaintGlyph(*p, QRect(progress.left(), y, 14, smallFm.height()), icons::people, mutedColor(), 14);
    p->save();
    p->setFont(small);
    p->setPen(mutedColor());
    // Starts 18 px in: 14 for the icon and 4 between.
    p->drawText(QRect(progress.left() + 18, y, progress.width() - 18, smallFm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, telegramCountsText(m));
    p->drawText(QRect(cols[3].left(), top, cols[3].width(), lineH), Qt::AlignRight | Qt::AlignVCenter,
                format::formatDateTime(m.createdAt));
    p->restore();

    // Takes the full row rectangle, not the padded one, as cancelRect centres the button on the
    // whole row.
    if (const QRect cancel = cancelRect(row, option.rect); !cancel.isEmpty())
        tgPaintGlyph(*p, cancel, icons::cancel, AppColors::errorColor(), 18);
}

}  // namespace mailings
