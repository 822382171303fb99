/*
 * Draws, measures and hit-tests the rows of the entry table. The functions in kassatable place the
 * cells, the badge and the bin, and painting, clicks and tooltips share them, so what is drawn and
 * what reacts stay in the same spot. measure() reads the entries and stores the minimums that
 * paint() and helpEvent() lay the cells out with; they keep their old values until it is called
 * again, so it has to follow a change of the entries. A click changes no data here: it leaves as a
 * signal with the row number.
 */
#include "features/cash_register/presentation/widgets/kassa_entry_row_delegate.h"

#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_entries_list_model.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "shared/format/date_format.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;

namespace kassatable {

QList<QRect> cells(const QRect& row, bool deletable, const QList<int>& minimums) {
    // With a bin the right inset grows to 16 + 40 = 56 px, so that no column runs under it.
    return tableRowCells(row, columnFlex, padding, padding + (deletable ? deleteWidth : 0), minimums);
}

QRect deleteRect(const QRect& row) {
    // QRect::right() is left + width - 1, hence the + 1. In a row 800 px wide from x = 0, right()
    // is 799, so the bin covers 744 to 783 and leaves the 16 px padding after it.
    return QRect(row.right() - padding - deleteWidth + 1, row.top(), deleteWidth, row.height());
}

QRect badgeRect(const QRect& categoryCell) {
    return QRect(categoryCell.left(), categoryCell.center().y() - 12, 24, 24);
}

}  // namespace kassatable

namespace {

QString kassaRowText(const QString& text) { return text.trimmed().isEmpty() ? u"—"_s : text; }

// At most two lines of text in the rectangle, the second cut with an ellipsis.
void kassaDrawTwoLines(QPainter& p, const QRect& r, const QString& text) {
    const QFontMetrics fm(p.font());
    const QStringList lines = twoLinesElided(text, p.font(), r.width());
    // Centres the lines as one block: with a font height of 17 px, one line starts 8 px above the
    // centre and two lines start 17 px above it.
    int y = r.center().y() - fm.height() * int(lines.size()) / 2;
    for (const QString& l : lines) {
        p.drawText(QRect(r.left(), y, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += fm.height();
    }
}

}  // namespace

KassaEntryRowDelegate::KassaEntryRowDelegate(KassaEntriesListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// Starts from the heads' widths for the date and the amount (0 if the list is shorter) and widens
// them to the longest text of any row. The fonts have to agree with those of paint(), 14 px and
// DemiBold for the amount, or the minimums would not fit the drawn text.
QList<int> KassaEntryRowDelegate::measure(const QList<int>& headWidths) {
    QFont base = theme::uiFont(14);
    QFont semibold = base;
    semibold.setWeight(QFont::DemiBold);
    const QFontMetrics dateFm(base);
    const QFontMetrics amountFm(semibold);
    int date = headWidths.value(3);
    int amount = headWidths.value(4);
    for (int row = 0; row < model_->rowCount(); ++row) {
        const KassaTransaction& e = model_->at(row);
        // The date keeps 8 px from the amount.
        date = std::max(date, dateFm.horizontalAdvance(format::formatDateTime(e.createdAt)) + 9);
        amount = std::max(amount, amountFm.horizontalAdvance(model_->amountText(e)) + 1);
    }
    minimums_ = {0, 0, 0, date, amount};
    return minimums_;
}

QSize KassaEntryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), compact_ ? kassatable::compactRowHeight : kassatable::rowHeight};
}

void KassaEntryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The entry is read from model_ by the index's row, not through index.data(), so the view has
    // to show that model directly, without a sorting or filtering proxy between them.
    if (!index.isValid() || index.row() >= model_->rowCount()) return;
    const KassaTransaction& e = model_->at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        p->fillRect(row, withAlpha(colors.primary, 0.06));
    if (index.row() > 0) {
        p->setPen(colors.outline);
        p->drawLine(row.topLeft(), row.topRight());
    }
    const QList<QRect> cells = kassatable::cells(row, deletable_, minimums_);
    QFont base = option.font;
    base.setPixelSize(14);

    // Badge and category.
    const QRect badge = kassatable::badgeRect(cells[0]);
    p->setPen(QPen(colors.outline, 1));
    p->setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the 1 px outline on pixel centres; otherwise antialiasing would
    // spread it over two pixels.
    p->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p->setFont(theme::iconFont(16));
    p->setPen(colors.secondaryText);
    p->drawText(badge, Qt::AlignCenter, QString(QChar(kassaPaymentTypeIcon(e.paymentType))));
    QFont medium = base;
    medium.setWeight(QFont::Medium);
    p->setFont(medium);
    p->setPen(colors.onSurface);
    const QRect category = cells[0].adjusted(badge.width() + 8, 0, -8, 0);
    p->drawText(category, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(medium).elidedText(kassaRowText(e.category), Qt::ElideRight, category.width()));

    // Set before the call below, since kassaDrawTwoLines breaks and measures the text with the
    // painter's current font.
    p->setFont(base);
    p->setPen(colors.secondaryText);
    kassaDrawTwoLines(*p, cells[1].adjusted(0, 0, -8, 0), kassaRowText(e.description));
    const QRect creator = cells[2].adjusted(0, 0, -8, 0);
    p->drawText(creator, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(base).elidedText(kassaRowText(e.creatorName), Qt::ElideRight, creator.width()));
    const QRect date = cells[3].adjusted(0, 0, -8, 0);
    // Neither the date nor the amount is elided; both rely on the widths found by measure().
    p->drawText(date, Qt::AlignLeft | Qt::AlignVCenter, format::formatDateTime(e.createdAt));

    QFont semibold = base;
    semibold.setWeight(QFont::DemiBold);
    p->setFont(semibold);
    p->setPen(kassaAmountColor(model_->isPositive(e)));
    p->drawText(cells[4], Qt::AlignRight | Qt::AlignVCenter, model_->amountText(e));

    if (deletable_) {
        p->setFont(theme::iconFont(20));
        p->setPen(colors.secondaryText);
        p->drawText(kassatable::deleteRect(row), Qt::AlignCenter, QString(QChar(icons::deleteOutline)));
    }
    p->restore();
}

bool KassaEntryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
        // The bin lies inside the row, so it is tested first. Returning true after either signal
        // marks the release as handled and keeps it from the base class.
        if (deletable_ && kassatable::deleteRect(option.rect).contains(mouse->position().toPoint()))
            emit deleteRequested(index.row());
        else
            emit opened(index.row());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool KassaEntryRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const QPoint at = event->pos();
        if (deletable_ && kassatable::deleteRect(option.rect).contains(at)) {
            QToolTip::showText(event->globalPos(), cash_register_texts::deleteEntry(), view);
            return true;
        }
        if (kassatable::badgeRect(kassatable::cells(option.rect, deletable_, minimums_)[0]).contains(at)) {
            QToolTip::showText(event->globalPos(), kassaPaymentTypeLabel(model_->at(index.row()).paymentType), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
