/*
 * Drives the controller's providers and functions against a scripted service: each test sets the
 * replies, lets the rig settle, then compares the provider's value and the number of requests
 * made. Replies are replaced between steps, so a value that changes shows that a new request was
 * made, and one that stays shows that an answer was ignored. The duration rule is checked on its
 * own from a table, with no rig.
 */
#include "features/engagement/ugc/ugc_controller.h"

#include "features/engagement/ugc/ugc_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ugc;
using namespace ugctest;

class UgcControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The first user gets a campaign and the second none, so the value read at the end tells whose
    // load it came from.
    void theCampaignLoadsPerUser() {
        ugctest::Rig rig;
        rig.signIn(1);
        rig.campaign(campaignJson(), eligibilityJson(true));
        // The provider is AutoDispose; the recording is held for the whole test so that the loaded
        // value has a listener between the reads.
        auto heard = rig.tc->record(ugcCampaignProvider);
        rig.tc->settle();
        const auto first = rig.container().read(ugcCampaignProvider);
        QVERIFY(first.hasValue() && first.value().campaign);
        QCOMPARE(first.value().campaign->templates.size(), 2);

        rig.service.reply("GET", campaignRoute, testkit::Reply::json(200, Json{{"data", nullptr}}));
        nettest::finish(rig.store().setID(2), rig.tc->clock());
        // Writing the new id to the store is followed by invalidating the session, which is what
        // makes the campaign's watch on the user id see user 2.
        rig.container().invalidate(sessionProvider);
        rig.tc->settle();
        QVERIFY(!rig.container().read(ugcCampaignProvider).value().campaign);
        QCOMPARE(rig.service.count("GET", campaignRoute), 2);
    }

    void loadFailuresReachTheReader() {
        ugctest::Rig rig;
        rig.signIn();
        Json bad = campaignJson();
        // An id given as text instead of a number makes the load fail with the general message,
        // although the service answered. The 404 below shows the other case, where the service's
        // own message reaches the reader.
        bad["id"] = "3";
        rig.campaign(bad, eligibilityJson(true));
        const auto campaign = rig.tc->waitForSettled(ugcCampaignProvider, 100);
        QVERIFY(campaign.hasError());
        QCOMPARE(campaign.error().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);

        rig.service.reply("GET", ugctest::submissionsRoute, testkit::Reply::json(404, Json{{"message", "Xato"}}));
        const auto submissions = rig.tc->waitForSettled(ugcSubmissionsProvider, 100);
        QVERIFY(submissions.hasError());
        QCOMPARE(submissions.error().message, u"Xato"_s);
    }

    void toggleUsefulWaitsForTheAnswer() {
        ugctest::Rig rig;
        rig.signIn();
        // Id 1 is in the list twice, so the test also shows that one answer updates both copies
        // and leaves id 2 between them alone.
        rig.service.reply(
            "GET", showcaseRoute,
            testkit::Reply::json(
                200, Json{{"data", Json::array({showcaseItemJson(1), showcaseItemJson(2), showcaseItemJson(1)})}}));
        auto heard = rig.tc->record(ugcShowcaseProvider);
        rig.tc->settle();
        UgcShowcaseController& showcase = rig.container().notifier(ugcShowcaseProvider);
        const UgcShowcase before = rig.container().read(ugcShowcaseProvider).value();

        rig.service.reply(
            "PUT", usefulRoute,
            testkit::Reply::json(200, Json{{"data", {{"useful_count", 3}, {"is_useful", true}}}}).after(500));
        // The outer optional tells whether the call has finished, the inner one holds its message:
        // empty outside is still waiting, empty inside is success.
        std::optional<std::optional<QString>> outcome;
        // The coroutine reads its capture through this lambda object, so the lambda is a named
        // local that outlives the task; a temporary would leave the capture dangling after the
        // first suspension.
        auto run = [&showcase](UgcShowcaseItem item, std::optional<std::optional<QString>>* out) -> QCoro::Task<void> {
            *out = co_await showcase.toggleUseful(std::move(item));
        };
        QCoro::Task<void> task = run(before[0], &outcome);
        rig.tc->settle();
        // The answer is held back for 500 on the service's clock, which has not moved yet, so the
        // list must still equal the one loaded.
        QCOMPARE(rig.container().read(ugcShowcaseProvider).value(), before);
        rig.serviceClock.advance(500);
        QVERIFY(rig.tc->runUntil([&] { return outcome.has_value(); }));
        QVERIFY(!outcome->has_value());
        QCOMPARE(rig.service.lastRequest("PUT", usefulRoute)->json(), (Json{{"is_useful", true}}));
        const UgcShowcase after = rig.container().read(ugcShowcaseProvider).value();
        QCOMPARE(after.size(), 3);
        QVERIFY(after[0].isUseful && after[2].isUseful && !after[1].isUseful);
        QCOMPARE(after[0].usefulCount, 3);
        // The answer carried no view count, so the loaded 10 has to survive the merge.
        QCOMPARE(after[0].viewsCount, 10);
        QCOMPARE(after[1], before[1]);

        rig.service.reply("PUT", usefulRoute, testkit::Reply::json(422, Json{{"message", "Mumkin emas"}}));
        const auto refused = rig.run(showcase.toggleUseful(after[1]));
        QCOMPARE(*refused, u"Mumkin emas"_s);
        // A refusal hands back the service's message and leaves the list as the earlier success
        // made it.
        QCOMPARE(rig.container().read(ugcShowcaseProvider).value(), after);
    }

    void recordViewAppliesOnlySuccess() {
        ugctest::Rig rig;
        rig.signIn();
        rig.service.reply(
            "GET", showcaseRoute,
            testkit::Reply::json(200, Json{{"data", Json::array({showcaseItemJson(1), showcaseItemJson(2)})}}));
        auto heard = rig.tc->record(ugcShowcaseProvider);
        rig.tc->settle();
        UgcShowcaseController& showcase = rig.container().notifier(ugcShowcaseProvider);
        const UgcShowcase before = rig.container().read(ugcShowcaseProvider).value();

        rig.service.reply("POST", viewRoute, testkit::Reply::json(500, Json{{"message", "x"}}));
        rig.run(showcase.recordView(2));
        QCOMPARE(rig.container().read(ugcShowcaseProvider).value(), before);

        rig.service.reply("POST", viewRoute, testkit::Reply::json(200, Json{{"data", {{"views_count", 99}}}}));
        // The service accepts this view, but no item has id 9, so the list is published again with
        // equal contents.
        rig.run(showcase.recordView(9));  // not in the list
        QCOMPARE(rig.container().read(ugcShowcaseProvider).value(), before);
        rig.run(showcase.recordView(2));
        const UgcShowcase after = rig.container().read(ugcShowcaseProvider).value();
        // The same reply now meets an item: only its views change to 99, while its useful count
        // and the other item stay.
        QCOMPARE(after[1].viewsCount, 99);
        QCOMPARE(after[1].usefulCount, before[1].usefulCount);
        QCOMPARE(after[0], before[0]);
    }

    void durationToSend_data() {
        QTest::addColumn<qint64>("ms");  // -1: none read
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<qint64>("sent");
        QTest::newRow("above the maximum") << qint64(100'000) << qint64(15) << qint64(60) << qint64(60);
        QTest::newRow("below the minimum") << qint64(5'000) << qint64(15) << qint64(60) << qint64(15);
        // 30'999 / 1000 is 30 in whole numbers; rounding would give 31.
        QTest::newRow("truncated") << qint64(30'999) << qint64(15) << qint64(60) << qint64(30);
        QTest::newRow("unreadable") << qint64(-1) << qint64(15) << qint64(60) << qint64(15);
        QTest::newRow("no maximum") << qint64(100'000) << qint64(15) << qint64(0) << qint64(100);
        QTest::newRow("negative maximum") << qint64(2'000'000'000) << qint64(0) << qint64(-5) << qint64(1'048'576);
        QTest::newRow("minimum above maximum") << qint64(40'000) << qint64(70) << qint64(60) << qint64(70);
    }
    void durationToSend() {
        QFETCH(qint64, ms);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(qint64, sent);
        // The table has no way to hold an absent duration, so a negative number is turned into one
        // here. The ugc:: is needed because this method's own name hides the function.
        QCOMPARE(ugc::durationToSend(ms < 0 ? std::nullopt : std::optional<qint64>(ms), min, max), sent);
    }

    // A success reloads the campaign and the videos; a vanished file sends nothing.
    void submitOutcome() {
        ugctest::Rig rig;
        rig.signIn();
        rig.campaign(campaignJson(), eligibilityJson(true));
        rig.service.reply("GET", ugctest::submissionsRoute, testkit::Reply::json(200, Json{{"data", Json::array()}}));
        auto campaign = rig.tc->record(ugcCampaignProvider);
        auto submissions = rig.tc->record(ugcSubmissionsProvider);
        rig.tc->settle();

        // Only the path is built and no file is written there, so the upload stops before any
        // request.
        const QString gone = rig.files.filePath(u"gone.mp4"_s);
        auto missing = rig.run(submitUgcVideo(rig.container(), 1, u"with_face"_s, 15, gone, {}));
        QCOMPARE(missing->outcome, UgcUpload::Outcome::fileMissing);
        QCOMPARE(rig.service.count("POST", ugctest::submissionsRoute), 0);

        rig.service.reply("POST", ugctest::submissionsRoute,
                          testkit::Reply::json(422, Json{{"message", "Juda katta"}}));
        auto refused = rig.run(submitUgcVideo(rig.container(), 1, u"with_face"_s, 15, rig.file(u"a.mp4"_s), {}));
        QCOMPARE(refused->outcome, UgcUpload::Outcome::failed);
        QCOMPARE(refused->failure->message, u"Juda katta"_s);
        // Settling first gives a wrongly started reload the time to show up in the count, which
        // must still be 1 from the first load.
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", campaignRoute), 1);

        rig.service.reply("POST", ugctest::submissionsRoute, testkit::Reply::json(201, Json{{"data", {{"id", 5}}}}));
        // The eligibility changes together with the accepted upload, so the reason read at the end
        // can only come from the reload.
        rig.campaign(campaignJson(), eligibilityJson(false, "pending_exists"));
        auto sent = rig.run(submitUgcVideo(rig.container(), 1, u"with_face"_s, 15, rig.file(u"a.mp4"_s), {}));
        QCOMPARE(sent->outcome, UgcUpload::Outcome::sent);
        rig.tc->settle();
        // One load at the start and one after the success; the missing file and the refusal added
        // none.
        QCOMPARE(rig.service.count("GET", campaignRoute), 2);
        QCOMPARE(rig.service.count("GET", ugctest::submissionsRoute), 2);
        QCOMPARE(rig.container().read(ugcCampaignProvider).value().eligibility->reason, u"pending_exists"_s);
    }
};

BEXLORA_TEST(UgcControllerTest)
#include "ugc_controller_test.moc"
