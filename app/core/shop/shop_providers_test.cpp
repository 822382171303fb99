/*
 * Runs the shop providers against a fake service and a store in a temporary folder, checking which
 * shop is selected, what is written back and how failures surface. A test first prepares the
 * session and the replies, then brings the list, the selection and its background write to rest,
 * and after that compares state, store and request counts. The order matters, since a selection
 * read before the list arrives is empty.
 */
#include "core/shop/shop_providers.h"

#include "core/shop/shop_test_support.h"
#include "core/storage/store_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
const QString listPath = u"api/mobile/shops/user-shops"_s;

Json shopList(const QList<qint64>& ids) {
    Json list = Json::array();
    for (qint64 id : ids) list.push_back(Json{{"id", id}, {"name", "Shop " + std::to_string(id)}});
    return Json{{"data", list}};
}

std::optional<qint64> selectedId(shoptest::Rig& rig) {
    return selectedShopId(rig.container().read(selectedShopProvider));
}

// Loads the list and lets the selection and its store write settle.
void loadShops(shoptest::Rig& rig) {
    // The list must be in before the selection is read, and that read is what builds the
    // controller and starts its write; settle then lets the write finish.
    rig.tc->waitForSettled(userShopsProvider);
    (void)rig.container().read(selectedShopProvider);
    rig.tc->settle();
}
}  // namespace

class SelectedShopTest : public QObject {
    Q_OBJECT
private slots:
    void theStoredShopOrTheFirst_data() {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QList<qint64>>("shops");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<bool>("written");
        QTest::newRow("stored 7 of 3, 7, 9") << qint64(7) << QList<qint64>{3, 7, 9} << qint64(7) << false;
        QTest::newRow("stored 8 is gone") << qint64(8) << QList<qint64>{3, 7, 9} << qint64(3) << true;
        QTest::newRow("nothing stored") << qint64(0) << QList<qint64>{3, 7, 9} << qint64(3) << true;
        QTest::newRow("one shop") << qint64(5) << QList<qint64>{4} << qint64(4) << true;
        QTest::newRow("one shop, stored") << qint64(4) << QList<qint64>{4} << qint64(4) << false;
    }
    void theStoredShopOrTheFirst() {
        QFETCH(qint64, stored);
        QFETCH(QList<qint64>, shops);
        QFETCH(qint64, selected);
        QFETCH(bool, written);
        shoptest::Rig rig;
        rig.signIn();
        // 0 stands for nothing stored: the store is left untouched and the controller falls back
        // to the first shop.
        if (stored) rig.run(rig.store().setSelectedShopId(stored));
        rig.service.reply("GET", listPath, Reply::json(200, shopList(shops)));
        // Read after the setup's own write, so a later difference can come from the selection
        // alone.
        const quint64 before = rig.store().container().revision();

        loadShops(rig);
        QCOMPARE(selectedId(rig), std::optional<qint64>(selected));
        QCOMPARE(rig.store().getSelectedShopId(), selected);
        QCOMPARE(rig.store().container().revision() != before, written);
    }

