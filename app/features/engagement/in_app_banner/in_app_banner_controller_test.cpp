/*
 * Runs the banner controller against a scripted service and a hand-driven clock, checking what is
 * shown and how many requests were sent. A test sets the service's reply first, then reads the
 * provider so that its build queues the first load, and advances the clock to let that load run.
 * Later loads, dismissals and sign-ins go through the rig's helpers, which drive the same
 * container.
 */
#include "features/engagement/in_app_banner/in_app_banner_controller.h"

#include "core/storage/local_storage.h"
#include "features/engagement/in_app_banner/banner_engagement.h"
#include "features/engagement/in_app_banner/in_app_banner_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace inappbanner;
namespace ibt = inappbannertest;

namespace {
// Signs in on construction, before the provider is first read, so the first build already finds a
// user and queues its load.
struct ControllerRig : ibt::Rig {
    ControllerRig() { signIn(); }
    // The first load is queued behind the build that schedules it.
    std::optional<InAppBanner> shown() {
        (void)container().read(inAppBannerProvider);
        tc->advance(0);
        return container().read(inAppBannerProvider);
    }
    // The shown banner's id, -1 for none: an empty optional is never read.
    qint64 shownId() {
        const auto banner = shown();
        return banner ? banner->id : -1;
    }
    InAppBannerController& controller() { return container().notifier(inAppBannerProvider); }
    void load() { run(controller().load()); }
    // Passing the same id with another name still changes the session and so rebuilds the
    // controller, while another id also stands for another user.
    void reSignIn(qint64 id, QString name) {
        run(container().notifier(sessionProvider).activate(StoredSession{u"test-token"_s, id, name, {}, u"OWNER"_s}));
        tc->settle();
    }
};

// Written from the manual clock's time, not the machine's, so a negative offset is already past
// when the controller compares it.
QString isoIn(ManualClock& clock, qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs() + ms, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}
}  // namespace

class InAppBannerControllerTest : public QObject {
    Q_OBJECT
private slots:
    void theBannerIsLoadedOnceSignedIn() {
        ControllerRig rig;
        rig.active(ibt::bannerJson(7));
        (void)rig.container().read(inAppBannerProvider);
        // Reads the provider again, yet the count below stays at one: only a build queues a load,
        // not a read.
        const auto shown = rig.shown();
        QVERIFY(shown);
        QCOMPARE(shown->id, 7);
        QCOMPARE(rig.gets(), 1);
    }

    void signedOutNothingIsAsked() {
        // The plain rig is used because ControllerRig would sign in.
        ibt::Rig rig;
        rig.active(ibt::bannerJson(7));
        QVERIFY(!rig.container().read(inAppBannerProvider));
        rig.run(rig.container().notifier(inAppBannerProvider).load());
        rig.tc->advance(0);
        QVERIFY(!rig.container().read(inAppBannerProvider));
        QCOMPARE(rig.gets(), 0);
    }

    void aFailedLoadKeepsTheShownBanner() {
        ControllerRig rig;
        rig.active(ibt::bannerJson(7));
        QVERIFY(rig.shown());
        Json bad = ibt::bannerJson(8);
        // A number where the title's text belongs makes the answer fail to parse although the
        // request itself succeeded.
        bad["title"] = 5;
        rig.active(bad);
        // Must be set before the load, and the test fails if no such message comes, so this also
        // proves that the failure was logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^InAppBanner\\.load failed: "_s));
        rig.load();
        QCOMPARE(rig.shownId(), 7);
        rig.service.reply("GET", ibt::activeRoute, devserver::Reply::empty(500));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^InAppBanner\\.load failed: "_s));
        rig.load();
        QCOMPARE(rig.shownId(), 7);
        // A null banner is a successful answer, unlike the two before it, so it does clear the one
        // shown.
        rig.service.reply("GET", ibt::activeRoute, devserver::Reply::json(200, Json{{"data", nullptr}}));
        rig.load();
        QVERIFY(!rig.shown());
    }

