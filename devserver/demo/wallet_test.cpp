/*
 * Checks the demo wallet through its routes, with the payment page used as a browser would use it.
 * Most sums follow from the starting balance of 125000 and the package price of 15000. The slots
 * cover the seeded history and prices, a top-up paid on its page, orders settled from kept
 * balances, and a restart in which a second rig takes over the first one's world.
 */
#include "devserver/demo/wallet.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// The installer's kit lives for the constructor only; the routes stay on the rig's server. A fresh
// rig has an untouched wallet, so the sums in a slot start from 125000.00.
struct WalletDemoRig : LedgerRig {
    WalletDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoWallet(kit);
    }
    Json history(int page = 1) {
        return get(u"api/mobile/users/wallet-balance-history?page="_s + QString::number(page)).body;
    }
    // What the browser does on the payment page: opens it, then presses its button.
    DemoAnswer payOn(const QString& link) {
        // The client takes a path, so the server's address is cut off. A page without the button,
        // such as a paid order's, gives an empty answer, and the caller's check of the text then
        // fails.
        const QString path = link.mid(server.baseUrl().size());
        if (!http->send("GET", path).bytes.contains("To'lash")) return {};
        return http->send("POST", path);
    }
};

}  // namespace

class WalletDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void historyPagesAndProviders() {
        WalletDemoRig rig;
        const Json first = rig.history();
        // 45 seeded movements at 15 to a page make three full pages.
        QCOMPARE(first["history"]["total"].get<int>(), 45);
        QCOMPARE(first["history"]["last_page"].get<int>(), 3);
        QCOMPARE(first["history"]["data"].size(), 15u);
        QCOMPARE(first["total_wallet_balance"].get<std::string>(), std::string("125000.00"));
        const Json providers = rig.get(u"api/mobile/payment-providers"_s).body["data"];
        QCOMPARE(providers.size(), 4u);
        const Json tariffs = rig.get(u"api/mobile/sms/get-tariffs"_s).body["sms_tariffs"];
        QCOMPARE(tariffs.size(), 3u);
        // 600 lies between the packages of 500 and 1000, so the second one is named, while the
        // price is 600 * 150 = 90000.
        const DemoAnswer price =
            rig.send("POST", u"api/mobile/sms/get-sms/by-count"_s, Json{{"selected_sms_count", 600}});
        QCOMPARE(price.body["total_price"].get<int>(), 90000);
        QCOMPARE(price.body["tariff"]["id"].get<int>(), 2);
        const Json all = rig.get(u"api/mobile/users/wallet-balance-summary?period=all_time"_s).body;
        // The sample charges are spread over six features; all time is asked for so that no month
        // border cuts some of them off.
        QVERIFY(all["by_feature"].size() >= 6);
    }

    void topUpPaidOnThePage() {
        WalletDemoRig rig;
        const DemoAnswer order = rig.send("POST", u"api/mobile/wallet-orders/store"_s,
                                          Json{{"user_id", 1}, {"amount", 50000}, {"paysys", "click"}});
        QCOMPARE(order.status, 200);
        const QString link = QString::fromStdString(order.body["link"].get<std::string>());
        QVERIFY(link.startsWith(rig.server.baseUrl() + u"demo-pay/"_s));
        // Opening an order must not move money; the balance changes after the page is posted, to
        // 125000 + 50000 = 175000.
        QCOMPARE(rig.history()["total_wallet_balance"].get<std::string>(), std::string("125000.00"));
        QVERIFY(rig.payOn(link).bytes.contains("qabul qilindi"));
        const Json after = rig.history();
        QCOMPARE(after["total_wallet_balance"].get<std::string>(), std::string("175000.00"));
        QCOMPARE(after["history"]["data"][0]["type"].get<std::string>(), std::string("income"));
        // Paying twice credits once.
        rig.http->send("POST", link.mid(rig.server.baseUrl().size()));
        QCOMPARE(rig.history()["total_wallet_balance"].get<std::string>(), std::string("175000.00"));
    }

    void settledAtOnce() {
        WalletDemoRig rig;
        // The referral balance starts at 40000. The first order leaves 10000, so the same order
        // again must be refused.
        const DemoAnswer referral = rig.send("POST", u"api/mobile/wallet-orders/store"_s,
                                             Json{{"user_id", 1}, {"amount", 30000}, {"paysys", "referal_balance"}});
        QCOMPARE(referral.status, 200);
        QVERIFY(referral.body["link"].is_null());
        QCOMPARE(rig.send("POST", u"api/mobile/wallet-orders/store"_s,
                          Json{{"user_id", 1}, {"amount", 30000}, {"paysys", "referal_balance"}})
                     .status,
                 422);
        // A null count means the package's own price: 125000 - 15000 = 110000. The referral order
        // before it left this balance alone.
        const DemoAnswer sms =
            rig.send("POST", u"api/mobile/sms/store-order"_s,
                     Json{{"user_id", 1}, {"sms_tariff_id", 1}, {"paysys", "wallet"}, {"selected_sms_count", nullptr}});
        QCOMPARE(sms.status, 200);
        QCOMPARE(rig.history()["total_wallet_balance"].get<std::string>(), std::string("110000.00"));
    }

    // A restart finds the balances and their movements, and an order opened before it still
    // pays on its page; the next order is numbered after it.
    void walletsOutliveARestart() {
        WalletDemoRig rig;
        QCOMPARE(rig.send("POST", u"api/mobile/sms/store-order"_s,
                          Json{{"sms_tariff_id", 1}, {"paysys", "wallet"}, {"selected_sms_count", nullptr}})
                     .status,
                 200);
        QCOMPARE(rig.send("POST", u"api/mobile/wallet-orders/store"_s,
                          Json{{"amount", 30000}, {"paysys", "referal_balance"}})
                     .status,
                 200);
        const QString link = QString::fromStdString(
            rig.send("POST", u"api/mobile/wallet-orders/store"_s, Json{{"amount", 20000}, {"paysys", "click"}})
                .body["link"]
                .get<std::string>());
        // Each rig's server has its own address, so only the order number is carried over and the
        // link is built again for the second rig.
        const QString order = link.section(u'/', -1);

        WalletDemoRig again;
        again.restoreFrom(rig);
        again.clock.setNowMs(rig.clock.nowMs());
        // The second page is compared as text, which covers the movements' times and their places
        // after the new charge was put first.
        QCOMPARE(again.history(2).dump(), rig.history(2).dump());
        QCOMPARE(again.history()["total_wallet_balance"].get<std::string>(), std::string("110000.00"));
        QVERIFY(again.payOn(again.server.baseUrl() + u"demo-pay/"_s + order).bytes.contains("qabul qilindi"));
        // 110000 after the restart plus the 20000 of the order opened before it.
        QCOMPARE(again.history()["total_wallet_balance"].get<std::string>(), std::string("130000.00"));
        // The referral balance spent before stays spent.
        QCOMPARE(again
                     .send("POST", u"api/mobile/wallet-orders/store"_s,
                           Json{{"amount", 30000}, {"paysys", "referal_balance"}})
                     .status,
                 422);
        const QString next = QString::fromStdString(
            again.send("POST", u"api/mobile/wallet-orders/store"_s, Json{{"amount", 5000}, {"paysys", "click"}})
                .body["link"]
                .get<std::string>());
        // The order counter must continue after the restored order, or a new order would take over
        // its page.
        QCOMPARE(next.section(u'/', -1).toLongLong(), order.toLongLong() + 1);
    }
};

BEXLORA_TEST(WalletDemoServiceTest)
#include "wallet_test.moc"
