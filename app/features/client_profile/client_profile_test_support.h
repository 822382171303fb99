#pragma once
// The rig of the client profile tests: a signed-in run of the program over the fake service
// whose selected shop is shop 5 (main currency 1), or that has no shop at all. Each test
// scripts the routes it needs.
#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "features/client_profile/client_profile_controller.h"

#include "shared/models/json_io.h"

namespace profiletest {

inline constexpr qint64 shopId = 5;
inline constexpr qint64 clientId = 7;

inline QString clientPath(qint64 client = clientId, qint64 shop = shopId) {
    return QStringLiteral("api/mobile/clients/%1/%2").arg(shop).arg(client);
}

struct Rig : shoptest::Rig {
    explicit Rig(bool withShop = true) {
        signIn();
        Json shops = Json::array();
        if (withShop)
            shops.push_back(Json{{"id", shopId}, {"name", "Do'kon"}, {"currency", {{"id", 1}, {"code", "UZS"}}}});
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      testkit::Reply::json(200, Json{{"data", shops}}));
        shopInfo(1, {1});
        catalogue({1, 2, 3, 5});
    }

    // The selected shop's settings: its main currency and the currencies it has enabled.
    void shopInfo(qint64 mainCurrency, const QList<qint64>& enabled) {
        Json ids = Json::array();
        for (qint64 id : enabled) ids.push_back(id);
        const Json data{{"id", shopId}, {"currency_id", mainCurrency}, {"enabled_currency_ids", ids}};
        service.reply("GET", QStringLiteral("api/mobile/shops/%1").arg(shopId),
                      testkit::Reply::json(200, Json{{"data", data}, {"user_type", "OWNER"}}));
    }

    // The service's currency catalogue, in this order.
    void catalogue(const QList<qint64>& ids, qint64 delayMs = 0) {
        Json list = Json::array();
        for (qint64 id : ids) list.push_back(Json{{"id", id}, {"code", "C" + std::to_string(id)}});
        service.reply("GET", QStringLiteral("api/mobile/currencies"),
                      testkit::Reply::json(200, Json{{"data", list}}).after(delayMs));
    }

    ClientProfileRepository& repository() { return container().read(clientProfileRepositoryProvider); }

    // Loads the shops, so that the selected shop (or none) is in force.
    void selectShop() {
        tc->waitForSettled(userShopsProvider);
        (void)container().read(selectedShopProvider);
        tc->settle();
    }

    template <class T>
    ApiResult<T> call(QCoro::Task<ApiResult<T>> task) {
        return *run(std::move(task));
    }

    void answer(QByteArray method, const QString& path, const Json& body) {
        service.reply(std::move(method), path, testkit::Reply::json(200, body));
    }

    // The body of the last request to the route, or null.
    Json lastBody(QByteArrayView method, const QString& path) {
        const std::optional<testkit::Request> request = service.lastRequest(method, path);
        return request ? request->json() : Json();
    }
};

}  // namespace profiletest
