/*
 * Drives the tile through real clicks against a scripted service and checks the switch, the
 * request body and the toasts. Delayed replies hold a save open until the service clock is
 * advanced, which lets a test look at the busy state in between.
 */
#include "features/seller_activity/seller_activity_push_tile.h"

#include "features/seller_activity/presentation/seller_activity_pages_test_support.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/switch_toggle.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace seller_activitytest;
using namespace seller_activity;

namespace {
struct TileUi : UiRig {
    SellerActivityPushTile* open(bool initial) {
        tile = host.setContent(new SellerActivityPushTile(container(), initial));
        settle();
        return tile;
    }
    bool shown() const { return tile->row()->toggle()->isChecked(); }
    SellerActivityPushTile* tile = nullptr;
};
}  // namespace

class SellerActivityPushTileTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theSwitchSavesAtOnce() {
        TileUi ui;
        // The reply carries false although the click asks for true, so the last checks would fail
        // if the tile took its value from the answer.
        ui.rig.service.reply("PATCH", pushRoute,
                             Reply::json(200, dataOf({{"seller_activity_push_enabled", false}})).after(500));
        ui.open(false);
        QCOMPARE(ui.tile->row()->titleLabel()->text(), u"Sotuvchilar amallari"_s);
        QVERIFY(!ui.shown());
        ui.tile->row()->toggle()->click();
        // The service clock has not moved yet, so the checks that follow see the tile in the
        // middle of its save.
        ui.rig.tc->settle();
        QVERIFY(ui.shown());
        QVERIFY(ui.tile->isBusy());
        QVERIFY(!ui.tile->row()->toggle()->isEnabled());
        QVERIFY(ui.runUntil([&] { return ui.rig.service.count("PATCH", pushRoute) == 1; }));
        QCOMPARE(ui.rig.bodyOf("PATCH", pushRoute), R"({"seller_activity_push_enabled":true})");
        ui.rig.serviceClock.advance(500);
        ui.settle();
        // What the service answers back is not read.
        QVERIFY(ui.shown());
        QVERIFY(!ui.tile->isBusy());
        QVERIFY(ui.toasts().isEmpty());
    }

    void aRefusedChangeGoesBack_data() {
        QTest::addColumn<Reply>("reply");
        // Both rows must end alike: the tile does not tell a server error from a 405.
        QTest::newRow("failure") << Reply::json(500, Json{{"message", "Boom"}});
        QTest::newRow("coming soon") << Reply::empty(405);
    }
    void aRefusedChangeGoesBack() {
        QFETCH(Reply, reply);
        TileUi ui;
        ui.rig.service.reply("PATCH", pushRoute, reply);
        ui.open(true);
        ui.tile->row()->toggle()->click();
        ui.settle();
        QCOMPARE(ui.rig.bodyOf("PATCH", pushRoute), R"({"seller_activity_push_enabled":false})");
        // The switch began on, the click sent false, and the failed save restored the old true.
        QVERIFY(ui.shown());
        QCOMPARE(ui.toasts(), QStringList{u"Nimadir xato ketdi"_s});
        QVERIFY(ui.tile->row()->toggle()->isEnabled());
    }

    void aNewInitialValueOnlyWhileIdle() {
        TileUi ui;
        ui.rig.service.reply("PATCH", pushRoute,
                             Reply::json(200, dataOf({{"seller_activity_push_enabled", true}})).after(500));
        ui.open(false);
        // No save runs, so the new value is shown at once and the click below turns the switch
        // off.
        ui.tile->setInitialValue(true);
        QVERIFY(ui.shown());
        ui.tile->row()->toggle()->click();  // off, saving
        ui.rig.tc->settle();
        QVERIFY(!ui.shown());
        // The last outside value is already true, so true alone would stop at the equality check.
        // Passing false first makes both calls reach the busy check.
        ui.tile->setInitialValue(false);
        ui.tile->setInitialValue(true);
        QVERIFY(!ui.shown());
        ui.rig.serviceClock.advance(500);
        ui.settle();
        // The user's false outlasts both the true passed in during the save and the true in the
        // reply.
        QVERIFY(!ui.shown());
    }
};

BEXLORA_TEST(SellerActivityPushTileTest)
#include "seller_activity_push_tile_test.moc"
