/*
 * Turns debtors, instalment clients and transactions into rows of ready-made cells, serves them
 * through a list model and paints them. The model holds its rows in one of two ways, as a
 * formatted list or as a source that builds a row on request, and the source wins whenever it is
 * set. The delegate fetches a whole row through RowRole, splits the width by the cells' shares and
 * draws each cell from its flags. Cell order and shares are therefore decided by the row builders
 * alone.
 */
#include "features/statistics/presentation/stats_rows_model.h"

#include "features/statistics/presentation/stats_format.h"
#include "features/statistics/statistics_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
// Text of blanks only counts as missing, but other text is returned untrimmed.
QString orDash(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty() ? *text : u"—"_s; }
StatsCell nameCell(const std::optional<QString>& name, int share) {
    StatsCell c{orDash(name), share, StatsTone::normal};
    c.avatar = true;
    return c;
}
}  // namespace

StatsListRow debtorRow(const ShopDebtor& d) {
    StatsListRow row{d.id, d.name, d.phoneNumber, {}};
    StatsCell name = nameCell(d.name, 4);
    name.clock = d.hasOverdueDebt;
    // The number serves only to choose the tone; the shown amount is formatted from the original
    // string, with "0" for a missing one.
    const double balance = format::parseAmount(d.balance.value_or(QString()));
    StatsCell money{format::formatMoney(d.balance.value_or(u"0"_s), d.currencyCode.value_or(QString())), 3,
                    balanceTone(balance), true, true};
    row.cells = {name, StatsCell{orDash(d.phoneNumber), 3}, StatsCell{orDash(d.createdByName), 3},
                 StatsCell{format::formatDate(d.endActionDate ? d.endActionDate : d.date), 2}, money};
    return row;
}

// The currency comes as a second argument, so this function does not fit the one-argument maker
// that setItems takes; its rows have to be formatted first and passed to setRows.
StatsListRow installmentRow(const ShopInstallmentClient& c, const std::optional<QString>& currencyCode) {
    StatsListRow row{c.clientId, c.name, c.phoneNumber, {}};
    StatsCell agreements{StatsStrings::installmentAgreements(c.agreementsCount), 3};
    // With no overdue agreements the second line stays empty, and the delegate then gives the
    // first line the full row height.
    if (c.overdueCount > 0) agreements.second = StatsStrings::installmentOverdue(c.overdueCount);
    row.cells = {nameCell(c.name, 4), StatsCell{orDash(c.phoneNumber), 3}, agreements,
                 StatsCell{format::formatDate(c.nextDueDate), 2},
                 StatsCell{statsMoney(currencyCode, c.remainingAmount), 3, StatsTone::error, true, true}};
    return row;
}

StatsListRow transactionRow(const ShopTransaction& t) {
    StatsListRow row;
    // Without a client the row keeps an empty id, and its name and phone cells show a dash.
    if (t.client) {
        row.clientId = t.client->id;
        row.name = t.client->name;
        row.phone = t.client->phoneNumber;
    }
    // One decision drives both the label and the amount, so they cannot disagree: "-250000" is a
    // debt in the error tone, "250000" a repayment in the positive one.
    const StatsTone tone = t.isDebt() ? StatsTone::error : StatsTone::positive;
    StatsCell type{t.isDebt() ? StatsListText::debtLabel() : StatsListText::repaymentLabel(), 2, tone, true};
    type.pill = true;
    row.cells = {StatsCell{format::formatDateTime(t.date), 2},
                 nameCell(row.name, 4),
                 StatsCell{orDash(row.phone), 3},
                 type,
                 StatsCell{orDash(t.sellerName()), 3},
                 StatsCell{format::formatMoney(t.amount.value_or(u"0"_s), t.currencyCode.value_or(QString()), true), 3,
                           tone, true, true}};
    return row;
}

StatsRowsModel::StatsRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void StatsRowsModel::setRows(QList<StatsListRow> rows) {
    // The source has to be checked first: rows_ is empty while a source is in use, so setRows({})
    // would otherwise compare equal and leave the source's rows on show.
    if (!source_ && rows == rows_) return;
    beginResetModel();
    // rowCount and rowAt prefer the source, so it must go for the new list to be seen, and within
    // the reset so that views never meet a half-changed model.
    source_.reset();
    rows_ = std::move(rows);
    endResetModel();
}

void StatsRowsModel::setSource(std::unique_ptr<StatsRowSource> source) {
    if (source_ && source_->sameAs(*source)) {
        // The old source stays and the new one is dropped, as they are equal. An empty page has no
        // last index to report, hence the check on n.
        if (const int n = source_->size(); n > 0) emit dataChanged(index(0), index(n - 1));
        return;
    }
    beginResetModel();
    // Keeps the rule that at most one of rows_ and source_ holds rows.
    rows_.clear();
    source_ = std::move(source);
    endResetModel();
}

// Returns by value because a source builds the row anew on each call. Rows outside 0 to rowCount()
// - 1 give none, so with three rows index 3 is refused.
std::optional<StatsListRow> StatsRowsModel::rowAt(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    return source_ ? source_->row(row) : rows_[row];
}

int StatsRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is an item, and items have no children.
    if (parent.isValid()) return 0;
    return source_ ? source_->size() : int(rows_.size());
}

