/*
 * Draws a task row straight from the model's roles, with no widget per row. The tint, the badge at
 * the left and the reward at the right come first, because the width left between them decides how
 * the title is broken and elided. The title lines and the state are then centred as one block.
 * Nothing is kept between calls, so a repaint is enough to show new data or colours.
 */
#include "features/engagement/social_tasks/presentation/social_task_row_delegate.h"

#include "features/engagement/social_tasks/presentation/social_task_list_model.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "shared/widgets/elided_label.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace socialtasks {

// The height is the same whatever the title's length; the list relies on this when it turns on
// uniform item sizes.
QSize SocialTaskRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void SocialTaskRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid()) return;
    const ThemeColors& colors = AppTheme::colors();
    const QRect row = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The tint follows the model's own role, not the view's selection state, and wins over the
    // hover tint.
    if (index.data(SocialTaskListModel::SelectedRole).toBool())
        p->fillRect(row, withAlpha(AppColors::primaryColor(), 0.06));
    else if (option.state & QStyle::State_MouseOver)
        p->fillRect(row, withAlpha(AppColors::primaryColor(), 0.03));

    const QString slug = index.data(SocialTaskListModel::SlugRole).toString();
    const QColor kind = socialTaskColor(slug);
    const QRectF circle(row.left() + padding, row.center().y() - badge / 2.0 + 0.5, badge, badge);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(kind, 0.12));
    p->drawEllipse(circle);
    p->setFont(theme::iconFont(20));
    p->setPen(kind);
    p->drawText(circle, Qt::AlignCenter, QString(QChar(socialTaskIcon(slug))));

    const QFont rewardFont = theme::uiFont(14, QFont::DemiBold);
    const QString reward = index.data(SocialTaskListModel::RewardRole).toString();
    const int rewardWidth = QFontMetrics(rewardFont).horizontalAdvance(reward);
    // One pixel wider than the measured advance, to leave room for rounding.
    const QRect rewardRect(row.right() - padding - rewardWidth, row.top(), rewardWidth + 1, row.height());
    p->setFont(rewardFont);
    p->setPen(rewardGreen());
    p->drawText(rewardRect, Qt::AlignVCenter | Qt::AlignRight, reward);

    const int textLeft = int(circle.right()) + 12;
    // In a row that starts at 0 the circle ends at 56 and the text starts at 68; a reward starting
    // at 271 leaves 271 - 12 - 68 = 191. The floor of 10 keeps the width positive in a very narrow
    // row.
    const int textWidth = std::max(10, rewardRect.left() - 12 - textLeft);
    const QFont titleFont = theme::uiFont(14, QFont::Medium);
    const QFont stateFont = theme::uiFont(12, QFont::Medium);
    const QStringList lines = linesElided(index.data().toString(), titleFont, textWidth, 2);
    const QString state = index.data(SocialTaskListModel::StateTextRole).toString();
    const QFontMetrics titleMetrics(titleFont);
    // Without a state the title is centred alone. Two lines of 18 and a state height of 17 make
    // 53, so the block starts (76 - 53) / 2 = 11 below the row's top.
    const int stateHeight = state.isEmpty() ? 0 : QFontMetrics(stateFont).height() + 2;
    const int block = int(lines.size()) * titleMetrics.lineSpacing() + stateHeight;
    int y = row.top() + (row.height() - block) / 2;
    p->setFont(titleFont);
    p->setPen(colors.onSurface);
    for (const QString& line : lines) {
        p->drawText(QRect(textLeft, y, textWidth, titleMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += titleMetrics.lineSpacing();
    }
    if (!state.isEmpty()) {
        QColor tone = AppColors::muted();
        switch (TaskRowState(index.data(SocialTaskListModel::StateRole).toInt())) {
        case TaskRowState::completed: tone = rewardGreen(); break;
        case TaskRowState::rejected: tone = AppColors::errorColor(); break;
        default: break;
        }
        p->setFont(stateFont);
        p->setPen(tone);
        p->drawText(QRect(textLeft, y + 2, textWidth, stateHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(stateFont).elidedText(state, Qt::ElideRight, textWidth));
    }

    // The last row goes without a divider.
    if (index.row() + 1 < index.model()->rowCount()) {
        p->setPen(colors.outline);
        p->drawLine(row.bottomLeft(), row.bottomRight());
    }
    p->restore();
}

}  // namespace socialtasks
