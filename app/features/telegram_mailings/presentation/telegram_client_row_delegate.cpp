/*
 * Draws a client row from three model roles: the check state picks the box glyph, the display role
 * gives the name and the tooltip role the phone. sizeHint() reserves two text lines whether or not
 * there is a phone, which keeps row heights equal, and paint() centres what is present. Both
 * methods have to use the same font sizes for the text to fit.
 */
#include "features/telegram_mailings/presentation/telegram_client_row_delegate.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>

namespace mailings {

QSize TelegramClientRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics name(theme::uiFont(14));
    const QFontMetrics phone(theme::uiFont(12));
    return {option.rect.width(), 12 + name.height() + phone.height() + 2};
}

void TelegramClientRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.04));
    if (option.state & QStyle::State_HasFocus) p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.08));
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const QRect box(option.rect.left() + 12, option.rect.center().y() - 11, 22, 22);
    p->save();
    p->setFont(theme::iconFont(22));
    p->setPen(checked ? AppColors::primaryColor() : mutedColor());
    p->drawText(box, Qt::AlignCenter, QString(QChar(checked ? icons::checkBox : icons::checkBoxBlank)));
    p->restore();

    const QString name = index.data(Qt::DisplayRole).toString();
    const QString phone = index.data(Qt::ToolTipRole).toString();
    const QFont nameFont = theme::uiFont(14);
    const QFont phoneFont = theme::uiFont(12);
    const int left = box.right() + 12;
    // Leaves 12 pixels free at the right edge. In a row spanning 0 to 299 the box covers 12 to 33,
    // the text starts at 45 and gets 242 pixels.
    const int width = option.rect.right() - 12 - left;
    const int nameH = QFontMetrics(nameFont).height();
    const int phoneH = phone.isEmpty() ? 0 : QFontMetrics(phoneFont).height();
    // Without a phone its height counts as 0, so the name alone sits in the middle of the row.
    int y = option.rect.center().y() - (nameH + phoneH) / 2;
    p->save();
    p->setFont(nameFont);
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(QRect(left, y, width, nameH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, width));
    if (!phone.isEmpty()) {
        y += nameH;
        p->setFont(phoneFont);
        p->setPen(mutedColor());
        p->drawText(QRect(left, y, width, phoneH), Qt::AlignLeft | Qt::AlignVCenter, phone);
    }
    p->restore();
}

}  // namespace mailings