QVariant StatsRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const std::optional<StatsListRow> row = rowAt(index.row());
    if (!row) return {};
    switch (role) {
    case Qt::DisplayRole: return row->cells.isEmpty() ? QString() : row->cells.constFirst().text;
    case RowRole: return QVariant::fromValue(*row);
    // An invalid variant, not 0, marks a row without a client.
    case ClientIdRole: return row->clientId ? QVariant(*row->clientId) : QVariant();
    case InitialRole: return avatarInitial(row->name);
    default: return {};
    }
}

QColor statsToneColor(StatsTone tone) {
    switch (tone) {
    case StatsTone::error: return AppColors::errorColor();
    case StatsTone::positive: return AppColors::positive();
    case StatsTone::muted: return AppTheme::colors().secondaryText;
    case StatsTone::normal: break;
    }
    return AppTheme::colors().onSurface;
}

namespace {
constexpr int rowPadding = 16;
constexpr int avatarRadius = 16;

// Leaves its own pen, brush and font on the painter, so the caller has to set them again before
// drawing text.
void paintAvatar(QPainter* p, QPoint centre, const QString& initial) {
    const QColor primary = AppColors::primaryColor();
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(primary, 0.10));
    p->drawEllipse(centre, avatarRadius, avatarRadius);
    p->setPen(primary);
    p->setFont(theme::uiFont(13, QFont::DemiBold));
    p->drawText(QRect(centre.x() - avatarRadius, centre.y() - avatarRadius, 2 * avatarRadius, 2 * avatarRadius),
                Qt::AlignCenter, initial);
}
}  // namespace

void StatsRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const StatsListRow row = index.data(StatsRowsModel::RowRole).value<StatsListRow>();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QList<int> shares;
    for (const StatsCell& c : row.cells) shares << c.share;
    const QList<QRect> rects = tableRowCells(option.rect, shares, rowPadding, rowPadding);
    // Stops at the shorter list. A row without cells skips the loop and gets only its divider.
    for (int i = 0; i < row.cells.size() && i < rects.size(); ++i) {
        const StatsCell& c = row.cells[i];
        // A gap before the next column; a right-aligned cell ends where its header does.
        QRect r = c.right ? rects[i] : rects[i].adjusted(0, 0, -8, 0);
        if (c.avatar) {
            paintAvatar(p, QPoint(r.left() + avatarRadius, r.center().y()), avatarInitial(row.name));
            // Reserves the 32 px circle and a 12 px gap: a cell starting at x = 16 has its text
            // start at 60.
            r.setLeft(r.left() + 2 * avatarRadius + 12);
        }
        const QFont font = theme::uiFont(13, c.strong || c.pill ? QFont::DemiBold
                                             : c.avatar         ? QFont::Medium
                                                                : QFont::Normal);
        const QFontMetrics fm(font);
        const QColor color = statsToneColor(c.tone);
        QRect textRect = r;
        // Room for the clock drawn below, a 6 px gap and a 16 px glyph, so that elided text never
        // runs under it.
        if (c.clock) textRect.setRight(r.right() - 22);
        // With a second line the main text takes the upper half of the row and the second one the
        // lower half.
        if (!c.second.isEmpty()) textRect.setBottom(r.center().y());
        // Padding, avatar and clock can use up a narrow column, so the width is kept from going
        // below zero.
        QString text = fm.elidedText(c.text, Qt::ElideRight, std::max(0, textRect.width()));
        p->setFont(font);
        if (c.pill) {
            // Adds 8 px on either side of the text but never leaves the column. The text is
            // measured in the 13 px font set above and drawn at 12, so it has a little slack.
            const int w = std::min(fm.horizontalAdvance(text) + 16, r.width());
            const QRectF pill(r.left(), r.center().y() - 11, w, 22);
            p->setPen(Qt::NoPen);
            p->setBrush(withAlpha(color, 0.12));
            p->drawRoundedRect(pill, 6, 6);
            p->setFont(theme::uiFont(12, QFont::DemiBold));
            p->setPen(color);
            p->drawText(pill, Qt::AlignCenter, text);
            // A pill is the whole cell: a clock or second line set on it is not drawn.
            continue;
        }
        p->setPen(color);
        const Qt::Alignment align = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        p->drawText(textRect, int(align), text);
        if (c.clock) {
            // Placed after the text as elided, counting from the left edge, which suits the
            // left-aligned name cell, the only one the builders give a clock.
            const int x = textRect.left() + fm.horizontalAdvance(text) + 6;
            p->setFont(theme::iconFont(16));
            p->setPen(AppColors::errorColor());
            p->drawText(QRect(x, r.top(), 16, r.height()), Qt::AlignCenter, QString(QChar(icons::schedule)));
        }
        if (!c.second.isEmpty()) {
            p->setFont(theme::uiFont(12, QFont::DemiBold));
            p->setPen(AppColors::errorColor());
            p->drawText(QRect(r.left(), r.center().y(), r.width(), r.height() / 2),
                        int(Qt::AlignLeft | Qt::AlignVCenter), c.second);
        }
    }
    p->setPen(QPen(AppTheme::colors().outline, 1));
    // QRect's bottom is its last pixel row, so the divider lies inside this row and is not painted
    // over by the next.
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
}

QSize StatsRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {720, compact_ ? compactRowHeight : rowHeight};
}

}  // namespace stats
