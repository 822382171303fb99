/*
 * Provides the building blocks of the mailing screens: status and balance texts with their
 * colours, a coroutine that asks for a send time, and small widgets such as tiles, pills, banners
 * and the schedule field. The widgets take plain values and callbacks, and report a tap or a page
 * change through the callback instead of acting on it. Setters write into child labels, or store a
 * value and ask for a repaint. Colours either come through a style role or a call at paint time,
 * which can follow the theme, or are fixed at construction. Measuring and painting of balance
 * lines share one font and one gap.
 */
#include "features/mailings_common/presentation/mailing_widgets.h"

#include "core/time/clock.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
constexpr int balanceLineGap = 8;

// One source for the font, so that the measured width and the painted width of balance lines
// agree.
QFont balanceLineFont() { return theme::uiFont(12, QFont::DemiBold); }

// Sets a fixed colour on the label's own palette. Unlike the role set by mwMute, it stays as it is
// when the theme changes.
void mwSetTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The theme's muted text colour through its role, so a change of theme tones it again.
void mwMute(QLabel* label) { label->setProperty("role", u"secondary"_s); }

QLabel* mwLabel(QWidget* parent, int px, QFont::Weight weight, bool wrap = false) {
    QLabel* label = plainLabel({}, parent, wrap);
    label->setFont(theme::uiFont(px, weight));
    return label;
}

void mwTintedBox(QWidget* w, const QColor& color, qreal alpha, qreal radius, bool outline) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a 1 px pen on whole pixels; on the bare rect the outline would
    // be blurred and half cut off at the edges.
    const QRectF r = QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(outline ? QPen(withAlpha(color, 0.6), 1) : Qt::NoPen);
    p.setBrush(withAlpha(color, alpha));
    p.drawRoundedRect(r, radius, radius);
}
}  // namespace

// The widget plays no part: the language is one for the whole application.
QString localeOf(const QWidget*) { return l10n::resolveLanguage(l10n::language()); }

// Read from the theme on each call, so painting code should call it again and not keep the result.
QColor mutedColor() { return AppTheme::colors().secondaryText; }
QColor mailingGreen() { return QColor(0x17B26A); }
QColor mailingOrange() { return AppColors::caution(); }

// ---- bold markup

void insertBoldSpans(QTextCursor& cursor, const QList<TextSpan>& spans) {
    // The weight is set for plain spans as well, because inserting text leaves its format on the
    // cursor: without that, everything after a bold span would turn bold too.
    for (const TextSpan& span : spans) {
        QTextCharFormat f = cursor.charFormat();
        f.setFontWeight(span.bold ? 700 : QFont::Normal);
        cursor.insertText(span.text, f);
    }
}

// ---- send time

QCoro::Task<std::optional<QDateTime>> pickScheduleDateTime(QWidget* context, QString helpText) {
    // The coroutine is suspended while a picker is open, and the screen may be destroyed
    // meanwhile. The QPointer then becomes null, which is why it is tested after each wait before
    // being used again.
    QPointer<QWidget> screen = context;
    if (!screen) co_return std::nullopt;
    // Time comes from the overlay host's clock and not from the system, so a test clock governs
    // both the offered range and the final check.
    Clock& clock = OverlayHost::clockFor(screen);
    const QDateTime start = clock.now().toLocalTime();
    // A year of seconds, not a calendar year: 365 days on.
    auto pickingDay = pickDate(screen, start.date(), start.date(), start.addSecs(31'536'000).date(), helpText);
    const std::optional<QDate> day = co_await std::move(pickingDay);
    // Cancelling, losing the screen and picking a time already past all end in the same empty
    // result, so the caller cannot tell them apart.
    if (!day || !screen) co_return std::nullopt;
    // The time picker opens half an hour ahead: at 14:10 it proposes 14:40. Only the time of day
    // is taken from the sum, so past midnight the day remains the one picked before.
    const QTime initial = start.addSecs(30 * 60).time();
    auto pickingTime =
        pickTime(screen, QTime(initial.hour(), initial.minute()), helpText, l10n::tr(u"Отмена", u"Bekor qilish"));
    const std::optional<QTime> time = co_await std::move(pickingTime);
    if (!time || !screen) co_return std::nullopt;
    // Seconds are dropped, so the current minute usually counts as past: 14:40 picked at 14:40:25
    // becomes 14:40:00 and is refused below.
    const QDateTime picked(*day, QTime(time->hour(), time->minute()));
    // Now again: the pickers may have stood open for a while.
    if (picked < OverlayHost::clockFor(screen).now().toLocalTime()) co_return std::nullopt;
    co_return picked;
}

