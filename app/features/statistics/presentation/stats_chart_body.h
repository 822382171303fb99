#pragma once
// What the chart card holds: the chart while points are held (a thin bar over it while it
// reloads), a spinner on the first load, the failure with a retry when nothing is held, else the
// empty text. Nothing is asked before the page turns it on.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class ProgressLine;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class Spinner;

namespace stats {

class StatsChart;
class StatsErrorView;

class StatsChartBody : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Error, Empty, Chart };

    explicit StatsChartBody(ProviderContainer& container, QWidget* parent = nullptr);

    // Starts watching the chart's loader.
    void activate();
    void setLines(bool lines);
    bool lines() const { return lines_; }

    State state() const;
    StatsChart* chart() const { return chart_; }
    StatsErrorView* errorView() const { return error_; }
    QLabel* emptyLabel() const { return empty_; }
    ProgressLine* reloadBar() const { return reload_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    bool lines_ = false;
    bool active_ = false;
    QStackedWidget* stack_ = nullptr;
    QWidget* loading_ = nullptr;
    StatsErrorView* error_ = nullptr;
    QLabel* empty_ = nullptr;
    StatsChart* chart_ = nullptr;
    ProgressLine* reload_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats
