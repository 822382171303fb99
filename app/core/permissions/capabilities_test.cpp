/*
 * Tests the two capability providers against a fake service, and the permission map, the image
 * limit and equality on their own. The Shops fixture signs in and scripts the service: a test sets
 * the replies first, then calls load(), which waits until capabilitiesProvider has settled. Tables
 * cover the role that decides, the fallbacks of permission keys and the owner's status. The last
 * test holds replies back on the service's clock to see which rights are in force while a load is
 * under way.
 */
#include "core/permissions/capabilities.h"

#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
// Shop 3 and shop 7; the roles of the list and of the shop answers are the test's.
struct Shops {
    shoptest::Rig rig;

    // The session's type is the account-wide role, which the provider uses only as a last resort.
    explicit Shops(const QString& sessionType = u"seller"_s) { rig.signIn(1, sessionType); }

    // Shop 3 comes first and is the one the tests expect to be selected until select() is called;
    // shop 7 has index 1.
    void list(const Json& role3, const Json& role7 = "SELLER") {
        Json a = {{"id", 3}, {"name", "Uch"}};
        // A null role leaves the key out, so the shop has no role in the list.
        if (!role3.is_null()) a["user_type"] = role3;
        Json b = {{"id", 7}, {"name", "Yetti"}, {"user_type", role7}};
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", {a, b}}}));
    }
    // The role goes beside "data", not into it. A null role is left out here as well.
    void info(qint64 shop, const Json& role, Json data = Json::object()) {
        Json body = {{"data", data}};
        if (!role.is_null()) body["user_type"] = role;
        rig.service.reply("GET", u"api/mobile/shops/"_s + QString::number(shop), Reply::json(200, body));
    }
    void infoFails(qint64 shop) {
        rig.service.reply("GET", u"api/mobile/shops/"_s + QString::number(shop),
                          Reply::json(500, Json{{"message", "x"}}));
    }
    QString permissionsPath(qint64 shop) const {
        return u"api/mobile/shops/"_s + QString::number(shop) + u"/permissions"_s;
    }
    // With a delay the answer waits until the test advances rig.serviceClock by that much, which
    // keeps a load open for as long as the test needs. A later call for the same shop sets the
    // reply for the next load.
    void permissions(qint64 shop, const Json& map, qint64 delayMs = 0) {
        rig.service.reply("GET", permissionsPath(shop),
                          Reply::json(200, Json{{"data", {{"permissions", map}}}}).after(delayMs));
    }
    // A load that failed comes back as no rights, so a test that must tell the two apart has to
    // look at the AsyncValue itself, as theOwnersStatus does.
    Capabilities load() {
        const AsyncValue<Capabilities> caps = rig.tc->waitForSettled(capabilitiesProvider);
        return caps.valueOr(Capabilities::none());
    }
    // The index follows the order in list(), and the shop list must have loaded already, since its
    // value is taken without a check.
    void select(int index) {
        const UserShop shop = rig.container().read(userShopsProvider).value().data[index];
        rig.run(rig.container().notifier(selectedShopProvider).select(shop));
    }
};
}  // namespace