// ---- balances

QColor BalanceLine::color() const { return debt ? AppColors::errorColor() : mailingGreen(); }

// Gives up to two lines per code: a debt where the in balance is negative and a credit where the
// out balance is positive. With in balances A -500 and B 20 and out balances A 0 and B 30, the
// result is a debt of 500 A and a credit of 30 B. When no line comes out the result is nullopt,
// never an empty list.
std::optional<QList<BalanceLine>> balanceLines(const MailingClient& client) {
    // A code absent from one of the maps counts as 0 there, which produces no line.
    const auto amountIn = [](const MailingBalances& map, const QString& code) {
        for (const auto& [key, value] : map)
            if (key == code) return value;
        return 0.0;
    };
    // Codes keep the order in which they first appear, in balances before out balances, and a code
    // in both maps is listed once.
    QStringList codes;
    for (const auto& [code, value] : client.inBalances)
        if (!codes.contains(code)) codes << code;
    for (const auto& [code, value] : client.outBalances)
        if (!codes.contains(code)) codes << code;
    QList<BalanceLine> lines;
    for (const QString& code : codes) {
        const double in = amountIn(client.inBalances, code);
        const double out = amountIn(client.outBalances, code);
        // The mailing screens write a debt with a hyphen before the magnitude.
        if (in < 0) lines << BalanceLine{u"-"_s + format::formatMoney(-in) + u' ' + code, true};
        if (out > 0) lines << BalanceLine{format::formatMoney(out) + u' ' + code, false};
    }
    if (lines.isEmpty()) return std::nullopt;
    return lines;
}

// The gap is counted only between lines: widths of 40 and 60 give 108. An empty list gives 0.
int balanceLinesWidth(const QList<BalanceLine>& lines) {
    const QFontMetrics fm(balanceLineFont());
    int width = 0;
    for (const BalanceLine& line : lines) width += fm.horizontalAdvance(line.text) + (width ? balanceLineGap : 0);
    return width;
}

// Places lines from the right edge, last one first, so they still read in list order. It stops at
// the first line that does not fit, which drops the lines at the front of the list. The result is
// the width taken including a gap after each painted line: 40 and 60 give 116, ready to be
// subtracted from the space for what stands to the left.
int paintBalanceLines(QPainter& p, const QRect& rect, const QList<BalanceLine>& lines) {
    p.save();
    p.setFont(balanceLineFont());
    const QFontMetrics fm(p.font());
    int right = rect.right();
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const int w = fm.horizontalAdvance(it->text);
        // QRect::right() is the last pixel inside the rect, so this test asks for one pixel more
        // than the text: lines of 40 and 60 need a rect at least 109 wide.
        if (right - w < rect.left()) break;
        p.setPen(it->color());
        p.drawText(QRect(right - w + 1, rect.top(), w, rect.height()), Qt::AlignVCenter | Qt::AlignRight, it->text);
        right -= w + balanceLineGap;
    }
    p.restore();
    return rect.right() - right;
}

// ---- batch status

QString batchStatusLabel(const std::optional<QString>& status) {
    // A batch without a status reads as waiting, the same as pending and scheduled. Matching is
    // exact, case included.
    if (!status || *status == u"pending" || *status == u"scheduled") return l10n::tr(u"Ожидает", u"Kutilmoqda");
    if (*status == u"completed" || *status == u"done") return l10n::tr(u"Завершен", u"Tugallangan");
    if (*status == u"failed") return l10n::tr(u"Неуспешно", u"Muvaffaqiyatsiz");
    if (*status == u"cancelled") return l10n::tr(u"Отменен", u"Bekor qilingan");
    if (*status == u"processing") return l10n::tr(u"В процессе", u"Jarayonda");
    // A status not known here is shown as it came, so a new one stays visible, if untranslated.
    return *status;
}

