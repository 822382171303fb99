#pragma once
// The rig of the chart page's tests: shop 3 selected by its owner, or by a seller with the
// rights given, the chart answered as the test says, and a window whose in-window layer runs on
// the test container's clock.
#include "features/statistics/presentation/transaction_chart_page.h"
#include "features/statistics/statistics_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace statspagetest {

using namespace Qt::StringLiterals;
using statstest::Reply;

// n points of one shape, debts and repayments growing.
inline Json chartPoints(int n, const char* currency = "UZS") {
    Json points = Json::array();
    for (int i = 0; i < n; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(i);
        points.push_back(Json{{"date", day.toString(u"dd-MM"_s).toStdString()},
                              {"debt", 100000.0 * ((i * 7) % 11 + 1)},
                              {"payment", 80000.0 * ((i * 5) % 9 + 1)}});
    }
    return Json{{"charts", points}, {"currency", currency}};
}

struct NavigatorHolder {
    testkit::RecordingNavigator nav;
};

struct PageRig : NavigatorHolder, statstest::Rig {
    // userType "OWNER" is the owner; any other is a seller with these rights.
    explicit PageRig(QString userType = u"OWNER"_s, Json rights = Json::object(), QDate today = QDate(2024, 3, 15)) {
        widgettest::prepareApplication();
        container().addOverride(navigatorProvider.overrideWithInstance(nav));
        setToday(today, QTime(12, 0));
        const std::string type = userType.toStdString();
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"user_type", type}, {"data", {{"id", 3}, {"currency_id", 1}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", type}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", rights}}}}));
        service.reply("GET", u"api/mobile/currencies"_s,
                      Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
        answer(chartPoints(3));
        signIn(1, userType);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(3);
    }
    ~PageRig() { window.reset(); }

    void answer(Json body, int status = 200) {
        service.reply("GET", statstest::chartRoute, Reply::json(status, std::move(body)));
    }
    stats::TransactionChartPage* open() {
        page = new stats::TransactionChartPage(container(), window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    int chartRequests() const { return service.count("GET", statstest::chartRoute); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    stats::TransactionChartPage* page = nullptr;
};

}  // namespace statspagetest
