// The charts module's side of the statistics' chart.
#include "core/modules/module_loader.h"
#include "features/statistics/presentation/stats_charts.h"

namespace {
class ModuleStatsCharts final : public stats::StatsCharts {
public:
    stats::StatsChart* newChart(QWidget* parent) override { return new stats::StatsChart(parent); }
    void setData(stats::StatsChart* chart, const stats::ChartStats& stats, bool lines, QDate today) override {
        chart->setData(stats, lines, today);
    }
};
}  // namespace

// The name must match the string that statsCharts() passes to moduleInterface. The object is a
// function static owned by the module, so a caller must not delete the pointer.
BEXLORA_MODULE_EXPORT stats::StatsCharts* bexlora_stats_charts() {
    static ModuleStatsCharts charts;
    return &charts;
}
