/*
 * Turns a row's rectangle into column cells, paints mailing rows into them, and builds the list
 * and the paged frame that hold those rows. The delegate keeps no mailing data: on each paint it
 * asks its callback for the row's fields and draws them with the pill, line and background
 * helpers, which work on any painter. The head and the delegate read one flex list, so titles and
 * cells share their proportions. The paged table starts on its spinner, and its show() then
 * decides which body is visible and whether the reload strip and the pager appear with it.
 */
#include "features/mailings_common/presentation/mailing_rows.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {

// Splits the width left after margins and gaps by flex, a flex below 1 counting as 1. A 1000 px
// row with flexes 4, 2, 3, 2 has 1000 - 32 - 24 = 944 px to share over a sum of 11, which gives
// 343, 171, 257 and 173. An empty flex list gives an empty result.
QList<QRect> mailingTableColumns(const QRect& row, const QList<int>& flexes) {
    constexpr int margin = 16;
    constexpr int spacing = 8;
    int sum = 0;
    for (int f : flexes) sum += std::max(1, f);
    // A row narrower than its margins and gaps gives columns of zero width, not negative ones.
    const int free = std::max(0, row.width() - 2 * margin - spacing * int(flexes.size() - 1));
    QList<QRect> out;
    int x = row.left() + margin;
    int used = 0;
    for (qsizetype i = 0; i < flexes.size(); ++i) {
        // Integer division rounds down, so the last column takes what is left and ends exactly at
        // the right margin. In the 1000 px row that is 944 - 771 = 173, where the division alone
        // would give 171.
        const int share = i + 1 == flexes.size() ? free - used : free * std::max(1, flexes[i]) / sum;
        out << QRect(x, row.top(), share, row.height());
        x += share + spacing;
        used += share;
    }
    return out;
}

QList<QRect> mailingTableColumns(const QRect& row, const QList<int>& flexes, const QList<int>& minimums) {
    constexpr int margin = 16;
    constexpr int spacing = 8;
    // Each column but the last carries the spacing after it.
    QList<int> spaced;
    // A missing minimum counts as 0, so the list may be shorter than flexes. The gap is added to
    // the minimum here because tableRowCells knows nothing of it, and it is taken off each width
    // again below.
    for (qsizetype i = 0; i < flexes.size(); ++i) spaced << minimums.value(i) + (i + 1 < flexes.size() ? spacing : 0);
    QList<QRect> out = tableRowCells(row, flexes, margin, margin, spaced);
    for (qsizetype i = 0; i + 1 < out.size(); ++i) out[i].setWidth(std::max(0, out[i].width() - spacing));
    return out;
}

// The pill is as wide as its label plus 20 px but never wider than the cell, and its height comes
// from the font, not from the cell. A 60 px label gets an 80 px pill; in a 50 px cell the pill is
// 50 px and the label is elided to 38. The 20, 8 and 12 are also in StatusPill, so change both
// together.
void paintMailingPill(QPainter& p, const QRect& cell, const QString& label, const QColor& color) {
    const QFont font = theme::uiFont(12, QFont::DemiBold);
    const QFontMetrics fm(font);
    const int w = std::min(cell.width(), fm.horizontalAdvance(label) + 20);
    const QRect pill(cell.left(), cell.top(), w, fm.height() + 8);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.12));
    p.drawRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    p.setFont(font);
    p.setPen(color);
    p.drawText(pill, Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, pill.width() - 12));
    p.restore();
}

// Empty text or a width of zero or less gives no lines, so such a cell also measures zero high.
QStringList mailingWrapped(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || width <= 0) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not only what the layout put on
        // it, so that the ellipsis appears only when something is really cut. With maxLines 2 the
        // first line wraps normally and the second is the whole rest, elided to width.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Uses the same line step as paintMailingLines, so a height measured here matches what is painted
// as long as both get the same font.
int mailingLinesHeight(const QStringList& lines, const QFont& font) {
    return int(lines.size()) * QFontMetrics(font).lineSpacing();
}

