/*
 * Paints one payment of an instalment schedule per list row, titles the columns above, and turns a
 * click on a row's pay button into payPressed. Header and rows divide their width by the same flex
 * list and side padding, which keeps titles and values in line. Painting takes the entry, the
 * currency and the reference day from the model by row number. The button's rectangle is not
 * stored: paint and editorEvent each derive it from the row and the label, so the area that reacts
 * is the area drawn.
 */
#include "features/instalments/presentation/instalment_schedule_delegate.h"

#include "features/instalments/presentation/instalment_schedule_model.h"
#include "features/instalments/presentation/instalment_status_chip.h"
#include "features/instalments/presentation/instalment_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;

namespace {
// Used both to measure the label in payButtonRect and to draw it in paint; if the two differed,
// the button's width would no longer suit its text.
QFont scheduleButtonFont() {
    QFont f = QApplication::font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}
QList<TableHeaderRow::Column> scheduleHeadColumns() {
    QList<TableHeaderRow::Column> columns;
    for (int f : instalmentschedule::flex) columns << TableHeaderRow::Column{QString(), f};
    return columns;
}
QList<QRect> scheduleCells(const QRect& row) {
    return tableRowCells(row, instalmentschedule::flex, instalmentschedule::sidePadding,
                         instalmentschedule::sidePadding);
}
}  // namespace

namespace instalmentschedule {

// Header titles and row texts both take their alignment from here, so a column changed here stays
// consistent in both.
Qt::Alignment alignment(int column) {
    switch (column) {
    case 0:
    case 1: return Qt::AlignLeft | Qt::AlignVCenter;
    case 5: return Qt::AlignCenter;
    default: return Qt::AlignRight | Qt::AlignVCenter;
    }
}

QRect payButtonRect(const QRect& row, const QString& label) {
    const QRect cell = scheduleCells(row).at(6);
    // The label gets 16 px on each side, but the button never outgrows its cell: a 70 px label
    // wants 102 px, and in a 90 px cell the button is 90 px wide.
    const int w = std::min(cell.width(), QFontMetrics(scheduleButtonFont()).horizontalAdvance(label) + 32);
    // QRect::right() is left + width - 1, hence the + 1 to end the button on the cell's last
    // pixel. In a row with top 0 and height 60 the centre is 29, so the button covers y 11 to 46.
    return QRect(cell.right() - w + 1, row.center().y() - buttonHeight / 2, w, buttonHeight);
}

}  // namespace instalmentschedule

InstalmentScheduleHeader::InstalmentScheduleHeader(QWidget* parent)
    : TableHeaderRow(scheduleHeadColumns(), {instalmentschedule::sidePadding, 10, instalmentschedule::sidePadding, 10},
                     parent) {
    setObjectName(u"scheduleHeader"_s);
    // A title longer than its column takes a second line.
    // The rows' text stands 4 px inside its cell, between the columns; the titles too.
    for (int i = 0; i < columnCount(); ++i) {
        label(i)->setWordWrap(true);
        label(i)->setContentsMargins(i == 0 ? 0 : 4, 0, 4, 0);
    }
    for (int i = 0; i < columnCount(); ++i) label(i)->setAlignment(instalmentschedule::alignment(i));
    retranslate();
}

