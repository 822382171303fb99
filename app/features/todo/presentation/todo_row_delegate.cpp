/*
 * Paints the rows of the to-do list and turns mouse releases on them into signals. The static
 * rectangles are the shared geometry: paint draws the icons in them, and editorEvent and helpEvent
 * test the pointer against the edit and delete ones, so what is seen and what reacts stay aligned.
 * The delegate changes no data itself; it emits a row number and leaves the work to whoever is
 * connected. Heading rows are painted and sized separately and emit nothing.
 */
#include "features/todo/presentation/todo_row_delegate.h"

#include "features/todo/presentation/todo_list_model.h"
#include "features/todo/todo_texts.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

namespace todo {

QRect TodoRowDelegate::tickRect(const QRect& row) { return QRect(row.left() + padding, row.top(), 32, row.height()); }
QRect TodoRowDelegate::deleteRect(const QRect& row) {
    // QRect::right() is the last pixel inside, hence the + 1. In a row 400 wide from 0 it is 399,
    // so the button spans 348 to 387 and leaves 12 px of padding.
    return QRect(row.right() - padding - buttonWidth + 1, row.top(), buttonWidth, row.height());
}
// Directly left of the bin with no gap: 308 to 347 in the same 400 px row.
QRect TodoRowDelegate::editRect(const QRect& row) { return deleteRect(row).translated(-buttonWidth, 0); }

QSize TodoRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(), index.data(TodoListModel::IsHeadingRole).toBool() ? headingHeight : rowHeight};
}

void TodoRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid()) return;
    const ThemeColors& colors = AppTheme::colors();
    const QRect row = option.rect;
    // The view's painter is used for other rows too, so the font, pen and render hint set here
    // must not leak out. Every return after this point needs its own restore.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QFont base = option.font;
    base.setPixelSize(14);
    if (index.data(TodoListModel::IsHeadingRole).toBool()) {
        QFont semibold = base;
        semibold.setWeight(QFont::DemiBold);
        p->setFont(semibold);
        p->setPen(AppColors::muted());
        p->drawText(row.adjusted(padding, 8, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
        return;
    }
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        p->fillRect(row, withAlpha(colors.primary, 0.06));
    const bool done = index.data(TodoListModel::CompletedRole).toBool();

    p->setFont(theme::iconFont(24));
    p->setPen(done ? colors.primary : colors.secondaryText);
    p->drawText(tickRect(row), Qt::AlignCenter, QString(QChar(done ? icons::checkBox : icons::checkBoxBlank)));

    QFont title = base;
    title.setStrikeOut(done);
    p->setFont(title);
    p->setPen(done ? AppColors::muted() : colors.onSurface);
    // The title starts after a gap beside the tick box and stops 8 px short of the pencil. In a
    // 400 px row the tick box ends at 43 and the pencil starts at 308, so the text starts at 53
    // and is 308 - 43 - 18 = 247 wide, ending at 299.
    const QRect text(tickRect(row).right() + 10, row.top(), editRect(row).left() - tickRect(row).right() - 18,
                     row.height());
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));

    p->setFont(theme::iconFont(20));
    p->setPen(colors.secondaryText);
    p->drawText(editRect(row), Qt::AlignCenter, QString(QChar(icons::edit)));
    p->setPen(AppColors::errorColor());
    p->drawText(deleteRect(row), Qt::AlignCenter, QString(QChar(icons::deleteOutline)));

    p->setPen(colors.outline);
    p->drawLine(row.bottomLeft(), row.bottomRight());
    p->restore();
}

bool TodoRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && !index.data(TodoListModel::IsHeadingRole).toBool()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // Other buttons, and a release outside the row, are reported as unhandled without reaching
        // the base class.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(at)) return false;
        // The two buttons are tested first because the last branch takes the rest of the row,
        // title included.
        if (editRect(option.rect).contains(at))
            emit editRequested(index.row());
        else if (deleteRect(option.rect).contains(at))
            emit deleteRequested(index.row());
        else
            emit toggleRequested(index.row());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool TodoRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid() && !index.data(TodoListModel::IsHeadingRole).toBool()) {
        if (editRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), todo_texts::edit(), view);
            return true;
        }
        if (deleteRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), todo_texts::deleteLabel(), view);
            return true;
        }
    }
    // Away from the buttons the base class answers, as it does for headings.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace todo