    void theEndTimeTakesTheBannerAwayWithoutARequest() {
        ControllerRig rig;
        Json past = ibt::bannerJson(7);
        past["ends_at"] = isoIn(rig.tc->clock(), -1000).toStdString();
        rig.active(past);
        (void)rig.container().read(inAppBannerProvider);
        QVERIFY(!rig.shown());
        QCOMPARE(rig.gets(), 1);

        Json soon = ibt::bannerJson(8);
        soon["ends_at"] = isoIn(rig.tc->clock(), 120'000).toStdString();
        rig.active(soon);
        rig.load();
        QVERIFY(rig.shown());
        // The end is 120 s away: at 119 s the banner still shows, and the next 1.5 s step passes
        // it at 120.5 s.
        rig.tc->advance(119'000);
        QVERIFY(rig.shown());
        rig.tc->advance(1'500);
        QVERIFY(!rig.shown());
        // One request for each of the two loads; the expiry itself sent none.
        QCOMPARE(rig.gets(), 2);
    }

    void aLoadWhileOneRunsSendsNoSecondRequest() {
        ControllerRig rig;
        rig.service.reply("GET", ibt::activeRoute,
                          devserver::Reply::json(200, Json{{"data", ibt::bannerJson(7)}}).after(2000));
        (void)rig.container().read(inAppBannerProvider);
        rig.tc->advance(0);
        QCOMPARE(rig.gets(), 1);
        rig.load();  // what "banners.changed" does while the first answer is on its way
        // Moves only the container's clock, so the reply is still held and nothing is shown yet.
        rig.tc->advance(2500);
        QCOMPARE(rig.shownId(), -1);
        // The answer is held on the service's own clock.
        rig.serviceClock.advance(2000);
        rig.tc->settle();
        QCOMPARE(rig.shownId(), 7);
        QCOMPARE(rig.gets(), 1);
    }

    void aPlainDismissPostsOnceAnEngagementOneGoesThroughTheLog() {
        ControllerRig rig;
        rig.active(ibt::bannerJson(7));
        QVERIFY(rig.shown());
        rig.run(rig.controller().dismiss());
        QVERIFY(!rig.shown());
        QCOMPARE(rig.service.count("POST", ibt::dismissRoute), 1);
        QCOMPARE(rig.service.lastRequest("POST", ibt::dismissRoute)->path, u"api/mobile/in-app-banners/7/dismiss"_s);

        // Even with the events route failing, the dismissal must be found in the log's queue
        // below.
        rig.service.reply("POST", ibt::eventsRoute, devserver::Reply::empty(500));
        rig.active(ibt::bannerJson(9, true));
        rig.load();
        QVERIFY(rig.shown());
        rig.run(rig.controller().dismiss());
        QVERIFY(!rig.shown());
        // Still the one post from banner 7: banner 9 did not use the dismiss route.
        QCOMPARE(rig.service.count("POST", ibt::dismissRoute), 1);
        auto log = rig.container().read(bannerEngagementProvider);
        QVERIFY(log->isDismissed(9));
        QVERIFY(log->queued().last()["type"] == "dismiss");
        QVERIFY(log->queued().last()["banner_id"] == 9);
    }

    void aFailedDismissIsOnlyLogged() {
        ControllerRig rig;
        rig.active(ibt::bannerJson(7));
        QVERIFY(rig.shown());
        rig.service.reply("POST", ibt::dismissRoute, devserver::Reply::empty(500));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^InAppBanner\\.dismiss failed: "_s));
        rig.run(rig.controller().dismiss());
        // The service still offers banner 7, so it is the controller's own record that keeps it
        // hidden after the failed post.
        rig.load();
        QVERIFY(!rig.shown());
    }

    // The controller forgets its dismissals on any session change, the log only on another user.
    void aDismissedBannerStaysHiddenUntilTheSessionOrTheUserChanges() {
        ControllerRig rig;
        rig.active(ibt::bannerJson(7));
        QVERIFY(rig.shown());
        rig.run(rig.controller().dismiss());
        rig.load();
        QVERIFY(!rig.shown());
        // Same user, new name: the rebuild empties the controller's set, and a plain dismissal is
        // not in the log, so banner 7 returns.
        rig.reSignIn(1, u"Renamed"_s);
        QCOMPARE(rig.shownId(), 7);

        rig.active(ibt::bannerJson(9, true));
        rig.load();
        rig.run(rig.controller().dismiss());
        rig.load();
        QVERIFY(!rig.shown());
        // The same kind of change does not bring banner 9 back, because the log still holds its
        // dismissal.
        rig.reSignIn(1, u"Again"_s);
        QVERIFY(!rig.shown());
        // Shows that the banner stayed hidden because answers were filtered, not because the loads
        // stopped asking.
        QVERIFY(rig.gets() >= 5);
        // Another user id makes the log drop the dismissal too, so banner 9 shows again.
        rig.reSignIn(2, u"Other"_s);
        QCOMPARE(rig.shownId(), 9);
    }
};

BEXLORA_TEST(InAppBannerControllerTest)
#include "in_app_banner_controller_test.moc"