// An absent status and those not named here, such as pending, scheduled and cancelled, are muted.
// A status added to batchStatusLabel needs a case here only if it should stand out.
QColor batchStatusColor(const std::optional<QString>& status) {
    if (status) {
        if (*status == u"completed" || *status == u"done") return mailingGreen();
        if (*status == u"failed") return AppColors::errorColor();
        if (*status == u"processing") return AppColors::primaryColor();
    }
    return mutedColor();
}

// ---- StatusPill

StatusPill::StatusPill(QString label, QColor color, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), color_(color) {
    // With a fixed policy the layout gives the pill exactly its size hint, so a new label has to
    // announce the changed hint, as setStatus does with updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(theme::uiFont(12, QFont::DemiBold));
}

void StatusPill::setStatus(QString label, QColor color) {
    label_ = std::move(label);
    color_ = color;
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const {
    // The same 20 and 8 px as paintMailingPill, so that a pill widget and a pill painted in a
    // table row look alike.
    return {fontMetrics().horizontalAdvance(label_) + 20, fontMetrics().height() + 8};
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color_, 0.12));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(color_);
    // Room for the label is 8 px more than it needs at the hinted size, so it is elided only when
    // the pill is squeezed below that.
    p.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(label_, Qt::ElideRight, width() - 12));
}

// ---- StatTile

StatTile::StatTile(QString value, QString label, QColor color, std::optional<char16_t> icon, QWidget* parent)
    : QFrame(parent), color_(color), icon_(icon) {
    setObjectName(u"statTile"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    if (icon_) {
        auto* glyph = new IconWidget(
            *icon_, 20, [this] { return color_; }, this);
        // The 40 px square is larger than the 20 px glyph to make room for the tinted circle,
        // which paintEvent draws behind it.
        glyph->setFixedSize(40, 40);
        glyph->setObjectName(u"statTileIcon"_s);
        row->addWidget(glyph);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    value_ = mwLabel(this, 22, QFont::Bold);
    value_->setObjectName(u"statTileValue"_s);
    mwSetTextColor(value_, color_);
    // One line, cut with an ellipsis: as narrow as the row leaves it.
    label_ = elidedLabel({}, this);
    label_->setObjectName(u"statTileLabel"_s);
    label_->setFont(theme::uiFont(12));
    mwMute(label_);
    column->addWidget(value_);
    column->addWidget(label_);
    row->addLayout(column, 1);
    setValue(value);
    setLabel(label);
}

void StatTile::setValue(const QString& value) { value_->setText(value); }
void StatTile::setLabel(const QString& label) { label_->setText(label); }
QString StatTile::value() const { return value_->text(); }
QString StatTile::label() const { return label_->text(); }

void StatTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::colors().outline, 1));
    p.setBrush(AppTheme::colors().surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The glyph is looked up by its object name, so renaming it in the constructor would lose the
    // circle. A tile without an icon has no such child and draws none. Its geometry is already in
    // the tile's coordinates, and the parent paints before its children, which puts the circle
    // under the glyph.
    if (auto* glyph = findChild<IconWidget*>(u"statTileIcon"_s)) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color_, 0.12));
        p.drawEllipse(QRectF(glyph->geometry()));
    }
}

// ---- StatsRow

StatsRow::StatsRow(QList<StatTile*> tiles, QWidget* parent) : QWidget(parent), tiles_(std::move(tiles)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (StatTile* tile : tiles_) {
        tile->setParent(this);
        // Ignoring the width hints while giving each tile the same stretch makes the tiles equally
        // wide, however long their values are.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(tile, 1);
    }
}

// ---- MailingPager

MailingPager::MailingPager(int page, int lastPage, std::function<void(int)> onPage, QWidget* parent)
    : PaginationBar(Paginator{page, lastPage, 20, 0}, std::move(onPage), parent) {
    setObjectName(u"mailingPager"_s);
}

