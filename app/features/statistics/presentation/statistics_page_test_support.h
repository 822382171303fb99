#pragma once
// The rig of the statistics page's tests: the lists' rig with every statistics endpoint
// answered, and the page or one tab of it mounted in the window.
#include "features/statistics/presentation/statistics_page.h"
#include "features/statistics/presentation/stats_lists_test_support.h"

namespace statspagetest {

struct StatsRig : statslisttest::ListsRig {
    explicit StatsRig(QString userType = u"OWNER"_s, Json rights = Json::object())
        : ListsRig(std::move(userType), std::move(rights)) {
        service.reply("GET", statstest::debtsRoute, Reply::json(200, Json{{"total_amount", 0}}));
        service.reply("GET", statstest::supplierBalancesRoute, Reply::json(200, Json::object()));
        service.reply("POST", statstest::recalculateRoute, Reply::json(200, Json::object()));
    }

    stats::StatisticsPage* openPage() {
        statsPage = mount(new stats::StatisticsPage(container(), window.get()));
        return statsPage;
    }
    int requests(const QString& route, QByteArrayView method = "GET") const { return service.count(method, route); }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    stats::StatisticsPage* statsPage = nullptr;
};

}  // namespace statspagetest
