/*
 * Offers fixed periods and a date range in a menu and shows the current period on its button. A
 * choice does not change the button itself: it is reported through changed_, and the label moves
 * when the owner calls setPeriod(). A period without an end is a single day. The current day is
 * read from the container's clock, and both the preset dates and the label's wording are worked
 * out from it.
 */
#include "features/statistics/presentation/stats_period_button.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/statistics/statistics_texts.h"
#include "shared/format/calendar_days.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// Noon keeps clear of midnight, which a clock change can skip in some time zones.
QString periodDay(QDate day) { return format::formatDate(QDateTime(day, QTime(12, 0))); }

}  // namespace

// Weeks start on Monday. For Friday 15 March 2024, dayOfWeek() is 5, so the week starts 4 days
// back, on 11 March, and the month on 1 March; both end today. The range entry has no dates of its
// own and falls through to today alone.
StatsPeriod statsPeriodOf(StatsPeriodEntry entry, QDate today) {
    switch (entry) {
    case StatsPeriodEntry::today: return {today, std::nullopt};
    case StatsPeriodEntry::yesterday: return {today.addDays(-1), std::nullopt};
    case StatsPeriodEntry::thisWeek: return {today.addDays(-(today.dayOfWeek() - 1)), today};
    case StatsPeriodEntry::thisMonth: return {QDate(today.year(), today.month(), 1), today};
    case StatsPeriodEntry::range: break;
    }
    return {today, std::nullopt};
}

// Goes by the dates, not by the menu entry used: a range picked by hand from Monday to today also
// reads as this week. A span that ends on any other day is written out as two dates.
QString statsPeriodLabel(const StatsPeriod& period, QDate today) {
    if (!period.end) {
        if (period.start == today) return l10n::tr(u"Сегодня", u"Bugun");
        if (period.start == today.addDays(-1)) return l10n::tr(u"Вчера", u"Kecha");
        return periodDay(period.start);
    }
    if (*period.end == today) {
        // A Monday that is also the first of the month is the week.
        if (period.start == statsPeriodOf(StatsPeriodEntry::thisWeek, today).start) return StatsStrings::thisWeek();
        if (period.start == statsPeriodOf(StatsPeriodEntry::thisMonth, today).start) return StatsStrings::thisMonth();
    }
    return periodDay(period.start) + u" – "_s + periodDay(*period.end);
}

StatsPeriodButton::StatsPeriodButton(ProviderContainer& container, Changed changed, QWidget* parent)
    : QWidget(parent), container_(container), changed_(std::move(changed)) {
    setObjectName(u"statsPeriodButton"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = new AppButton(AppButton::Variant::Outlined, this);
    button_->setObjectName(u"statsPeriod"_s);
    row->addWidget(button_);
    menu_ = new QMenu(this);
    menu_->setObjectName(u"statsPeriodMenu"_s);
    // The order has to match StatsPeriodEntry, since the loop casts the index to it, and
    // retranslate(), which sets the texts by the same index.
    const char16_t* names[] = {u"periodToday", u"periodYesterday", u"periodWeek", u"periodMonth", u"periodRange"};
    for (int i = 0; i < 5; ++i) {
        entries_[i] = menu_->addAction(QString());
        entries_[i]->setObjectName(QString::fromUtf16(names[i]));
        const auto entry = StatsPeriodEntry(i);
        connect(entries_[i], &QAction::triggered, this, [this, entry] { choose(entry); });
    }
    // A press while the menu is open closes it: that press is not replayed to open it again.
    button_->setAttribute(Qt::WA_NoMouseReplay);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (menu_->isVisible()) {
            menu_->close();
            return;
        }
        menu_->popup(button_->mapToGlobal(QPoint(0, button_->height())));
    });
    // The label is made from period_, so it is set before the first retranslate().
    period_ = {today(), std::nullopt};
    retranslate();
}

QDate StatsPeriodButton::today() const { return format::localDay(container_.read(clockProvider).nowMs()); }

// Does not call changed_, so an owner may call this from its own handler without starting a loop.
void StatsPeriodButton::setPeriod(QDate start, std::optional<QDate> end) {
    period_ = {start, end};
    render();
}

QString StatsPeriodButton::label() const { return statsPeriodLabel(period_, today()); }

// The range entry waits for the picker and reports from pickRange(), the others report at once.
// While a picker is open, a second one is not started.
void StatsPeriodButton::choose(StatsPeriodEntry entry) {
    if (entry == StatsPeriodEntry::range) {
        if (!picking_) spawn(pickRange(this), this);
        return;
    }
    const StatsPeriod period = statsPeriodOf(entry, today());
    if (changed_) changed_(period.start, period.end);
}

// Static with a QPointer, as the button may be gone by the time the picker closes. The picker is
// limited to 1 January 2020 up to today, and a single day is handed to it as a range that starts
// and ends on that day.
QCoro::Task<void> StatsPeriodButton::pickRange(QPointer<StatsPeriodButton> self) {
    const QDate today = self->today();
    const StatsPeriod current = self->period_;
    self->picking_ = true;
    auto picking = pickDateRange(self, QDate(2020, 1, 1), today, today,
                                 PickedDays{current.start, current.end.value_or(current.start)});
    const std::optional<PickedDays> picked = co_await std::move(picking);
    if (!self) co_return;
    // Cleared before the result is looked at, so a cancelled picker can be opened again.
    self->picking_ = false;
    if (!picked || !self->changed_) co_return;
    // One day is no range.
    self->changed_(picked->first, picked->last == picked->first ? std::nullopt : std::optional<QDate>(picked->last));
}

void StatsPeriodButton::render() { button_->setText(label()); }

void StatsPeriodButton::retranslate() {
    entries_[0]->setText(l10n::tr(u"Сегодня", u"Bugun"));
    entries_[1]->setText(l10n::tr(u"Вчера", u"Kecha"));
    entries_[2]->setText(StatsStrings::thisWeek());
    entries_[3]->setText(StatsStrings::thisMonth());
    entries_[4]->setText(l10n::tr(u"Диапазон дат", u"Sana oralig'i"));
    // The icon is drawn in the theme's colour, which is why a palette or style change runs this
    // method too, not just a new language.
    button_->setIcon(glyphIcon(icons::calendar, AppTheme::colors().primary, 18));
    render();
}

void StatsPeriodButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) retranslate();
}

}  // namespace stats
