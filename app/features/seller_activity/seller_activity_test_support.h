#pragma once
// The rig of the seller-activity tests: the fake service (scripted, or with the demo data) and
// a run of the program signed in over it, with shop 3 selected as its owner or a seller.
#include "core/shop/shop_test_support.h"
#include "features/seller_activity/seller_activity_controller.h"

#include "shared/models/json_io.h"

namespace seller_activitytest {

using testkit::Reply;

inline const QString groupRoute = QStringLiteral("api/mobile/shops/{shop}/seller-activity/telegram-group");
inline const QString linkCodeRoute = QStringLiteral("api/mobile/shops/{shop}/seller-activity/telegram-group/link-code");
inline const QString settingsRoute = QStringLiteral("api/mobile/user-settings");
inline const QString pushRoute = QStringLiteral("api/mobile/user-settings/seller-activity-push");

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false, bool start = true)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = start}) {}

    seller_activity::SellerActivityRepository& repo() {
        return container().read(seller_activity::sellerActivityRepositoryProvider);
    }

    // A shop given by id, where the user's role is the one given, selected.
    void selectShop3(const char* role = "OWNER", qint64 shopId = 3) {
        Json shops = Json::array();
        for (qint64 id : {qint64(3), qint64(4)})
            shops.push_back(Json{{"id", id}, {"name", id == 3 ? "Bir" : "Ikki"}, {"user_type", role}});
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                      Reply::json(200, Json{{"data", {{"id", shopId}, {"user_type", role}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"), Reply::json(200, Json{{"data", shops}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}/permissions"),
                      Reply::json(200, Json{{"data", {{"permissions", Json::object()}}}}));
        signIn(1, QString::fromLatin1(role));
        selectShop(shopId);
    }

    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
};

inline Json dataOf(Json data) { return Json{{"data", std::move(data)}}; }

}  // namespace seller_activitytest
