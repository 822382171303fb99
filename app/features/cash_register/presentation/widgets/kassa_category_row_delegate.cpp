/*
 * Paints one category share per row, with name, amount, bar and percent, and turns clicks on the
 * painted parts into signals. Nothing in a row is a child widget, so paint(), editorEvent() and
 * helpEvent() share hasEdit() and editRect() to agree on where the edit icon is. Only shares with
 * a category id can be opened or edited, and editing also needs editable_.
 */
#include "features/cash_register/presentation/widgets/kassa_category_row_delegate.h"

#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/widgets/kassa_category_list_model.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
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

namespace kassacategories {

QList<QRect> cells(const QRect& row) { return tableRowCells(row, columnFlex, padding, padding + editWidth); }

// QRect::right() is left + width - 1, hence the + 1. In a row 600 wide, with a padding of 16 and
// an edit width of 40, the cell would cover 544 to 583 and leave 16 pixels free.
QRect editRect(const QRect& row) {
    return QRect(row.right() - padding - editWidth + 1, row.top(), editWidth, row.height());
}

}  // namespace kassacategories

KassaCategoryRowDelegate::KassaCategoryRowDelegate(KassaCategoryListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// The range is checked before at(), which needs an existing row.
bool KassaCategoryRowDelegate::hasEdit(int row) const {
    return editable_ && row >= 0 && row < model_->rowCount() && model_->at(row).categoryId.has_value();
}

QSize KassaCategoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kassacategories::rowHeight};
}

void KassaCategoryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= model_->rowCount()) return;
    const KassaCategoryShare& s = model_->at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    // Only a row that can be opened lights up under the pointer or with the focus.
    if (s.categoryId && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)))
        p->fillRect(row, withAlpha(colors.primary, 0.06));
    if (index.row() > 0) {
        p->setPen(colors.outline);
        p->drawLine(row.topLeft(), row.topRight());
    }
    const QList<QRect> cells = kassacategories::cells(row);
    const QColor color = s.colorValue();
    QFont base = option.font;
    base.setPixelSize(14);

    // Dot and name.
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawEllipse(QRectF(cells[0].left(), cells[0].center().y() - 5, 10, 10));
    QFont medium = base;
    medium.setWeight(QFont::Medium);
    p->setFont(medium);
    p->setPen(colors.onSurface);
    // 18 is the dot's 10 plus a gap of 8.
    const QRect name = cells[0].adjusted(18, 0, -8, 0);
    p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(medium).elidedText(s.name, Qt::ElideRight, name.width()));

    QFont semibold = base;
    semibold.setWeight(QFont::DemiBold);
    p->setFont(semibold);
    p->setPen(kassaAmountColor(incomes_));
    const QRect amount = cells[1].adjusted(0, 0, -8, 0);
    // Cut at the left, so the end of the amount stays visible in a narrow column.
    p->drawText(amount, Qt::AlignRight | Qt::AlignVCenter,
                QFontMetrics(semibold).elidedText(model_->amountText(s), Qt::ElideLeft, amount.width()));

    // The bar, then the percent as sent.
    const QString percent = QString::number(s.percent) + u'%';
    // Measured on a fixed text instead of this row's percent, so that the bars line up from row to
    // row.
    const int percentWidth = QFontMetrics(semibold).horizontalAdvance(u"100%"_s) + 4;
    const QRect share = cells[2];
    const QRect percentRect(share.right() - percentWidth + 1, share.top(), percentWidth, share.height());
    p->setPen(colors.onSurface);
    p->drawText(percentRect, Qt::AlignRight | Qt::AlignVCenter, percent);
    // With a percent width of 40, a cell of 140 gives the full 64, one of 90 gives 42, and one of
    // 55 gives 7, which is too narrow, so no bar is drawn.
    const int barWidth = std::min(64, share.width() - percentWidth - 8);
    if (barWidth > 8) {
        const QRectF track(percentRect.left() - 8 - barWidth, share.center().y() - 3, barWidth, 6);
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(color, 0.18));
        p->drawRoundedRect(track, 3, 3);
        const double fill = kassaShareFill(s.percent);
        if (fill > 0) {
            p->setBrush(color);
            p->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fill, track.height()), 3, 3);
        }
    }

    if (hasEdit(index.row())) {
        p->setFont(theme::iconFont(20));
        p->setPen(colors.secondaryText);
        p->drawText(kassacategories::editRect(row), Qt::AlignCenter, QString(QChar(icons::edit)));
        paintActionFocus(p, option, index, Edit, kassacategories::editRect(row).adjusted(4, 8, -4, -8));
    }
    paintActionFocus(p, option, index, Open, QRectF(row).adjusted(2, 2, -2, -2), 4);
    p->restore();
}

// Needs a valid index within the model, as at() is called first. The actions listed follow the
// same conditions as the clicks in editorEvent().
QList<int> KassaCategoryRowDelegate::paintedActions(const QModelIndex& index) const {
    QList<int> actions;
    if (model_->at(index.row()).categoryId) actions << Open;
    if (hasEdit(index.row())) actions << Edit;
    return actions;
}

// Clicks end here too. An action other than Edit counts as Open.
void KassaCategoryRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    if (action == Edit)
        emit editRequested(index.row());
    else
        emit opened(index.row());
}

// Acts on release, not on press. The edit cell lies inside the row and is tested first, or a click
// on it would open the category. A left release in a row without a category emits nothing but is
// still taken as handled.
bool KassaCategoryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) return false;
        if (hasEdit(index.row()) && kassacategories::editRect(option.rect).contains(mouse->position().toPoint()))
            firePaintedAction(index, Edit);
        else if (model_->at(index.row()).categoryId)
            firePaintedAction(index, Open);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Only the edit icon has a text of its own; elsewhere, and in rows without the icon, the base
// class answers.
bool KassaCategoryRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid() && hasEdit(index.row()) &&
        kassacategories::editRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), cash_register_texts::editCategory(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
