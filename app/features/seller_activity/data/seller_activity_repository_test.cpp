/*
 * Runs the repository against a scripted service. Each test signs in, registers replies by method
 * and route, runs the calls to their end and checks the results and, where it matters, the request
 * that went out. Together the tests fix three rules: values count only inside a "data" object, 404
 * and 405 mean coming soon except for the push setting's read, and a setting must be a JSON
 * boolean to be believed.
 */
#include "features/seller_activity/data/seller_activity_repository.h"

#include "features/seller_activity/seller_activity_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace seller_activitytest;
using namespace seller_activity;

class SellerActivityRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void groupCallsGoToTheShopsGroup() {
        Rig rig;
        rig.signIn();
        // GET and DELETE share this route with different replies, so a call using the wrong method
        // would get the wrong status or none.
        rig.service.reply("GET", groupRoute,
                          Reply::json(200, dataOf({{"status", "linked"}, {"linked", true}, {"chat_title", "G"}})));
        rig.service.reply("POST", linkCodeRoute,
                          Reply::json(200, dataOf({{"deeplink", "tg://a"}, {"web_deeplink", "https://t.me/a"}})));
        rig.service.reply("DELETE", groupRoute, Reply::json(200, dataOf({{"status", "unlinked"}})));

        const auto status = rig.run(rig.repo().groupStatus(3));
        QVERIFY(status->isSuccess());
        QVERIFY(status->data->linked);
        // The reply names no bot, so the name has to come from the default the repository was
        // built with.
        QCOMPARE(status->data->botUsername, rig.container().read(sellerActivityBotProvider));
        QCOMPARE(rig.service.lastRequest("GET", groupRoute)->path,
                 u"api/mobile/shops/3/seller-activity/telegram-group"_s);

        const auto code = rig.run(rig.repo().linkCode(3));
        QCOMPARE(code->data->webDeeplink, u"https://t.me/a"_s);
        const auto posted = rig.service.lastRequest("POST", linkCodeRoute);
        QCOMPARE(posted->path, u"api/mobile/shops/3/seller-activity/telegram-group/link-code"_s);
        // The link code is asked for with a POST that carries no body.
        QVERIFY(posted->body.isEmpty());

