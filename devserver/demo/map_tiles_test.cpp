/*
 * Checks the drawn tiles directly, without a request, and then how a client's point on the map is
 * kept or cleared through the client calls.
 */
#include "devserver/demo/map_tiles.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QImage>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

class DemoMapTilesTest : public QObject {
    Q_OBJECT
private slots:
    void aTileIsAPngOfTheWorldOnly() {
        const QImage tile = QImage::fromData(devserver::demoMapTile(16, 44000, 24000));
        QCOMPARE(tile.size(), QSize(256, 256));
        // The last tile of zoom 2, in the corner of its 4 by 4 grid; the next column, 4, is
        // already outside.
        QVERIFY(devserver::demoMapTile(2, 3, 3).size() > 0);
        QVERIFY(devserver::demoMapTile(2, 4, 0).isEmpty());
        QVERIFY(devserver::demoMapTile(2, 0, -1).isEmpty());
        QVERIFY(devserver::demoMapTile(20, 0, 0).isEmpty());
        // Neighbours must differ, or moving the map would show no change.
        QVERIFY(devserver::demoMapTile(5, 1, 1) != devserver::demoMapTile(5, 1, 2));
    }

    // A client's point goes only when both coordinates are sent as null; leaving them out keeps it.
    void nullCoordinatesClearTheClientsPoint() {
        demotest::LedgerRig rig;
        const qint64 id = rig.plantClient(u"Joylashuv Sinov"_s, u"+998901112299"_s);
        const QString path = u"api/mobile/clients/1/"_s + QString::number(id);
        const Json base{{"shop_id", 1}, {"name", "Joylashuv Sinov"}, {"phone_number", "+998901112299"}};
        Json placed = base;
        placed["latitude"] = 41.3;
        placed["longitude"] = 69.25;
        QCOMPARE(rig.send("PUT", path, placed).status, 200);
        QCOMPARE(rig.get(path).body["data"]["latitude"].get<double>(), 41.3);
        // This request has no coordinate keys at all, so the stored 69.25 must survive it.
        QCOMPARE(rig.send("PUT", path, base).status, 200);
        QCOMPARE(rig.get(path).body["data"]["longitude"].get<double>(), 69.25);
        Json cleared = base;
        // An explicit null is a key with a value, which is how the service tells clearing from
        // leaving out.
        cleared["latitude"] = nullptr;
        cleared["longitude"] = nullptr;
        QCOMPARE(rig.send("PUT", path, cleared).status, 200);
        const Json data = rig.get(path).body["data"];
        QVERIFY(data["latitude"].is_null());
        QVERIFY(data["longitude"].is_null());
    }
};

BEXLORA_TEST(DemoMapTilesTest)
#include "map_tiles_test.moc"
