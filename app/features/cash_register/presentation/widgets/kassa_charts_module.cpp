// The charts module's side of the cash register's charts.
#include "core/modules/module_loader.h"
#include "features/cash_register/presentation/widgets/kassa_charts.h"

namespace {
// Being virtual, these calls let pages make and fill charts without referring to the chart
// classes' constructors or setters themselves.
class ModuleKassaCharts final : public KassaCharts {
public:
    KassaBalanceChart* newBalanceChart(QWidget* parent) override { return new KassaBalanceChart(parent); }
    void setTimeline(KassaBalanceChart* chart, const KassaTimeline& timeline, KassaBalanceChart::Shown shown) override {
        chart->setTimeline(timeline, shown);
    }
    KassaDoughnut* newDoughnut(QWidget* parent) override { return new KassaDoughnut(parent); }
    void setChart(KassaDoughnut* doughnut, const KassaChart& chart, const QString& currency) override {
        doughnut->setChart(chart, currency);
    }
};
}  // namespace

// The name must match the string kassaCharts() looks up. The object is static and stays the
// module's own, so callers must not delete the pointer.
BEXLORA_MODULE_EXPORT KassaCharts* bexlora_kassa_charts() {
    static ModuleKassaCharts charts;
    return &charts;
}
