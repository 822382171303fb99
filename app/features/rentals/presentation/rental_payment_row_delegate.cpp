/*
 * Paints one rental payment as a row of five cells (day, amount, method, notes and buttons) and
 * handles clicks and tooltips on it. The image and file buttons are drawn, not widgets, so
 * painting, clicks and tooltips all derive their places from columnRects and paymentButtons;
 * changing geometry anywhere else would separate what is seen from what reacts. The payment is
 * read straight from the model by row number. A click ends in firePaintedAction, which emits a
 * signal with the row and leaves the opening to whoever is connected.
 */
#include "features/rentals/presentation/rental_payment_row_delegate.h"

#include "features/rentals/presentation/rental_payments_list_model.h"
#include "features/rentals/rentals_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace rentalpayments {

// Takes the padding and the buttons' fixed column off the row, shares the rest by columnFlex and
// then lets the notes give up width to the columns before them. The order of the result is fixed:
// callers use index 3 for the notes and 4 for the buttons.
QList<QRect> columnRects(const QRect& row) {
    QList<QRect> out;
    const int left = row.left() + rowPadding;
    // QRect::right() is the last pixel inside, so one is added to get the edge: a row from 0 with
    // width 560 has right() 559 and its edge at 560.
    const int right = row.right() + 1 - rowPadding;
    // Zero when the row is narrower than its fixed parts, so that no share becomes negative.
    const int room = std::max(0, right - buttonsColumnWidth - amountGap - left);
    const int shares = std::accumulate(std::begin(columnFlex), std::end(columnFlex), 0);
    int widths[std::size(columnFlex)];
    // Integer division rounds down; the few pixels lost stay empty before the buttons, which are
    // placed from the right edge.
    for (std::size_t i = 0; i < std::size(columnFlex); ++i) widths[i] = room * columnFlex[i] / shares;
    // A narrow card: the day, a sum of millions and the method keep what they need; the notes
    // give way.
    const QFontMetrics fm(theme::uiFont(14));
    const QFontMetrics head(theme::uiFont(13, QFont::DemiBold));
    // Smallest text widths of columns 0 to 2, in column order. They are measured from the
    // translated texts, so they change with the language, and the day and method columns also
    // leave room for their captions.
    const int needs[] = {
        std::max(fm.horizontalAdvance(u"0000-00-00"_s), head.horizontalAdvance(rentals_texts::date())),
        QFontMetrics(theme::uiFont(14, QFont::DemiBold)).horizontalAdvance(u"0 000 000 UZS"_s),
        std::max({fm.horizontalAdvance(rentals_texts::cash()), fm.horizontalAdvance(rentals_texts::card()),
                  fm.horizontalAdvance(rentals_texts::bankTransfer()),
                  head.horizontalAdvance(rentals_texts::paymentMethod())})};
    for (std::size_t i = 0; i < std::size(needs); ++i) {
        // Both values are fixed before the transfer, so what a column gains is exactly what the
        // notes lose and the total stays the same. If a column lacks 20 and the notes have 75,
        // spare is 15: the column gets 15 and the notes stop at 60. Columns are served from left
        // to right, so the day comes first when room is short.
        const int missing = needs[i] + columnGap - widths[i];
        const int spare = widths[3] - 60;
        if (missing > 0 && spare > 0) {
            widths[i] += std::min(missing, spare);
            widths[3] -= std::min(missing, spare);
        }
    }
    int x = left;
    for (std::size_t i = 0; i < std::size(columnFlex); ++i) {
        // The amount is right-aligned and ends at its cell's edge, so its gap is added after the
        // cell; the other columns carry their gap inside their share and have it cut from the
        // rectangle. The maximum with 0 covers a share smaller than the gap.
        out << QRect(x, row.top(), std::max(0, widths[i] - (i == 1 ? 0 : columnGap)), row.height());
        x += widths[i] + (i == 1 ? amountGap : 0);
    }
    out << QRect(right - buttonsColumnWidth, row.top(), buttonsColumnWidth, row.height());
    return out;
}

