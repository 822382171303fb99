// Creating a shop: the body as sent, the new shop selected once the list has it, its settings
// reloaded; a refusal changes nothing and carries the service's message.
#include "features/shop/shop_controller.h"

#include "core/state/container.h"
#include "features/shop/shop_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using shopfeaturetest::Reply;
using shopfeaturetest::Rig;

// The cases that reach the service each build their own Rig, so the scripted shops, the selection
// and the request counts start afresh.
class ShopControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The expected text is compared with the request's JSON parsed and dumped again, so spacing is
    // not checked but the order of the keys is: "name" has to come before "address".
    void bodies_data() {
        QTest::addColumn<ShopDraft>("draft");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("all fields, in order")
            << ShopDraft{u"Yangi"_s, u"Chilonzor 1"_s, 2}
            << QByteArray(R"({"name":"Yangi","address":"Chilonzor 1","currency_id":2})");
        // An empty address and an unset currency leave their keys out of the body altogether.
        QTest::newRow("name alone") << ShopDraft{u"Yangi"_s, QString(), std::nullopt}
                                    << QByteArray(R"({"name":"Yangi"})");
    }
    void bodies() {
        QFETCH(ShopDraft, draft);
        QFETCH(QByteArray, body);
        Rig rig;
        rig.run(createShop(rig.container(), draft));
        QCOMPARE(QByteArray::fromStdString(rig.lastCreateBody()), body);
    }

    // The rig starts with shops 3 and 4 and numbers the next one 50, which is where the 50 in
    // these checks comes from.
    void createdShopBecomesSelected() {
        Rig rig;
        // Another shop is selected first, so that ending on 50 shows a real change.
        rig.selectShop(4);
        QCOMPARE(rig.selectedId(), std::optional<qint64>(4));
        // Someone keeps the new shop's settings loaded: the write must reload them.
        auto infoWatch = rig.container().listen(shopInfoProvider(50), [] {});
        // The watcher's own first load has to finish before the counting starts, or it would be
        // mistaken for the reload under test.
        rig.tc->settle();
        const int infoLoads = rig.service.count("GET", u"api/mobile/shops/50"_s);
        const int lists = rig.service.count("GET", shopfeaturetest::listRoute);
        const CreateShopOutcome outcome =
            rig.run(createShop(rig.container(), ShopDraft{u"Uchinchi"_s, u"Yunusobod"_s, 1})).value();
        // createShop invalidates the settings without awaiting them, so their GET is counted only
        // once everything has settled.
        rig.tc->settle();
        QVERIFY(outcome.created());
        QVERIFY(outcome.shop);
        QCOMPARE(outcome.shop->id, 50);
        QCOMPARE(outcome.shop->name, std::optional<QString>(u"Uchinchi"_s));
        // One more load, not two: invalidating the list and awaiting its future inside createShop
        // must share a single request.
        QCOMPARE(rig.service.count("GET", shopfeaturetest::listRoute), lists + 1);
        QCOMPARE(rig.container().read(userShopsProvider).value().data.size(), 3);
        QCOMPARE(rig.selectedId(), std::optional<qint64>(50));
        QCOMPARE(rig.store().getSelectedShopId(), 50);
        QCOMPARE(rig.service.count("GET", u"api/mobile/shops/50"_s), infoLoads + 1);
        // A later reload of the list keeps it: the id was stored.
        rig.container().invalidate(userShopsProvider);
        rig.tc->waitForSettled(userShopsProvider);
        rig.tc->settle();
        QCOMPARE(rig.selectedId(), std::optional<qint64>(50));
    }

    // With an empty list nothing is selected at the start, so this covers a creation that has no
    // earlier selection to replace.
    void firstShopOfANewUser() {
        Rig rig(std::vector<Json>{});
        rig.tc->waitForSettled(userShopsProvider);
        QCOMPARE(rig.selectedId(), std::nullopt);
        const CreateShopOutcome outcome = rig.run(createShop(rig.container(), ShopDraft{u"Birinchi"_s, {}, 1})).value();
        rig.tc->settle();
        QVERIFY(outcome.created());
        QCOMPARE(rig.selectedId(), std::optional<qint64>(50));
    }

    void refusalChangesNothing() {
        Rig rig;
        rig.selectShop(3);
        // The answer carries both a general message and one under the field "name"; the check
        // below expects the field's text to win.
        rig.state->refusal =
            Reply::json(422, Json{{"message", "The given data was invalid."},
                                  {"errors", {{"name", Json::array({"Do'kon nomi kiritilishi shart"})}}}});
        const int lists = rig.service.count("GET", shopfeaturetest::listRoute);
        const CreateShopOutcome outcome = rig.run(createShop(rig.container(), ShopDraft{u"X"_s, {}, {}})).value();
        rig.tc->settle();
        QVERIFY(!outcome.created());
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->message, u"Do'kon nomi kiritilishi shart"_s);
        // createShop returns before it invalidates the list, so the count must stand still.
        QCOMPARE(rig.service.count("GET", shopfeaturetest::listRoute), lists);
        QCOMPARE(rig.selectedId(), std::optional<qint64>(3));
    }

    void answerWithoutShopStillReloads() {
        Rig rig(std::vector<Json>{});
        rig.tc->waitForSettled(userShopsProvider);
        // The rig answers a POST with whatever is set here, so "refusal" also serves for a 200
        // that holds no shop.
        rig.state->refusal = Reply::json(200, Json{{"message", "OK"}});
        const CreateShopOutcome outcome = rig.run(createShop(rig.container(), ShopDraft{u"X"_s, {}, {}})).value();
        QVERIFY(outcome.created());
        QVERIFY(!outcome.shop);
        // One load at the start and one made by createShop, which reloads even when it has nothing
        // to select.
        QCOMPARE(rig.service.count("GET", shopfeaturetest::listRoute), 2);
    }

    // An id of 0 in a row means that no shop is expected.
    void createdShopReading_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("under data") << QByteArray(R"({"data":{"id":9,"name":"A","user_type":"OWNER"}})") << qint64(9)
                                    << u"A"_s;
        // No "data" around the shop, and the id is text: "9" must read as 9.
        QTest::newRow("top level") << QByteArray(R"({"id":"9","name":"A"})") << qint64(9) << u"A"_s;
        // A currency of 7 is no object, yet the id and the name must still be read.
        QTest::newRow("wrong types elsewhere")
            << QByteArray(R"({"data":{"id":9,"name":"A","currency":7}})") << qint64(9) << u"A"_s;
        // A name alone is not enough: without an id the whole shop is absent.
        QTest::newRow("no id") << QByteArray(R"({"data":{"name":"A"}})") << qint64(0) << QString();
        QTest::newRow("not an object") << QByteArray(R"([1])") << qint64(0) << QString();
    }
    void createdShopReading() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        const std::optional<UserShop> shop = createdShopFromJson(Json::parse(body.toStdString()));
        QCOMPARE(shop.has_value(), id != 0);
        // The rows that expect nothing end here, before the empty optional would be dereferenced.
        if (!shop) return;
        QCOMPARE(shop->id, id);
        QCOMPARE(shop->name.value_or(QString()), name);
    }
};

BEXLORA_TEST(ShopControllerTest)
#include "shop_controller_test.moc"
