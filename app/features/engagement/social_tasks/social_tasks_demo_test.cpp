/*
 * Runs the providers and the send against the demo's own data, with no replies scripted, and
 * checks that a sent proof turns up in the list of submissions.
 */
#include "features/engagement/social_tasks/social_tasks_controller.h"

#include "features/engagement/social_tasks/social_tasks_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace socialtasks;
using namespace socialtaskstest;

class SocialTasksDemoTest : public QObject {
    Q_OBJECT
private slots:
    // The demo's road: a story proof needs a handle; with one it waits for review and is listed.
    void aStoryProofWaitsForReview() {
        Rig rig(true);
        rig.signIn();
        const auto tasks = rig.tc->waitForSettled(socialTasksProvider);
        QVERIFY(tasks.hasValue());
        QSet<QString> kinds;
        for (const SocialTask& t : tasks.value()) kinds << t.iconSlug;
        // Other kinds of task may be added to the demo without breaking this check, whereas the
        // statuses below have to be exactly the three named.
        QVERIFY(kinds.contains(u"telegram"_s) && kinds.contains(u"share_to_story"_s) && kinds.contains(u"youtube"_s));
        const auto before = rig.tc->waitForSettled(socialTaskSubmissionsProvider);
        QVERIFY(before.hasValue());
        QSet<QString> states;
        for (const SocialTaskSubmission& s : before.value()) states << s.status;
        QCOMPARE(states, (QSet<QString>{u"approved"_s, u"pending"_s, u"rejected"_s}));

        const QString shot = rig.image(u"story.png"_s);
        // Task 2 asks for a handle, so the first send is refused with 422 and must not add a
        // submission.
        auto r = rig.run(submitProof(rig.container(), 2, std::nullopt, QString(), {shot}));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure().statusCode, 422);
        r = rig.run(submitProof(rig.container(), 2, u"@john"_s, u"Joyladim"_s, {shot, rig.image(u"b.png"_s)}));
        QVERIFY(r && r->isSuccess() && r->data());
        QCOMPARE(r->data()->status, u"pending"_s);
        const auto after = rig.tc->waitForSettled(socialTaskSubmissionsProvider);
        // Two sends but one more entry: only the accepted one is stored. The list is fresh because
        // submitProof invalidated it.
        QCOMPARE(after.value().size(), before.value().size() + 1);
        // The new proof is expected at the front of the list.
        QCOMPARE(after.value().first().note, u"Joyladim"_s);
    }
};

BEXLORA_TEST(SocialTasksDemoTest)
#include "social_tasks_demo_test.moc"
