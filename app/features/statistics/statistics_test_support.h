#pragma once
// The rig of the statistics tests: the fake service (scripted, or with the demo data) and a run
// of the program signed in over it, with the requests' queries at hand.
#include "core/shop/shop_test_support.h"
#include "features/statistics/statistics_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include <ctime>

#include "shared/models/json_io.h"

namespace statstest {

using testkit::Reply;

inline const QString chartRoute = QStringLiteral("api/mobile/monitoring/{shop}/chart");
inline const QString sumRoute = QStringLiteral("api/mobile/monitoring/{shop}/get-sum-debit-and-credit");
inline const QString transactionsRoute = QStringLiteral("api/mobile/monitoring/{shop}/shop-transactions");
inline const QString balancesRoute = QStringLiteral("api/mobile/shops/{shop}/balances");
inline const QString debtorsRoute = QStringLiteral("api/mobile/shops/{shop}/shop-debtors");
inline const QString creditorsRoute = QStringLiteral("api/mobile/shops/{shop}/shop-creditors");
inline const QString summaryRoute = QStringLiteral("api/mobile/shops/{shop}/client-summary");
inline const QString debtsRoute = QStringLiteral("api/mobile/shops/{shop}/debts");
inline const QString instalmentsRoute = QStringLiteral("api/mobile/shops/{shop}/installment-clients");
inline const QString supplierBalancesRoute = QStringLiteral("api/mobile/shops/{shop}/supplier-balances");
inline const QString recalculateRoute = QStringLiteral("api/mobile/shops/{shop}/supplier-balances/recalculate");
inline const QString productStatisticsRoute = QStringLiteral("api/mobile/monitoring/{shop}/product-statistics");
inline const QString productKirimsRoute = QStringLiteral("api/mobile/monitoring/{shop}/product-statistics/kirims");
inline const QString productDailyRoute = QStringLiteral("api/mobile/monitoring/{shop}/product-statistics/daily");
inline const QString productFilterOptionsRoute =
    QStringLiteral("api/mobile/monitoring/{shop}/product-statistics/filter-options");

// The process's time zone for one test.
class Zone {
public:
    explicit Zone(const char* zone) : saved_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~Zone() {
        qputenv("TZ", saved_);
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    QByteArray saved_;
};

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false, std::vector<Override> overrides = {})
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        extraOverrides = std::move(overrides);
        start();
    }

    stats::StatisticsRepository& repo() { return container().read(stats::statisticsRepositoryProvider); }

    // The program's clock at this local day and time.
    void setToday(QDate day, QTime time = QTime(10, 0)) {
        tc->clock().setNowMs(QDateTime(day, time).toMSecsSinceEpoch());
    }

    // Shop 3 where the user is the owner (information with the given data), selected.
    void selectOwnedShop(Json info = Json::object(), Json shopCurrency = nullptr) {
        info["id"] = 3;
        info["user_type"] = "OWNER";
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"), Reply::json(200, Json{{"data", info}}));
        Json shop{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}};
        if (!shopCurrency.is_null()) shop["currency"] = shopCurrency;
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data", {shop, {{"id", 4}, {"name", "Ikki"}, {"user_type", "OWNER"}}}}}));
        signIn();
        selectShop(3);
    }

    // Every statistics endpoint answers an empty object (a test scripts its own after this).
    void answerAll() {
        for (const QString& route : {chartRoute, sumRoute, transactionsRoute, balancesRoute, debtorsRoute,
                                     creditorsRoute, summaryRoute, debtsRoute, instalmentsRoute, supplierBalancesRoute})
            service.reply("GET", route, Reply::json(200, Json::object()));
        service.reply("POST", recalculateRoute, Reply::json(200, Json::object()));
    }

    // The query of the last request of a route as "key=value", in the order sent.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    QString pathOf(QByteArrayView method, const QString& pattern) const {
        const auto r = service.lastRequest(method, pattern);
        return r ? r->path : QString();
    }
};

}  // namespace statstest
