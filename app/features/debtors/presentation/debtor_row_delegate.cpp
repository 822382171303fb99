/*
 * Draws the rows of a debtor list, sizes them and answers their tooltips. A model row that yields
 * no debtor is drawn as a letter header; the others get a check box, name cell, amounts, phone,
 * due-date chip and last-action date, placed within the columns that columnsIn cuts from the row's
 * rectangle. No layout is kept between calls: painting and tooltip lookup both rebuild the name
 * cell, so they agree as long as the rectangle and compact flag are the same. Selection changes
 * are stamped with the clock, and painting turns those stamps into a background tint; nothing here
 * schedules the repaints a fade needs.
 */
#include "features/debtors/presentation/debtor_row_delegate.h"

#include "features/debtors/debtors_texts.h"
#include "features/debtors/presentation/debtor_lists.h"

#include "core/currency/party_balance.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/grapheme.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chip_painter.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int listAvatar = 36;
constexpr int compactAvatar = 26;
// Serves as both the box side and the icon font size of a glyph badge, so the glyph and its box
// change together.
constexpr int listBadge = 16;

// The name cell's parts: the avatar, the name and the badges after it.
struct DebtorBadge {
    // Stays empty while the badges are collected; the last loop of nameCellOf fills it in once the
    // name's width is known.
    QRect rect;
    char16_t glyph = 0;  // 0: the open-order tag
    QColor color;
    // Empty for the open-order tag, which tooltipAt therefore reports just like a spot with no
    // badge.
    QString tooltip;
};

struct DebtorNameCell {
    QRect avatar;
    QRect name;
    QList<DebtorBadge> badges;
};

// Shared by the measuring in nameCellOf and the drawing in paint; a different font in either place
// would cut the name early or let it run into the badges.
QFont debtorNameFont() { return theme::uiFont(14, QFont::Medium); }
QFont debtorTagFont() { return theme::uiFont(11, QFont::DemiBold); }

// Measured for the tag's width and drawn with eliding off, so both uses must get the same text.
QString openOrderText() { return l10n::tr(u"Новый заказ", u"Yangi buyurtma"); }

// Lays out the cell from the left: avatar, name, badges. The badges' widths are summed before the
// name is placed, because the name takes only what they leave. Rectangles are in the same
// coordinates as the cell passed in.
DebtorNameCell nameCellOf(const Debtor& row, const QRect& cell, bool compact) {
    DebtorNameCell out;
    const int avatar = compact ? compactAvatar : listAvatar;
    out.avatar = QRect(cell.left(), cell.center().y() - avatar / 2, avatar, avatar);
    QList<DebtorBadge> badges;
    // The order of these checks is the order of the badges from left to right.
    if (row.isBexloraUser)
        badges.push_back({{},
                          icons::verified,
                          AppTheme::colors().primary,
                          l10n::tr(u"Пользователь Bexlora", u"Bexlora foydalanuvchisi")});
    if (row.isClientBlocked)
        badges.push_back({{},
                          icons::block,
                          AppTheme::colors().error,
                          l10n::tr(u"Этот пользователь заблокирован", u"Bu foydalanuvchi bloklangan")});
    if (row.isDebtLimitOver)
        badges.push_back({{},
                          icons::hand,
                          AppColors::warning(),
                          l10n::tr(u"Лимит этого пользователя превышен", u"Bu foydalanuvchining limiti tugagan")});
    if (row.hasOpenOrder()) badges.push_back({{}, 0, AppColors::warning(), QString()});

    int badgesWidth = 0;
    const QFontMetrics tagMetrics(debtorTagFont());
    QList<int> widths;
    for (const DebtorBadge& b : badges) {
        // The tag is as wide as its text plus 12 px of padding; the extra 4 px added per badge
        // below is the gap before it.
        const int w = b.glyph ? listBadge : tagMetrics.horizontalAdvance(openOrderText()) + 12;
        widths << w;
        badgesWidth += w + 4;
    }
    // QRect::right() is left + width - 1, hence the + 1 to reach the true edge. A 36 px avatar at
    // 0 has right() 35, so the name starts at 46.
    const int nameLeft = out.avatar.right() + 1 + 10;
    const QString name = format::displayText(row.name.value_or(format::missingValue()));
    const int nameWant = QFontMetrics(debtorNameFont()).horizontalAdvance(name) + 2;
    // A long name shrinks and the badges keep their full width. In a cell 200 px wide from 0, with
    // a 36 px avatar and one glyph badge, the name gets at most 200 - 46 - 20 = 134 px, and the
    // badge then fills 184 to 199, the cell's last pixels. In a very narrow cell the name falls to
    // 0 and the badges may pass the cell's edge.
    const int nameWidth = std::max(0, std::min(nameWant, cell.right() + 1 - nameLeft - badgesWidth));
    out.name = QRect(nameLeft, cell.top(), nameWidth, cell.height());
    int x = out.name.right() + 1 + 4;
    for (int i = 0; i < badges.size(); ++i) {
        DebtorBadge b = badges[i];
        const int h = b.glyph ? listBadge : 18;
        b.rect = QRect(x, cell.center().y() - h / 2, widths[i], h);
        x += widths[i] + 4;
        out.badges.push_back(b);
    }
    return out;
}

