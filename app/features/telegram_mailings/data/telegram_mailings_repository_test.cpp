/*
 * Runs the repository against a scripted service and checks both directions: the path, query and
 * exact body that leave, and the values the answers turn into. A test that makes a call builds its
 * own rig, signs in, registers a reply for a route, runs one coroutine to its end and then asks
 * the rig what was sent. The reply has to be registered before the call it answers, and it goes on
 * answering later calls to the same route until another is set. Odd answers (no mailing object, a
 * null or wrong "data", a missing text) are tested beside the good ones, because the screens rely
 * on the defaults they give.
 */
#include "features/telegram_mailings/data/telegram_mailings_repository.h"

#include "features/telegram_mailings/telegram_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace telegrammailingstest;
using namespace mailings;

class TelegramMailingsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Bodies are compared as text, so the order of the keys counts as well as their values. The
    // ids 9 and 4 must leave in the order given, not sorted.
    void sendBodies_data() {
        QTest::addColumn<std::optional<qint64>>("templateId");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QString>("body");
        // A text that is given but empty is left out just like one that is not given, so only the
        // ids and template 5 remain.
        QTest::newRow("template, empty text") << std::optional<qint64>(5) << std::optional<QString>(QString()) << false
                                              << uR"({"client_ids":[9,4],"template_id":5})"_s;
        QTest::newRow("text alone") << std::optional<qint64>() << std::optional<QString>(u"Salom"_s) << false
                                    << uR"({"client_ids":[9,4],"text":"Salom"})"_s;
        QTest::newRow("everything, planned")
            << std::optional<qint64>(5) << std::optional<QString>(u"Salom"_s) << true
            << uR"({"client_ids":[9,4],"template_id":5,"text":"Salom","scheduled_at":"2025-03-01T14:30:00.000"})"_s;
    }
    void sendBodies() {
        QFETCH(std::optional<qint64>, templateId);
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, scheduled);
        QFETCH(QString, body);
        Rig rig;
        rig.signIn();
        // "scheduled" differs from the model's default "pending", so the check on the status below
        // proves that the answer was really read.
        rig.service.reply("POST", sendRoute,
                          Reply::json(200, Json{{"telegram_mailing", {{"id", 12}, {"status", "scheduled"}}}}));
        // A QDateTime made without a zone is local time, so 14:30 has to leave as 14:30 wherever
        // the test runs.
        const std::optional<QDateTime> at =
            scheduled ? std::optional(QDateTime(QDate(2025, 3, 1), QTime(14, 30))) : std::nullopt;
        const auto result = rig.run(rig.telegram().sendBatch(3, {9, 4}, templateId, text, at));
        QCOMPARE(result->data().id, 12);
        QCOMPARE(result->data().status, u"scheduled"_s);
        QCOMPARE(rig.pathOf("POST", sendRoute), u"api/mobile/shops/3/telegram-mailings/send-batch"_s);
        QCOMPARE(QString::fromStdString(rig.bodyOf("POST", sendRoute)), body);
    }

    // The planned time leaves as the local wall time, whatever zone it was made in.
    void scheduleText() {
        // Seconds and milliseconds of one digit check the padding: 5 and 7 must leave as "05.007".
        // On a machine at UTC+5 the whole text is "2025-03-01T14:30:05.007"; the expected value
        // goes through toLocalTime() so that it holds in other zones too.
        const QDateTime utc(QDate(2025, 3, 1), QTime(9, 30, 5, 7), Qt::UTC);
        QCOMPARE(telegramScheduleText(utc), utc.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s));
        QVERIFY(!telegramScheduleText(utc).contains(u'Z'));
        QCOMPARE(telegramScheduleText(QDateTime(QDate(2025, 3, 1), QTime(14, 30))), u"2025-03-01T14:30:00.000"_s);
    }

    // An answer without "telegram_mailing" is still a success and gives a mailing of defaults.
    // Code that uses the result must therefore not take id 0 for a real mailing.
    void sendWithoutMailingObject() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", sendRoute, Reply::json(200, Json{{"success", true}}));
        const auto result = rig.run(rig.telegram().sendBatch(3, {1}, std::nullopt, u"x"_s, std::nullopt));
        QCOMPARE(result->data().id, 0);
        QCOMPARE(result->data().status, u"pending"_s);
    }

    void listsAndQueries() {
        Rig rig;
        rig.signIn();
        // The bare 3 between the two objects is skipped and does not fail the page: three entries
        // give two items.
        rig.service.reply(
            "GET", mailingsRoute,
            Reply::json(200, Json{{"data", {{{"id", 8}}, 3, {{"id", 9}}}}, {"pagination", {{"last_page", 4}}}}));
        const auto page = rig.run(rig.telegram().listMailings(1, 3));
        QCOMPARE(page->data().items.size(), 2);
        QCOMPARE(page->data().lastPage, 4);
        QCOMPARE(rig.queryOf("GET", mailingsRoute), (QStringList{u"page=1"_s, u"per_page=20"_s}));

        // A null "data" reads as an empty list, unlike an object in that place, which is a
        // failure.
        rig.service.reply("GET", eligibleRoute, Reply::json(200, Json{{"data", nullptr}}));
        // Three spaces trim to nothing, so the request carries no query at all, not an empty
        // "search".
        auto clients = rig.run(rig.telegram().listEligibleClients(u"   "_s, 3));
        QVERIFY(clients->data().isEmpty());
        QCOMPARE(rig.queryOf("GET", eligibleRoute), QStringList());
        clients = rig.run(rig.telegram().listEligibleClients(u" ali "_s, 3));
        QCOMPARE(rig.queryOf("GET", eligibleRoute), QStringList{u"search=ali"_s});
        QCOMPARE(rig.pathOf("GET", eligibleRoute), u"api/mobile/shops/3/telegram-mailings/eligible-clients"_s);
    }

    // A "data" that is there but no list cannot be read: the unknown failure.
    void dataThatIsNoList() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", templatesRoute, Reply::json(200, Json{{"data", {{"id", 1}}}}));
        // QTest must be told of the message before the call that logs it, and it fails the test if
        // the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto result = rig.run(rig.telegram().listTemplates(3));
        QVERIFY(result->isFailure());
        QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(result->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void objectsUnderData() {
        Rig rig;
        rig.signIn();
        // The count sent as the string "2" must come out as a string: statistics are handed on
        // without being converted. The comparison also needs the keys in the order they were sent.
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"data", {{"total", 5}, {"sent", "2"}}}}));
        QCOMPARE(rig.run(rig.telegram().getStatistics(3))->data().dump(), R"({"total":5,"sent":"2"})");
        // An array under "data" becomes an empty object, so a reader of the details can look up
        // keys without checking the kind first.
        rig.service.reply("GET", mailingRoute, Reply::json(200, Json{{"data", {1, 2}}}));
        QCOMPARE(rig.run(rig.telegram().showMailing(8, 3))->data().dump(), "{}");
        QCOMPARE(rig.pathOf("GET", mailingRoute), u"api/mobile/shops/3/telegram-mailings/8"_s);
        rig.service.reply("GET", previewRoute, Reply::json(200, Json{{"data", {{"preview", "Salom Ali"}}}}));
        QCOMPARE(rig.run(rig.telegram().previewTemplate(9, 3, 5))->data(), u"Salom Ali"_s);
        QCOMPARE(rig.pathOf("GET", previewRoute), u"api/mobile/shops/3/clients/9/telegram-templates/5/preview"_s);
        // With no "preview" in the answer the result is an empty string and not a failure.
        rig.service.reply("GET", previewRoute, Reply::json(200, Json{{"data", Json::object()}}));
        QCOMPARE(rig.run(rig.telegram().previewTemplate(9, 3, 5))->data(), QString());
    }

    void clientWrites() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", messagesRoute, Reply::json(200, Json{{"success", true}}));
        QVERIFY(rig.run(rig.telegram().sendToClient(9, 3, std::nullopt, u"Salom"_s))->isSuccess());
        // Without a template the key is absent; it is not sent as null.
        QCOMPARE(rig.bodyOf("POST", messagesRoute), R"({"text":"Salom"})");
        QVERIFY(rig.run(rig.telegram().sendToClient(9, 3, 5, u"Salom"_s))->isSuccess());
        // Here "text" comes before "template_id", the other way round from a batch send.
        QCOMPARE(rig.bodyOf("POST", messagesRoute), R"({"text":"Salom","template_id":5})");
        QCOMPARE(rig.pathOf("POST", messagesRoute), u"api/mobile/shops/3/clients/9/telegram-messages"_s);

        // The invitation's fields stand at the top of the answer, not under "data".
        rig.service.reply("POST", inviteRoute,
                          Reply::json(200, Json{{"sms_body", "Botga kiring"}, {"recipient_phone", "+998901234567"}}));
        const auto invite = rig.run(rig.telegram().generateInvite(9, 3));
        QCOMPARE(invite->data(), (TelegramInvite{u"Botga kiring"_s, u"+998901234567"_s}));
        rig.service.reply("POST", inviteSentRoute, Reply::json(200, Json{{"success", true}}));
        QVERIFY(rig.run(rig.telegram().markInviteSent(9, 3))->isSuccess());
        QCOMPARE(rig.pathOf("POST", inviteSentRoute), u"api/mobile/shops/3/clients/9/telegram-invite/sent"_s);

        // An empty object is enough for a cancel to succeed; nothing is read from it.
        rig.service.reply("POST", cancelRoute, Reply::json(200, Json::object()));
        QVERIFY(rig.run(rig.telegram().cancelMailing(8, 3))->isSuccess());
        QCOMPARE(rig.pathOf("POST", cancelRoute), u"api/mobile/shops/3/telegram-mailings/8/cancel"_s);
    }
};

// The class has Q_OBJECT inside a source file, so the .moc include that follows must stay; without
// it the meta-object code is missing when linking.
BEXLORA_TEST(TelegramMailingsRepositoryTest)
#include "telegram_mailings_repository_test.moc"
