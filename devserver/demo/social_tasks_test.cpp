/*
 * Checks that demo social task submissions survive moving to a fresh server. One rig sends a
 * submission with two proofs, a second rig restores the first one's state, and both must then give
 * the same task and submission lists. The installing kit is a local of the rig's constructor, so
 * the routes have to work after it is gone.
 */
#include "devserver/demo/social_tasks.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {

struct SocialDemoRig : LedgerRig {
    SocialDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoSocialTasks(kit);
    }
    // Both files go under the one field name "proofs[]", which is why the test expects two proof
    // URLs from a single submission.
    demotest::DemoAnswer submit(qint64 task, const QByteArray& note) {
        return http->sendForm(u"api/mobile/social-tasks/"_s + QString::number(task) + u"/submissions"_s,
                              {{"note", note}}, {{"proofs[]", "a.png", "PNG1"}, {"proofs[]", "b.png", "PNG2"}}, token);
    }
};

}  // namespace

class DemoSocialTasksTest : public QObject {
    Q_OBJECT
private slots:
    // A restart finds the submissions with their proofs and the tasks marked done by them, and
    // numbers the next submission after them.
    void submissionsOutliveARestart() {
        SocialDemoRig rig;
        const auto sent = rig.submit(1, "Obuna bo'ldim");
        QCOMPARE(sent.status, 201);
        const qint64 id = sent.body["data"]["id"].get<qint64>();

        SocialDemoRig again;
        again.restoreFrom(rig);
        for (const QString& path : {u"api/mobile/social-tasks"_s, u"api/mobile/social-tasks/submissions"_s})
            QCOMPARE(again.get(path).body.dump(), rig.get(path).body.dump());
        const Json mine = again.get(u"api/mobile/social-tasks/submissions"_s).body["data"];
        QVERIFY(mine[0]["note"] == "Obuna bo'ldim");
        QCOMPARE(mine[0]["proof_urls"].size(), std::size_t(2));
        QVERIFY(again.get(u"api/mobile/social-tasks"_s).body["data"][0]["is_completed_by_user"] == true);
        // The next id shows that the counter was restored too, not only the rows.
        QCOMPARE(again.submit(3, "Yana").body["data"]["id"].get<qint64>(), id + 1);
    }
};

BEXLORA_TEST(DemoSocialTasksTest)
#include "social_tasks_test.moc"