// Only the left, top and width of cell are used: lines run down from the top at the font's line
// spacing, and callers may pass a height of 0. Nothing is wrapped or elided here, so the lines
// must already fit.
void paintMailingLines(QPainter& p, const QRect& cell, const QStringList& lines, const QFont& font, const QColor& color,
                       Qt::Alignment align) {
    p.save();
    p.setFont(font);
    p.setPen(color);
    const int step = QFontMetrics(font).lineSpacing();
    int y = cell.top();
    for (const QString& line : lines) {
        p.drawText(QRect(cell.left(), y, cell.width(), step), int(align | Qt::AlignVCenter), line);
        y += step;
    }
    p.restore();
}

// The two tints add up when a row is both hovered and focused. The divider takes the last pixel
// line inside the row, which is the extra 1 px in the delegate's height.
void paintMailingRowBackground(QPainter& p, const QStyleOptionViewItem& option) {
    if (option.state & QStyle::State_MouseOver) p.fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.04));
    if (option.state & QStyle::State_HasFocus) p.fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.08));
    p.fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), withAlpha(mutedColor(), 0.2));
}

QListView* mailingList(QWidget* parent, const QString& name) {
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    // Lays the rows out again on resize, which matters because the delegate's size hint follows
    // the viewport's width.
    list->setResizeMode(QListView::Adjust);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::StrongFocus);
    // Neither the viewport nor the list fills its background, so the surface behind shows through
    // between the translucent row tints.
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    return list;
}

// Only decodes the event: acting on the row and consuming the key are left to the caller. Nothing
// is returned when no row is current.
std::optional<int> mailingListActivated(QEvent* event, const QListView* list) {
    if (event->type() != QEvent::KeyPress) return std::nullopt;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad arrives with KeypadModifier set, so that one modifier is let
    // through while Ctrl, Shift and Alt combinations are not.
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return std::nullopt;
    if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return std::nullopt;
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return std::nullopt;
    return current.row();
}

// Takes the head and the list over into its own widget tree, so the caller must not delete them or
// place them elsewhere afterwards.
MailingPagedTable::MailingPagedTable(TableHeaderRow* head, QListView* list, QString emptyText,
                                     std::function<void()> onRetry, std::function<void(int)> onPage,
                                     const QString& stripName, QWidget* parent)
    : QWidget(parent), list_(list) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    outer->addWidget(card);
    head->setParent(card);
    card->body()->addWidget(head);
    card->body()->addWidget(dividerLine(card));
    // The reload strip keeps its 2 px whether it runs or not, so the rows never jump.
    auto* slot = new QWidget(card);
    slot->setFixedHeight(2);
    auto* slotRow = new QVBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    // The leading :: picks the shared reload strip; the class of the same name in this namespace
    // is the determinate progress bar.
    strip_ = new ::ProgressLine(2, slot);
    strip_->setObjectName(stripName);
    slotRow->addWidget(strip_);
    card->body()->addWidget(slot);

    // Pages are added in the order of Body (loading, error, empty, rows) because show() uses the
    // enum's value as the page index. A new body needs the same position in both.
    stack_ = new QStackedWidget(card);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(32, 3, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    error_ = new ErrorView(QString(), std::move(onRetry), stack_);
    stack_->addWidget(error_);
    empty_ = new EmptyText(std::move(emptyText), icons::inbox, stack_);
    stack_->addWidget(empty_);
    list_->setParent(stack_);
    stack_->addWidget(list_);
    card->body()->addWidget(stack_, 1);
    pagerDivider_ = dividerLine(card);
    card->body()->addWidget(pagerDivider_);
    pager_ = new MailingPager(1, 1, std::move(onPage), card);
    pager_->setContentsMargins(12, 6, 12, 6);
    card->body()->addWidget(pager_);
    show(Body::loading, false, 1, 1);
}

// Hides QWidget::show() for callers that hold this type. The strip runs only over rows already on
// screen, since the other bodies have nothing to keep visible during a reload. The pager stays for
// an empty page too, so a user on a page that has run out of rows can still move to another one.
void MailingPagedTable::show(Body body, bool reloading, int page, int lastPage, const QString& error) {
    body_ = body;
    stack_->setCurrentIndex(int(body));
    if (body == Body::error) error_->setMessage(error);
    strip_->setVisible(reloading && body == Body::rows);
    const bool paged = body != Body::loading && body != Body::error && lastPage > 1;
    pagerDivider_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) pager_->setPage(page, lastPage);
}

