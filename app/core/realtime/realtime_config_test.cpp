/*
 * Checks the realtime settings, the socket address, the choice of the signing endpoint, the
 * signing itself and the decoding of payloads. Most tests are tables: a _data slot adds the rows
 * and the slot of the same name runs once for each of them. Those that need the service use a
 * fresh Rig, queue a canned reply on its service, run the coroutine to its result and compare
 * that. The others call the plain functions directly.
 */
#include "core/realtime/realtime_config.h"

#include "core/network/network_test_support.h"
#include "core/realtime/realtime_transport.h"
#include "testkit/test_registry.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using nettest::Rig;
using testkit::Reply;

class RealtimeConfigTest : public QObject {
    Q_OBJECT
private slots:
    // A row holds only the value of "data"; the test wraps it into the full answer. Rows with ok =
    // false leave the last two columns empty, since the test returns before reading them.
    void readsTheConfiguration_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("socketScheme");
        QTest::newRow("full") << uR"({"enabled":true,"key":"k","host":"h","scheme":"https","port":6001})"_s << true
                              << u"true|k|h|https|6001"_s << u"wss"_s;
        // An empty object is valid: the defaults are disabled, no key, no host, https and 443.
        QTest::newRow("defaults") << u"{}"_s << true << u"false|||https|443"_s << u"wss"_s;
        QTest::newRow("fractional port truncated")
            << uR"({"enabled":true,"port":6001.0,"scheme":"wss"})"_s << true << u"true|||wss|6001"_s << u"wss"_s;
        // Covers two things at once: the port 6001.9 is cut to 6001, not rounded to 6002, and http
        // selects the unencrypted socket.
        QTest::newRow("http is plain ws")
            << uR"({"scheme":"http","port":6001.9})"_s << true << u"false|||http|6001"_s << u"ws"_s;
        QTest::newRow("odd scheme is plain ws") << uR"({"scheme":"ftp"})"_s << true << u"false|||ftp|443"_s << u"ws"_s;
        // Neither the number 1 nor the text "true" switches a flag on, and neither is an error.
        // The identity does not carry user_notifications, so this row shows only that its wrong
        // type is tolerated.
        QTest::newRow("enabled only when exactly true")
            << uR"({"enabled":1,"user_notifications":"true"})"_s << true << u"false|||https|443"_s << u"wss"_s;
        QTest::newRow("key not a text") << uR"({"key":5})"_s << false << QString() << QString();
        QTest::newRow("port as text") << uR"({"port":"6001"})"_s << false << QString() << QString();
        QTest::newRow("port out of range") << uR"({"port":70000})"_s << false << QString() << QString();
        // server_time is not kept in the settings, yet a wrong type still fails the whole answer.
        QTest::newRow("server_time not a text") << uR"({"server_time":12})"_s << false << QString() << QString();
        QTest::newRow("data not an object") << u"[]"_s << false << QString() << QString();
    }
    void readsTheConfiguration() {
        QFETCH(QString, data);
        QFETCH(bool, ok);
        QFETCH(QString, identity);
        QFETCH(QString, socketScheme);
        Rig rig;
        rig.service.reply("GET", u"api/mobile/realtime"_s,
                          Reply::json(200, Json{{"data", Json::parse(data.toStdString())}}));
        // The optional is empty when the task gave no result, which is checked before the result
        // is opened.
        std::optional<ApiResult<RealtimeConnectionConfig>> result = rig.run(loadRealtimeConfig(rig.api));
        QVERIFY(result);
        QCOMPARE(result->isSuccess(), ok);
        if (!ok) {
            // What fromJson throws arrives as a failure of the unknown kind, not as an exception.
            QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
            return;
        }
        QCOMPARE(result->data().connectionIdentity(), identity);
        QCOMPARE(result->data().socketScheme(), socketScheme);
    }

    // Needs no service, because urlFor builds the address from the settings alone. The https
    // scheme has to come out as wss, and the key becomes the last part of the path.
    void connectsWithTheProtocolParameters() {
        RealtimeConnectionConfig config;
        config.key = u"app-key"_s;
        config.host = u"rt.example.uz"_s;
        config.scheme = u"https"_s;
        config.port = 6001;
        const QUrl url = RealtimeTransport::urlFor(config);
        QCOMPARE(url.scheme(), u"wss"_s);
        QCOMPARE(url.host(), u"rt.example.uz"_s);
        QCOMPARE(url.port(), 6001);
        QCOMPARE(url.path(), u"/app/app-key"_s);
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(u"protocol"_s), u"7"_s);
        // Client and version only have to be present; their values are left open, so changing them
        // does not break the test.
        QVERIFY(!query.queryItemValue(u"client"_s).isEmpty());
        QVERIFY(!query.queryItemValue(u"version"_s).isEmpty());
    }

    // An empty endpoint stands for "no endpoint", as the test maps the missing optional to an
    // empty text.
    void findsTheAuthorisationEndpoint_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("notifications") << u"private-user-notifications.42"_s
                                       << u"api/mobile/notifications/broadcasting/auth"_s;
        QTest::newRow("letters after the dot") << u"private-user-notifications.4x"_s << QString();
        QTest::newRow("chat of a shop") << u"private-shop-chat.3.shop.9"_s
                                        << u"api/mobile/shop-chats/broadcasting/auth"_s;
        // Guards the end anchor: without it the pattern would accept this name at "shop.9" and
        // ignore the "x".
        QTest::newRow("chat of a shop, more after the shop") << u"private-shop-chat.3.shop.9x"_s << QString();
        QTest::newRow("chat user") << u"private-shop-chat-user.12"_s << u"api/mobile/shop-chats/broadcasting/auth"_s;
        // The same guard for an additional part after the user's id.
        QTest::newRow("chat user, more after the id") << u"private-shop-chat-user.12.3"_s << QString();
        QTest::newRow("ai support") << u"private-ai-support.user.5"_s << u"api/mobile/ai-support/broadcasting/auth"_s;
        QTest::newRow("prefix only matches whole name") << u"private-ai-support.user.5.extra"_s << QString();
        QTest::newRow("unknown private") << u"private-other.1"_s << QString();
    }
    void findsTheAuthorisationEndpoint() {
        QFETCH(QString, channel);
        QFETCH(QString, endpoint);
        QCOMPARE(authEndpointFor(channel).value_or(QString()), endpoint);
    }

    // The answer of the endpoint -> the authorisation or its error.
    void authorisesAPrivateChannel_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");  // "auth:" + value, or the error
        // The rows that reach the service use a notifications channel, because the test registers
        // its reply on that route only.
        QTest::newRow("signed") << u"private-user-notifications.7"_s << 200 << uR"({"auth":"k:abc"})"_s
                                << u"auth:k:abc"_s;
        QTest::newRow("empty auth") << u"private-user-notifications.7"_s << 200 << uR"({"auth":""})"_s
                                    << u"Private authorization failed"_s;
        QTest::newRow("auth not a text") << u"private-user-notifications.7"_s << 200 << uR"({"auth":1})"_s
                                         << u"Private authorization failed"_s;
        QTest::newRow("refused") << u"private-user-notifications.7"_s << 403 << uR"({"message":"no"})"_s
                                 << u"Private authorization failed"_s;
        // The reply would be a valid signature, so the error can only come from the check of the
        // channel name.
        QTest::newRow("no endpoint") << u"private-elsewhere.7"_s << 200 << uR"({"auth":"k:abc"})"_s
                                     << u"Unsupported private channel"_s;
    }
    void authorisesAPrivateChannel() {
        QFETCH(QString, channel);
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        Rig rig;
        // The token is set so that the request's Authorization header can be checked below.
        rig.setToken(u"tok"_s);
        rig.service.reply("POST", u"api/mobile/notifications/broadcasting/auth"_s,
                          Reply::json(status, Json::parse(answer.toStdString())));
        std::optional<ApiResult<QString>> result = rig.run(authorizeChannel(rig.api, u"1.2"_s, channel));
        QVERIFY(result);
        // Folds both outcomes into one text. The "auth:" prefix keeps a signature apart from an
        // error message of the same wording.
        QCOMPARE(result->isSuccess() ? u"auth:"_s + result->data() : result->failure().message, expected);
        // Only a channel with an endpoint sends a request, so the unsupported one has none to
        // inspect.
        if (authEndpointFor(channel)) {
            const auto sent = rig.service.lastRequest("POST", u"api/mobile/notifications/broadcasting/auth"_s);
            QVERIFY(sent);
            // Comparing the whole body also catches an additional field, and a socket id sent as a
            // number instead of the text "1.2".
            QCOMPARE(sent->json().dump(), Json({{"socket_id", "1.2"}, {"channel_name", channel.toStdString()}}).dump());
            QCOMPARE(sent->header("Authorization"), QByteArray("Bearer tok"));
        }
    }

    void decodesPayloads_data() {
        QTest::addColumn<QString>("frameData");  // the "data" value of a frame, as JSON
        QTest::addColumn<QString>("expected");   // the payload, as JSON
        // Escaped twice, once for C++ and once for JSON: the frame carries a JSON string whose
        // text is {"type":"x","id":12}, and the result must be the object itself.
        QTest::newRow("object text") << u"\"{\\\"type\\\":\\\"x\\\",\\\"id\\\":12}\""_s << uR"({"type":"x","id":12})"_s;
        // The blanks around the array must not hide the bracket, and 2.0 has to stay 2.0.
        QTest::newRow("array text with blanks") << uR"("  [1, 2.0] ")"_s << uR"([1,2.0])"_s;
        // Starts like an object but does not parse, so the expected value is the unchanged string.
        QTest::newRow("broken json stays text") << u"\"{\\\"type\\\":\""_s << u"\"{\\\"type\\\":\""_s;
        QTest::newRow("plain text") << uR"("hello")"_s << uR"("hello")"_s;
        QTest::newRow("object as is") << uR"({"a":1})"_s << uR"({"a":1})"_s;
        QTest::newRow("number as is") << u"5"_s << u"5"_s;
    }
    void decodesPayloads() {
        QFETCH(QString, frameData);
        QFETCH(QString, expected);
        // Both sides are parsed and dumped again, so spacing in the rows' texts does not matter.
        QCOMPARE(decodeRealtimePayload(Json::parse(frameData.toStdString())).dump(),
                 Json::parse(expected.toStdString()).dump());
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file, not
// in a header.
BEXLORA_TEST(RealtimeConfigTest)
#include "realtime_config_test.moc"
