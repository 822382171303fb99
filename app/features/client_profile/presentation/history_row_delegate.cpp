/*
 * Draws a history row, gives its height and tells which part of it a click fell on. paint,
 * sizeHint and hitTest take the entry from HistoryListModel and share one geometry: columns,
 * closeButtonRect, saleButtonRects and the height constants below. The buttons are painted, not
 * widgets, so a click lands on the right one only while paint and hitTest use the same rectangles.
 * The heights that sizeHint adds up must likewise equal the steps paint takes down the row.
 */
#include "features/client_profile/presentation/history_row_delegate.h"

#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/presentation/history_list_model.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace historyview {
namespace {

constexpr int lineHeight = HistoryRowDelegate::plainRowHeight;
constexpr int saleItemHeight = 24;
constexpr int saleFooterHeight = 40;
constexpr int saleIndentLeft = 48;
constexpr int saleIndentRight = 20;

// w may be null, as a style option need not carry a widget; the application palette then stands
// in.
QColor mutedColor(const QWidget* w) {
    return w ? w->palette().color(QPalette::Dark) : QApplication::palette().color(QPalette::Dark);
}

// Cancelled is checked first, so such a row is muted whatever its type.
QColor rowColor(const HistoryItem& item) {
    if (item.isCancelled) return QApplication::palette().color(QPalette::Dark);
    return item.type == u"debt" ? AppColors::errorColor() : AppColors::positive();
}

// The order matters: a sale's debt also has the type "debt", so the sale and the return are
// checked before the type picks an arrow.
char16_t rowIcon(const HistoryItem& item) {
    if (item.sale) return icons::shoppingBag;
    if (isReturnItem(item)) return icons::assignmentReturn;
    return item.type == u"debt" ? icons::arrowUp : icons::arrowDown;
}

QString closeDebtText() { return l10n::tr(u"Закрыть долг", u"Qarzni yopish"); }

// The chips of a row: cancelled or the SMS status, then the client's confirmation.
QList<StatusLabel> rowChips(const HistoryItem& item) {
    QList<StatusLabel> chips;
    if (item.isCancelled)
        chips << StatusLabel{l10n::tr(u"Отменен", u"Bekor qilingan"), AppColors::errorColor(), 0};
    else if (item.smsStatus && !item.smsStatus->isEmpty())
        chips << smsStatusInfo(item.smsStatus);
    if (const auto confirmation = confirmationStatusInfo(item.clientConfirmationStatus)) chips << *confirmation;
    return chips;
}

ChipLook chipLook(const StatusLabel& chip) { return {.color = chip.color, .leading = true, .glyph = chip.icon}; }

int chipWidth(const StatusLabel& chip) { return chipWidthFor(chip.label, chipLook(chip)); }

// item.quantity must be set, as it is dereferenced here; paint checks it before the call.
QString saleQuantityText(const HistorySaleItem& item) {
    QString text = format::formatMoney(*item.quantity) + u" × "_s + format::formatMoney(item.unitPrice.value_or(0));
    if (item.discountPercent > 0) text += u" (-"_s + format::formatMoney(item.discountPercent) + u"%)"_s;
    return text;
}

// The order is each line's debt, then its repayment if it has one. saleButtonRects makes one
// rectangle per label and hitTest counts through them in this order, so the three have to change
// together. Two lines of which only the first is paid give three buttons: debt, repayment, debt.
QList<QString> saleButtonLabels(const HistoryEntry& entry) {
    QList<QString> labels;
    for (const HistorySalePair& line : entry.saleLines) {
        labels << transactionTitle(true);
        if (line.repayment) labels << transactionTitle(false);
    }
    return labels;
}

}  // namespace
}  // namespace historyview

QList<QRect> HistoryRowDelegate::columns(const QRect& line) {
    // The unit is rounded down and the last column takes whatever is left up to the 12 px margin,
    // so no pixels are lost. At width 881 the unit is 58: the first four columns get 174, 232, 174
    // and 174, the last 102.
    const int unit = line.width() / 15;
    const int weights[] = {3, 4, 3, 3, 2};
    int widths[5];
    int x = line.left() + 12;
    for (int i = 0; i < 4; ++i) x += widths[i] = unit * weights[i];
    widths[4] = line.right() - 12 - x;
    // On a narrow page the amount keeps room for a large sum with its currency ("-12 500 000.75
    // UZS"); the status column gives it up.
    constexpr int amountWidth = 160;
    // At width 881 take is 58: the status goes from 174 to 116 and the amount from 102 to 160. The
    // status is not cut below 60, and the inner max keeps the upper bound from falling under 0,
    // which std::clamp does not allow.
    const int take = std::clamp(amountWidth - widths[4], 0, std::max(0, widths[3] - 60));
    widths[3] -= take;
    widths[4] += take;
    QList<QRect> out;
    x = line.left() + 12;
    for (const int w : widths) {
        out << QRect(x, line.top(), w, line.height());
        x += w;
    }
    return out;
}