Qt::Alignment columnAlignment(int column) {
    return (column == 1 || column == 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// A missing path and an empty one both mean no button. The file button sits at the right edge with
// the image to its left; an image alone moves to the right edge.
QList<PaymentButton> paymentButtons(const RentalPayment& payment, const QRect& cell) {
    QList<PaymentButton> out;
    const bool image = payment.image && !payment.image->isEmpty();
    const bool file = payment.file && !payment.file->isEmpty();
    int right = cell.right() + 1;
    const int top = cell.center().y() - 15;
    if (file) {
        out.prepend({QRect(right - 30, top, 30, 30), false});
        // 30 for the button and 4 between the two: with the cell's edge at 100 the file covers 70
        // to 100 and the image 36 to 66.
        right -= 34;
    }
    if (image) out.prepend({QRect(right - 30, top, 30, 30), true});
    return out;
}

}  // namespace rentalpayments

namespace {

// Fixed for the amount, not taken from the theme colours.
const QColor rentalPaymentGreen(0xFF17B26A);

// The notes in at most two lines, the second cut with an ellipsis.
void paintRentalNotes(QPainter* p, const QRect& cell, const QString& notes, const QFont& font) {
    const QFontMetrics fm(font);
    QTextLayout layout(format::displayText(notes, format::displayNoteLimit), font);
    layout.beginLayout();
    QStringList lines;
    int start = 0;
    while (lines.size() < 2) {
        // An invalid line means the text has run out, so short notes give fewer than two lines.
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The line is broken when its width is set; its start and length are meaningful only after
        // this call.
        line.setLineWidth(cell.width());
        const QString text = layout.text().mid(line.textStart(), line.textLength());
        start = line.textStart() + line.textLength();
        lines << text.trimmed();
    }
    layout.endLayout();
    // Text is left over after the second line. The remainder is joined to it, with line breaks
    // turned into blanks, and elidedText cuts the result at the cell's width.
    if (lines.size() == 2 && start < layout.text().size())
        lines[1] = fm.elidedText(lines[1] + u' ' + layout.text().mid(start).simplified(), Qt::ElideRight, cell.width());
    // Counts the lines really found, so a single line is centred in the row just as two are.
    const int height = fm.lineSpacing() * int(lines.size());
    int y = cell.center().y() - height / 2;
    p->setFont(font);
    for (const QString& line : lines) {
        p->drawText(QRect(cell.left(), y, cell.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

}  // namespace

// The view is also the Qt parent and deletes the delegate. The model is only pointed to and is
// read on each paint and event, so it has to stay alive while the view shows rows.
RentalPaymentRowDelegate::RentalPaymentRowDelegate(QAbstractItemView* view, RentalPaymentsListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

QSize RentalPaymentRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The height is the same for all rows, whatever the notes hold; painting works from the width
    // the view really gives.
    return {560, rentalpayments::rowHeight};
}

void RentalPaymentRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The row number goes directly to the model, as in the event handlers below. A sorting or
    // filtering proxy between view and model would make it point at another payment.
    const RentalPayment& payment = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    // Paired with restore() at the end, so that pen, brush, font and antialiasing do not carry
    // over into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The line is drawn on top of each row but the first, so it appears only between rows.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    const QList<QRect> cells = rentalpayments::columnRects(r);
    const QFont plain = theme::uiFont(14);
    const QFont semi = theme::uiFont(14, QFont::DemiBold);
    // Elides with the metrics of the font it draws with, so an overlong text stays in its own
    // cell.
    const auto text = [p](const QRect& cell, const QFont& f, const QColor& color, const QString& t,
                          Qt::Alignment align) {
        p->setFont(f);
        p->setPen(color);
        p->drawText(cell, align, QFontMetrics(f).elidedText(format::displayText(t), Qt::ElideRight, cell.width()));
    };
    text(cells[0], plain, theme.onSurface, payment.paymentDate.value_or(format::missingValue()),
         rentalpayments::columnAlignment(0));
    text(cells[1], semi, rentalPaymentGreen,
         format::formatMoney(payment.amount.value_or(QString()), payment.currencyCode().value_or(QString())),
         rentalpayments::columnAlignment(1));
    text(cells[2], plain, theme.onSurface, rentals_texts::paymentMethodText(payment.paymentMethod),
         rentalpayments::columnAlignment(2));
    // paintRentalNotes sets the font but no pen, so the colour has to be chosen here, after the
    // cells above have used theirs.
    p->setPen(theme.secondaryText);
    if (payment.notes && !payment.notes->isEmpty()) paintRentalNotes(p, cells[3], *payment.notes, theme::uiFont(13));

    for (const rentalpayments::PaymentButton& b : rentalpayments::paymentButtons(payment, cells[4])) {
        const QColor color = b.image ? AppColors::primaryColor() : AppColors::errorColor();
        // No pen for the tinted background, or it would get an outline; the pen is then set again
        // because the icon is drawn as a character of the icon font.
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(color, 0.1));
        p->drawRoundedRect(QRectF(b.rect), 8, 8);
        p->setPen(color);
        p->setFont(theme::iconFont(18));
        p->drawText(b.rect, Qt::AlignCenter, QString(QChar(b.image ? icons::image : icons::document)));
        paintActionFocus(p, option, index, b.image ? Image : File, b.rect);
    }
    p->restore();
}

bool RentalPaymentRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) {
    // Only the release of the left button acts. This check also makes the cast to QMouseEvent
    // below valid.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // Rebuilt from the same option.rect that paint uses, so the clickable area is exactly the
    // drawn button.
    const QRect cell = rentalpayments::columnRects(option.rect).at(4);
    for (const rentalpayments::PaymentButton& b : rentalpayments::paymentButtons(model_->at(index.row()), cell))
        if (b.rect.contains(mouse->position().toPoint())) {
            firePaintedAction(index, b.image ? Image : File);
            return true;
        }
    return false;
}

QList<int> RentalPaymentRowDelegate::paintedActions(const QModelIndex& index) const {
    // Only which buttons exist and their order matter here, so a stand-alone cell of the right
    // width and height 1 replaces the painted one.
    QList<rentalpayments::PaymentButton> buttons =
        rentalpayments::paymentButtons(model_->at(index.row()), QRect(0, 0, rentalpayments::buttonsColumnWidth, 1));
    // Actions come out from left to right as seen on screen: image, then file when both exist.
    std::sort(buttons.begin(), buttons.end(),
              [](const auto& a, const auto& b) { return a.rect.left() < b.rect.left(); });
    QList<int> actions;
    for (const rentalpayments::PaymentButton& b : buttons) actions << (b.image ? Image : File);
    return actions;
}

void RentalPaymentRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    // Any action other than Image counts as the file, so a further action would need its own
    // branch here.
    if (action == Image)
        emit imagePressed(index.row());
    else
        emit filePressed(index.row());
}

bool RentalPaymentRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    // Other help events, such as "What's This?", keep the standard behaviour.
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const RentalPayment& payment = model_->at(index.row());
    const QList<QRect> cells = rentalpayments::columnRects(option.rect);
    for (const rentalpayments::PaymentButton& b : rentalpayments::paymentButtons(payment, cells[4]))
        if (b.rect.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), b.image ? rentals_texts::image() : rentals_texts::openFile(), view);
            return true;
        }
    // The tooltip gives the notes up to the same length limit as the painted text but without the
    // two-line cut. Empty notes fall through to the standard handling.
    if (cells[3].contains(event->pos()) && payment.notes && !payment.notes->isEmpty()) {
        QToolTip::showText(event->globalPos(), format::displayText(*payment.notes, format::displayNoteLimit), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