// Replaces the whole paginator, with the same last two fields as in the constructor, so only the
// page and the last page change.
void MailingPager::setPage(int page, int lastPage) { setPaginator(Paginator{page, lastPage, 20, 0}); }

// ---- TableHeaderRow

TableHeaderRow::TableHeaderRow(QList<Column> columns, QWidget* parent) : QWidget(parent) {
    setObjectName(u"mailingTableHeader"_s);
    auto* row = new QHBoxLayout(this);
    // These margins, the spacing and the minimum flex of 1 are repeated in mailingTableColumns,
    // which lays out the painted rows; a change here alone would shift the titles away from their
    // cells.
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    for (const Column& c : columns) {
        QLabel* label = mwLabel(this, 12, QFont::DemiBold);
        mwMute(label);
        label->setText(c.label);
        label->setAlignment(Qt::AlignVCenter | (c.rightAligned ? Qt::AlignRight : Qt::AlignLeft));
        // Without the ignored width hint a long title would widen its column beyond its flex
        // share.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, std::max(1, c.flex));
        labels_ << label;
    }
}

// Switches the head from flex stretches to the given cells, keeping the labels and their order.
void TableHeaderRow::placeCells(TableCellsLayout::Cells cells) {
    // The margins must be read before the layout is deleted, and the old layout must be gone
    // before the new one is made, because a widget that already has a layout does not accept a
    // second.
    const QMargins padding = layout()->contentsMargins();
    delete layout();  // its items only: the heads stay
    auto* placed = new TableCellsLayout(this, std::move(cells));
    placed->setContentsMargins(padding);
    for (QLabel* label : std::as_const(labels_)) placed->addWidget(label);
}

void TableHeaderRow::setLabels(const QStringList& labels) {
    // Stops at the shorter list: three texts for four columns leave the fourth title as it was,
    // and surplus texts are ignored.
    for (qsizetype i = 0; i < std::min(labels.size(), labels_.size()); ++i) labels_[i]->setText(labels[i]);
}

// ---- EmptyText

EmptyText::EmptyText(QString text, std::optional<char16_t> icon, QWidget* parent) : QWidget(parent) {
    setObjectName(u"emptyText"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height, which keeps the icon and the
    // text centred vertically.
    column->addStretch(1);
    if (icon) {
        icon_ = new QLabel(this);
        icon_->setFont(theme::iconFont(48));
        icon_->setText(QString(QChar(*icon)));
        icon_->setAlignment(Qt::AlignCenter);
        mwMute(icon_);
        column->addWidget(icon_);
    }
    text_ = mwLabel(this, 14, QFont::Normal, true);
    text_->setObjectName(u"emptyTextLabel"_s);
    text_->setAlignment(Qt::AlignCenter);
    mwMute(text_);
    column->addWidget(text_);
    column->addStretch(1);
    setText(text);
}

void EmptyText::setText(const QString& text) { text_->setText(text); }
QString EmptyText::text() const { return text_->text(); }

// ---- ProgressLine

ProgressLine::ProgressLine(double value, QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
    setValue(value);
}

// Stores the value as given; shown() limits it for painting, so callers need not clamp.
void ProgressLine::setValue(double value) {
    value_ = value;
    update();
}

// NaN is tested first because std::clamp would hand it back unchanged, and the painted width would
// then be NaN too. Other values are limited: 1.125 shows as 1 and -0.2 as 0.
double ProgressLine::shown() const { return std::isnan(value_) ? 0.0 : std::clamp(value_, 0.0, 1.0); }

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    p.setBrush(AppTheme::colors().outline);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    const qreal filled = width() * shown();
    if (filled <= 0) return;
    p.setBrush(color_);
    // A started bar is never narrower than it is high, otherwise its round ends would collapse: 1%
    // of 200 px is 2 px, drawn as a 6 px dot. Exactly zero has already returned with the bare
    // track.
    p.drawRoundedRect(QRectF(0, 0, std::max(filled, qreal(height())), height()), radius, radius);
}

// ---- MetricChip

