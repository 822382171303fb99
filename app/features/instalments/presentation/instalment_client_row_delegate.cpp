/*
 * Draws and sizes the rows of the client list by hand, without child widgets. The view calls
 * sizeHint for the height and paint for the picture; both ask the model for LoadingRole first, so
 * the progress row and the client rows part ways at the same test. Everything shown comes from the
 * model's roles and the current theme, and the delegate keeps no state between calls.
 */
#include "features/instalments/presentation/instalment_client_row_delegate.h"

#include "features/instalments/presentation/instalment_client_list_model.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtGui/QPainter>

void InstalmentClientRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r(option.rect);
    if (index.data(InstalmentClientListModel::LoadingRole).toBool()) {
        // A still arc: the list's own rows never animate, the picker's spinner does that.
        const qreal d = 20;
        const QRectF circle(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
        QPen pen(AppColors::primaryColor(), 2);
        pen.setCapStyle(Qt::RoundCap);
        p->setPen(pen);
        // Angles are in sixteenths of a degree: the arc starts at twelve o'clock and runs 270
        // degrees clockwise, leaving the upper left quarter open.
        p->drawArc(circle, 90 * 16, -270 * 16);
        p->restore();
        return;
    }
    // Selection wins over hover, so the two tints are not laid over one another.
    if (option.state & QStyle::State_Selected)
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.08));
    else if (option.state & QStyle::State_MouseOver)
        p->fillRect(r, withAlpha(colors.onSurface, 0.04));
    if (index.row() + 1 < index.model()->rowCount())
        p->fillRect(QRectF(r.left(), r.bottom(), r.width(), 1), colors.outline);

    const QPointF centre(r.left() + 12 + avatarRadius, r.center().y());
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(AppColors::primaryColor(), 0.1));
    p->drawEllipse(centre, avatarRadius, avatarRadius);
    QFont initialFont = option.font;
    initialFont.setPixelSize(16);
    initialFont.setWeight(QFont::Bold);
    p->setFont(initialFont);
    p->setPen(AppColors::primaryColor());
    p->drawText(QRectF(centre.x() - avatarRadius, centre.y() - avatarRadius, 2 * avatarRadius, 2 * avatarRadius),
                Qt::AlignCenter, index.data(InstalmentClientListModel::InitialRole).toString());

    QFont balanceFont = option.font;
    balanceFont.setPixelSize(14);
    balanceFont.setWeight(QFont::DemiBold);
    const QFontMetricsF bm(balanceFont);
    const QString balance = index.data(InstalmentClientListModel::BalanceRole).toString();
    const qreal right = r.right() - 12;
    // The balance takes its natural width up to half the row; a longer one is cut at its left end,
    // which keeps the last digits and whatever follows them.
    const qreal balanceWidth = balance.isEmpty() ? 0 : std::min(bm.horizontalAdvance(balance), r.width() / 2);
    if (!balance.isEmpty()) {
        p->setFont(balanceFont);
        p->setPen(colors.onSurface);
        p->drawText(QRectF(right - balanceWidth, r.top(), balanceWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                    bm.elidedText(balance, Qt::ElideLeft, balanceWidth));
    }

    const qreal textLeft = centre.x() + avatarRadius + 12;
    // In a row 300 wide starting at 0, textLeft is 64 and right is 288, so a balance 80 wide
    // leaves 288 - 80 - 12 - 64 = 132 for the name and phone. A very narrow row would go negative,
    // hence the floor of 0.
    const qreal textWidth = std::max<qreal>(0, right - balanceWidth - (balance.isEmpty() ? 0 : 12) - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::Medium);
    const QFontMetricsF nm(nameFont);
    p->setFont(nameFont);
    p->setPen(colors.onSurface);
    // The name's box ends at the row's middle and the phone's begins one pixel below it, so the
    // pair stays centred whatever the font heights.
    p->drawText(QRectF(textLeft, r.center().y() - nm.height(), textWidth, nm.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(index.data(InstalmentClientListModel::NameRole).toString(), Qt::ElideRight, textWidth));
    QFont phoneFont = option.font;
    phoneFont.setPixelSize(12);
    const QFontMetricsF pm(phoneFont);
    p->setFont(phoneFont);
    p->setPen(colors.secondaryText);
    p->drawText(QRectF(textLeft, r.center().y() + 1, textWidth, pm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                pm.elidedText(index.data(InstalmentClientListModel::PhoneRole).toString(), Qt::ElideRight, textWidth));
    p->restore();
}

QSize InstalmentClientRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Rows have two heights while the progress row is present, so a position cannot be worked out
    // as row times rowHeight.
    if (index.data(InstalmentClientListModel::LoadingRole).toBool()) return {option.rect.width(), 44};
    return {option.rect.width(), rowHeight};
}
