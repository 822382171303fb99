/*
 * Shows one of four pages for the chart's data: a spinner, an error with a retry, a hint that
 * there is nothing to draw, or the chart. Nothing is read from the provider until activate()
 * subscribes; from then on each notification and each change of style goes through render(), which
 * picks the page from the provider's current value. The page on top of the stack is the state
 * itself, and state() merely reads it back.
 */
#include "features/statistics/presentation/stats_chart_body.h"

#include "core/state/container.h"
#include "core/time/clock.h"
#include "features/statistics/presentation/stats_charts.h"
#include "features/statistics/presentation/stats_panels.h"
#include "features/statistics/statistics_controller.h"
#include "features/statistics/statistics_texts.h"
#include "shared/format/calendar_days.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

StatsChartBody::StatsChartBody(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"statsChartBody"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    loading_ = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    stack_->addWidget(loading_);
    // Retrying invalidates the provider; the error page does not load anything itself.
    error_ = new StatsErrorView(
        QString(), [this] { container_.invalidate(chartStatsProvider); }, false, stack_);
    stack_->addWidget(error_);
    empty_ = plainLabel(u"hint"_s, stack_, true);
    empty_->setObjectName(u"chartEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(empty_);
    chart_ = statsCharts().newChart(stack_);
    stack_->addWidget(chart_);
    column->addWidget(stack_);
    // Over the chart, along its top.
    reload_ = new ProgressLine(3, this);
    reload_->setObjectName(u"chartReloading"_s);
    reload_->hide();
    empty_->setText(StatsChartText::noChartData());
    render();
}

// Safe to call repeatedly: the flag lets one subscription through. It is set before render(),
// which would otherwise stay on the spinner.
void StatsChartBody::activate() {
    if (active_) return;
    active_ = true;
    subscriptions_ += container_.listen(chartStatsProvider, [this] { render(); });
    render();
}

void StatsChartBody::setLines(bool lines) {
    if (lines_ == lines) return;
    lines_ = lines;
    render();
}

StatsChartBody::State StatsChartBody::state() const {
    const QWidget* w = stack_->currentWidget();
    if (w == error_) return State::Error;
    if (w == empty_) return State::Empty;
    if (w == chart_) return State::Chart;
    return State::Loading;
}

// A held value wins over an error, so a failed reload leaves the chart standing. The error page
// shows only when there is no value at all, and a value that is absent inside or has no points
// leads to the hint.
void StatsChartBody::render() {
    if (!active_) {
        stack_->setCurrentWidget(loading_);
        reload_->hide();
        return;
    }
    const AsyncValue<std::optional<ChartStats>> loaded = container_.read(chartStatsProvider);
    const std::optional<ChartStats>* held = loaded.valueIf();
    // Two steps: whether the provider holds a value, and whether that value contains statistics.
    const ChartStats* stats = held && *held ? &**held : nullptr;
    if (stats && !stats->points.isEmpty()) {
        // The chart gets its data before its page comes to the front.
        statsCharts().setData(chart_, *stats, lines_, format::localDay(container_.read(clockProvider).nowMs()));
        stack_->setCurrentWidget(chart_);
    } else if (!held && loaded.hasError()) {
        error_->setError(loaded.error());
        stack_->setCurrentWidget(error_);
    } else if (!held) {
        stack_->setCurrentWidget(loading_);
    } else {
        stack_->setCurrentWidget(empty_);
    }
    // Reloading shows as a line over a chart that is already there; the other pages go without it.
    const bool reloading = stack_->currentWidget() == chart_ && loaded.isLoading();
    reload_->setVisible(reloading);
    if (reloading) {
        reload_->setGeometry(0, 0, width(), 3);
        reload_->raise();
    }
}

void StatsChartBody::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout moves the line, so its width follows the widget here.
    reload_->setGeometry(0, 0, width(), 3);
}

void StatsChartBody::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) empty_->setText(StatsChartText::noChartData());
}

}  // namespace stats
