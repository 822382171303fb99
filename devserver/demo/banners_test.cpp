/*
 * Checks through the routes that dismissals, a taken offer and recorded events come through a
 * restore, while the stage does not. One rig acts as the user, a second is restored from it, and
 * the two must then answer alike.
 */
#include "devserver/demo/banners.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {

// Installs the banners into the base rig's server and world; the kit is needed only during
// installation.
struct BannersDemoRig : LedgerRig {
    BannersDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoBanners(kit);
    }
    Json active() { return get(u"api/mobile/in-app-banners/active"_s).body["data"]; }
    // Hands back the switches' answer, so a test can read events_taken from the same call.
    Json switchTo(const char* stage) {
        return send("POST", devserver::demoBannerSwitchRoute, Json{{"stage", stage}}).body;
    }
};

}  // namespace

class DemoBannersTest : public QObject {
    Q_OBJECT
private slots:
    // A restart finds the banners dismissed, the offer taken and the events recorded: none of
    // them comes back.
    void whatTheUserDidOutlivesARestart() {
        BannersDemoRig rig;
        QVERIFY(rig.active()["id"] == devserver::demoFaqBannerId);
        QCOMPARE(rig.send("POST", u"api/mobile/in-app-banners/101/dismiss"_s).status, 200);
        rig.switchTo("offers");
        QVERIFY(rig.active()["id"] == devserver::demoTaskBannerId);
        QCOMPARE(rig.send("POST", u"api/mobile/in-app-banners/102/events"_s,
                          Json{{"events", {{{"event_id", "e1"}, {"type", "cta_click"}}}}})
                     .status,
                 200);
        QVERIFY(rig.active()["id"] == devserver::demoCriticalBannerId);

        BannersDemoRig again;
        again.restoreFrom(rig);
        // The stage is the demo's switch: a restart starts from the first.
        QVERIFY(again.active().is_null());
        // The single event posted to the first rig is counted here, so it came over with the
        // restore.
        QVERIFY(again.switchTo("offers")["events_taken"] == 1);
        // Compares the whole banner, not just its id: with 101 dismissed and 102 pressed, both
        // rigs must show 103.
        QCOMPARE(again.active().dump(), rig.active().dump());
    }
};

BEXLORA_TEST(DemoBannersTest)
#include "banners_test.moc"
