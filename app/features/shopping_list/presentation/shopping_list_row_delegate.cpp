/*
 * Draws and sizes the rows of the lists pane from the roles of ShoppingListsModel. paint works
 * downwards with a running y: the name in up to two lines beside the status chip, then the notes
 * if there are any, then a line with the item count and the creation date. sizeHint adds up the
 * same parts without painting, so a change to fonts, margins or gaps has to be made in both
 * methods. The chip's label and colour come from two free functions that take the raw status word.
 */
#include "features/shopping_list/presentation/shopping_list_row_delegate.h"

#include "features/shopping_list/presentation/shopping_lists_model.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

namespace {
const QColor statusGrey(0xFF868686u);
const QColor statusGreen(0xFF17B26Au);
const QColor statusBlue(0xFF2F80EDu);
constexpr int chipHeight = 20;
}  // namespace

QString listStatusLabel(const QString& status) {
    const SlText t;
    const QString s = status.toLower();
    if (s == u"draft"_s) return t.pick(u"Черновик", u"Qoralama");
    if (s == u"active"_s) return t.pick(u"Активный", u"Faol");
    if (s == u"completed"_s) return t.pick(u"Завершен", u"Yakunlangan");
    return status;
}

QColor listStatusColor(const QString& status) {
    const QString s = status.toLower();
    if (s == u"active"_s) return statusGreen;
    if (s == u"completed"_s) return statusBlue;
    return statusGrey;
}

void ShoppingListRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::colors();
    const bool chosen = index.data(ShoppingListsModel::ChosenRole).toBool();
    // The content keeps 14 px at the sides and 10 px above and below, while the tints and the
    // bottom line use the whole option.rect to reach the row's edges.
    const QRect r = option.rect.adjusted(padding, 10, -padding, -10);
    p->save();
    // The choice is tested before the hover, so a chosen row keeps its own tint under the mouse.
    if (chosen)
        p->fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.08));
    else if (option.state & QStyle::State_MouseOver)
        p->fillRect(option.rect, withAlpha(c.primary, 0.04));

    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    QFont small = option.font;
    small.setPixelSize(12);
    QFont chipFont = option.font;
    chipFont.setPixelSize(11);
    chipFont.setWeight(QFont::DemiBold);
    const QFontMetrics sfm(strong);
    const QFontMetrics smallFm(small);

    const QString status = index.data(ShoppingListsModel::StatusRole).toString();
    int chipWidth = 0;
    // The 14 px are padding, 7 on each side of the label. An empty status leaves the width at 0,
    // which gives the name the whole row and skips the chip.
    if (!status.isEmpty()) chipWidth = QFontMetrics(chipFont).horizontalAdvance(listStatusLabel(status)) + 14;
    // With r 272 px wide and a chip of 70, the name gets 272 - 78 = 194 px.
    const int nameWidth = r.width() - (chipWidth ? chipWidth + 8 : 0);
    // Up to two lines, the second cut with an ellipsis.
    const QString name = index.data(Qt::DisplayRole).toString();
    QStringList lines;
    {
        QTextLayout layout(name, strong);
        layout.beginLayout();
        for (int i = 0; i < 2; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(nameWidth);
            // The second line takes all the rest of the name (-1), not just what fits; otherwise
            // the elision below would have nothing to cut and a long name would end without an
            // ellipsis.
            lines << name.mid(line.textStart(), i == 1 ? -1 : line.textLength());
        }
        layout.endLayout();
        if (lines.size() == 2) lines[1] = sfm.elidedText(lines[1], Qt::ElideRight, nameWidth);
    }
    int y = r.top();
    p->setFont(strong);
    p->setPen(chosen ? AppColors::primaryColor() : c.onSurface);
    for (const QString& line : lines) {
        p->drawText(QRect(r.left(), y, nameWidth, sfm.height()), Qt::AlignLeft | Qt::AlignVCenter, line.trimmed());
        y += sfm.height();
    }
    if (chipWidth) {
        const QColor col = listStatusColor(status);
        // QRect::right() is the last pixel inside, hence the + 1: with r from 14 and 272 wide,
        // right() is 285, and a chip of 70 runs from 216 to 286.
        const QRectF chip(r.right() - chipWidth + 1, r.top() + (sfm.height() - chipHeight) / 2.0, chipWidth,
                          chipHeight);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(withAlpha(col, 0.25), 1));
        p->setBrush(withAlpha(col, 0.10));
        // Moved in by half a pixel, the 1 px outline falls on whole pixels and stays inside the
        // chip.
        p->drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p->setFont(chipFont);
        p->setPen(col);
        p->drawText(chip, Qt::AlignCenter, listStatusLabel(status));
    }
    p->setFont(small);
    p->setPen(c.secondaryText);
    const QString notes = index.data(ShoppingListsModel::NotesRole).toString();
    if (!notes.isEmpty()) {
        p->drawText(QRect(r.left(), y, r.width(), smallFm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    smallFm.elidedText(notes, Qt::ElideRight, r.width()));
        y += smallFm.height();
    }
    y += 4;
    const int icon = 14;
    int x = r.left();
    glyphIcon(icons::shoppingBag, c.secondaryText, icon).paint(p, QRect(x, y, icon, icon));
    x += icon + 4;
    const QString count = index.data(ShoppingListsModel::CountRole).toString();
    p->drawText(QRect(x, y - 2, r.width(), icon + 4), Qt::AlignLeft | Qt::AlignVCenter, count);
    x += smallFm.horizontalAdvance(count) + 12;
    glyphIcon(icons::calendar, c.secondaryText, icon).paint(p, QRect(x, y, icon, icon));
    x += icon + 4;
    p->drawText(QRect(x, y - 2, r.right() - x, icon + 4), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(ShoppingListsModel::CreatedRole).toString());
    p->setPen(c.outline);
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

QSize ShoppingListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    QFont small = option.font;
    small.setPixelSize(12);
    const int nameLines = QFontMetrics(strong).horizontalAdvance(index.data(Qt::DisplayRole).toString()) >
                                  option.rect.width() - 2 * padding - 80
                              ? 2
                              : 1;
    const bool notes = !index.data(ShoppingListsModel::NotesRole).toString().isEmpty();
    // The 20 are the margins above and below, the 4 the gap before the last line and the 16 that
    // line. With font heights of 18 and 15, a two-line name with notes gives 20 + 36 + 15 + 4 + 16
    // = 91.
    const int h = 20 + nameLines * QFontMetrics(strong).height() + (notes ? QFontMetrics(small).height() : 0) + 4 + 16;
    return {option.rect.width(), h};
}

}  // namespace shoppinglist