void InstalmentScheduleHeader::changeEvent(QEvent* event) {
    TableHeaderRow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void InstalmentScheduleHeader::retranslate() {
    // One title for each entry of flex, in the same order; the last is empty because that column
    // holds the pay button.
    setLabels({u"#"_s, instalmenttexts::columnDate(), instalmenttexts::columnAmount(), instalmenttexts::columnPaid(),
               instalmenttexts::columnRemaining(), instalmenttexts::columnStatus(), QString()});
}

InstalmentScheduleDelegate::InstalmentScheduleDelegate(QListView* view, InstalmentScheduleModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

// Depends on neither the entry nor the option, so all rows are equally high, with or without a
// second date line.
QSize InstalmentScheduleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {640, instalmentschedule::rowHeight};
}

void InstalmentScheduleDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const InstalmentPayment& e = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Each row draws the divider on its own top edge, so the first row leaves it out.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    // The marker needs the row to be the focused one and the view itself to hold the keyboard
    // focus.
    if (option.state & QStyle::State_HasFocus && view_->hasFocus())
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), AppColors::primaryColor());
    const QList<QRect> cells = scheduleCells(r);
    QFont base = option.font;
    base.setPixelSize(14);
    QFont small = base;
    small.setPixelSize(12);
    QFont semi = base;
    semi.setWeight(QFont::DemiBold);
    // A null rectangle stands for the whole cell of the column; the date lines pass their own. The
    // 4 px insets match the margins of the header labels, and text is elided to the inset width.
    const auto text = [&](int column, const QFont& font, const QColor& color, const QString& t, QRect cell = {}) {
        if (cell.isNull()) cell = cells[column];
        cell = cell.adjusted(column == 0 ? 0 : 4, 0, -4, 0);
        p->setFont(font);
        p->setPen(color);
        p->drawText(cell, instalmentschedule::alignment(column),
                    QFontMetrics(font).elidedText(t, Qt::ElideRight, cell.width()));
    };
    const QString& currency = model_->currency();
    // The flag is optional: a missing value compares unequal to true, so it counts as unpaid.
    const bool paid = e.isPaid == true;
    text(0, base, theme.secondaryText, QString::number(e.number.value_or(index.row() + 1)));
    // Without a due date the payment date takes its place, which is why the second line below
    // needs both dates.
    const QString due = format::formatDate(e.dueDate ? e.dueDate : e.paymentDate);
    if (paid && e.dueDate && e.paymentDate) {
        const QRect date = cells[1];
        // Two lines around the row's centre: with the centre at y 29 the due date takes 10 to 29
        // and the payment date 31 to 46.
        text(1, base, theme.onSurface, due, QRect(date.left(), r.center().y() - 19, date.width(), 20));
        text(1, small, theme.secondaryText, instalmenttexts::paidOn(format::formatDate(e.paymentDate)),
             QRect(date.left(), r.center().y() + 2, date.width(), 16));
    } else {
        text(1, base, theme.onSurface, due);
    }
    text(2, base, theme.onSurface, format::formatMoney(e.amount.value_or(QString()), currency));
    // A missing paid amount is formatted as zero, while a missing amount above goes in as an empty
    // string.
    text(3, base, AppColors::positive(), format::formatMoney(e.paidAmount.value_or(u"0"_s), currency));
    text(4, semi, theme.onSurface, format::formatMoney(e.remaining(), currency));
    // The same function answers StatusTextRole in the model, so the pill and that role agree.
    const StatusLook look = instalmentschedule::entryLook(e, model_->today());
    paintStatusPill(*p, cells[5], look.color, look.label);
    if (!paid) {
        // A tonal button: the primary colour on a soft fill of it.
        const QString label = instalmenttexts::entryPay();
        const QRect button = instalmentschedule::payButtonRect(r, label);
        const QColor primary = AppColors::primaryColor();
        p->setPen(Qt::NoPen);
        // The hover state belongs to the whole row, so the fill deepens wherever the pointer is in
        // it.
        p->setBrush(withAlpha(primary, option.state & QStyle::State_MouseOver ? 0.18 : 0.12));
        // A radius of 18 is half of buttonHeight, which makes the ends full half circles.
        p->drawRoundedRect(button, 18, 18);
        p->setFont(scheduleButtonFont());
        p->setPen(primary);
        p->drawText(button, Qt::AlignCenter,
                    QFontMetrics(scheduleButtonFont()).elidedText(label, Qt::ElideRight, button.width() - 8));
    }
    p->restore();
}

bool InstalmentScheduleDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The paid test mirrors the one in paint: where no button is drawn, a click must not report a
    // payment.
    if (mouse->button() != Qt::LeftButton || model_->at(index.row()).isPaid == true) return false;
    if (instalmentschedule::payButtonRect(option.rect, instalmenttexts::entryPay())
            .contains(mouse->position().toPoint())) {
        emit payPressed(index.row());
        // True tells the view that the event was handled here.
        return true;
    }
    return false;
}
