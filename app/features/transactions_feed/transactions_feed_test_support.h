#pragma once
// The rig of the feed tests: the fake service and a run of the program signed in over it, with
// the requests' queries at hand, and the process's time zone for one test.
#include "core/shop/shop_test_support.h"
#include "features/transactions_feed/data/transactions_feed_repository.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include <ctime>

#include "shared/models/json_io.h"

namespace feedtest {

using testkit::Reply;

inline const QString clientHistoryRoute = QStringLiteral("api/mobile/monitoring/{shop}/transactions/history");
inline const QString clientSummaryRoute = QStringLiteral("api/mobile/monitoring/{shop}/transactions/summary");
inline const QString supplierHistoryRoute =
    QStringLiteral("api/mobile/monitoring/{shop}/supplier-transactions/history");
inline const QString supplierSummaryRoute =
    QStringLiteral("api/mobile/monitoring/{shop}/supplier-transactions/summary");
inline const QString permissionsRoute = QStringLiteral("api/mobile/shops/{shop}/permissions");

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

// n history rows with ids from first.
inline Json feedRows(int n, int first = 1) {
    Json rows = Json::array();
    for (int i = 0; i < n; ++i) rows.push_back(Json{{"id", first + i}, {"amount", 1000}, {"date", "2024-03-05"}});
    return rows;
}

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        start();
    }

    feed::TransactionsFeedRepository& repo() { return container().read(feed::transactionsFeedRepositoryProvider); }

    void setToday(QDate day, QTime time = QTime(10, 0)) {
        tc->clock().setNowMs(QDateTime(day, time).toMSecsSinceEpoch());
    }

    // Shop 3 where the user has this role, selected; the account itself is typed accountType.
    void selectShopAs(const char* role, QString accountType = QStringLiteral("OWNER")) {
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", role}, {"currency_id", 1}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", role}}}}}));
        signIn(1, accountType);
        selectShop(3);
    }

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

}  // namespace feedtest
