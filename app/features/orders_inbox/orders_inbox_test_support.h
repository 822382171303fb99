#pragma once
// The rig of the incoming-orders tests: the fake service (scripted, or with the demo data) and a
// run of the program signed in over it, with the shops and orders the tests script.
#include "core/shop/shop_test_support.h"
#include "features/orders_inbox/orders_inbox_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace ordersinboxtest {

using testkit::Reply;

inline const QString incomingRoute = QStringLiteral("api/mobile/shops/{shop}/user-orders/incoming");
inline const QString countRoute = QStringLiteral("api/mobile/shops/{shop}/user-orders/incoming/count");
inline const QString statusRoute = QStringLiteral("api/mobile/shops/{shop}/user-orders/{id}/status");
inline const QString sheetRoute = QStringLiteral("api/mobile/shops/{shop}/user-orders/incoming/sheet");
inline const QString settingsRoute = QStringLiteral("api/mobile/shops/{shop}/catalog-order-settings");

// A pending order from a buyer shop (or, with guest, from a guest of the catalog).
inline Json order(qint64 id, const char* status = "pending", bool guest = false) {
    Json o{{"id", id},
           {"status", status},
           {"total", 1000 * id},
           {"currency_code", "UZS"},
           {"created_at", "2025-03-07T09:30:00"},
           {"items", Json::array({Json{{"name", "Olma"}, {"quantity", 2}}})}};
    if (guest) {
        o["source"] = "guest";
        o["guest_name"] = "Mehmon " + std::to_string(id);
    } else {
        o["buyer_shop"] = Json{{"id", 90 + id}, {"name", "Do'kon " + std::to_string(id)}};
    }
    return o;
}

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false) : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false}) {}

    OrdersInboxRepository& repository() { return container().read(ordersInboxRepositoryProvider); }

    // Shops 3 and 4, where the user is owner (or a seller with the given rights); every shop
    // information answers unless info is false.
    void scriptShops(bool owner = true, Json permissions = Json::object(), bool info = true) {
        const char* role = owner ? "OWNER" : "SELLER";
        service.handle("GET", QStringLiteral("api/mobile/shops/{shop}"), [info, role](const testkit::Request& r) {
            if (!info) return Reply::json(500, Json{{"message", "Xato"}});
            return Reply::json(
                200, Json{{"data", {{"id", r.params.value(QStringLiteral("shop")).toInt()}, {"user_type", role}}}});
        });
        // After the information's route, which would answer the list's path too.
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", role}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", role}}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}/permissions"),
                      Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
        service.handle("GET", countRoute, [](const testkit::Request& r) {
            return Reply::json(200, Json{{"count", r.params.value(QStringLiteral("shop")).toInt() * 10}});
        });
    }

    // The query of the last request of a route as "key=value", in the order sent.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    // The body of the last request of a route, compact.
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
};

}  // namespace ordersinboxtest
