#pragma once
// The statistics' chart draws with Qt Charts, which comes with the charts module: it is opened
// when the first chart is made rather than with the program. The chart card makes and fills its
// chart through these calls; the chart's own functions live in the module.
#include "features/statistics/presentation/stats_chart.h"

namespace stats {

class StatsCharts {
public:
    virtual ~StatsCharts() = default;
    virtual StatsChart* newChart(QWidget* parent) = 0;
    virtual void setData(StatsChart* chart, const ChartStats& stats, bool lines, QDate today) = 0;
};

// The module's charts; the first call opens it.
StatsCharts& statsCharts();

}  // namespace stats