class CapabilitiesTest : public QObject {
    Q_OBJECT
private slots:
    void permissionKeysAndFallbacks_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<bool>("editCashExpense");
        QTest::addColumn<bool>("deleteCashExpense");
        QTest::addColumn<bool>("viewInventory");
        // The fine key's 0 is an answer and switches editing off. Deleting has no fine key in this
        // map, so the coarse true decides it.
        QTest::newRow("fine 0 beats coarse true")
            << QByteArray(R"({"edit-cash-expense": 0, "manage-cash-expense": true})") << false << true << false;
        QTest::newRow("coarse alone") << QByteArray(R"({"manage-cash-expense": true})") << true << true << false;
        // The text "1" is no answer, so the coarse false decides. Were it read as true, editing
        // would be on.
        QTest::newRow("fine text is skipped")
            << QByteArray(R"({"edit-cash-expense": "1", "manage-cash-expense": false})") << false << false << false;
        // A null fine key counts as missing, so the coarse 1 switches on both rights.
        QTest::newRow("fine null takes coarse")
            << QByteArray(R"({"edit-cash-expense": null, "manage-cash-expense": 1})") << true << true << false;
        // A number other than 1 also grants the right, while the text and the list in the next
        // rows do not, whatever they hold.
        QTest::newRow("number 2") << QByteArray(R"({"view-inventory": 2})") << false << false << true;
        QTest::newRow("text true") << QByteArray(R"({"view-inventory": "true"})") << false << false << false;
        QTest::newRow("list") << QByteArray(R"({"view-inventory": [true]})") << false << false << false;
    }
    void permissionKeysAndFallbacks() {
        QFETCH(QByteArray, map);
        QFETCH(bool, editCashExpense);
        QFETCH(bool, deleteCashExpense);
        QFETCH(bool, viewInventory);
        const SellerPermissions p = SellerPermissions::fromJson(Json::parse(map.toStdString()));
        QCOMPARE(p.editCashExpense, editCashExpense);
        QCOMPARE(p.deleteCashExpense, deleteCashExpense);
        QCOMPARE(p.viewInventory, viewInventory);
    }

    void toJsonWritesEveryKeyInOrder() {
        const Json all = SellerPermissions::owner().toJson();
        QCOMPARE(int(all.size()), SellerPermissions::count);
        // Sorted by name, "use-sales-calc" would come before "view-statistics", so these two
        // checks fail if the keys lose the order they were written in.
        QCOMPARE(QString::fromStdString(all.begin().key()), u"view-statistics"_s);
        QCOMPARE(QString::fromStdString(std::prev(all.end()).key()), u"use-sales-calc"_s);
        for (const auto& [key, value] : all.items()) QVERIFY2(value.get<bool>(), key.c_str());
        // A round trip keeps every right, including the ones with a fallback key.
        SellerPermissions some;
        // Only two rights are set. If a fallback on reading switched on a neighbouring right, or
        // dropped one of these, the comparison would fail.
        some.deleteCashIncomeCategory = true;
        some.aiScanInvoice = true;
        QCOMPARE(SellerPermissions::fromJson(some.toJson()), some);
        QVERIFY(SellerPermissions::fromJson(SellerPermissions::none().toJson()) == SellerPermissions::none());
    }

    void debtImageLimit_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("limit");
        // The limit is held between 0 and 10: 25 comes down to 10, -3 goes up to 0 and 4 stays.
        QTest::newRow("25") << QByteArray(R"({"debt_image_limit": 25})") << 10;
        QTest::newRow("-3") << QByteArray(R"({"debt_image_limit": -3})") << 0;
        QTest::newRow("4") << QByteArray(R"({"debt_image_limit": 4})") << 4;
        QTest::newRow("none") << QByteArray(R"({})") << 10;
    }
    void debtImageLimit() {
        QFETCH(QByteArray, data);
        QFETCH(int, limit);
        Capabilities caps;
        caps.shopInfo = ShopInfo::fromJson(Json{{"data", Json::parse(data.toStdString())}});
        QCOMPARE(caps.debtImageLimit(), limit);
        // Without any shop info the limit is the full 10, just as when the info names none.
        QCOMPARE(Capabilities::none().debtImageLimit(), 10);
    }

    // Which role decides, and whether the seller's permissions are asked for.
    void theOwnerRule_data() {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<bool>("infoLoads");
        QTest::addColumn<QString>("infoRole");  // empty: none
        QTest::addColumn<QString>("shopRole");  // empty: none
        QTest::addColumn<bool>("owner");
        QTest::newRow("shop role owner, info without role") << u"seller"_s << true << u""_s << u"owner"_s << true;
        // Both the account and the list say owner, yet the shop's own answer wins.
        QTest::newRow("info SELLER beats shop OWNER") << u"OWNER"_s << true << u"SELLER"_s << u"OWNER"_s << false;
        // The mixed case of "Owner" shows that roles are compared without regard to case.
        QTest::newRow("info owner") << u"seller"_s << true << u"Owner"_s << u"SELLER"_s << true;
        // The account's type may decide here because the shop did answer, only without a role.
        QTest::newRow("no roles anywhere: the account's type") << u"OWNER"_s << true << u""_s << u""_s << true;
        // The list's role needs no answer from the shop, so this user is an owner although the
        // info failed.
        QTest::newRow("info failed: the shop's role still counts")
            << u"seller"_s << false << u""_s << u"OWNER"_s << true;
        // The account-wide type must not make a seller the owner of a shop that did not answer.
        QTest::newRow("info failed: not the account's type") << u"OWNER"_s << false << u""_s << u""_s << false;
    }
    void theOwnerRule() {
        QFETCH(QString, sessionType);
        QFETCH(bool, infoLoads);
        QFETCH(QString, infoRole);
        QFETCH(QString, shopRole);
        QFETCH(bool, owner);
        Shops s(sessionType);
        // An empty column becomes a null Json, which list() and info() take as "send no role".
        s.list(shopRole.isEmpty() ? Json() : Json(shopRole.toStdString()));
        if (infoLoads)
            s.info(3, infoRole.isEmpty() ? Json() : Json(infoRole.toStdString()), Json{{"id", 3}});
        else
            s.infoFails(3);
        // Set for the owner rows too, so that a count of 0 below means the provider did not ask.
        // It grants one right only, which lets the checks tell a seller from an owner.
        s.permissions(3, Json{{"add-debt", true}});

        const Capabilities caps = s.load();
        QCOMPARE(caps.isOwner, owner);
        QCOMPARE(caps.shopId, std::optional<qint64>(3));
        QCOMPARE(bool(caps.shopInfo), infoLoads);
        // True either way: an owner holds it with all the others, and the seller was granted it.
        // The next line separates the two, since view-inventory was not granted.
        QCOMPARE(caps.permissions.addDebt, true);
        QCOMPARE(caps.permissions.viewInventory, owner);
        // An owner's rights are filled in without asking the service; a seller's cost exactly one
        // request.
        QCOMPARE(s.rig.service.count("GET", s.permissionsPath(3)), owner ? 0 : 1);
        QCOMPARE(s.rig.container().read(currentCapabilitiesProvider), caps);
    }

    void aSellerWhosePermissionsFailHasNoRightsButKeepsTheShop() {
        Shops s;
        s.list("SELLER");
        s.info(3, "SELLER", Json{{"id", 3}, {"debt_image_limit", 4}});
        // The failed permissions do not fail the load. They count as no rights, while the shop's
        // id and its image limit of 4 stay usable.
        s.rig.service.reply("GET", s.permissionsPath(3), Reply::empty(503));
        const Capabilities caps = s.load();
        QVERIFY(!caps.isOwner);
        QCOMPARE(caps.permissions, SellerPermissions::none());
        QCOMPARE(caps.shopId, std::optional<qint64>(3));
        QCOMPARE(caps.debtImageLimit(), 4);
    }

    // The owner's account status rides along for owners and sellers alike; its failure only
    // leaves it out.
    void theOwnersStatus_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("carried");  // empty: none
        // The two counts differ so that the row shows which object was taken: the inner 5, not the
        // outer 9.
        QTest::newRow("data object") << u"OWNER"_s << 200 << R"({"data":{"sms_count":5},"sms_count":9})"_ba
                                     << R"({"sms_count":5})"_ba;
        QTest::newRow("bare object, seller") << u"SELLER"_s << 200 << R"({"used_sms":2})"_ba
                                             << R"({"used_sms":2})"_ba;
        // A list under "data" does not qualify, so the whole body is carried, "data" included.
        QTest::newRow("data no object: the body") << u"OWNER"_s << 200 << R"({"data":[1],"sms_count":3})"_ba
                                                  << R"({"data":[1],"sms_count":3})"_ba;
        // A status of 200 does not help here: a body that is no object cannot be read, so no
        // status is carried.
        QTest::newRow("a list") << u"OWNER"_s << 200 << R"([{"sms_count":5}])"_ba << QByteArray();
        QTest::newRow("failed") << u"SELLER"_s << 500 << R"({"message":"x"})"_ba << QByteArray();
    }
    void theOwnersStatus() {
        QFETCH(QString, role);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, carried);
        Shops s;
        s.list(role.toStdString());
        s.info(3, role.toStdString(), Json{{"id", 3}});
        s.permissions(3, Json{{"add-debt", true}});
        s.rig.service.reply("GET", u"api/mobile/shops/3/owner-status"_s, Reply::text(status, body, "application/json"));
        // Waits on the provider directly, because load() would turn a failed load into empty
        // rights and hide it.
        const AsyncValue<Capabilities> loaded = s.rig.tc->waitForSettled(capabilitiesProvider);
        QVERIFY(loaded.hasValue() && !loaded.hasError());
        const Capabilities& caps = loaded.value();
        QCOMPARE(caps.isOwner, role == u"OWNER");
        QVERIFY(caps.permissions.addDebt);
        QCOMPARE(bool(caps.ownerStatus), !carried.isEmpty());
        // dump() writes no spaces, and neither do the expected texts, so the two can be compared
        // as they stand.
        if (caps.ownerStatus) QCOMPARE(caps.ownerStatus->dump(), carried.toStdString());
    }

    void equalStatusesByContent() {
        Capabilities a;
        Capabilities b;
        // Each side gets an object of its own, so the pointers differ and only the content can
        // make them equal. A status on one side alone is already a difference.
        a.ownerStatus = std::make_shared<const Json>(Json{{"sms_count", 5}});
        QVERIFY(a != b);
        b.ownerStatus = std::make_shared<const Json>(Json{{"sms_count", 5}});
        QVERIFY(a == b);
        b.ownerStatus = std::make_shared<const Json>(Json{{"sms_count", 6}});
        QVERIFY(a != b);
    }

    void signedOutOrWithoutShopsNoRightsAndNoRequests() {
        shoptest::Rig rig;
        // A shop is on offer, so the missing sign-in alone explains why nothing is asked for, not
        // even the shop list.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", {{{"id", 3}}}}}));
        const AsyncValue<Capabilities> caps = rig.tc->waitForSettled(capabilitiesProvider);
        QCOMPARE(caps.value(), Capabilities::none());
        QCOMPARE(rig.service.requests().size(), 0);
    }

    void rightsInForceWhileTheyReload() {
        Shops s;
        s.list("SELLER", "SELLER");
        s.info(3, "SELLER");
        s.info(7, "SELLER");
        s.permissions(3, Json{{"add-debt", true}});
        // Held back from the start, so that the later switch to shop 7 stays in the loading state
        // until the clock is advanced.
        s.permissions(7, Json{{"view-inventory", true}}, 1000);
        // Held to the end of the test, so the provider keeps a listener through the reload and the
        // switch of shops, as it would with a page open.
        Subscription keep = s.rig.container().listen(currentCapabilitiesProvider, [] {});
        QVERIFY(s.load().permissions.addDebt);

        // Same shop, reloading: the previous rights stay.
        s.permissions(3, Json{{"add-debt", true}}, 1000);
        // The new, slower reply must be in place before this, since invalidating is what makes the
        // provider ask again.
        s.rig.container().invalidate(capabilitiesProvider);
        s.rig.tc->settle();
        QVERIFY(s.rig.container().read(capabilitiesProvider).isLoading());
        QVERIFY(s.rig.container().read(currentCapabilitiesProvider).permissions.addDebt);
        // Lets the held answer through and finishes the reload before the shop changes, so that
        // the two loads do not mix.
        s.rig.serviceClock.advance(1000);
        s.load();

        // Another shop: the rights of the shop left behind grant nothing there.
        s.select(1);
        s.rig.tc->settle();
        QVERIFY(s.rig.container().read(capabilitiesProvider).isLoading());
        // While shop 7 loads, the provider still holds shop 3's value. This is the case that
        // currentCapabilitiesProvider has to filter out by the shop's id.
        QCOMPARE(s.rig.container().read(capabilitiesProvider).value().shopId, std::optional<qint64>(3));
        const Capabilities meanwhile = s.rig.container().read(currentCapabilitiesProvider);
        // Shop 3 granted add-debt, so finding it here would mean that its rights had leaked into
        // shop 7.
        QVERIFY(!meanwhile.permissions.addDebt);
        QVERIFY(!meanwhile.isFor(7));
        s.rig.serviceClock.advance(1000);
        const Capabilities seven = s.load();
        QCOMPARE(seven.shopId, std::optional<qint64>(7));
        QCOMPARE(s.rig.container().read(currentCapabilitiesProvider), seven);
        QVERIFY(seven.permissions.viewInventory);
        // Shop 7 granted only view-inventory, so the new rights replace the old ones and are not
        // added to them.
        QVERIFY(!seven.permissions.addDebt);
    }
};

BEXLORA_TEST(CapabilitiesTest)
#include "capabilities_test.moc"
