#pragma once
// The rig of the quick transaction tests: signed in over the fake service as the owner (or a
// seller) of shop 3, whose main currency is 1 ("UZS"). Every list of the feature answers empty
// until a test scripts it.
#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "features/quick_transaction/data/quick_transaction_repository.h"

#include "shared/models/json_io.h"

Q_DECLARE_METATYPE(std::optional<double>)

namespace quicktest {

using testkit::Reply;

inline constexpr qint64 shopId = 3;
inline const QString recentPath = QStringLiteral("api/mobile/shops/3/clients/recent");
inline const QString shopClientsPath = QStringLiteral("api/mobile/shops/3/shop-clients");

inline Json list(Json rows = Json::array()) { return Json{{"data", std::move(rows)}}; }

// JSON compared as its text: QCOMPARE cannot take the JSON type itself.
inline QString jsonText(const Json& j) { return QString::fromStdString(j.dump()); }

struct Rig : shoptest::Rig {
    // permissions: a seller's rights by key; none: the owner.
    explicit Rig(std::optional<Json> permissions = std::nullopt, bool withShop = true) {
        signIn(1, permissions ? QStringLiteral("seller") : QStringLiteral("OWNER"));
        Json shops = Json::array();
        if (withShop)
            shops.push_back(Json{{"id", shopId}, {"name", "Uch"}, {"currency", {{"id", 1}, {"code", "UZS"}}}});
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"), Reply::json(200, Json{{"data", shops}}));
        const char* role = permissions ? "SELLER" : "OWNER";
        service.reply("GET", QStringLiteral("api/mobile/shops/3"),
                      Reply::json(200, Json{{"data", {{"id", shopId}, {"currency_id", 1}}}, {"user_type", role}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/3/permissions"),
                      Reply::json(200, Json{{"data", {{"permissions", permissions.value_or(Json::object())}}}}));
        service.reply("GET", QStringLiteral("api/mobile/currencies"),
                      Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
        service.reply("GET", recentPath, Reply::json(200, list()));
        service.reply("GET", shopClientsPath, Reply::json(200, list()));
    }

    QuickTransactionRepository& repository() { return container().read(quickTransactionRepositoryProvider); }

    void selectShop() {
        tc->waitForSettled(userShopsProvider);
        (void)container().read(selectedShopProvider);
        tc->settle();
    }

    // Lets every request on the wire arrive first: the fake service counts what came.
    void drain() {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; });
    }
    int count(QByteArrayView method, const QString& path) {
        drain();
        return service.count(method, path);
    }
    std::optional<testkit::Request> last(QByteArrayView method, const QString& path) {
        drain();
        return service.lastRequest(method, path);
    }
    // The keys of the last request's JSON body, in the order sent.
    QStringList bodyKeys(QByteArrayView method, const QString& path) {
        QStringList keys;
        const std::optional<testkit::Request> r = last(method, path);
        const Json body = r ? r->json() : Json();
        if (body.is_object())
            for (auto it = body.begin(); it != body.end(); ++it) keys << QString::fromStdString(it.key());
        return keys;
    }
};

}  // namespace quicktest
