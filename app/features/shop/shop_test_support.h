#pragma once
// The rig of the shop tests: the fake service with a scripted shop list that a POST of a new
// shop adds to (or refuses, when the test says so), and a run of the program signed in over it.
#include "core/shop/shop_test_support.h"
#include "features/shop/shop_controller.h"

#include <memory>
#include <vector>

#include "shared/models/json_io.h"

namespace shopfeaturetest {

using testkit::Reply;

inline const QString listRoute = QStringLiteral("api/mobile/shops/user-shops");
inline const QString createRoute = QStringLiteral("api/mobile/shops");
inline const QString infoRoute = QStringLiteral("api/mobile/shops/{shop}");
inline const QString currenciesRoute = QStringLiteral("api/mobile/currencies");

inline Json shopJson(qint64 id, const char* name, const char* role = "OWNER", const char* address = "Toshkent") {
    return Json{{"id", id},
                {"name", name},
                {"address", address},
                {"image", nullptr},
                {"currency", {{"id", 1}, {"name", "O'zbek so'mi"}, {"code", "UZS"}}},
                {"user_type", role}};
}

struct ScriptedShops {
    std::vector<Json> shops;
    qint64 nextId = 50;
    // When set, a POST is answered with it and nothing is added.
    std::optional<Reply> refusal;
};

struct Rig : shoptest::Rig {
    explicit Rig(std::vector<Json> shops = {shopJson(3, "Bir"), shopJson(4, "Ikki", "SELLER")}, bool autoStart = true)
        : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}),
          state(std::make_shared<ScriptedShops>()) {
        state->shops = std::move(shops);
        if (autoStart) begin();
    }

    void begin() {
        start();
        signIn(1);
        script();
    }

    void script() {
        auto s = state;
        service.handle("GET", infoRoute, [](const testkit::Request& r) {
            return Reply::json(
                200, Json{{"data", {{"id", r.params.value(QStringLiteral("shop")).toInt()}}}, {"user_type", "OWNER"}});
        });
        // After the information's route, which would answer the list's path too.
        service.handle("GET", listRoute, [s](const testkit::Request&) {
            Json list = Json::array();
            for (const Json& shop : s->shops) list.push_back(shop);
            return Reply::json(200, Json{{"data", list}});
        });
        service.handle("POST", createRoute, [s](const testkit::Request& r) {
            if (s->refusal) return *s->refusal;
            const Json body = r.json();
            Json shop =
                shopJson(s->nextId++, body.value("name", "").c_str(), "OWNER", body.value("address", "").c_str());
            s->shops.push_back(shop);
            return Reply::json(201, Json{{"data", shop}});
        });
        service.reply("GET", currenciesRoute,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 2}, {"name", "AQSH dollari"}, {"code", "USD"}},
                                              {{"id", 1}, {"name", "O'zbek so'mi"}, {"code", "UZS"}}}}}));
    }

    std::string lastCreateBody() const {
        const auto r = service.lastRequest("POST", createRoute);
        return r ? r->json().dump() : std::string();
    }
    std::optional<qint64> selectedId() { return selectedShopId(container().read(selectedShopProvider)); }

    std::shared_ptr<ScriptedShops> state;
};

}  // namespace shopfeaturetest
