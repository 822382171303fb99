#pragma once
// The rig of the debtors and clients tests: signed in over the fake service, which lists the
// shops 3 (currency 1, "UZS") and 7 (currency 2, "USD") and answers every list of this feature
// with an empty one, so a test scripts only what it looks at. selectShop() picks one.
#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "features/debtors/data/debtor_models.h"

#include "shared/models/json_io.h"

#include <QtTest/QTest>

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(DebtorsQuery)

namespace debtorstest {

using testkit::Reply;

inline Json emptyPage() {
    return Json{{"data", Json::array()}, {"paginator", {{"current_page", 1}, {"last_page", 1}, {"total", 0}}}};
}

// A row of the debtor list.
inline Json debtorRow(qint64 id, const char* balance = "-1000") {
    return Json{{"id", id}, {"name", "Client " + std::to_string(id)}, {"balance", balance}};
}

struct Rig : shoptest::Rig {
    Rig() {
        signIn();
        const Json shops = {{"data",
                             {{{"id", 3}, {"name", "Uch"}, {"currency", {{"id", 1}, {"code", "UZS"}}}},
                              {{"id", 7}, {"name", "Yetti"}, {"currency", {{"id", 2}, {"code", "USD"}}}}}}};
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"), Reply::json(200, shops));
        shopInfo(3, Json{{"id", 3}, {"currency_id", 1}});
        shopInfo(7, Json{{"id", 7}, {"currency_id", 2}});
        const Json total = {{"total_amount", 0}, {"currency_code", "UZS"}};
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}/shop-clients"), Reply::json(200, emptyPage()));
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}/debts"), Reply::json(200, total));
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}/clients-directory"),
                      Reply::json(200, Json{{"total", 0}, {"data", Json::array()}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}/client-folders"),
                      Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", QStringLiteral("api/mobile/clients/search"), Reply::json(200, emptyPage()));
    }

    // The settings the service answers for a shop ("data" of the answer).
    void shopInfo(qint64 shopId, const Json& data) {
        service.reply("GET", QStringLiteral("api/mobile/shops/%1").arg(shopId),
                      Reply::json(200, Json{{"data", data}, {"user_type", "OWNER"}}));
    }

    // Loads the shop list and selects the shop (the stored one, 3, when none is given).
    void selectShop(std::optional<qint64> shopId = std::nullopt) {
        tc->waitForSettled(userShopsProvider);
        (void)container().read(selectedShopProvider);
        tc->settle();
        // A test that goes on without its shop fails later for no visible reason: say so here.
        const AsyncValue<UserShops> loaded = container().read(userShopsProvider);
        QVERIFY2(loaded.hasValue(), qPrintable(QStringLiteral("the shop list did not load: ") +
                                               (loaded.hasError() ? loaded.error().message : QString())));
        if (shopId) {
            const UserShops shops = container().read(userShopsProvider).value();
            for (const UserShop& shop : shops.data)
                if (shop.id == *shopId) run(container().notifier(selectedShopProvider).select(shop));
        }
        tc->settle();
    }

    // Both first let every request on the wire arrive: the fake service counts what came.
    int count(const QString& path) {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; });
        return service.count("GET", path);
    }
    // The query items of the last request to path, in the order sent.
    QList<QPair<QString, QString>> lastQuery(const QString& path) {
        tc->runUntil([this] { return tc->clock().realWorkInFlight() == 0; });
        const std::optional<testkit::Request> r = service.lastRequest("GET", path);
        return r ? r->query.queryItems(QUrl::FullyDecoded) : QList<QPair<QString, QString>>();
    }
};

}  // namespace debtorstest
