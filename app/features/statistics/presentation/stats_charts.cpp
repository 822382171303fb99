/*
 * Looks up the charts module's exported interface once and keeps that pointer for later calls.
 */
#include "features/statistics/presentation/stats_charts.h"

#include "core/modules/module_loader.h"

namespace stats {

StatsCharts& statsCharts() {
    static StatsCharts* charts = moduleInterface<StatsCharts>("charts", "bexlora_stats_charts");
    return *charts;
}

}  // namespace stats
