/*
 * Paints a checkout row straight from the model's roles and handles the price edit button, which
 * is drawn and not a real widget. Painting and size hints share one geometry helper, and the
 * button's rectangle comes from a single function that painting, clicks and tooltips all use. A
 * left click on the button leads to firePaintedAction, which emits editRequested with the row
 * unless the model says a price is being edited.
 */
#include "features/sales/presentation/checkout_line_row_delegate.h"

#include "features/sales/presentation/checkout_line_list_model.h"
#include "features/sales/sales_texts.h"
#include "shared/format/display_text.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sales {

namespace {

// A fixed column, so titles start at the same x however many digits the number has.
constexpr int checkoutLineNumberWidth = 30;

}  // namespace

// A 32 px square near the right edge, centred vertically. For a row at 0,0 of 600 by 48, right()
// is 599 and the centre is 23, so the square starts at 563,7.
QRect CheckoutLineDelegate::editRect(const QRect& rect) {
    return QRect(rect.right() - 36, rect.center().y() - 16, 32, 32);
}

namespace {
struct CheckoutLineGeometry {
    QRect number;
    QRect title;
    QRect amount;
};

// The amount gets its full text width first and the title takes what remains. In an editable row
// 600 wide the button starts at 563 and the amount ends near 555; an 80 px amount starts at 475,
// the title at 37 with 426 px, leaving a 12 px gap.
CheckoutLineGeometry checkoutLineGeometry(const QRect& rect, const QString& amount, const QFont& amountFont,
                                          bool editable) {
    const QRect inner = rect.adjusted(4, 0, -4, 0);
    const int right = editable ? CheckoutLineDelegate::editRect(rect).left() - 8 : inner.right();
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 2;
    CheckoutLineGeometry g;
    g.number = QRect(inner.left(), inner.top(), checkoutLineNumberWidth, inner.height());
    g.amount = QRect(right - amountWidth, inner.top(), amountWidth, inner.height());
    // The floor of 40 keeps the width positive for eliding when a long amount fills a narrow row.
    g.title = QRect(g.number.right() + 4, inner.top(), std::max(40, g.amount.left() - 12 - g.number.right() - 4),
                    inner.height());
    return g;
}

QFont checkoutFont(const QFont& base, int pixelSize, QFont::Weight weight) {
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}
}  // namespace

