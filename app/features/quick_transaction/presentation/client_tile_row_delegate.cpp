/*
 * Paints one client row from ClientPickerModel and tells the view how tall it must be. Both
 * methods take the RecentClient straight from the model's rows and get the balance lines from
 * clientTileAmounts(), so height and drawing agree on the number of lines. The amounts are
 * measured before the name and phone, which share the width left over.
 */
#include "features/quick_transaction/presentation/client_tile_row_delegate.h"

#include "features/quick_transaction/presentation/client_picker_list_model.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace {

// The least height of a row; sizeHint() goes beyond it only when the balance lines need more.
constexpr int pickerRowHeight = 60;
constexpr int pickerAmountLine = 18;

QString pickerAvatarLetter(const QString& name) { return name.isEmpty() ? u"?"_s : name.left(1).toUpper(); }

}  // namespace

void ClientTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast gives null for any other model, a proxy for example, and the row then stays
    // unpainted.
    const auto* model = qobject_cast<const ClientPickerModel*>(index.model());
    if (!model) return;
    const RecentClient& c = model->rows().at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The inset leaves a gap of four pixels between the backgrounds of neighbouring rows.
    const QRectF r = QRectF(option.rect).adjusted(2, 2, -2, -2);
    // The keyboard highlight wins over hover, so a row never gets both backgrounds.
    if (index.data(ClientPickerModel::HighlightedRole).toBool()) {
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(AppColors::primaryColor(), 0.10));
        p->drawRoundedRect(r, 10, 10);
    } else if (option.state & QStyle::State_MouseOver) {
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(colors.onSurface, 0.04));
        p->drawRoundedRect(r, 10, 10);
    }
    const qreal avatar = 36;
    const QRectF circle(r.left() + 10, r.center().y() - avatar / 2, avatar, avatar);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(AppColors::primaryColor(), 0.15));
    p->drawEllipse(circle);
    QFont letterFont = option.font;
    letterFont.setPixelSize(15);
    letterFont.setWeight(QFont::DemiBold);
    p->setFont(letterFont);
    p->setPen(AppColors::primaryColor());
    p->drawText(circle, Qt::AlignCenter, pickerAvatarLetter(c.name));

    const QList<ClientTileAmount> amounts = clientTileAmounts(c);
    QFont amountFont = option.font;
    amountFont.setPixelSize(13);
    amountFont.setWeight(QFont::DemiBold);
    const QFontMetricsF am(amountFont);
    qreal amountWidth = 0;
    // The widest amount sets the column's width, so every line ends at the same right edge.
    for (const ClientTileAmount& a : amounts) amountWidth = std::max(amountWidth, am.horizontalAdvance(a.text));
    const qreal right = r.right() - 12;
    // Centres the block of amounts: two lines of 18 start 18 pixels above the middle.
    qreal y = r.center().y() - amounts.size() * pickerAmountLine / 2.0;
    p->setFont(amountFont);
    for (const ClientTileAmount& a : amounts) {
        p->setPen(a.sign == 0 ? colors.secondaryText : a.sign > 0 ? AppColors::positive() : AppColors::errorColor());
        p->drawText(QRectF(right - amountWidth, y, amountWidth, pickerAmountLine), Qt::AlignRight | Qt::AlignVCenter,
                    a.text);
        y += pickerAmountLine;
    }

    const qreal textLeft = circle.right() + 12;
    // Held at zero, since wide amounts in a narrow row would make the width negative.
    const qreal textWidth = std::max<qreal>(0, right - amountWidth - 12 - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::Medium);
    const QFontMetricsF nm(nameFont);
    const QString phone = c.phoneNumber.value_or(QString());
    // A name without a phone sits in the middle; with one, it ends at the middle and the phone
    // begins just below.
    const qreal nameTop = phone.isEmpty() ? r.center().y() - nm.height() / 2 : r.center().y() - nm.height();
    p->setFont(nameFont);
    p->setPen(colors.onSurface);
    p->drawText(QRectF(textLeft, nameTop, textWidth, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(c.name, Qt::ElideRight, textWidth));
    if (!phone.isEmpty()) {
        QFont phoneFont = option.font;
        phoneFont.setPixelSize(12);
        const QFontMetricsF pm(phoneFont);
        p->setFont(phoneFont);
        p->setPen(colors.secondaryText);
        p->drawText(QRectF(textLeft, r.center().y() + 1, textWidth, pm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    pm.elidedText(phone, Qt::ElideRight, textWidth));
    }
    p->restore();
}

QSize ClientTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ClientPickerModel*>(index.model());
    const qsizetype lines = model ? clientTileAmounts(model->rows().at(index.row())).size() : 1;
    // Two balances need 2 * 18 + 16 = 52 and stay at 60, three need 70 and make the row taller.
    return {option.rect.width(), std::max<int>(pickerRowHeight, int(lines) * pickerAmountLine + 16)};
}