MetricChip::MetricChip(QString label, QString value, QColor color, QWidget* parent) : QFrame(parent), color_(color) {
    setObjectName(u"metricChip"_s);
    // The chip takes whatever width its row gives, so neither its value nor its label can widen
    // it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    value_ = mwLabel(this, 16, QFont::Bold);
    value_->setText(value);
    mwSetTextColor(value_, color_);
    label_ = elidedLabel({}, this);
    label_->setFont(theme::uiFont(12));
    label_->setText(label);
    mwMute(label_);
    column->addWidget(value_);
    column->addWidget(label_);
}

QString MetricChip::label() const { return label_->text(); }
QString MetricChip::value() const { return value_->text(); }

void MetricChip::paintEvent(QPaintEvent*) { mwTintedBox(this, color_, 0.08, 10, false); }

// ---- TimelineCard

TimelineCard::TimelineCard(std::optional<QDateTime> scheduledAt, std::optional<QDateTime> startedAt,
                           std::optional<QDateTime> completedAt, std::optional<QDateTime> createdAt, QWidget* parent)
    : QFrame(parent), times_{scheduledAt, startedAt, completedAt, createdAt} {
    setObjectName(u"timelineCard"_s);
    setProperty("role", u"outlinedBox"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    title_ = mwLabel(this, 14, QFont::DemiBold);
    column->addWidget(title_);
    flow_ = new QWidget(this);
    new FlowLayout(flow_, 12, 8);
    flow_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(flow_);
    // The title and the entries are filled in by rebuild() alone, so a language change goes
    // through the same path as construction.
    rebuild();
}

// The labels pair with times_ by index, so their order must match the constructor's initializer:
// scheduled, started, completed, created. A time that is not set is left out.
QList<std::pair<QString, QString>> TimelineCard::entries() const {
    const QString labels[4] = {l10n::tr(u"Запланировано", u"Rejalashtirilgan"), l10n::tr(u"Начато", u"Boshlandi"),
                               l10n::tr(u"Завершено", u"Tugadi"), l10n::tr(u"Создано", u"Yaratildi")};
    QList<std::pair<QString, QString>> out;
    for (int i = 0; i < 4; ++i)
        if (times_[i]) out.append({labels[i], format::formatDateTime(*times_[i])});
    return out;
}

void TimelineCard::rebuild() {
    title_->setText(l10n::tr(u"Хронология", u"Vaqt jadvali"));
    QLayout* flow = flow_->layout();
    // takeAt() hands the item over to the caller and does not delete its widget, so both are
    // deleted here; otherwise the old entries would stay on the card as unmanaged children.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto shown = entries();
    for (const auto& [label, time] : shown) {
        auto* entry = new QWidget(flow_);
        // Entries of one width line up in columns when the flow wraps them onto several lines.
        entry->setFixedWidth(150);
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        QLabel* l = mwLabel(entry, 12, QFont::Normal);
        mwMute(l);
        l->setText(label);
        QLabel* t = mwLabel(entry, 13, QFont::Medium);
        t->setText(time);
        column->addWidget(l);
        column->addWidget(t);
        flow->addWidget(entry);
    }
    // Nothing to tell: no card at all.
    setVisible(!shown.isEmpty());
}

void TimelineCard::changeEvent(QEvent* event) {
    // The labels hold text that was translated when they were built, so they have to be made again
    // in the new language.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QFrame::changeEvent(event);
}

// ---- MailingBanner

MailingBanner::MailingBanner(QColor color, char16_t icon, QString text, QWidget* parent)
    : QFrame(parent), color_(color) {
    setObjectName(u"mailingBanner"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    // The space below it is its own.
    outer->setContentsMargins(0, 0, 0, 12);
    auto* box = new QWidget(this);
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    icon_ = new QLabel(box);
    icon_->setFont(theme::iconFont(20));
    icon_->setText(QString(QChar(icon)));
    mwSetTextColor(icon_, color_);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    row->addWidget(icon_, 0, Qt::AlignTop);
    text_ = wrappedTextLabel({}, box);
    text_->setObjectName(u"mailingBannerText"_s);
    text_->setFont(theme::uiFont(13, QFont::Medium));
    mwSetTextColor(text_, color_);
    row->addWidget(text_, 1);
    setText(text);
}

void MailingBanner::setText(const QString& text) { text_->setText(text); }
QString MailingBanner::text() const { return text_->text(); }

void MailingBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom inset is the outer layout's 12 px margin plus the half pixel for the pen; if that
    // margin changes, this number must follow, or the frame no longer fits the box.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -12.5);
    p.setPen(QPen(color_, 1));
    p.setBrush(withAlpha(color_, 0.08));
    p.drawRoundedRect(r, 10, 10);
}

// ---- ScheduleField

ScheduleField::ScheduleField(std::optional<QDateTime> scheduledAt, std::function<void()> onTap,
                             std::function<void()> onClear, QString placeholder, QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap)), onClear_(std::move(onClear)), placeholder_(std::move(placeholder)) {
    setObjectName(u"scheduleField"_s);
    setProperty("role", u"outlinedBox"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(8);
    auto* clock = new IconWidget(
        icons::schedule, 18, [] { return mutedColor(); }, this);
    row->addWidget(clock);
    text_ = plainLabel({}, this);
    text_->setObjectName(u"scheduleText"_s);
    text_->setFont(theme::uiFont(13));
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // In a narrow column the planned time goes to a second line rather than being cut off.
    text_->setWordWrap(true);
    mwMute(text_);
    row->addWidget(text_, 1);
    // The clear button's place stays taken while there is nothing to clear: the field keeps its height.
    clearSlot_ = new QWidget(this);
    clearSlot_->setFixedSize(32, 32);
    auto* slot = new QHBoxLayout(clearSlot_);
    slot->setContentsMargins(0, 0, 0, 0);
    clear_ = new QToolButton(clearSlot_);
    clear_->setObjectName(u"scheduleClear"_s);
    clear_->setFont(theme::iconFont(18));
    clear_->setText(QString(QChar(icons::close)));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::PointingHandCursor);
    slot->addWidget(clear_);
    row->addWidget(clearSlot_);
    // The click only reports the wish to clear. The field keeps its time until the owner calls
    // setScheduledAt() with an empty value, and the same goes for a new time after a tap.
    connect(clear_, &QToolButton::clicked, this, [this] {
        if (onClear_) onClear_();
    });
    // Assigned last because refresh() writes to the text label and the clear button, which must
    // exist by then.
    scheduledAt_ = std::move(scheduledAt);
    refresh();
}