// Not limited to 1: 45 of 40 gives 1.125, and the delegate clamps it when painting.
double mailingRowProgress(const MailingRowFields& f) {
    if (f.total <= 0) return 0;
    return double(f.done) / double(f.total);
}

QString mailingRowCountsText(const MailingRowFields& f) {
    return QString::number(f.done) + u" / "_s + QString::number(f.total);
}

namespace {
// Shared by the head and the delegate; separate copies could drift and put titles over the wrong
// cells.
const QList<int> mailingRowFlexes{4, 2, 3, 2};
}

// The head is created without a parent, so the caller owns it until it is placed, as
// MailingPagedTable does. The date title is right-aligned to match the way the delegate draws the
// date.
TableHeaderRow* mailingRowsHead() {
    return new TableHeaderRow({{l10n::tr(u"Шаблон", u"Shablon"), mailingRowFlexes[0]},
                               {l10n::tr(u"Статус", u"Holat"), mailingRowFlexes[1]},
                               {l10n::tr(u"Прогресс", u"Jarayon"), mailingRowFlexes[2]},
                               {l10n::tr(u"Дата", u"Sana"), mailingRowFlexes[3], true}});
}

MailingRowDelegate::MailingRowDelegate(QAbstractItemView* view,
                                       std::function<std::optional<MailingRowFields>(int row)> fieldsAt)
    : QStyledItemDelegate(view), view_(view), fieldsAt_(std::move(fieldsAt)) {}

// Every row has the same height whatever its content: the padding, the taller of the title band
// and the progress block, and 1 px for the divider. With font heights of 17 and 14 that is 20 +
// max(25, 26) + 1 = 47.
QSize MailingRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const QFontMetrics body(theme::uiFont(14));
    const QFontMetrics small(theme::uiFont(12));
    return {view_->viewport()->width(), 2 * mailingRowPad + std::max(body.height() + 8, 6 + 6 + small.height()) + 1};
}

void MailingRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<MailingRowFields> fields = fieldsAt_(index.row());
    // A row the callback has no fields for stays fully blank, without even a tint or divider.
    if (!fields) return;
    const MailingRowFields& m = *fields;
    paintMailingRowBackground(*p, option);
    // Leaves out the padding and the divider's pixel, so the cells never cover the line.
    const QRect inner = option.rect.adjusted(0, mailingRowPad, 0, -mailingRowPad - 1);
    const QList<QRect> cols = mailingTableColumns(inner, mailingRowFlexes);
    const QFont body = theme::uiFont(14, QFont::Medium);
    const QFont small = theme::uiFont(12);
    const int bodyH = QFontMetrics(body).height() + 8;

    p->save();
    p->setFont(body);
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(QRect(cols[0].left(), inner.top(), cols[0].width(), bodyH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(body).elidedText(m.title, Qt::ElideRight, cols[0].width()));
    p->restore();

    paintMailingPill(*p, cols[1], batchStatusLabel(m.status), batchStatusColor(m.status));

    // The progress line over the counts.
    const QColor color = batchStatusColor(m.status);
    const QRectF track(cols[2].left(), inner.top() + 4, cols[2].width(), 6);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(color, 0.15));
    p->drawRoundedRect(track, 3, 3);
    // Keeps the fill inside its track when done is above total or negative; at zero only the track
    // is drawn.
    const double share = std::clamp(mailingRowProgress(m), 0.0, 1.0);
    if (share > 0) {
        p->setBrush(color);
        p->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), 3, 3);
    }
    p->restore();
    paintMailingLines(*p, QRect(cols[2].left(), int(track.bottom()) + 4, cols[2].width(), 0), {mailingRowCountsText(m)},
                      small, mutedColor());

    // Centres the small date line in the title's band: with a band of 25 px and a line of 15 it
    // starts 5 px lower.
    paintMailingLines(
        *p, QRect(cols[3].left(), inner.top() + (bodyH - QFontMetrics(small).lineSpacing()) / 2, cols[3].width(), 0),
        {format::formatDateTime(m.createdAt)}, small, mutedColor(), Qt::AlignRight);
}

}  // namespace mailings
