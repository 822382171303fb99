/*
 * Runs the same controller against the rig's demo mode, with no replies scripted here, so the
 * demo's own data and rules are what is checked. One test follows an upload from eligibility to a
 * pending video and a refused second try; the other marks and views a showcase item. Both compare
 * with values read beforehand, since the demo keeps what was done to it.
 */
#include "features/engagement/ugc/ugc_controller.h"

#include "features/engagement/ugc/ugc_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ugc;
using namespace ugctest;

class UgcDemoTest : public QObject {
    Q_OBJECT
private slots:
    // The demo's road: an eligible user uploads in the style with the face and then has a video in
    // review; a second upload is refused.
    void anUploadPutsAVideoInReview() {
        ugctest::Rig rig(true);
        rig.signIn();
        const auto before = rig.tc->waitForSettled(ugcCampaignProvider);
        QVERIFY(before.hasValue() && before.value().campaign && before.value().eligibility);
        // Refers into the value held by before, so it goes on describing the campaign as it was
        // ahead of the upload.
        const UgcCampaign& campaign = *before.value().campaign;
        QCOMPARE(campaign.minDurationSec, 15);
        QCOMPARE(campaign.maxDurationSec, 60);
        QVERIFY(before.value().eligibility->isEligible);
        QCOMPARE(campaign.templates.size(), 2);
        const UgcCampaignTemplate face = campaign.templates.first();
        QVERIFY(face.isWithFace());
        QCOMPARE(face.rewardAmount, 50000);
        QCOMPARE(campaign.templates[1].rewardAmount, 30000);
        QVERIFY(face.exampleVideoUrl && face.exampleVideoUrl->startsWith(u"http://127.0.0.1:"_s));
        // Counted before the upload, so the check below asks for exactly one more whatever number
        // the demo starts with.
        const qsizetype videos = rig.tc->waitForSettled(ugcSubmissionsProvider).value().size();

        auto sent = rig.run(submitUgcVideo(rig.container(), face.id, face.templateType, 20,
                                           rig.file(u"clip.mp4"_s, QByteArray(4096, 'v')), {}));
        QCOMPARE(sent->outcome, UgcUpload::Outcome::sent);
        // The upload invalidated both providers, so this waits for the reloaded campaign instead
        // of reading the old one.
        const auto after = rig.tc->waitForSettled(ugcCampaignProvider);
        QVERIFY(!after.value().eligibility->isEligible);
        QCOMPARE(after.value().eligibility->reason, u"pending_exists"_s);
        const auto mine = rig.tc->waitForSettled(ugcSubmissionsProvider);
        QCOMPARE(mine.value().size(), videos + 1);
        // The new video is expected at the front of the list, with the 20 seconds that were sent.
        QCOMPARE(mine.value().first().status, u"pending"_s);
        QCOMPARE(mine.value().first().durationSec, 20);

        // The file exists, so the refusal comes from the service, as the 422 shows, and not from
        // the check for a missing file.
        auto again = rig.run(submitUgcVideo(rig.container(), face.id, face.templateType, 20, rig.file(u"b.mp4"_s), {}));
        QCOMPARE(again->outcome, UgcUpload::Outcome::failed);
        QCOMPARE(again->failure->statusCode, 422);
    }

    void theShowcaseCountsMarks() {
        ugctest::Rig rig(true);
        rig.signIn();
        auto heard = rig.tc->record(ugcShowcaseProvider);
        rig.tc->settle();
        const UgcShowcase list = rig.container().read(ugcShowcaseProvider).value();
        QVERIFY(list.size() >= 3);
        QVERIFY(list.first().posterUrl.has_value());
        UgcShowcaseController& showcase = rig.container().notifier(ugcShowcaseProvider);
        // An empty result means that the mark was accepted; the raised counter is then read from
        // the provider, because list is a copy from before.
        QVERIFY(!rig.run(showcase.toggleUseful(list.first()))->has_value());
        const UgcShowcaseItem marked = rig.container().read(ugcShowcaseProvider).value().first();
        QVERIFY(marked.isUseful);
        QCOMPARE(marked.usefulCount, list.first().usefulCount + 1);
        rig.run(showcase.recordView(marked.id));
        QCOMPARE(rig.container().read(ugcShowcaseProvider).value().first().viewsCount, list.first().viewsCount + 1);
    }
};

BEXLORA_TEST(UgcDemoTest)
#include "ugc_demo_test.moc"
