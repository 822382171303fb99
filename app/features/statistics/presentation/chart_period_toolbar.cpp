/*
 * Builds the period row and keeps it in step with the query held by chartQueryProvider. The
 * controls change that query through its notifier; the subscription then calls render(), which
 * reads it back and updates the buttons and label. Texts and icons are set apart from this in
 * retranslate(), which ends by rendering too. The range picker runs as a coroutine and may still
 * be open when the toolbar is gone.
 */
#include "features/statistics/presentation/chart_period_toolbar.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_texts.h"
#include "shared/format/calendar_days.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace stats {

ChartPeriodToolbar::ChartPeriodToolbar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"chartPeriodToolbar"_s);
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);

    auto* segments = new QWidget(this);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // The index doubles as the ChartFormat value here, in render() and in formatButton(), so the
    // order must follow the enum: year, month, week.
    const char16_t* names[] = {u"formatYear", u"formatMonth", u"formatWeek"};
    for (int i = 0; i < 3; ++i) {
        formats_[i] = new AppButton(QString(), AppButton::Variant::Chip, segments);
        formats_[i]->setObjectName(QString::fromUtf16(names[i]));
        formats_[i]->setCheckable(true);
        const auto format = ChartFormat(i);
        connect(formats_[i], &QPushButton::clicked, this, [this, format] {
            container_.notifier(chartQueryProvider).setFormat(format);
            // A click toggles a checkable button by itself, so clicking the current format would
            // uncheck it. Rendering at once restores the checks without relying on a notification
            // from an unchanged query.
            render();
        });
        segmentRow->addWidget(formats_[i]);
    }
    flow->addWidget(segments);

    previous_ = iconButton(icons::chevronLeft, u"periodPrevious"_s, this);
    connect(previous_, &QToolButton::clicked, this, [this] { container_.notifier(chartQueryProvider).shift(-1); });
    flow->addWidget(previous_);
    label_ = plainLabel(u"body"_s, this);
    label_->setObjectName(u"periodLabel"_s);
    label_->setFont(theme::uiFont(14, QFont::Medium));
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumWidth(150);
    flow->addWidget(label_);
    next_ = iconButton(icons::chevronRight, u"periodNext"_s, this);
    connect(next_, &QToolButton::clicked, this, [this] { container_.notifier(chartQueryProvider).shift(1); });
    flow->addWidget(next_);

    range_ = new AppButton(AppButton::Variant::Outlined, this);
    range_->setObjectName(u"periodRange"_s);
    connect(range_, &QPushButton::clicked, this, [this] {
        // One picker at a time: further clicks are ignored until the open one has finished.
        if (!picking_) spawn(pickRange(this), this);
    });
    flow->addWidget(range_);
    clear_ = new AppButton(AppButton::Variant::Text, this);
    clear_->setObjectName(u"periodClear"_s);
    connect(clear_, &QPushButton::clicked, this, [this] { container_.notifier(chartQueryProvider).clearRange(); });
    flow->addWidget(clear_);

    // Comes after all the widgets exist, because render() and retranslate() use their pointers
    // without checking them.
    subscriptions_ += container_.listen(chartQueryProvider, [this] { render(); });
    retranslate();
}

// Static, with the pointer taken by value: the coroutine's frame owns its copy, which turns null
// when the toolbar is destroyed. A member function would hold a plain this that could dangle after
// the wait.
QCoro::Task<void> ChartPeriodToolbar::pickRange(QPointer<ChartPeriodToolbar> self) {
    const QDate today = format::localDay(self->container_.read(clockProvider).nowMs());
    const ChartQuery query = self->container_.read(chartQueryProvider);
    std::optional<PickedDays> preselected;
    if (query.hasRange()) preselected = PickedDays{*query.start, *query.end};
    // Set before the wait, so that a click made while the picker is open finds it.
    self->picking_ = true;
    // The last day offered is 31 December of next year: for any today in 2024, that is 2025-12-31.
    // A range already set is passed along as the starting selection.
    auto picking = pickDateRange(self, firstPickable(), lastPickable(today), today, preselected);
    const std::optional<PickedDays> picked = co_await std::move(picking);
    // The toolbar may have been destroyed during the wait. From here on its members may be touched
    // only once this check has passed.
    if (!self) co_return;
    self->picking_ = false;
    // Without picked days the query stays as it was, including a range set earlier.
    if (picked) self->container_.notifier(chartQueryProvider).setRange(picked->first, picked->last);
}

// Works from the query alone, so it can be called at any time and repeatedly. setChecked() does
// not emit clicked, so updating the buttons does not change the query again.
void ChartPeriodToolbar::render() {
    const ChartQuery query = container_.read(chartQueryProvider);
    for (int i = 0; i < 3; ++i) formats_[i]->setChecked(ChartFormat(i) == query.format);
    label_->setText(periodLabel(query));
    clear_->setVisible(query.hasRange());
}

// Runs at construction and again on a change of language or theme. The icons are made anew because
// their colour is passed in when they are created.
void ChartPeriodToolbar::retranslate() {
    formats_[int(ChartFormat::year)]->setText(StatsChartText::yearFormat());
    formats_[int(ChartFormat::month)]->setText(StatsChartText::monthFormat());
    formats_[int(ChartFormat::week)]->setText(StatsChartText::weekFormat());
    previous_->setToolTip(StatsChartText::previousPeriod());
    next_->setToolTip(StatsChartText::nextPeriod());
    range_->setText(StatsChartText::dateRange());
    range_->setIcon(glyphIcon(icons::calendar, AppTheme::colors().primary, 18));
    clear_->setIcon(glyphIcon(icons::close, AppTheme::colors().primary, 18));
    clear_->setText(StatsChartText::clearRange());
    // The period label holds month names or translated text, so it must be rebuilt with the rest.
    render();
}

void ChartPeriodToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    // The icons carry the theme's colours.
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) retranslate();
}

}  // namespace stats
