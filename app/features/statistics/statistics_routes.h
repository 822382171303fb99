#pragma once
// Where the statistics pages are, and the routes that build them.
#include <QtCore/QList>
#include <QtCore/QString>

struct RouteDef;

namespace stats {

struct StatisticsPaths {
    static constexpr auto statistics = u"/statistics";
    static constexpr auto transactions = u"/statistics/transactions";
};

// The statistics page and the chart page under it.
QList<RouteDef> statisticsRoutes();

}  // namespace stats
