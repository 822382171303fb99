/*
 * Checks the providers, the sending of proofs and the handle rule without any widgets, against a
 * scripted service. A test signs a user in, scripts the replies, lets the container settle and
 * then compares the parsed values or the recorded request. The scripted JSON is often deliberately
 * incomplete or mistyped, which pins down where parsing falls back to a default, where it drops an
 * entry and where it fails the whole list.
 */
#include "features/engagement/social_tasks/social_tasks_controller.h"

#include "features/engagement/social_tasks/social_tasks_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace socialtasks;
using namespace socialtaskstest;

class SocialTasksControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Ascending by sort order and stable; a missing order counts as 0.
    void tasksComeBySortOrder() {
        Rig rig;
        rig.signIn();
        Json a = taskJson(10, "A"), b = taskJson(11, "B"), c = taskJson(12, "C"), none = taskJson(13, "none");
        a["sort_order"] = 3;
        b["sort_order"] = 1;
        c["sort_order"] = 2;
        // Erased, not set to 0, so the fallback for a missing key is what gets tested.
        none.erase("sort_order");
        Json twin = taskJson(14, "B2");
        twin["sort_order"] = 1;
        rig.tasks(Json::array({a, b, c, none, twin}));
        const auto tasks = rig.tc->waitForSettled(socialTasksProvider);
        QVERIFY(tasks.hasValue());
        QStringList titles;
        for (const SocialTask& t : tasks.value()) titles << t.title;
        // The orders sent are A 3, B 1, C 2, none 0 and B2 1. Sorted, that is none, B, B2, C, A,
        // with B before B2 because it came first in the reply.
        QCOMPARE(titles, (QStringList{u"none"_s, u"B"_s, u"B2"_s, u"C"_s, u"A"_s}));
    }

    void tasksAreReadStrictly() {
        Rig rig;
        rig.signIn();
        Json steps = taskJson(1, "Steps");
        // Mixed on purpose: the blank text and the null are dropped, the number 5 becomes "5", and
        // " b " keeps its spaces, so three of the five entries remain.
        steps["steps"] = Json::array({"a", " ", 5, nullptr, " b "});
        // Only an id, and a fractional one: 2.7 is cut to 2, and the other fields checked below
        // fall back to empty, zero or false.
        Json bare = Json{{"id", 2.7}};
        rig.tasks(Json::array({steps, 7, "x", bare}));
        const auto tasks = rig.tc->waitForSettled(socialTasksProvider);
        QVERIFY(tasks.hasValue());
        // Four entries were sent; 7 and "x" are not objects and are skipped without failing the
        // list.
        QCOMPARE(tasks.value().size(), 2);
        QCOMPARE(tasks.value()[1].steps, (QStringList{u"a"_s, u"5"_s, u" b "_s}));
        // The bare task comes first although it was sent last, because its missing sort order
        // counts as 0.
        const SocialTask& minimal = tasks.value()[0];
        QCOMPARE(minimal.id, 2);
        QCOMPARE(minimal.rewardAmount, 0.0);
        QVERIFY(minimal.title.isEmpty() && !minimal.description && minimal.steps.isEmpty());
        QVERIFY(!minimal.isCompletedByUser);
    }

    // Each row puts a value of the wrong JSON type under one key. Unlike a list entry that is no
    // object, which is skipped, such a field makes the load fail.
    void aWrongTypeFailsTheWholeList_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("reward as text") << QByteArray("reward_amount") << QByteArray(R"("100")");
        QTest::newRow("steps not a list") << QByteArray("steps") << QByteArray(R"("a")");
        QTest::newRow("number in a text") << QByteArray("title") << QByteArray("5");
        QTest::newRow("flag as number") << QByteArray("is_completed_by_user") << QByteArray("1");
        QTest::newRow("id as text") << QByteArray("id") << QByteArray(R"("1")");
        QTest::newRow("count as text") << QByteArray("user_completion_count") << QByteArray(R"("1")");
    }
    void aWrongTypeFailsTheWholeList() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        Rig rig;
        rig.signIn();
        Json bad = taskJson(2, "Bad");
        // The row holds JSON text, so one column can carry a string, a number or any other type;
        // the quotes in "100" are what make it a text here.
        bad[key.toStdString()] = Json::parse(value.toStdString());
        // The valid first task is lost together with the bad one: there is an error and no partial
        // value.
        rig.tasks(Json::array({taskJson(1, "Good"), bad}));
        const auto tasks = rig.tc->waitForSettled(socialTasksProvider, 100);
        QVERIFY(tasks.hasError());
        QVERIFY(!tasks.hasValue());
        // The user sees the general message, not the parser's own wording.
        QCOMPARE(tasks.error().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void missingDataIsEmpty() {
        Rig rig;
        rig.signIn();
        // A null under data counts as an empty list, not as an error.
        rig.service.reply("GET", tasksRoute, testkit::Reply::json(200, Json{{"data", nullptr}}));
        const auto tasks = rig.tc->waitForSettled(socialTasksProvider);
        QVERIFY(tasks.hasValue() && tasks.value().isEmpty());
    }

    void submissionsAsReceivedFromPageOne() {
        Rig rig;
        rig.signIn();
        // A status the app does not know is kept but counts as neither approved nor rejected.
        Json unknown = submissionJson(3, "in_review");
        Json missing = submissionJson(4, "x");
        // Without a status the proof is taken as pending, and the unreadable date below leaves
        // submittedAt empty; neither fails the list.
        missing.erase("status");
        missing["submitted_at"] = "not a date";
        rig.service.reply(
            "GET", submissionsRoute,
            testkit::Reply::json(200, Json{{"data", Json::array({submissionJson(9, "approved"),
                                                                 submissionJson(2, "rejected"), unknown, missing})}}));
        const auto list = rig.tc->waitForSettled(socialTaskSubmissionsProvider);
        QVERIFY(list.hasValue());
        const auto& s = list.value();
        QCOMPARE(s.size(), 4);
        QVERIFY(s[0].isApproved() && s[1].isRejected());
        QVERIFY(!s[2].isApproved() && !s[2].isRejected());
        QCOMPARE(s[3].status, u"pending"_s);
        QVERIFY(!s[3].submittedAt);
        QVERIFY(s[0].submittedAt.has_value());
        QCOMPARE(s[0].taskTitle, u"Kanal"_s);
        const auto sent = rig.service.lastRequest("GET", submissionsRoute);
        QVERIFY(sent);
        // The provider asks for page 1 explicitly.
        QCOMPARE(sent->query.queryItemValue(u"page"_s), u"1"_s);
    }

    void aSubmissionWithoutNumericIdFailsTheList() {
        Rig rig;
        rig.signIn();
        Json bad = submissionJson(1, "pending");
        // An id sent as text is not converted, so this one entry fails the whole list.
        bad["id"] = "1";
        rig.service.reply("GET", submissionsRoute, testkit::Reply::json(200, Json{{"data", Json::array({bad})}}));
        QVERIFY(rig.tc->waitForSettled(socialTaskSubmissionsProvider, 100).hasError());
    }

    // Another user signed in reads his own tasks.
    void aNewUserReloads() {
        Rig rig;
        rig.signIn(1);
        rig.tasks(Json::array({taskJson(1, "First")}));
        // The recorder stays in scope as a listener, so the AutoDispose provider is still alive
        // when the user changes.
        auto heard = rig.tc->record(socialTasksProvider);
        rig.tc->settle();
        rig.tasks(Json::array({taskJson(2, "Second")}));
        // The new id has to be stored before the session is invalidated; read again too early, the
        // session would still carry id 1, and the selected value would not change.
        nettest::finish(rig.store().setID(2), rig.tc->clock());
        rig.container().invalidate(sessionProvider);
        rig.tc->settle();
        const auto now = rig.container().read(socialTasksProvider);
        QVERIFY(now.hasValue());
        QCOMPARE(now.value().first().title, u"Second"_s);
    }

    void submitSendsTheFormInOrder() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", submitRoute,
                          testkit::Reply::json(201, Json{{"data", submissionJson(31, "pending")}}));
        // The files get different contents, so the order of the pictures can be checked in the raw
        // body and not by their names alone.
        const QString one = rig.image(u"birinchi.png"_s, "FIRST"), two = rig.image(u"ikkinchi.jpg"_s, "SECOND");
        auto r = rig.run(submitProof(rig.container(), 7, u"@john"_s, u"Bajardim"_s, {one, two}));
        QVERIFY(r && r->isSuccess());
        QVERIFY(r->data().has_value());
        QCOMPARE(r->data()->status, u"pending"_s);
        const auto sent = rig.service.lastRequest("POST", submitRoute);
        QVERIFY(sent);
        QCOMPARE(sent->path, u"api/mobile/social-tasks/7/submissions"_s);
        QCOMPARE(formFields(sent->body), (Fields{{u"note"_s, u"Bajardim"_s},
                                                 {u"handle"_s, u"@john"_s},
                                                 {u"proofs[]"_s, u"birinchi.png"_s},
                                                 {u"proofs[]"_s, u"ikkinchi.jpg"_s}}));
        QVERIFY(sent->body.indexOf("FIRST") < sent->body.indexOf("SECOND"));

        // The reply is a success whose data holds a message but no id, so the send succeeds with
        // no submission to return.
        rig.service.reply("POST", submitRoute, testkit::Reply::json(200, Json{{"data", {{"message", "ok"}}}}));
        r = rig.run(submitProof(rig.container(), 7, std::nullopt, QString(), {two}));
        QVERIFY(r && r->isSuccess());
        QVERIFY(!r->data().has_value());
        // With no handle and an empty note, the picture is the only field in the form.
        QCOMPARE(formFields(rig.service.lastRequest("POST", submitRoute)->body),
                 (Fields{{u"proofs[]"_s, u"ikkinchi.jpg"_s}}));
    }

    // The answer may be the submission itself or sit under data. A text id or a bare array gives
    // no submission, and a missing status is read as pending.
    void submitAnswerShapes() {
        QVERIFY(submitAnswerFromJson(Json{{"id", 5}, {"status", "pending"}}).has_value());
        QVERIFY(!submitAnswerFromJson(Json{{"data", {{"id", "5"}}}}).has_value());
        QVERIFY(!submitAnswerFromJson(Json::array()).has_value());
        QVERIFY(submitAnswerFromJson(Json{{"data", {{"id", 5}}}})->status == u"pending");
    }

    // A success reloads both lists; a failure keeps them and says why.
    void submitOutcome() {
        Rig rig;
        rig.signIn();
        rig.tasks(Json::array({taskJson(1, "Before")}));
        auto heard = rig.tc->record(socialTasksProvider);
        rig.tc->settle();
        // Scripted before the refused send on purpose: if a failure reloaded the list, the title
        // would already be "After" at the first check.
        rig.tasks(Json::array({taskJson(1, "After")}));
        const QString shot = rig.image(u"a.png"_s);
        rig.service.reply(
            "POST", submitRoute,
            testkit::Reply::json(422, Json{{"message", "Handle kerak"}, {"errors", {{"handle", {"Handle kerak"}}}}}));
        // The same recorder listens through both sends, so the refusal and the success are judged
        // against one live list.
        auto r = rig.run(submitProof(rig.container(), 1, std::nullopt, QString(), {shot}));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure().message, u"Handle kerak"_s);
        rig.tc->settle();
        QCOMPARE(rig.container().read(socialTasksProvider).value().first().title, u"Before"_s);

        rig.service.reply("POST", submitRoute, testkit::Reply::json(201, Json{{"data", submissionJson(2, "pending")}}));
        r = rig.run(submitProof(rig.container(), 1, u"@a"_s, QString(), {shot}));
        QVERIFY(r && r->isSuccess());
        rig.tc->settle();
        QCOMPARE(rig.container().read(socialTasksProvider).value().first().title, u"After"_s);
    }

    void handleNormalisation_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("two at signs and spaces") << u"  @@john "_s << u"@john"_s;
        QTest::newRow("plain") << u"john"_s << u"@john"_s;
        QTest::newRow("at alone") << u"@"_s << QString();
        // This row needs the trim after the "@" has been removed; trimming only the typed text
        // would leave a space inside the handle.
        QTest::newRow("space after at") << u"@ john"_s << u"@john"_s;
        QTest::newRow("blank") << u"   "_s << QString();
    }
    void handleNormalisation() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(normalizedHandle(typed), sent);
    }
};

BEXLORA_TEST(SocialTasksControllerTest)
#include "social_tasks_controller_test.moc"