// Fonts and geometry here must match sizeHint(), which reserves the height that this text fills; a
// change to one belongs in both.
void CheckoutLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const ThemeColors& colors = AppTheme::colors();
    const QFont titleFont = checkoutFont(option.font, 14, QFont::Medium);
    const QFont smallFont = checkoutFont(option.font, 12, QFont::Normal);
    const QFont amountFont = checkoutFont(option.font, 14, QFont::DemiBold);
    const bool editable = index.data(CheckoutLinesModel::EditableRole).toBool();
    const QString amount = index.data(CheckoutLinesModel::AmountRole).toString();
    const CheckoutLineGeometry g = checkoutLineGeometry(option.rect, amount, amountFont, editable);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QStringList title = twoLinesElided(index.data(Qt::DisplayRole).toString(), titleFont, g.title.width());
    const QString subtitle = index.data(CheckoutLinesModel::SubtitleRole).toString();
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(smallFont);
    const int textHeight = int(title.size()) * tm.height() + (subtitle.isEmpty() ? 0 : sm.height() + 2);
    // Title and subtitle are centred as one block, so y is the top of the first title line.
    int y = option.rect.top() + (option.rect.height() - textHeight) / 2;

    painter->setFont(titleFont);
    painter->setPen(colors.secondaryText);
    // The number sits level with the first title line, not with the middle of a wrapped title.
    painter->drawText(QRect(g.number.left(), y, g.number.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(CheckoutLinesModel::NumberRole).toString());
    painter->setPen(colors.onSurface);
    for (const QString& line : title) {
        painter->drawText(QRect(g.title.left(), y, g.title.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          line);
        y += tm.height();
    }
    if (!subtitle.isEmpty()) {
        painter->setFont(smallFont);
        painter->setPen(colors.secondaryText);
        painter->drawText(QRect(g.title.left(), y + 2, g.title.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          sm.elidedText(subtitle, Qt::ElideRight, g.title.width()));
    }
    painter->setFont(amountFont);
    painter->setPen(colors.onSurface);
    painter->drawText(g.amount, Qt::AlignRight | Qt::AlignVCenter, amount);
    if (editable) {
        // The editing state has no role of its own, so it is read from the model class. With a
        // model of another class the cast gives null and the button shows as idle.
        const auto* model = qobject_cast<const CheckoutLinesModel*>(index.model());
        const bool busy = model && model->isEditing();
        QColor tone = AppColors::primaryColor();
        if (busy) tone.setAlphaF(0.35);
        glyphIcon(icons::edit, tone, 20).paint(painter, editRect(option.rect));
        paintActionFocus(painter, option, index, EditPrice, editRect(option.rect).adjusted(-4, -4, 4, 4));
    }
    // The separator lies between rows, so the last row goes without one.
    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(QPen(colors.outline, 1));
        painter->drawLine(option.rect.bottomLeft() + QPoint(4, 0), option.rect.bottomRight() - QPoint(4, 0));
    }
    painter->restore();
}

QSize CheckoutLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFont titleFont = checkoutFont(option.font, 14, QFont::Medium);
    const QFont smallFont = checkoutFont(option.font, 12, QFont::Normal);
    const QFont amountFont = checkoutFont(option.font, 14, QFont::DemiBold);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // 600 stands in when the option carries no item view to take a width from.
    const int width = view ? view->viewport()->width() : 600;
    const CheckoutLineGeometry g =
        checkoutLineGeometry(QRect(0, 0, width, 10), index.data(CheckoutLinesModel::AmountRole).toString(), amountFont,
                             index.data(CheckoutLinesModel::EditableRole).toBool());
    const int lines = int(twoLinesElided(index.data(Qt::DisplayRole).toString(), titleFont, g.title.width()).size());
    const bool subtitle = !index.data(CheckoutLinesModel::SubtitleRole).toString().isEmpty();
    // The 16 is spare height, 8 above and 8 below once paint() centres the block. Two title lines
    // of 17 px and a 15 px subtitle give 16 + 34 + 17 = 67; a lone title line gives 33 and is
    // raised to 48.
    const int h = 16 + lines * QFontMetrics(titleFont).height() + (subtitle ? QFontMetrics(smallFont).height() + 2 : 0);
    return {width, std::max(48, h)};
}

bool CheckoutLineDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && index.data(CheckoutLinesModel::EditableRole).toBool()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* lines = qobject_cast<const CheckoutLinesModel*>(model);
        // The release decides, wherever the press began. While a price is being edited the event
        // goes on to the base class instead of being consumed here.
        if (mouse->button() == Qt::LeftButton && editRect(option.rect).contains(mouse->position().toPoint()) &&
            !(lines && lines->isEditing())) {
            firePaintedAction(index, EditPrice);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QList<int> CheckoutLineDelegate::paintedActions(const QModelIndex& index) const {
    // Uses the same role as paint(), so the action is offered just for rows that draw the button.
    if (!index.data(CheckoutLinesModel::EditableRole).toBool()) return {};
    return {EditPrice};
}

void CheckoutLineDelegate::firePaintedAction(const QModelIndex& index, int) {
    // While a price is being saved the button is dimmed and takes nothing.
    const auto* lines = qobject_cast<const CheckoutLinesModel*>(index.model());
    // Checked again although editorEvent() does so too, because this method can also be called
    // without a mouse event. A model of another class counts as idle.
    if (!(lines && lines->isEditing())) emit editRequested(index.row());
}

bool CheckoutLineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // The tip belongs to the button alone, and it appears while the button is dimmed as well;
    // elsewhere on the row the base class answers.
    if (event->type() == QEvent::ToolTip && index.data(CheckoutLinesModel::EditableRole).toBool() &&
        editRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), sales_texts::priceEditTitle(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace sales
