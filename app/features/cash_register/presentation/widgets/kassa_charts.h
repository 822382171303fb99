#pragma once
// The cash register's charts draw with Qt Charts, which comes with the charts module: it is
// opened when the first chart is made rather than with the program. Pages make and fill their
// charts through these calls; the chart classes' own functions live in the module.
#include "features/cash_register/presentation/widgets/kassa_balance_chart.h"
#include "features/cash_register/presentation/widgets/kassa_doughnut.h"

class KassaCharts {
public:
    virtual ~KassaCharts() = default;
    virtual KassaBalanceChart* newBalanceChart(QWidget* parent) = 0;
    virtual void setTimeline(KassaBalanceChart* chart, const KassaTimeline& timeline,
                             KassaBalanceChart::Shown shown) = 0;
    virtual KassaDoughnut* newDoughnut(QWidget* parent) = 0;
    virtual void setChart(KassaDoughnut* doughnut, const KassaChart& chart, const QString& currency) = 0;
};

// The module's charts; the first call opens it.
KassaCharts& kassaCharts();
