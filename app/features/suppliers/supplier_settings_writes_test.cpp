/*
 * Drives the supplier setting writes, the nearby search and the adding of a supplier against a
 * scripted service, and checks both the request that goes out and which loaders ask again. A rig
 * signs in, selects shop 3 and keeps the supplier, list and shop loaders watched. The table test
 * runs each row's write twice, first accepted and then refused, and compares GET counts taken
 * before and after; the second test does the same for adding a supplier from a shop. Counts are
 * compared only after the container has settled, since a reload runs after the write itself
 * returns.
 */
#include "features/suppliers/supplier_settings_writes.h"

#include "core/shop/shop_providers.h"
#include "features/suppliers/supplier_discovery_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
namespace settingswritestest {

// Requests are counted by this template, whatever ids fill the braces.
const QString detailRoute = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
const QString shopRoute = u"api/mobile/shops/{shop}"_s;

// Signed in to shop 3, with supplier 7's detail and the list watched, as the page watches them.
struct WritesRig : supplierstest::Rig {
    WritesRig() {
        signIn();
        // The shop's route first: the route added last wins, and it would answer the list too.
        service.reply("GET", shopRoute, Reply::json(200, Json{{"data", {{"id", 3}}}, {"user_type", "OWNER"}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}}}}}));
        service.reply("GET", detailRoute, Reply::json(200, Json{{"data", {{"id", 7}, {"name", "Nur Savdo"}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/suppliers"_s, Reply::json(200, Json{{"data", Json::array()}}));
        // Selected only after the routes have their answers, because the loads that start from
        // here on need them.
        selectShop(3);
        // The subscriptions are held so that the loaders stay in use and an invalidated one asks
        // again; the reload counts rest on that.
        watched += container().listen(supplierDetailProvider(7), [] {});
        watched += container().listen(suppliersListProvider, [] {});
        watched += container().listen(currentShopInfoProvider, [] {});
        // The first loads must be over before a test takes its base counts, or they would pass for
        // reloads.
        tc->settle();
    }
    int loads(const QString& route) const { return service.count("GET", route); }

    // As a member of the derived struct this is destroyed before the base rig, so the
    // subscriptions end while the container still exists.
    Subscriptions watched;
};

using SettingWrite = std::function<QCoro::Task<SupplierProfileOutcome>(ProviderContainer&)>;

}  // namespace settingswritestest
}  // namespace

// Lets the function type be a test data column. The macro specialises a Qt template, so it stands
// outside the namespaces and before the first use of the column type.
Q_DECLARE_METATYPE(settingswritestest::SettingWrite)

class SupplierSettingsWritesTest : public QObject {
    Q_OBJECT
private slots:
    void eachSettingGoesAloneAndReloadsWhatShowsIt_data() {
        using settingswritestest::SettingWrite;
        QTest::addColumn<SettingWrite>("write");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("body");
        // True expects one more supplier detail load and no shop load; false expects the reverse.
        QTest::addColumn<bool>("supplierReloads");
        QTest::newRow("per currency") << SettingWrite([](ProviderContainer& c) {
            // No phone is given, yet the body must still carry phone_number as an empty string
            // beside the name and the switch.
            return setSupplierMultiBalance(c, {.supplierId = 7, .name = u"Nur Savdo"_s, .showMultiBalance = true});
        }) << u"PUT"_s << u"api/mobile/shops/{shop}/suppliers/{id}"_s
                                      << uR"({"name":"Nur Savdo","phone_number":"","show_multi_balance":true})"_s
                                      << true;
        QTest::newRow("sms") << SettingWrite([](ProviderContainer& c) {
            // Switching off must send the key with false, not leave it out.
            return setSupplierNotice(c, 7, SupplierNotice::sms, false);
        }) << u"PATCH"_s << u"api/mobile/shops/{shop}/suppliers/{id}/notification-settings"_s
                             << uR"({"sms_setting":false})"_s << true;
        QTest::newRow("push") << SettingWrite([](ProviderContainer& c) {
            return setSupplierNotice(c, 7, SupplierNotice::push, true);
        }) << u"PATCH"_s << u"api/mobile/shops/{shop}/suppliers/{id}/notification-settings"_s
                              << uR"({"push_setting":true})"_s << true;
        QTest::newRow("debts") << SettingWrite([](ProviderContainer& c) {
            return setSupplierAutoAccept(c, 7, SupplierAutoAccept::debts, true);
        }) << u"PATCH"_s << u"api/mobile/shops/{shop}/suppliers/{id}/auto-accept-settings"_s
                               << uR"({"auto_accept_debts":true})"_s << true;
        QTest::newRow("repayments") << SettingWrite([](ProviderContainer& c) {
            return setSupplierAutoAccept(c, 7, SupplierAutoAccept::repayments, false);
        }) << u"PATCH"_s << u"api/mobile/shops/{shop}/suppliers/{id}/auto-accept-settings"_s
                                    << uR"({"auto_accept_repayments":false})"_s << true;
        // The one row without a supplier id: the switch belongs to the shop, so the shop's
        // information reloads and the supplier does not.
        QTest::newRow("cash register") << SettingWrite([](ProviderContainer& c) {
            return setSupplierPaymentsToKassa(c, true);
        }) << u"PATCH"_s << u"api/mobile/shops/{shop}/kassa-sync"_s
                                       << uR"({"supplier_chiqim_enabled":true})"_s << false;
    }
    // One key per change, in the selected shop; a success reloads what shows the setting (the
    // supplier and the list, or the shop), a refusal nothing.
    void eachSettingGoesAloneAndReloadsWhatShowsIt() {
        QFETCH(settingswritestest::SettingWrite, write);
        QFETCH(QString, method);
        QFETCH(QString, route);
        QFETCH(QString, body);
        QFETCH(bool, supplierReloads);
        const QByteArray verb = method.toLatin1();
        settingswritestest::WritesRig rig;
        // Answers are used up in order: the first call gets the 200, the second the 422. The first
        // row's route is also the detail's, but under PUT, so the scripted GET answer stays.
        rig.service.sequence(
            verb, route,
            {Reply::json(200, Json{{"data", {{"id", 7}}}}), Reply::json(422, Json{{"message", "Saqlab bo'lmadi"}})});
        // Both rounds compare with these counts. If details is 1, a supplier row expects 2 after
        // the success and still 2 after the refusal.
        const int details = rig.loads(settingswritestest::detailRoute);
        const int shops = rig.loads(settingswritestest::shopRoute);
        const SupplierProfileOutcome saved = rig.run(write(rig.container())).value();
        rig.tc->settle();
        QVERIFY(saved.done());
        const auto sent = rig.service.lastRequest(verb, route);
        // The whole body is compared as text, so an extra or missing key fails as well as a wrong
        // value.
        QCOMPARE(QString::fromStdString(sent->json().dump()), body);
        QCOMPARE(sent->params.value(u"shop"_s), u"3"_s);
        QCOMPARE(rig.loads(settingswritestest::detailRoute), details + (supplierReloads ? 1 : 0));
        QCOMPARE(rig.loads(settingswritestest::shopRoute), shops + (supplierReloads ? 0 : 1));

        // The same write again, now meeting the 422.
        const SupplierProfileOutcome refused = rig.run(write(rig.container())).value();
        rig.tc->settle();
        QCOMPARE(refused.status, SupplierProfileOutcome::Status::refused);
        QCOMPARE(refused.failure->message, u"Saqlab bo'lmadi"_s);
        QCOMPARE(rig.loads(settingswritestest::detailRoute), details + (supplierReloads ? 1 : 0));
        QCOMPARE(rig.loads(settingswritestest::shopRoute), shops + (supplierReloads ? 0 : 1));
    }

    // The search asks around the point without a radius; adding gives the new supplier's id and
    // reloads the list, a refusal neither.
    void searchAndAddFromAShop() {
        settingswritestest::WritesRig rig;
        const QString discover = u"api/mobile/shops/{shop}/suppliers/discover"_s;
        const QString fromShop = u"api/mobile/shops/{shop}/suppliers/from-shop"_s;
        // The farther shop comes first, and one distance is a number while the other is text, so
        // the order checked below needs both to be read as numbers.
        rig.service.reply("GET", discover,
                          Reply::json(200, Json{{"data",
                                                 {{{"shop_id", 202}, {"name", "Uzoq"}, {"distance_km", 9}},
                                                  {{"shop_id", 201}, {"name", "Yaqin"}, {"distance_km", "1.5"}}}}}));
        const auto found = rig.run(searchNearbySuppliers(rig.container(), 41.3, 0)).value();
        QCOMPARE(found.data().size(), 2);
        // Nearest first: 1.5 comes before 9, although the service sent them the other way round.
        QCOMPARE(found.data().first().name, u"Yaqin"_s);
        // A longitude of 0 is a real coordinate and must be sent, not dropped as missing.
        QCOMPARE(rig.queryOf("GET", discover), (QStringList{u"latitude=41.3"_s, u"longitude=0"_s}));

        rig.service.sequence("POST", fromShop,
                             {Reply::json(201, Json{{"data", {{"id", 55}}}}),
                              Reply::json(422, Json{{"message", "Bu do'kon allaqachon bor"}})});
        const int lists = rig.loads(u"api/mobile/shops/{shop}/suppliers"_s);
        const SupplierFromShopOutcome added = rig.run(addSupplierFromShop(rig.container(), 201)).value();
        rig.tc->settle();
        QVERIFY(added.outcome.done());
        // The new id comes from the answer's data, not from the shop id 201 that was sent.
        QCOMPARE(added.supplierId, 55);
        QCOMPARE(rig.service.lastRequest("POST", fromShop)->json().dump(), R"({"source_shop_id":201})");
        QCOMPARE(rig.loads(u"api/mobile/shops/{shop}/suppliers"_s), lists + 1);
        const SupplierFromShopOutcome again = rig.run(addSupplierFromShop(rig.container(), 201)).value();
        rig.tc->settle();
        QCOMPARE(again.outcome.failure->message, u"Bu do'kon allaqachon bor"_s);
        // Still one above the base count, all of it from the accepted call.
        QCOMPARE(rig.loads(u"api/mobile/shops/{shop}/suppliers"_s), lists + 1);
    }
};

BEXLORA_TEST(SupplierSettingsWritesTest)
#include "supplier_settings_writes_test.moc"