QRect HistoryRowDelegate::closeButtonRect(const QRect& line, const HistoryEntry&) {
    const QRect column = columns(line)[1];
    // The width follows the translated label, with 16 px of padding, so the button grows to the
    // left from its fixed right edge when the language changes.
    const int w = QFontMetrics(theme::uiFont(12, QFont::DemiBold)).horizontalAdvance(historyview::closeDebtText()) + 16;
    return QRect(column.right() - w - 4, line.top() + (line.height() - 26) / 2, w, 26);
}

QList<QRect> HistoryRowDelegate::saleButtonRects(const QRect& rowRect, const HistoryEntry& entry) {
    const QList<QString> labels = historyview::saleButtonLabels(entry);
    const QFontMetrics fm(theme::uiFont(13, QFont::Medium));
    int total = 0;
    QList<int> widths;
    // The widths are summed first because the group is placed from the right edge but laid out
    // from left to right.
    for (const QString& l : labels) {
        widths << fm.horizontalAdvance(l) + 20;
        total += widths.last() + 4;
    }
    // Counted from the bottom of the row, so the buttons land in the footer however many goods
    // stand above it. In a 137 px row the footer begins at 97 and the buttons at 102.
    const int top = rowRect.bottom() - historyview::saleFooterHeight + 6;
    int x = rowRect.right() - historyview::saleIndentRight - total;
    QList<QRect> out;
    for (int w : widths) {
        out << QRect(x, top, w, 28);
        x += w + 4;
    }
    return out;
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast is unchecked: the view's model has to be a HistoryListModel itself, not a proxy
    // over one.
    const auto* model = static_cast<const HistoryListModel*>(index.model());
    const HistoryEntry& e = model->entries()[index.row()];
    int h = historyview::lineHeight;
    // ExpandedRole is true only for a sale, so head.sale is set here. Two goods give 48 + 2 * 24 +
    // 1 + 40 = 137, the 1 being the rule above the footer.
    if (index.data(HistoryListModel::ExpandedRole).toBool())
        h += int(e.head.sale->items.size()) * historyview::saleItemHeight + 1 + historyview::saleFooterHeight;
    return {option.rect.width(), h};
}

void HistoryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const HistoryListModel*>(index.model());
    const HistoryEntry& e = model->entries()[index.row()];
    const HistoryItem& item = e.head;
    const QWidget* view = option.widget;
    const QColor muted = historyview::mutedColor(view);
    const QColor text = view ? view->palette().color(QPalette::WindowText) : Qt::black;
    const QColor colour = historyview::rowColor(item);
    // The painter goes on to other rows, so the pen, font and render hint set below are undone by
    // the restore at the end.
    p->save();
    if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.04));
    const QRect line(option.rect.left(), option.rect.top(), option.rect.width(), historyview::lineHeight);
    const QList<QRect> cols = columns(line);

    p->setFont(theme::uiFont(13));
    p->setPen(muted);
    p->drawText(cols[0], Qt::AlignVCenter | Qt::AlignLeft, format::formatDateTime(item.date));

    p->setPen(colour);
    p->setFont(theme::iconFont(16));
    p->drawText(QRect(cols[1].left(), line.top(), 18, line.height()), Qt::AlignCenter,
                QString(QChar(historyview::rowIcon(item))));
    const bool canClose = index.data(HistoryListModel::CanCloseRole).toBool();
    QRect titleRect = cols[1].adjusted(24, 0, -4, 0);
    // The title ends 6 px before the button and is elided to that width, so it does not run under
    // it.
    if (canClose) titleRect.setRight(closeButtonRect(line, e).left() - 6);
    const QFont titleFont = theme::uiFont(14, QFont::Medium);
    p->setFont(titleFont);
    p->setPen(text);
    p->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(titleFont).elidedText(format::displayText(historyview::rowTitle(item)), Qt::ElideRight,
                                                   titleRect.width()));
    if (canClose) {
        p->setRenderHint(QPainter::Antialiasing);
        paintChip(*p, closeButtonRect(line, e), historyview::closeDebtText(),
                  {.color = AppColors::positive(), .elide = false});
    }

    p->setFont(theme::uiFont(13));
    p->setPen(muted);
    const QString seller = item.sellerName && !item.sellerName->isEmpty() ? *item.sellerName : format::missingValue();
    p->drawText(cols[2], Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(p->font()).elidedText(format::displayText(seller), Qt::ElideRight, cols[2].width() - 6));

    int x = cols[3].left();
    for (const StatusLabel& chip : historyview::rowChips(item)) {
        // A chip is cut to what is left of the status column; with less than 24 px left, it and
        // the chips after it are dropped.
        const int w = std::min(historyview::chipWidth(chip), cols[3].right() - x);
        if (w < 24) break;
        paintChip(*p, QRect(x, line.top() + 12, w, 24), chip.label, historyview::chipLook(chip));
        x += w + 4;
    }

    QFont amountFont = theme::uiFont(14, QFont::DemiBold);
    amountFont.setStrikeOut(item.isCancelled);
    p->setFont(amountFont);
    p->setPen(colour);
    p->drawText(cols[4], Qt::AlignVCenter | Qt::AlignRight, historyview::rowAmountText(item));

    if (index.data(HistoryListModel::ExpandedRole).toBool()) {
        const HistorySale& sale = *item.sale;
        const QString code = item.currencyCode.value_or(QString());
        int y = line.bottom() + 1;
        const int left = option.rect.left() + historyview::saleIndentLeft;
        const int right = option.rect.right() - historyview::saleIndentRight;
        for (const HistorySaleItem& saleItem : sale.items) {
            const QRect r(left, y, right - left, historyview::saleItemHeight);
            p->setFont(theme::uiFont(13));
            p->setPen(text);
            // A goods line is divided from its right edge: the amount takes the last 130 px, the
            // quantity the 140 px before it, and the name ends 280 px from the edge.
            p->drawText(r.adjusted(0, 0, -280, 0), Qt::AlignVCenter | Qt::AlignLeft,
                        saleItem.label && !saleItem.label->isEmpty() ? format::displayText(*saleItem.label)
                                                                     : format::missingValue());
            if (saleItem.quantity) {
                p->setFont(theme::uiFont(12));
                p->setPen(muted);
                p->drawText(QRect(r.right() - 270, y, 140, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                            historyview::saleQuantityText(saleItem));
            }
            p->setFont(theme::uiFont(13));
            p->setPen(text);
            p->drawText(QRect(r.right() - 130, y, 130, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                        format::formatMoney(saleItem.amount, code));
            y += historyview::saleItemHeight;
        }
        p->setPen(withAlpha(muted, 0.3));
        p->drawLine(left, y, right, y);
        y += 1;
        const QRect footer(left, y, right - left, historyview::saleFooterHeight);
        p->setFont(theme::uiFont(13));
        p->setPen(AppColors::positive());
        const QString paid = l10n::tr(u"Оплачено", u"To'langan") + u": "_s + format::formatMoney(sale.paidAmount, code);
        p->drawText(footer, Qt::AlignVCenter | Qt::AlignLeft, paid);
        p->setPen(AppColors::errorColor());
        // The owed part starts 20 px after the paid part. It is measured with the painter's
        // current font, so the font must not change between drawing paid and this line.
        const int owedX = left + QFontMetrics(p->font()).horizontalAdvance(paid) + 20;
        p->drawText(QRect(owedX, y, right - owedX, footer.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    l10n::tr(u"В долг", u"Qarzga") + u": "_s + format::formatMoney(sale.remainingAmount, code));
        // Both lists come from saleButtonLabels, so label i belongs in rectangle i.
        const QList<QString> labels = historyview::saleButtonLabels(e);
        const QList<QRect> rects = saleButtonRects(option.rect, e);
        p->setFont(theme::uiFont(13, QFont::Medium));
        p->setPen(AppColors::primaryColor());
        for (qsizetype i = 0; i < labels.size(); ++i) p->drawText(rects[i], Qt::AlignCenter, labels[i]);
    }
    p->setPen(withAlpha(muted, 0.25));
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

HistoryRowDelegate::Hit HistoryRowDelegate::hitTest(const QRect& rowRect, const QModelIndex& index,
                                                    const QPoint& pos) const {
    const auto* model = static_cast<const HistoryListModel*>(index.model());
    const HistoryEntry& e = model->entries()[index.row()];
    const QRect line(rowRect.left(), rowRect.top(), rowRect.width(), historyview::lineHeight);
    // The role is asked as well as the rectangle: closeButtonRect gives a place for any row, also
    // for one where paint drew no button.
    if (index.data(HistoryListModel::CanCloseRole).toBool() && closeButtonRect(line, e).contains(pos))
        return {Hit::CloseDebt, -1};
    if (index.data(HistoryListModel::ExpandedRole).toBool()) {
        const QList<QRect> rects = saleButtonRects(rowRect, e);
        int r = 0;
        for (int lineNo = 0; lineNo < e.saleLines.size(); ++lineNo) {
            if (rects[r++].contains(pos)) return {Hit::SaleDebt, lineNo};
            if (e.saleLines[lineNo].repayment && rects[r++].contains(pos)) return {Hit::SaleRepayment, lineNo};
        }
    }
    // Whatever is left counts as the row itself, the goods of an opened sale included.
    return {Hit::Row, -1};
}
