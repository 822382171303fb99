/*
 * Drives the banner log against a test service and a clock moved by hand, and checks both the
 * requests that arrive and what stays in the queue. A refusing status is used to hold events back,
 * so their number can be checked before a later flush sends them. The tests cover the timing of
 * impressions, the exposure ids, batching, the answers that drop or keep events, the queue's limit
 * and the change of user.
 */
#include "features/engagement/in_app_banner/banner_engagement.h"

#include "core/storage/local_storage.h"
#include "features/engagement/in_app_banner/in_app_banner_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

#include <string>

using namespace Qt::StringLiterals;
using namespace inappbanner;
namespace ibt = inappbannertest;

namespace {
// Signs in before reading the log, since the provider builds it for the user of the current
// session. The rig holds a shared pointer of its own, so the log outlives its replacement by the
// provider.
struct LogRig : ibt::Rig {
    LogRig() {
        signIn();
        log = container().read(bannerEngagementProvider);
    }
    QList<devserver::Request> uploads() const { return service.requests("POST", ibt::eventsRoute); }
    // The events of each upload, as sent.
    QList<Json> batches() const {
        QList<Json> out;
        for (const auto& r : uploads()) out << r.json()["events"];
        return out;
    }
    // With 500 or 503 the events stay queued; with 422 they are dropped.
    void refuseUploads(int status) { service.reply("POST", ibt::eventsRoute, devserver::Reply::empty(status)); }
    std::shared_ptr<BannerEngagement> log;
};

QStringList typesOf(const Json& events) {
    QStringList out;
    for (const Json& e : events) out << QString::fromStdString(e["type"].get<std::string>());
    return out;
}
}  // namespace

