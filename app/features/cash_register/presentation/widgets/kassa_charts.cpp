/*
 * Fetches the charts module's KassaCharts once and keeps the pointer for later calls.
 */
#include "features/cash_register/presentation/widgets/kassa_charts.h"

#include "core/modules/module_loader.h"

KassaCharts& kassaCharts() {
    static KassaCharts* charts = moduleInterface<KassaCharts>("charts", "bexlora_kassa_charts");
    return *charts;
}