QString debtorInitial(const std::optional<QString>& name) {
    // A whole grapheme rather than one QChar, so a surrogate pair or a letter with combining marks
    // is not split.
    const QString g = format::firstGrapheme(name);
    return g.isEmpty() ? u"?"_s : g;
}
}  // namespace

// The clock is held by reference and must outlive the delegate.
DebtorRowDelegate::DebtorRowDelegate(Clock& clock, QObject* parent) : QStyledItemDelegate(parent), clock_(clock) {}

// Stamps the ids that enter or leave the selection; ids present in both sets keep their earlier
// stamp, so a fade already running is not restarted. Both loops compare against the old set, so
// selected_ may be replaced only after them.
void DebtorRowDelegate::setSelection(const QSet<qint64>& ids) {
    const qint64 now = clock_.nowMs();
    for (qint64 id : ids)
        if (!selected_.contains(id)) fadeStart_.insert(id, now);
    for (qint64 id : std::as_const(selected_))
        if (!ids.contains(id)) fadeStart_.insert(id, now);
    selected_ = ids;
}

// Strictly less than fadeMs: at exactly 200 ms tintOf has reached its end value and the fade
// counts as over.
bool DebtorRowDelegate::isFading() const {
    const qint64 now = clock_.nowMs();
    return std::any_of(fadeStart_.begin(), fadeStart_.end(), [now](qint64 start) { return now - start < fadeMs; });
}

// Gives the strength of the selection background from 0 to 1. At 50 ms of 200, t is 0.25, so a
// newly selected row has 0.25 and a newly deselected one 0.75. Stamps outlive their fade, and the
// clamp then holds the row at its final value. An id with no stamp is simply fully on or off.
qreal DebtorRowDelegate::tintOf(qint64 id) const {
    const bool on = selected_.contains(id);
    const auto start = fadeStart_.constFind(id);
    if (start == fadeStart_.constEnd()) return on ? 1.0 : 0.0;
    const qreal t = std::clamp(qreal(clock_.nowMs() - *start) / fadeMs, 0.0, 1.0);
    return on ? t : 1.0 - t;
}

QSize DebtorRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const DebtorListModel*>(index.model());
    const bool letter = model && model->isLetter(index.row());
    if (!compact_) return {option.rect.width(), letter ? letterHeight : rowHeight};
    if (letter) return {option.rect.width(), compactLetterHeight};
    const Debtor* row = model ? model->debtorAt(index.row()) : nullptr;
    // Compact rows grow with their amount lines: two lines of 17 px need 34 + 4 = 38, the minimum,
    // while three need 55. Without a debtor the sum stays 0 and the minimum applies.
    int lines = 0;
    if (row)
        for (const debtorlist::AmountLine& l : debtorlist::amountLines(*row, model->fallbackCurrency()))
            lines += QFontMetrics(l.font).height();
    return {option.rect.width(), std::max(compactRowHeight, lines + 4)};
}

void DebtorRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const DebtorListModel*>(index.model());
    if (!model) return;
    const ThemeColors& colors = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const Debtor* row = model->debtorAt(index.row());
    if (!row) {
        p->fillRect(r, withAlpha(colors.primary, 0.08));
        p->setFont(theme::uiFont(14, QFont::Bold));
        p->setPen(colors.primary);
        p->drawText(r.adjusted(debtorlist::sidePadding, 0, -debtorlist::sidePadding, 0),
                    Qt::AlignVCenter | Qt::AlignLeft, model->letterAt(index.row()));
        // This early exit needs its own restore() to balance the save() above. It also comes
        // before the counter, so letter headers are not counted as painted rows.
        p->restore();
        return;
    }
    ++painted_;
    // Filled before anything else so that it lies under the row's content; even a full tint is
    // only 10% opaque.
    if (const qreal tint = tintOf(row->id); tint > 0) p->fillRect(r, withAlpha(colors.primary, 0.10 * tint));
    const debtorlist::Columns c = debtorlist::columnsIn(r);

    // The check box, as the style draws one.
    QStyleOptionButton box;
    box.rect = QRect(c.check.left(), c.check.center().y() - 9, 18, 18);
    // The check mark follows the selection at once; only the background fades.
    box.state = QStyle::State_Enabled | (selected_.contains(row->id) ? QStyle::State_On : QStyle::State_Off);
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, w);

    // Avatar, name and badges.
    const DebtorNameCell name = nameCellOf(*row, c.name, compact_);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(colors.primary, 0.15));
    p->drawEllipse(name.avatar);
    p->setPen(colors.primary);
    p->setFont(theme::uiFont(compact_ ? 13 : 15, QFont::DemiBold));
    p->drawText(name.avatar, Qt::AlignCenter, debtorInitial(row->name));
    p->setFont(debtorNameFont());
    p->setPen(colors.onSurface);
    // Must be the same text nameCellOf measured, since the elision below works against that width.
    const QString nameText = format::displayText(row->name.value_or(format::missingValue()));
    p->drawText(name.name, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(nameText, Qt::ElideRight, name.name.width()));
    for (const DebtorBadge& b : name.badges) {
        if (b.glyph) {
            p->setFont(theme::iconFont(listBadge));
            p->setPen(b.color);
            p->drawText(b.rect, Qt::AlignCenter, QString(QChar(b.glyph)));
        } else {
            paintChip(*p, b.rect, openOrderText(),
                      {.color = b.color, .font = debtorTagFont(), .fillAlpha = 0.14, .elide = false});
        }
    }

    // Balance, the second currency, the instalment: whole, the phone gives way to them.
    const QList<debtorlist::AmountLine> lines = debtorlist::amountLines(*row, model->fallbackCurrency());
    const QRect amount = debtorlist::amountRect(c, lines);

    // Phone.
    p->setFont(theme::uiFont(13));
    p->setPen(colors.secondaryText);
    QRect phone = c.phone;
    // The phone ends at least 8 px before the amounts, so their rectangle has to be known first.
    // With amounts starting at 400, a phone column reaching 420 is cut to 392. The width can turn
    // negative here, which is why the elision clamps it to 0.
    phone.setRight(std::min(phone.right(), amount.left() - 8));
    p->drawText(phone, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(format::displayText(row->phone.value_or(format::missingValue())),
                                            Qt::ElideRight, std::max(0, phone.width())));

    int total = 0;
    for (const debtorlist::AmountLine& l : lines) total += QFontMetrics(l.font).height();
    // Centres the amounts as one block: lines of 18 and 14 px total 32, so the first starts 16 px
    // above the middle.
    int y = amount.center().y() - total / 2;
    for (const debtorlist::AmountLine& l : lines) {
        const int h = QFontMetrics(l.font).height();
        p->setFont(l.font);
        p->setPen(l.color);
        p->drawText(QRect(amount.left(), y, amount.width(), h), Qt::AlignRight | Qt::AlignVCenter, l.text);
        y += h;
    }

    // Due-date chip.
    if (const auto look = debtorlist::deadlineLook(row->overdueDays, row->nearestDeadline, clock_.now().date())) {
        const QString text = debtorlist::deadlineText(look->days);
        // Text plus 16 px of padding, capped at the column's width. The chip is 24 px high with a
        // radius of 12, which gives it fully round ends.
        const int width = std::min(c.deadline.width(), QFontMetrics(chipFont()).horizontalAdvance(text) + 16);
        const QRect chip(c.deadline.center().x() - width / 2, c.deadline.center().y() - 12, width, 24);
        paintChip(*p, chip, text, {.color = look->color, .radius = 12, .elide = false});
    }

    // Last action.
    p->setFont(theme::uiFont(13));
    p->setPen(colors.secondaryText);
    p->drawText(c.last, Qt::AlignVCenter | Qt::AlignRight, format::formatDate(debtorlist::lastActionDate(*row)));

    // The line uses r.bottom(), the row's own last pixel row, and is drawn last so that it lies
    // over the tint.
    if (model->dividerBelow(index.row())) {
        p->setPen(colors.outline);
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    p->restore();
}

// Rebuilds the badge rectangles exactly as paint does, so rect must be the one the row was painted
// in and pos must share its coordinates.
QString DebtorRowDelegate::tooltipAt(const Debtor& row, const QRect& rect, const QPoint& pos) const {
    const debtorlist::Columns c = debtorlist::columnsIn(rect);
    for (const DebtorBadge& b : nameCellOf(row, c.name, compact_).badges)
        if (b.rect.contains(pos)) return b.tooltip;
    return {};
}

bool DebtorRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    const auto* model = qobject_cast<const DebtorListModel*>(index.model());
    const Debtor* row = model ? model->debtorAt(index.row()) : nullptr;
    if (!row || event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = tooltipAt(*row, option.rect, event->pos());
    if (tip.isEmpty()) {
        // Takes down a tip left from a badge the pointer has moved off. Returning true marks the
        // event as handled, so the base class does not look for a tooltip of its own.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}
