/*
 * Builds the two surroundings in which the statistics page is tested. StatsRig answers from
 * scripted replies that a test can replace before it opens the page, while DemoPageRig signs in to
 * the demo service and selects a shop there. Both keep plain pointers to widgets that the window
 * owns, so the pointers are good only as long as those widgets live.
 */
#pragma once
// The rig of the statistics page's tests: the lists' rig with every statistics endpoint
// answered, and the page or one tab of it mounted in the window.
#include "core/time/clock.h"
#include "devserver/demo/world.h"
#include "features/statistics/presentation/statistics_page.h"
#include "features/statistics/presentation/stats_lists_test_support.h"
#include "shared/format/calendar_days.h"

namespace statspagetest {

struct StatsRig : statslisttest::ListsRig {
    explicit StatsRig(QString userType = u"OWNER"_s, Json rights = Json::object())
        : ListsRig(std::move(userType), std::move(rights)) {
        // Plain answers for the endpoints, so a test scripts only those it is about.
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

// The demo service's shop, signed in as the demo account, on the machine's calendar.
struct DemoPageRig : statspagetest::NavigatorHolder, statstest::Rig {
    // NavigatorHolder is the first base, so nav exists by the time it is handed to Rig.
    explicit DemoPageRig(qint64 shop, qint64 user = devserver::demoUserId)
        : Rig(true, {navigatorProvider.overrideWithInstance(nav)}) {
        widgettest::prepareApplication();
        signIn(user, user == devserver::demoUserId ? u"OWNER"_s : u"SELLER"_s);
        setToday(format::localDay(Clock::system().nowMs()));
        window = std::make_unique<QWidget>();
        window->setFixedSize(1280, 860);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(shop);
    }
    // Takes the page and the overlay host down while the bases they work with still stand.
    ~DemoPageRig() { window.reset(); }
    stats::StatisticsPage* openPage() {
        statsPage = new stats::StatisticsPage(container(), window.get());
        window->layout()->addWidget(statsPage);
        statsPage->show();
        settle();
        return statsPage;
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    // Advancing by 0 passes no time; the second settle finishes what it set off.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    stats::StatisticsPage* statsPage = nullptr;
};

}  // namespace statspagetest