    void noShopsOrSignedOutSelectNothing_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("data null") << true << QByteArray(R"({"data": null})");
        QTest::newRow("empty list") << true << QByteArray(R"({"data": []})");
        // The reply does hold a shop, so an empty selection here comes from the session check and
        // not from the data; the request count of 0 confirms it.
        QTest::newRow("signed out") << false << QByteArray(R"({"data": [{"id": 3}]})");
    }
    void noShopsOrSignedOutSelectNothing() {
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, body);
        shoptest::Rig rig;
        if (signedIn) rig.signIn();
        rig.run(rig.store().setSelectedShopId(9));
        rig.service.reply("GET", listPath, Reply::json(200, Json::parse(body.toStdString())));
        loadShops(rig);
        QCOMPARE(selectedId(rig), std::nullopt);
        QCOMPARE(rig.store().getSelectedShopId(), 9);  // kept for when shops come back
        QCOMPARE(rig.service.count("GET", listPath), signedIn ? 1 : 0);
        // Without a shop id the loader returns before it awaits anything, so its very first read
        // is already settled.
        QVERIFY(!rig.container().read(currentShopInfoProvider).isLoading());
    }

    void aSelectionSurvivesAReloadAndARestart() {
        shoptest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", listPath, Reply::json(200, shopList({3, 7, 9})));
        // Recording starts before the list loads; the empty selection at that moment is not
        // counted as a change.
        auto heard = rig.tc->record(selectedShopProvider);
        loadShops(rig);
        UserShop nine = rig.container().read(userShopsProvider).value().data[2];
        rig.run(rig.container().notifier(selectedShopProvider).select(nine));
        QCOMPARE(selectedId(rig), std::optional<qint64>(9));
        QCOMPARE(rig.store().getSelectedShopId(), 9);

        rig.container().invalidate(userShopsProvider);
        rig.tc->waitForSettled(userShopsProvider);
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", listPath), 2);
        QCOMPARE(selectedId(rig), std::optional<qint64>(9));
        QCOMPARE(heard->count(), 2);  // 3, then 9: the reload changed nothing

        // The new container starts with no selection in memory, so 9 can come only from the stored
        // id; the fallback to the first shop would give 3.
        rig.start();
        loadShops(rig);
        QCOMPARE(selectedId(rig), std::optional<qint64>(9));
    }

    void aFailedReloadKeepsTheShopInForce() {
        shoptest::Rig rig;
        rig.signIn();
        // The second load gets the 500. The failed value still carries the first list, so the
        // selection finds shops 3 and 7 again and keeps 3.
        rig.service.sequence("GET", listPath, {Reply::json(200, shopList({3, 7})), Reply::empty(500)});
        loadShops(rig);
        rig.container().invalidate(userShopsProvider);
        const AsyncValue<UserShops> failed = rig.tc->waitForSettled(userShopsProvider);
        QVERIFY(failed.hasError());
        QCOMPARE(selectedId(rig), std::optional<qint64>(3));

        // An unreadable first answer leaves no shop at all.
        shoptest::Rig fresh;
        fresh.signIn();
        // An id sent as text fails the whole answer. No earlier list exists to fall back on, so
        // nothing is selected.
        fresh.service.reply("GET", listPath, Reply::json(200, Json::parse(R"({"data": [{"id": "3"}]})")));
        const AsyncValue<UserShops> unreadable = fresh.tc->waitForSettled(userShopsProvider);
        QVERIFY(unreadable.hasError());
        QCOMPARE(unreadable.error().kind, ApiFailureKind::unknown);
        QCOMPARE(unreadable.error().message, ApiFailure::genericMessage());
        QCOMPARE(selectedId(fresh), std::nullopt);
    }

    void theSelectedShopsInfo() {
        shoptest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", listPath, Reply::json(200, shopList({3, 7})));
        rig.service.reply(
            "GET", u"api/mobile/shops/3"_s,
            Reply::json(200, Json::parse(R"({"data": {"id": 3, "name": "Uch"}, "user_type": "SELLER"})")));
        rig.service.reply("GET", u"api/mobile/shops/7"_s, Reply::json(404, Json{{"message", "Topilmadi"}}));
        loadShops(rig);
        const AsyncValue<std::optional<ShopInfo>> three = rig.tc->waitForSettled(currentShopInfoProvider);
        QVERIFY(three.hasValue() && three.value());
        QCOMPARE(three.value()->name, std::optional<QString>(u"Uch"_s));
        QVERIFY(!three.value()->isOwner());

        const UserShop seven = rig.container().read(userShopsProvider).value().data[1];
        rig.run(rig.container().notifier(selectedShopProvider).select(seven));
        // Selecting 7 changes the id that currentShopInfoProvider watches, so it builds again, and
        // the 404 for shop 7 comes through it as its own failure.
        const AsyncValue<std::optional<ShopInfo>> failed = rig.tc->waitForSettled(currentShopInfoProvider, 100);
        QVERIFY(failed.hasError());
        QCOMPARE(failed.error().kind, ApiFailureKind::notFound);
    }
};

BEXLORA_TEST(SelectedShopTest)
#include "shop_providers_test.moc"
