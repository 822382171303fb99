/*
 * Builds one checkable chip for each period and reports a choice through the callback. A tap never
 * changes the shown period by itself: that happens only in setPeriod, so the owner has to call it
 * for the choice to appear. The custom chip first waits for the range picker in a coroutine.
 * Checks, labels and the icon are all redrawn from the stored period and range.
 */
#include "features/transactions_feed/presentation/feed_period_selector.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/transactions_feed/presentation/feed_period_choice.h"
#include "features/transactions_feed/transactions_feed_texts.h"
#include "shared/format/calendar_days.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>

using namespace Qt::StringLiterals;

namespace feed {

namespace {
constexpr char16_t feedDateRangeGlyph = 0xe916;  // date_range
}

FeedPeriodSelector::FeedPeriodSelector(ProviderContainer& container, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), container_(container), onChanged_(std::move(onChanged)) {
    setObjectName(u"feedPeriodSelector"_s);
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (FeedPeriod period : allFeedPeriods) {
        auto* chip = new AppButton(AppButton::Variant::Chip, this);
        chip->setObjectName(u"feedPeriod-"_s + feedPeriodName(period));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, period] { tap(period); });
        // The enum value is the array index, so a new period also needs room in chips_.
        chips_[int(period)] = chip;
        flow->addWidget(chip);
    }
    render();
}

void FeedPeriodSelector::setPeriod(FeedPeriod period, const std::optional<FeedDateRange>& range) {
    period_ = period;
    range_ = range;
    render();
}

void FeedPeriodSelector::tap(FeedPeriod period) {
    if (period == FeedPeriod::custom) {
        spawn(pickRange(this), this);
    } else if (period != period_ && onChanged_) {
        // A fixed period carries no range, and a tap on the one already shown is not reported.
        onChanged_(period, std::nullopt);
    }
    // A click toggles a checkable chip: the state's period decides what is checked.
    render();
}

// Static, with a guarded pointer held by value, because the selector can be destroyed while the
// picker is open.
QCoro::Task<void> FeedPeriodSelector::pickRange(QPointer<FeedPeriodSelector> self) {
    const QDate today = format::localDay(self->container_.read(clockProvider).nowMs());
    const FeedDateRange bounds = customPickerBounds(today);
    std::optional<PickedDays> preselected;
    if (const auto shown = customPickerPreselection(self->range_, today))
        preselected = PickedDays{shown->start, shown->end};
    auto picking =
        pickDateRange(self, bounds.start, bounds.end, today, preselected, FeedStrings::period(FeedPeriod::custom));
    const std::optional<PickedDays> picked = co_await std::move(picking);
    // Test self before touching a member after the wait; a picker closed without days changes
    // nothing.
    if (!self || !picked) co_return;
    if (self->onChanged_) self->onChanged_(FeedPeriod::custom, pickedFeedRange(picked->first, picked->last));
}

void FeedPeriodSelector::render() {
    for (FeedPeriod period : allFeedPeriods) {
        AppButton* chip = chips_[int(period)];
        chip->setChecked(period == period_);
        // Only the current period's chip gets the range, so the custom chip returns to its own
        // label once another period is set.
        chip->setText(feedPeriodChipLabel(period, period == period_ ? range_ : std::nullopt));
    }
    // The glyph is made in the current theme's colour, so it has to be rebuilt when the palette
    // changes.
    chips_[int(FeedPeriod::custom)]->setIcon(glyphIcon(feedDateRangeGlyph, AppTheme::colors().onSurface, 18));
}

void FeedPeriodSelector::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) render();
}

}  // namespace feed
