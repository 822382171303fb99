/*
 * Draws one submission row by hand and tells the view how tall that row must be. Both sizeHint()
 * and paint() read their data through the roles of SubmissionListModel, while submissionCells()
 * supplies the column rectangles. The height computed in sizeHint() has to match the lines that
 * paint() stacks in the first column, so the fonts, the 12 px vertical padding and the 2 px line
 * gaps must change in both places together.
 */
#include "features/engagement/social_tasks/presentation/submission_row_delegate.h"

#include "features/engagement/social_tasks/presentation/submission_list_model.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

#include <algorithm>
#include <utility>

namespace socialtasks {
namespace {
constexpr int vertical = 12;
constexpr int iconSize = 20;
QFont titleFont() { return theme::uiFont(14, QFont::Medium); }
QFont smallFont() { return theme::uiFont(12); }
}  // namespace

QList<QRect> submissionCells(const QRect& row) {
    const int left = SubmissionRowDelegate::sidePadding;
    // The right side gives up 20 + 24 = 44 px, and then only the fourth cell moves 24 px to the
    // right. That opens the gap before the date and leaves the date column ending 20 px from the
    // row's edge.
    QList<QRect> cells =
        tableRowCells(row, {4, 2, 2, 2}, left, SubmissionRowDelegate::sidePadding + SubmissionRowDelegate::lastGap);
    cells[3].translate(SubmissionRowDelegate::lastGap, 0);
    return cells;
}

QSize SubmissionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Starts with the title line and adds a small line plus 2 px for the reason and for the note,
    // when present. With line spacings of 20 and 16, a title alone needs 20 + 24 = 44 and is
    // raised to 56, one extra line gives 62 and two give 80.
    int height = QFontMetrics(titleFont()).lineSpacing();
    const int small = QFontMetrics(smallFont()).lineSpacing() + 2;
    if (!index.data(SubmissionListModel::ReasonRole).toString().isEmpty()) height += small;
    if (!index.data(SubmissionListModel::NoteRole).toString().isEmpty()) height += small;
    return {option.rect.width(), std::max(56, height + 2 * vertical)};
}

void SubmissionRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid()) return;
    const ThemeColors& colors = AppTheme::colors();
    const QRect row = option.rect;
    const QList<QRect> cells = submissionCells(row);
    // The view shares this painter between rows, so the pen, brush and font set here must be
    // undone by the restore() at the end. The early return above comes before save(), which keeps
    // the pair balanced.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    // The task: its kind's glyph, then the title with the reason and the note under it.
    const QString slug = index.data(SubmissionListModel::SlugRole).toString();
    const QRect task = cells[0].adjusted(0, 0, -12, 0);
    p->setFont(theme::iconFont(iconSize));
    p->setPen(socialTaskColor(slug));
    const QFontMetrics titleMetrics(titleFont());
    p->drawText(QRect(task.left(), row.top() + vertical, iconSize, titleMetrics.lineSpacing()), Qt::AlignCenter,
                QString(QChar(socialTaskIcon(slug))));
    const int textLeft = task.left() + iconSize + 12;
    // The floor of 10 keeps the text rectangles at a positive width in a very narrow column.
    const int textWidth = std::max(10, task.right() - textLeft);
    int y = row.top() + vertical;
    p->setFont(titleFont());
    p->setPen(colors.onSurface);
    p->drawText(QRect(textLeft, y, textWidth, titleMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, textWidth));
    y += titleMetrics.lineSpacing();
    const QFontMetrics smallMetrics(smallFont());
    p->setFont(smallFont());
    for (const auto& [role, color] : {std::pair{int(SubmissionListModel::ReasonRole), AppColors::errorColor()},
                                      std::pair{int(SubmissionListModel::NoteRole), colors.secondaryText}}) {
        const QString text = index.data(role).toString();
        // An empty text takes no space, so a note without a reason moves up directly under the
        // title, as sizeHint() assumes.
        if (text.isEmpty()) continue;
        p->setPen(color);
        p->drawText(QRect(textLeft, y + 2, textWidth, smallMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                    smallMetrics.elidedText(text, Qt::ElideRight, textWidth));
        y += smallMetrics.lineSpacing() + 2;
    }

    const int lineTop = row.top() + vertical;
    const int lineHeight = titleMetrics.lineSpacing();
    // The state pill, at the left of its column.
    QColor tone = AppColors::muted();
    switch (SubmissionState(index.data(SubmissionListModel::StateRole).toInt())) {
    case SubmissionState::approved: tone = rewardGreen(); break;
    case SubmissionState::rejected: tone = AppColors::errorColor(); break;
    case SubmissionState::pending: break;
    }
    const QFont pillFont = theme::uiFont(12, QFont::DemiBold);
    const QString state = index.data(SubmissionListModel::StateTextRole).toString();
    // The pill hugs its text with 20 px to spare but stays 8 px narrower than its column. A 60 px
    // text gives an 80 px pill; in a 70 px column the pill stops at 62 and the text is elided to
    // 50.
    const int pillWidth = std::min(cells[1].width() - 8, QFontMetrics(pillFont).horizontalAdvance(state) + 20);
    // Centres the 24 px pill on the title line: with a line height of 20 it starts 2 px above the
    // line.
    const QRect pill(cells[1].left(), lineTop + (lineHeight - 24) / 2, pillWidth, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(tone, 0.12));
    p->drawRoundedRect(QRectF(pill), 12, 12);
    p->setFont(pillFont);
    p->setPen(tone);
    p->drawText(pill, Qt::AlignCenter, QFontMetrics(pillFont).elidedText(state, Qt::ElideRight, pill.width() - 12));

    const QString reward = index.data(SubmissionListModel::RewardRole).toString();
    p->setFont(theme::uiFont(14, QFont::DemiBold));
    // An approved submission without a reward amount has a dash here, and the test for the plus
    // sign keeps that dash from turning green.
    p->setPen(SubmissionState(index.data(SubmissionListModel::StateRole).toInt()) == SubmissionState::approved &&
                      reward.startsWith(u'+')
                  ? rewardGreen()
                  : colors.secondaryText);
    p->drawText(QRect(cells[2].left(), lineTop, cells[2].width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                reward);

    p->setFont(theme::uiFont(13));
    p->setPen(colors.secondaryText);
    p->drawText(
        QRect(cells[3].left(), lineTop, cells[3].width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(theme::uiFont(13))
            .elidedText(index.data(SubmissionListModel::DateRole).toString(), Qt::ElideRight, cells[3].width()));

    // The separator goes between rows, so the last row has none.
    if (index.row() + 1 < index.model()->rowCount()) {
        p->setPen(colors.outline);
        p->drawLine(row.bottomLeft(), row.bottomRight());
    }
    p->restore();
}

}  // namespace socialtasks
