/*
 * Paints each business as a card in a grid cell and turns a left click on its call strip into the
 * callPressed signal. cardRect() and callRect() supply the geometry for both painting and hit
 * testing, so what is drawn and what reacts stay the same area. A press stores its row in
 * pressedRow_, and the release fires only on that row. Mouse clicks go through
 * firePaintedAction(), and paintedActions() reports which actions a card offers. The grid setup at
 * the end uses the same cell size as sizeHint().
 */
#include "features/community/presentation/community_directory_card_delegate.h"

#include "features/community/presentation/community_directory_model.h"
#include "features/community/presentation/community_page_texts.h"
#include "shared/widgets/painted_text.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;

namespace community {

namespace {

constexpr int dirCardPad = 14;
constexpr int dirCallHeight = 30;

// At most two lines of a wrapped text, the second elided when more would follow.
QStringList dirTwoLines(const QString& text, const QFont& font, int width) {
    QString flat = text;
    // The text is laid out as one paragraph. Swapping one character for another keeps the length,
    // so line positions still fit flat.
    flat.replace(u'\n', u' ');
    QTextLayout layout(flat, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // Takes all the remaining text, not just what fits on this line. For a text of three
            // lines, lines two and three are joined and cut with an ellipsis; a text that ends
            // here stays whole.
            lines << QFontMetrics(font).elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// A role without data gives an invalid QVariant and so an empty string, which callers treat as a
// missing value.
QString dirValue(const QModelIndex& index, int role) { return index.data(role).toString(); }

}  // namespace

// The card sits at the cell's top left, which leaves the gap at the right and bottom.
QRect CommunityDirectoryCardDelegate::cardRect(const QRect& cell) {
    return QRect(cell.left(), cell.top(), cardWidth, cardHeight);
}

// Returns an empty rectangle when there is no phone, so nothing is painted and no click can hit.
// Otherwise the strip starts 14 - 6 = 8 pixels from the card's left edge and is 16 narrower than
// the card, leaving 8 on both sides.
QRect CommunityDirectoryCardDelegate::callRect(const QRect& cell, const QModelIndex& index) {
    if (dirValue(index, CommunityDirectoryModel::PhoneRole).isEmpty()) return {};
    const QRect card = cardRect(cell);
    return QRect(card.left() + dirCardPad - 6, card.bottom() - dirCardPad - dirCallHeight + 4,
                 card.width() - 2 * dirCardPad + 12, dirCallHeight);
}

QString CommunityDirectoryCardDelegate::callLabel(const QString& phone) { return pageL().call() + u": "_s + phone; }

QSize CommunityDirectoryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {cardWidth + gap, cardHeight + gap};
}

void CommunityDirectoryCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    const ThemeColors& theme = AppTheme::colors();
    const QRect card = cardRect(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Moves the outline in by half a pixel, so that a one-pixel pen falls on whole pixels and
    // stays sharp.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->fillPath(path, theme.surface);
    const bool focused = option.state & QStyle::State_HasFocus;
    p->setPen(QPen(focused ? AppColors::primaryColor() : theme.outline, focused ? 2 : 1));
    p->drawPath(path);

    const int left = card.left() + dirCardPad;
    const int width = card.width() - 2 * dirCardPad;
    // y is the top of the next line. Missing values do not advance it, so later lines move up.
    int y = card.top() + dirCardPad;
    const QFont nameFont = theme::uiFont(16, QFont::DemiBold);
    const int nameLine = QFontMetrics(nameFont).height();
    paintElidedText(p, QRect(left, y, width, nameLine), dirValue(index, CommunityDirectoryModel::NameRole), nameFont,
                    theme.onSurface);
    y += nameLine + 2;
    const QFont small = theme::uiFont(13);
    const int smallLine = QFontMetrics(small).height();
    if (const QString category = dirValue(index, CommunityDirectoryModel::CategoryRole); !category.isEmpty()) {
        paintElidedText(p, QRect(left, y, width, smallLine), category, small, theme.secondaryText);
        y += smallLine;
    }
    // Tests for a valid value and not for a filled or non-zero one, so a distance of 0 is still
    // drawn.
    if (const QVariant distance = index.data(CommunityDirectoryModel::DistanceRole); distance.isValid()) {
        paintElidedText(p, QRect(left, y, width, smallLine), distance.toString() + u" km"_s, small,
                        AppColors::primaryColor());
        y += smallLine;
    }
    y += 4;
    if (const QString about = dirValue(index, CommunityDirectoryModel::DescriptionRole); !about.isEmpty()) {
        for (const QString& line : dirTwoLines(about, small, width)) {
            paintElidedText(p, QRect(left, y, width, smallLine), line, small, theme.onSurface);
            y += smallLine;
        }
        y += 4;
    }
    if (const QString address = dirValue(index, CommunityDirectoryModel::AddressRole); !address.isEmpty()) {
        paintElidedText(p, QRect(left, y, 18, smallLine), QString(QChar(icons::location)), theme::iconFont(16),
                        theme.secondaryText, Qt::AlignCenter);
        paintElidedText(p, QRect(left + 22, y, width - 22, smallLine), address, small, theme.secondaryText);
    }
    if (const QRect call = callRect(option.rect, index); !call.isEmpty()) {
        const QString phone = dirValue(index, CommunityDirectoryModel::PhoneRole);
        // The style option carries no mouse position, so the global cursor is mapped into the
        // view. Without a widget, (-1, -1) stands for no position.
        const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
        const bool hover = (option.state & QStyle::State_MouseOver) && call.contains(mouse);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(call), 8, 8);
        if (hover) p->fillPath(pill, withAlpha(AppColors::primaryColor(), 0.10));
        const QFont label = theme::uiFont(13, QFont::DemiBold);
        // The strip begins 8 pixels into the card, so 6 more puts the icon at 14, in line with the
        // text above.
        paintElidedText(p, QRect(call.left() + 6, call.top(), 20, call.height()), QString(QChar(pageglyphs::phone)),
                        theme::iconFont(17), AppColors::primaryColor(), Qt::AlignCenter);
        paintElidedText(p, QRect(call.left() + 30, call.top(), call.width() - 36, call.height()), callLabel(phone),
                        label, AppColors::primaryColor());
        paintActionFocus(p, option, index, Call, call);
    }
    p->restore();
}

// Acts on release, so a press can be called off by moving away before letting go.
bool CommunityDirectoryCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool onCall =
            mouse->button() == Qt::LeftButton && callRect(option.rect, index).contains(mouse->position().toPoint());
        if (event->type() == QEvent::MouseButtonPress) {
            pressedRow_ = onCall ? index.row() : -1;
        } else if (std::exchange(pressedRow_, -1) == index.row() && onCall) {
            firePaintedAction(index, Call);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QList<int> CommunityDirectoryCardDelegate::paintedActions(const QModelIndex& index) const {
    if (dirValue(index, CommunityDirectoryModel::PhoneRole).isEmpty()) return {};
    return {Call};
}

// Ignores the action number, because paintedActions() offers nothing but Call.
void CommunityDirectoryCardDelegate::firePaintedAction(const QModelIndex& index, int) {
    emit callPressed(dirValue(index, CommunityDirectoryModel::PhoneRole));
}

// Sets up a wrapping grid of equal cells that is laid out again when the view is resized. Static
// movement keeps users from dragging cards about, which icon mode would otherwise allow.
void setUpCommunityDirectoryGrid(QListView* grid) {
    grid->setViewMode(QListView::IconMode);
    grid->setMovement(QListView::Static);
    grid->setResizeMode(QListView::Adjust);
    grid->setFlow(QListView::LeftToRight);
    grid->setWrapping(true);
    grid->setUniformItemSizes(true);
    // Must match sizeHint(). The gap is already part of the cell, so the spacing below is 0.
    grid->setGridSize({CommunityDirectoryCardDelegate::cardWidth + CommunityDirectoryCardDelegate::gap,
                       CommunityDirectoryCardDelegate::cardHeight + CommunityDirectoryCardDelegate::gap});
    grid->setSpacing(0);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // This keeps editors from opening; mouse events still reach editorEvent().
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without a frame the viewport starts at the view's own corner, so the cursor position mapped
    // in paint() matches the cell rectangles.
    grid->setFrameShape(QFrame::NoFrame);
    grid->setMouseTracking(true);
}

}  // namespace community