class BannerEngagementTest : public QObject {
    Q_OBJECT
private slots:
    void aCardGoneWithinASecondLeavesNoImpression() {
        LogRig rig;
        rig.log->visible(7);
        rig.tc->advance(500);
        rig.log->hidden(7);
        // Goes past the 30-second periodic flush, so an impression wrongly queued would have been
        // uploaded by now.
        rig.tc->advance(31'000);
        QVERIFY(rig.uploads().isEmpty());
        QVERIFY(rig.log->queued().isEmpty());

        const qint64 shownAt = rig.tc->clock().nowMs();
        rig.log->visible(7);
        // The impression starts its own flush after one second, so 1200 ms is enough without the
        // periodic timer.
        rig.tc->advance(1200);
        const QList<Json> batches = rig.batches();
        QCOMPARE(batches.size(), 1);
        QCOMPARE(typesOf(batches[0]), QStringList{u"impression"_s});
        const Json& e = batches[0][0];
        // The event is stamped when the timer fires, 1000 ms after the banner was shown, and not
        // when the clock stops at 1200.
        QCOMPARE(e["occurred_at"].get<std::string>(),
                 occurredAtText(QDateTime::fromMSecsSinceEpoch(shownAt + 1000)).toStdString());
        QVERIFY(!e.contains("banner_id"));
        QVERIFY(e["exposure_id"].is_string());
        QCOMPARE(rig.uploads()[0].path, u"api/mobile/in-app-banners/7/events"_s);
        QVERIFY(rig.log->queued().isEmpty());
    }

    void anEarlyActionBringsItsImpressionAndGoesAtOnce() {
        LogRig rig;
        rig.log->visible(7);
        // Too early for the impression timer, so the impression in the batch can only come from
        // the action itself.
        rig.tc->advance(300);
        rig.log->action(7, u"cta_click"_s, u"opened"_s);
        rig.tc->settle();
        QList<Json> batches = rig.batches();
        QCOMPARE(batches.size(), 1);
        QCOMPARE(typesOf(batches[0]), (QStringList{u"impression"_s, u"cta_click"_s}));
        QVERIFY(batches[0][0]["exposure_id"] == batches[0][1]["exposure_id"]);
        QVERIFY(batches[0][1]["launch_outcome"] == "opened");
        QVERIFY(!batches[0][0].contains("launch_outcome"));
        // The keys in the order the upload wants.
        std::vector<std::string> keys;
        for (auto it = batches[0][1].begin(); it != batches[0][1].end(); ++it) keys.push_back(it.key());
        QCOMPARE(keys, (std::vector<std::string>{"event_id", "exposure_id", "type", "occurred_at", "launch_outcome"}));
        // Passes the moment when the first timer would have fired. The action cancelled it, so the
        // count stays at one.
        rig.tc->advance(2000);
        QCOMPARE(rig.uploads().size(), 1);
    }

    void aDismissalClosesTheExposure() {
        LogRig rig;
        rig.log->visible(7);
        rig.log->dismiss(7);
        rig.tc->settle();
        QVERIFY(rig.log->isDismissed(7));
        QVERIFY(!rig.log->isDismissed(8));
        const QList<Json> batches = rig.batches();
        QCOMPARE(batches.size(), 1);
        QCOMPARE(typesOf(batches[0]), (QStringList{u"impression"_s, u"dismiss"_s}));
        QVERIFY(batches[0][0]["exposure_id"] == batches[0][1]["exposure_id"]);
        rig.tc->advance(5000);
        QCOMPARE(rig.uploads().size(), 1);  // no impression timer left behind
        // An action with no card up opens an exposure of its own.
        rig.log->action(8, u"cta_click"_s);
        rig.tc->settle();
        QCOMPARE(typesOf(rig.batches().last()), (QStringList{u"impression"_s, u"cta_click"_s}));
        QVERIFY(rig.batches().last()[0]["exposure_id"] != batches[0][0]["exposure_id"]);
    }

    void batchesGoPerBannerAtMostAHundred() {
        LogRig rig;
        rig.refuseUploads(500);
        // The first action also queues an impression, so banner 7 has 1 + 149 = 150 events and
        // banner 9 has 1 + 19 = 20.
        for (int i = 0; i < 149; ++i) rig.log->action(7, u"cta_click"_s);
        for (int i = 0; i < 19; ++i) rig.log->action(9, u"cta_click"_s);
        rig.tc->settle();
        // A 500 stops the loop and removes nothing.
        QCOMPARE(rig.log->queued().size(), 170);
        QVERIFY(!rig.uploads().isEmpty());
        rig.service.removeRoute("POST", ibt::eventsRoute);
        rig.service.reply("POST", ibt::eventsRoute,
                          devserver::Reply::json(200, Json{{"data", {{"accepted_event_ids", Json::array()}}}}));
        // Forgets the refused uploads, so that just the batches of the next flush are counted.
        rig.service.clearRequests();
        rig.run(rig.log->flush());
        QList<int> sizes;
        QStringList paths;
        for (const auto& r : rig.uploads()) {
            sizes << int(r.json()["events"].size());
            paths << r.params.value(u"id"_s);
        }
        // The 150 events of banner 7 split at the limit of 100; the second batch stops at 50
        // because banner 9 comes next.
        QCOMPARE(sizes, (QList<int>{100, 50, 20}));
        QCOMPARE(paths, (QStringList{u"7"_s, u"7"_s, u"9"_s}));
        QVERIFY(rig.log->queued().isEmpty());
    }

    void aRefusedBatchDropsTheBannersEvents() {
        LogRig rig;
        rig.refuseUploads(503);
        rig.log->visible(7);
        rig.log->action(7, u"cta_click"_s, u"failed"_s);
        rig.log->dismiss(7);
        rig.log->action(9, u"cta_click"_s);
        rig.tc->settle();
        // Three for banner 7 (impression, click, dismissal) and two for banner 9 (impression,
        // click). The dismissal adds no second impression, as its exposure already had one.
        QCOMPARE(rig.log->queued().size(), 5);
        rig.service.handle("POST", ibt::eventsRoute, [](const devserver::Request& r) {
            return r.params.value(u"id"_s) == u"7"_s ? devserver::Reply::empty(404)
                                                     : devserver::Reply::json(200, Json::object());
        });
        rig.service.clearRequests();
        rig.run(rig.log->flush());
        // The refused batch held the dismissal and the status was 404, so the dismissal is sent
        // once by its own route.
        QCOMPARE(rig.service.count("POST", ibt::dismissRoute), 1);
        QCOMPARE(rig.service.lastRequest("POST", ibt::dismissRoute)->path, u"api/mobile/in-app-banners/7/dismiss"_s);
        QVERIFY(rig.log->queued().isEmpty());
        // One refused upload for banner 7, whose events are then dropped, and one accepted for
        // banner 9: the refusal does not end the loop.
        QCOMPARE(rig.uploads().size(), 2);

        // Without a dismissal, or with 422, no plain dismiss goes out.
        rig.service.reply("POST", ibt::eventsRoute, devserver::Reply::empty(422));
        rig.log->dismiss(11);
        rig.tc->settle();
        QVERIFY(rig.log->queued().isEmpty());
        // Still the one from before: 422 drops the events, but only 404 sends the dismissal
        // separately.
        QCOMPARE(rig.service.count("POST", ibt::dismissRoute), 1);
        // No answer at all: the queue waits.
        rig.service.reply("POST", ibt::eventsRoute, devserver::Reply::disconnect());
        rig.log->action(12, u"cta_click"_s);
        rig.tc->settle();
        // The impression and the click of banner 12: without a status, flush stops and removes
        // nothing.
        QCOMPARE(rig.log->queued().size(), 2);
    }

    void theQueueKeepsTheNewestFiveHundred() {
        LogRig rig;
        rig.refuseUploads(500);
        rig.log->visible(3);
        for (int i = 0; i < 500; ++i) rig.log->action(3, u"cta_click"_s);  // with its impression: 501
        rig.tc->settle();
        QCOMPARE(rig.log->queued().size(), BannerEngagement::maxQueued);
        // The one event pushed out is the oldest, the impression, so only clicks are left.
        for (const Json& e : rig.log->queued()) QVERIFY(e["type"] == "cta_click");
        static const QRegularExpression stamp(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z$"_s);
        const QString at = QString::fromStdString(rig.log->queued().first()["occurred_at"].get<std::string>());
        QVERIFY2(stamp.match(at).hasMatch(), qPrintable(at));
        // 15:00 at five hours ahead of UTC is 10:00 UTC, and 7 ms is padded to three digits.
        QCOMPARE(occurredAtText(QDateTime(QDate(2025, 3, 1), QTime(15, 0, 0, 7), QTimeZone(5 * 3600))),
                 u"2025-03-01T10:00:00.007Z"_s);
    }

    void aNewUserGetsAnEmptyLog() {
        LogRig rig;
        // Keeps the dismissal queued, so the old log still has something to send when the user
        // changes.
        rig.refuseUploads(500);
        rig.log->dismiss(5);
        rig.tc->settle();
        QVERIFY(!rig.log->queued().isEmpty());
        rig.run(
            rig.container().notifier(sessionProvider).activate(StoredSession{u"test-token"_s, 2, {}, {}, u"OWNER"_s}));
        rig.tc->settle();
        auto fresh = rig.container().read(bannerEngagementProvider);
        QVERIFY(fresh != rig.log);
        QVERIFY(fresh->queued().isEmpty());
        QVERIFY(!fresh->isDismissed(5));
        // The old log is stopped: its timer no longer uploads.
        rig.service.clearRequests();
        // Long enough for the periodic flush of both logs: the old one still has events but its
        // timer is cancelled, and the new one has an empty queue.
        rig.tc->advance(31'000);
        QVERIFY(rig.uploads().isEmpty());
    }
};

BEXLORA_TEST(BannerEngagementTest)
#include "banner_engagement_test.moc"