void ScheduleField::setScheduledAt(std::optional<QDateTime> scheduledAt) {
    scheduledAt_ = std::move(scheduledAt);
    refresh();
}

void ScheduleField::setPlaceholder(const QString& placeholder) {
    placeholder_ = placeholder;
    refresh();
}

QString ScheduleField::shownText() const { return text_->text(); }

// The one place that derives the text and the clear button from the stored state; each setter
// changes its field and then calls it.
void ScheduleField::refresh() {
    text_->setText(scheduledAt_ ? l10n::tr(u"Запланировано", u"Rejalashtirilgan") + u": "_s +
                                      format::formatDateTime(*scheduledAt_)
                                : placeholder_);
    // Hides the button and not its slot, which is what keeps the place taken.
    clear_->setVisible(scheduledAt_.has_value());
}

void ScheduleField::mouseReleaseEvent(QMouseEvent* event) {
    // Counts as a tap only when the left button is released inside the field, so a press can be
    // abandoned by dragging out.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QFrame::mouseReleaseEvent(event);
}

void ScheduleField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (onTap_) onTap_();
        // Returning without the base class leaves the key event accepted, so a parent does not
        // react to the same key press.
        return;
    }
    QFrame::keyPressEvent(event);
}

void ScheduleField::changeEvent(QEvent* event) {
    // Translates the prefix before a planned time again. The placeholder is a finished string from
    // outside, so after a language change the owner has to pass a new one through
    // setPlaceholder().
    if (event->type() == QEvent::LanguageChange) refresh();
    QFrame::changeEvent(event);
}

}  // namespace mailings
