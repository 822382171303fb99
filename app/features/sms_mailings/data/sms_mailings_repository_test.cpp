/*
 * These tests run the SMS mailings repository against a scripted service: a test signs in,
 * registers replies by verb and route, runs a repository task to its end, then checks both the
 * parsed result and the request that was sent. Replies must be registered before the task runs.
 * Where parsing is meant to fail, the expected debug message is announced before the call as well.
 * Each test builds its own Rig, so replies and recorded requests are not shared between tests.
 */
#include "features/sms_mailings/data/sms_mailings_repository.h"

#include "features/sms_mailings/sms_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace smsmailingstest;
using namespace mailings;

// QtTest runs the private slots as tests; sendAnswers_data is not a test itself but supplies the
// rows for sendAnswers, paired with it by name.
class SmsMailingsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // The rows follow the order in which smsMailingIdOf looks: the "sms_mailing" object, then a
    // "data" id that is not null, then the top-level id.
    void sendAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("id");  // -1: a failure
        QTest::newRow("mailing object") << R"({"sms_mailing":{"id":42}})"_ba << qint64(42);
        // The id arrives as a string here and must still be read as the number 43.
        QTest::newRow("data id as text") << R"({"data":{"id":"43"}})"_ba << qint64(43);
        QTest::newRow("null data id beside a top-level one") << R"({"data":{"id":null},"id":44})"_ba << qint64(44);
        QTest::newRow("no id") << R"({"success":true})"_ba << qint64(-1);
    }
    void sendAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, id);
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", sendRoute, Reply::text(200, answer, "application/json"));
        BatchMailingPayload payload;
        payload.templateId = 5;
        // The ids are out of numeric order, so the body check below also shows that the payload
        // keeps the caller's order.
        payload.clientIds = {9, 4};
        // The offset is in seconds: 5 * 3600 is five hours east of UTC, so 11:30 local must be
        // sent as 06:30:00.000Z.
        payload.scheduledAt = QDateTime(QDate(2025, 3, 1), QTime(11, 30), QTimeZone(5 * 3600));
        payload.setCurrencyId(1);
        // Only the failing row may announce the message, because QtTest fails a test whose
        // expected message never appears. It must come before the run, which is when the message
        // is logged.
        if (id < 0) QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto result = rig.run(rig.sms().sendBatch(payload, 3));
        if (id < 0) {
            QVERIFY(result->isFailure());
            // The exception thrown by the parser must reach the caller as a failure of kind
            // unknown, not escape from the task.
            QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
            QCOMPARE(result->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
        } else {
            QCOMPARE(result->data(), id);
        }
        QCOMPARE(rig.pathOf("POST", sendRoute), u"api/mobile/shops/3/sms-mailings/send-batch"_s);
        // Compared as text, so key order counts: template_id stands before client_ids because
        // toJson sets it first. Reordering the assignments there changes this string.
        QCOMPARE(
            rig.bodyOf("POST", sendRoute),
            R"({"template_id":5,"client_ids":[9,4],"scheduled_at":"2025-03-01T06:30:00.000Z","variables":{"currency_id":1}})");
    }

    void historyQuery() {
        Rig rig;
        rig.signIn();
        // The bare 3 in the list is not an object and must be skipped, which is why one item is
        // expected from two entries.
        rig.service.reply(
            "GET", historyRoute,
            Reply::json(200, Json{{"sms_jobs", {{{"status", "sent"}}, 3}}, {"pagination", {{"last_page", 2}}}}));
        auto page = rig.run(rig.sms().getHistory(2, 3, std::nullopt));
        QCOMPARE(page->data().items.size(), 1);
        QCOMPARE(page->data().lastPage, 2);
        QCOMPARE(rig.queryOf("GET", historyRoute), (QStringList{u"page=2"_s, u"per_page=20"_s, u"source=all"_s}));
        // The same reply serves this second request; only the query is of interest, with the
        // status added after source.
        page = rig.run(rig.sms().getHistory(1, 3, u"failed"_s));
        QCOMPARE(rig.queryOf("GET", historyRoute),
                 (QStringList{u"page=1"_s, u"per_page=20"_s, u"source=all"_s, u"status=failed"_s}));
        QCOMPARE(rig.pathOf("GET", historyRoute), u"api/mobile/shops/3/sms-mailings"_s);
    }

    void mailingsAndStatistics() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"sms_mailings", {{{"id", 8}}}}}));
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"statistics", {{"total", "5"}}}}));
        const auto page = rig.run(rig.sms().getMailings(1, 3));
        QCOMPARE(page->data().items.value(0).id, 8);
        // The answer has no "pagination", so the last page falls back to 1.
        QCOMPARE(page->data().lastPage, 1);
        QCOMPARE(rig.queryOf("GET", mailingsRoute), (QStringList{u"page=1"_s, u"per_page=20"_s}));
        const auto stats = rig.run(rig.sms().getStatistics(3));
        // The text "5" is read as a number, and the three counters missing from the answer become
        // 0.
        QCOMPARE(stats->data(), (SmsMailingStatistics{5, 0, 0, 0}));
    }

    void aListKeyThatIsNoListFails() {
        Rig rig;
        rig.signIn();
        // One pair of braces fewer than in mailingsAndStatistics makes "sms_mailings" an object
        // instead of a list holding one, and the page parser must reject it.
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"sms_mailings", {{"id", 8}}}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto page = rig.run(rig.sms().getMailings(1, 3));
        QCOMPARE(page->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void detailAndCancel() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", mailingRoute,
                          Reply::json(200, Json{{"sms_mailing", {{"id", 6}, {"status", "pending"}}},
                                                {"sms_jobs", {{{"status", "pending"}}}}}));
        // An empty text/plain answer must still count as success, since cancelMailing ignores what
        // the answer holds.
        rig.service.reply("POST", cancelRoute, Reply::text(200, "", "text/plain"));
        const auto detail = rig.run(rig.sms().getMailing(6, 3));
        QVERIFY(detail->data().smsMailing.isCancellable());
        QCOMPARE(detail->data().jobs.size(), 1);
        QCOMPARE(rig.pathOf("GET", mailingRoute), u"api/mobile/shops/3/sms-mailings/6"_s);
        QVERIFY(rig.run(rig.sms().cancelMailing(6, 3))->isSuccess());
        QCOMPARE(rig.pathOf("POST", cancelRoute), u"api/mobile/shops/3/sms-mailings/6/cancel"_s);
        QVERIFY(rig.service.lastRequest("POST", cancelRoute)->body.isEmpty());
    }

    void ownTemplatePaths() {
        Rig rig;
        rig.signIn();
        // Template id 11 differs from shop id 3, so the path checks below would show if one were
        // used in place of the other.
        const Json stored{{"data", {{"id", 11}, {"type", "custom"}, {"status", "queued"}}}};
        rig.service.reply("GET", userTemplatesRoute, Reply::json(200, Json{{"data", {{{"id", 11}}}}}));
        rig.service.reply("POST", userTemplatesRoute, Reply::json(201, stored));
        rig.service.reply("PUT", userTemplatesRoute, Reply::json(200, stored));
        rig.service.reply("DELETE", userTemplatesRoute, Reply::json(200, Json{{"success", true}}));
        SmsTemplateUpsertPayload payload{u"Mening"_s, u"custom"_s, u"Salom"_s};
        QCOMPARE(rig.run(rig.sms().listUserTemplates(3))->data().size(), 1);
        QCOMPARE(rig.pathOf("GET", userTemplatesRoute), u"api/mobile/sms-templates/user/3"_s);
        QCOMPARE(rig.run(rig.sms().createTemplate(payload, 3))->data().id, 11);
        QCOMPARE(rig.pathOf("POST", userTemplatesRoute), u"api/mobile/sms-templates/user/3"_s);
        // The Russian and English texts were not set, so their keys are missing rather than null.
        QCOMPARE(
            rig.bodyOf("POST", userTemplatesRoute),
            R"({"name":"Mening","type":"custom","content_uz":"Salom","is_for_mailing":false,"requires_debt_selection":false,"requires_days_input":false})");
        QCOMPARE(rig.run(rig.sms().updateTemplate(payload, 11))->data().status, u"queued"_s);
        QCOMPARE(rig.pathOf("PUT", userTemplatesRoute), u"api/mobile/sms-templates/user/11"_s);
        QVERIFY(rig.run(rig.sms().deleteTemplate(11))->isSuccess());
        QCOMPARE(rig.pathOf("DELETE", userTemplatesRoute), u"api/mobile/sms-templates/user/11"_s);
    }

    void aCreateAnswerWithoutDataFails() {
        Rig rig;
        rig.signIn();
        // The id stands at the top level only. Unlike the answer to a send, a template answer has
        // no such fallback and needs its "data" object.
        rig.service.reply("POST", userTemplatesRoute, Reply::json(201, Json{{"id", 11}, {"message", "Saqlandi"}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto created = rig.run(rig.sms().createTemplate({u"a"_s, u"custom"_s, u"b"_s}, 3));
        QVERIFY(created->isFailure());
        QCOMPARE(created->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void serviceTemplatesAndVariables() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", serviceTemplatesRoute,
                          Reply::json(200, Json{{"templates", {{{"id", 1}}, {{"id", 2}}}}}));
        // The flag comes as the text "1" and must be read as true.
        rig.service.reply("GET", variablesRoute,
                          Reply::json(200, Json{{"data", {{{"variable", "client_name"}, {"is_required", "1"}}}}}));
        QCOMPARE(rig.run(rig.sms().getTemplates(3))->data().size(), 2);
        QCOMPARE(rig.pathOf("GET", serviceTemplatesRoute), u"api/mobile/shops/3/sms-templates/mailings"_s);
        const auto vars = rig.run(rig.sms().getVariables(u"debt reminder"_s));
        QVERIFY(vars->data().value(0).isRequired);
        QCOMPARE(rig.pathOf("GET", variablesRoute), u"api/mobile/sms-templates/variables/debt%20reminder"_s);
    }
};

// A Q_OBJECT class declared in a .cpp needs the moc include that follows; without it the
// meta-object that lists the test slots would not be linked in.
BEXLORA_TEST(SmsMailingsRepositoryTest)
#include "sms_mailings_repository_test.moc"