        const auto unlinked = rig.run(rig.repo().unlink(3));
        QCOMPARE(unlinked->data->status, u"unlinked"_s);
        // The reply leaves "linked" out, so this false is the default and not something the
        // service said.
        QVERIFY(!unlinked->data->linked);
    }

    // What is not an object under "data" reads as an empty one.
    void answersWithoutADataObjectReadAsDefaults_data() {
        QTest::addColumn<QByteArray>("body");
        // The values sit at the top level, where they must not be picked up; the status is
        // expected to be "none" despite them.
        QTest::newRow("no data") << QByteArray(R"({"status":"linked","linked":true})");
        QTest::newRow("data list") << QByteArray(R"({"data":[{"linked":true}]})");
        QTest::newRow("data null") << QByteArray(R"({"data":null})");
        QTest::newRow("bare list") << QByteArray(R"([1,2])");
    }
    void answersWithoutADataObjectReadAsDefaults() {
        QFETCH(QByteArray, body);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", groupRoute, Reply::text(200, body, "application/json"));
        const auto status = rig.run(rig.repo().groupStatus(3));
        // An answer without usable data is still a success, just one filled with defaults.
        QVERIFY(status->isSuccess());
        QCOMPARE(status->data->status, u"none"_s);
        QVERIFY(!status->data->linked);
    }

    void failuresAreComingSoonOrAMessage_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("comingSoon");
        QTest::addColumn<QString>("error");
        // The service's message is expected to vanish: coming soon carries no error text.
        QTest::newRow("404") << Reply::json(404, Json{{"message", "Not found"}}) << true << QString();
        // No body at all, so the decision has to rest on the status code alone.
        QTest::newRow("405") << Reply::empty(405) << true << QString();
        QTest::newRow("500") << Reply::json(500, Json{{"message", "Boom"}}) << false << u"Boom"_s;
        QTest::newRow("403") << Reply::json(403, Json{{"message", "Taqiqlangan"}}) << false << u"Taqiqlangan"_s;
    }
    void failuresAreComingSoonOrAMessage() {
        QFETCH(Reply, reply);
        QFETCH(bool, comingSoon);
        QFETCH(QString, error);
        Rig rig;
        rig.signIn();
        // With the two routes below, every call that can report coming soon meets the same reply.
        for (const char* method : {"GET", "DELETE"}) rig.service.reply(method, groupRoute, reply);
        rig.service.reply("POST", linkCodeRoute, reply);
        rig.service.reply("PATCH", pushRoute, reply);
        // Takes the single fields because the calls return results of different types. A failed
        // check returns from the lambda only, so the calls after it still run.
        const auto check = [&](bool soon, const std::optional<QString>& message, bool hasData) {
            QCOMPARE(soon, comingSoon);
            QCOMPARE(message.value_or(QString()), error);
            QVERIFY(!hasData);
        };
        const auto status = rig.run(rig.repo().groupStatus(3));
        check(status->comingSoon, status->error, status->data.has_value());
        const auto code = rig.run(rig.repo().linkCode(3));
        check(code->comingSoon, code->error, code->data.has_value());
        const auto unlinked = rig.run(rig.repo().unlink(3));
        check(unlinked->comingSoon, unlinked->error, unlinked->data.has_value());
        const auto push = rig.run(rig.repo().setPushEnabled(true));
        check(push->comingSoon, push->error, push->data.has_value());
        // Holds for all the rows, since both coming soon and an error rule out success.
        QVERIFY(!push->isSuccess());
    }

    void pushSettingReadsOnlyABoolean_data() {
        QTest::addColumn<QByteArray>("body");
        // An int can hold the three outcomes: 1 for true, 0 for false and -1 for no value.
        QTest::addColumn<int>("expected");  // -1: none
        QTest::newRow("true") << QByteArray(R"({"data":{"seller_activity_push_enabled":true}})") << 1;
        QTest::newRow("false") << QByteArray(R"({"data":{"seller_activity_push_enabled":false}})") << 0;
        QTest::newRow("text") << QByteArray(R"({"data":{"seller_activity_push_enabled":"yes"}})") << -1;
        // 1 is not accepted in place of true.
        QTest::newRow("number") << QByteArray(R"({"data":{"seller_activity_push_enabled":1}})") << -1;
        QTest::newRow("absent") << QByteArray(R"({"data":{}})") << -1;
        // The right key with the right type, but outside "data", reads as absent.
        QTest::newRow("outside data") << QByteArray(R"({"seller_activity_push_enabled":true})") << -1;
    }
    void pushSettingReadsOnlyABoolean() {
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", settingsRoute, Reply::text(200, body, "application/json"));
        const auto read = rig.run(rig.repo().getPushEnabled());
        // An unusable setting is not a failure: the call succeeds and holds no value.
        QVERIFY(read->isSuccess());
        QCOMPARE(read->data(), expected < 0 ? std::nullopt : std::optional<bool>(expected == 1));
    }

    void pushSettingIsNotReadAsComingSoon() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", settingsRoute, Reply::empty(404));
        const auto read = rig.run(rig.repo().getPushEnabled());
        QVERIFY(read->isFailure());
        // The read keeps the failure with its code, so a caller can still see the 404 that the
        // other calls turn into coming soon.
        QCOMPARE(read->failure().statusCode, std::optional<int>(404));
    }

    void switchSendsTheValue() {
        Rig rig;
        rig.signIn();
        rig.service.reply("PATCH", pushRoute, Reply::json(200, dataOf({{"seller_activity_push_enabled", true}})));
        const auto on = rig.run(rig.repo().setPushEnabled(true));
        // The body is compared as text, so an extra key or a quoted value would fail.
        QCOMPARE(rig.bodyOf("PATCH", pushRoute), R"({"seller_activity_push_enabled":true})");
        QCOMPARE(on->data, std::optional<bool>(true));
        // The text "true" is not a boolean and so reads as false. The false expected below comes
        // from this reply, not from the value sent.
        rig.service.reply("PATCH", pushRoute, Reply::json(200, dataOf({{"seller_activity_push_enabled", "true"}})));
        const auto off = rig.run(rig.repo().setPushEnabled(false));
        QCOMPARE(rig.bodyOf("PATCH", pushRoute), R"({"seller_activity_push_enabled":false})");
        QVERIFY(off->isSuccess());
        QCOMPARE(off->data, std::optional<bool>(false));
    }
};

BEXLORA_TEST(SellerActivityRepositoryTest)
#include "seller_activity_repository_test.moc"
