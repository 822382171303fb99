/*
 * Checks the scripted HTTP fake from the outside: a plain Qt client sends real requests, and the
 * tests compare what it hears with what the service logged. A test scripts a route, sends to it,
 * and then looks at the answer, the request log or the counts. Client::start leaves a request in
 * flight for the test that has to act meanwhile, while send waits for the end through await.
 * Scripted delays run on a ManualClock, so they pass when a test advances it and not with real
 * time.
 */
#include "devserver/fake_server.h"

#include "core/time/clock.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;
using testkit::Request;

namespace {
// What the client heard, copied out of the reply so that it outlives it. Status stays 0 when no
// HTTP answer came, as on a refused connection; error then tells why.
struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool finished = false;
};

// A plain client: the fake is tested on its own, not through the program's REST client.
class Client {
public:
    // Returns at once with the request in flight. The reply belongs to nam, so it must not be used
    // after this Client is gone.
    QNetworkReply* start(const QByteArray& verb, const QString& url, const QByteArray& body = {},
                         QList<QPair<QByteArray, QByteArray>> headers = {}) {
        QNetworkRequest request{QUrl(url)};
        for (const auto& [k, v] : headers) request.setRawHeader(k, v);
        // Set after the raw headers, so it replaces a Content-Type given among them. A request
        // without a body gets none.
        if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return nam.sendCustomRequest(request, verb, body);
    }
    // Runs until the reply finishes or the wait gives up, which leaves finished false. The reply
    // is handed to deleteLater here, so the caller must not touch it afterwards.
    static Answer await(QNetworkReply* reply) {
        Answer a;
        testkit::waitFor([&] { return reply->isFinished(); });
        a.finished = reply->isFinished();
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        a.error = reply->error();
        reply->deleteLater();
        return a;
    }
    Answer send(const QByteArray& verb, const QString& url, const QByteArray& body = {},
                QList<QPair<QByteArray, QByteArray>> headers = {}) {
        return await(start(verb, url, body, std::move(headers)));
    }
    QNetworkAccessManager nam;
};
}  // namespace

// The test slots each build their own clock, service and client, so routes, logs and time do not
// carry over. The clock is declared before the service that is given it, and so is destroyed after
// it.
class FakeServerTest : public QObject {
    Q_OBJECT
private slots:
    void routeAnswersBothPathForms_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("answered");
        QTest::newRow("mobile form as sent") << u"api/mobile/shops"_s << u"api/mobile/shops"_s << true;
        QTest::newRow("desktop rewrite") << u"api/mobile/shops"_s << u"api/shops"_s << true;
        // Pattern and path are both brought to the short form before they are compared:
        // "api/mobile/shops" becomes "api/shops" on either side.
        QTest::newRow("route written rewritten") << u"api/shops"_s << u"api/mobile/shops"_s << true;
        QTest::newRow("parameter segment") << u"api/mobile/clients/{id}"_s << u"api/clients/42"_s << true;
        // "{id}" stands for exactly one segment: the pattern has three in its short form,
        // "api/clients" only two.
        QTest::newRow("parameter needs a segment") << u"api/mobile/clients/{id}"_s << u"api/clients"_s << false;
        // Segments are compared whole, so a longer name that begins alike is not a match.
        QTest::newRow("other path") << u"api/mobile/shops"_s << u"api/mobile/shopsx"_s << false;
    }
    void routeAnswersBothPathForms() {
        QFETCH(QString, pattern);
        QFETCH(QString, sent);
        QFETCH(bool, answered);
        ManualClock clock;
        testkit::FakeService service(clock);
        service.reply("GET", pattern, Reply::json(200, Json{{"data", 1}}));
        Client client;
        const Answer a = client.send("GET", service.baseUrl() + sent);
        QCOMPARE(a.status, answered ? 200 : 404);
        // Parsed in both cases, so the 404 must carry a JSON body too.
        const Json body = Json::parse(a.body.toStdString());
        if (answered) {
            QCOMPARE(body.dump(), std::string(R"({"data":1})"));
        } else {
            QVERIFY(body["message"].get<std::string>().starts_with("Not found"));
        }
    }

    // The log keeps what arrived: method, path as sent, query, headers, body, route parameters.
    void logsRequests() {
        ManualClock clock;
        testkit::FakeService service(clock);
        service.handle("POST", u"api/mobile/clients/{id}/debts"_s, [](const Request& r) {
            // The parameter is decoded, "7%20a" to "7 a", while the logged path below keeps the
            // escape.
            return Reply::json(201, Json{{"client", r.params.value(u"id"_s).toStdString()}});
        });
        Client client;
        // In the query "%2B" must come out as a plus and "%20" as a space; decoding twice, or
        // reading the plus as a blank, would spoil "a+b c".
        const Answer a = client.send("POST", service.baseUrl() + u"api/clients/7%20a/debts?q=a%2Bb%20c&page=2"_s,
                                     R"({"amount":2500.0})", {{"X-Test", "yes"}});
        QCOMPARE(a.status, 201);
        QCOMPARE(a.body, QByteArray(R"({"client":"7 a"})"));
        const auto r = service.lastRequest("POST", u"api/mobile/clients/{id}/debts"_s);
        QVERIFY(r);
        QCOMPARE(r->method, QByteArray("POST"));
        QCOMPARE(r->path, u"api/clients/7%20a/debts"_s);
        QCOMPARE(r->queryValue(u"q"_s), u"a+b c"_s);
        QCOMPARE(r->queryValue(u"page"_s), u"2"_s);
        // Sent as "X-Test" and looked up in lower case, since header names ignore case.
        QCOMPARE(r->header("x-test"), QByteArray("yes"));
        QVERIFY(!r->hasHeader("Authorization"));
        QCOMPARE(r->json().dump(), std::string(R"({"amount":2500.0})"));
        QCOMPARE(service.count("GET", u"api/mobile/clients/{id}/debts"_s), 0);
        // "*" counts requests of any method, and the short pattern finds the same request as the
        // mobile one.
        QCOMPARE(service.count("*", u"api/clients/{id}/debts"_s), 1);
    }

    // Each request takes the next answer and the last repeats; a later route replaces an
    // earlier one with the same method and pattern.
    void sequenceAndOverride() {
        ManualClock clock;
        testkit::FakeService service(clock);
        // Three answers for four requests: the fourth gets the 204 again.
        service.sequence("GET", u"api/mobile/x"_s, {Reply::empty(502), Reply::text(503, "busy"), Reply::empty(204)});
        Client client;
        QList<int> statuses;
        for (int i = 0; i < 4; ++i) statuses.append(client.send("GET", service.baseUrl() + u"api/x"_s).status);
        QCOMPARE(statuses, (QList<int>{502, 503, 204, 204}));
        // The short pattern names the same route as the one scripted above, so this answer takes
        // over from the whole sequence.
        service.reply("GET", u"api/x"_s, Reply::text(200, "new"));
        QCOMPARE(client.send("GET", service.baseUrl() + u"api/mobile/x"_s).body, QByteArray("new"));
        // The path has a route, but for GET only, so DELETE is not found.
        QCOMPARE(client.send("DELETE", service.baseUrl() + u"api/mobile/x"_s).status, 404);
    }

    // A delay runs on the server's clock: nothing arrives until the clock passes it, and a
    // delayed answer to a connection the client gave up is dropped without harm.
    void delayedReplyWaitsForTheClock() {
        ManualClock clock;
        testkit::FakeService service(clock);
        service.reply("GET", u"api/mobile/slow"_s, Reply::json(200, Json{{"data", true}}).after(5000));
        Client client;
        QNetworkReply* reply = client.start("GET", service.baseUrl() + u"api/mobile/slow"_s);
        // The delay counts from the moment the server schedules the answer. Advancing before that
        // would leave the full 5000 ms still to run.
        QVERIFY(testkit::waitFor([&] { return service.pendingReplies() == 1; }));
        // One millisecond short of the delay; the next single step makes it 5000.
        testkit::advance(clock, 4999);
        QVERIFY(!reply->isFinished());
        testkit::advance(clock, 1);
        const Answer a = Client::await(reply);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray(R"({"data":true})"));

        QNetworkReply* abandoned = client.start("GET", service.baseUrl() + u"api/mobile/slow"_s);
        QVERIFY(testkit::waitFor([&] { return service.pendingReplies() == 1; }));
        abandoned->abort();
        abandoned->deleteLater();
        // Lets the server notice the broken connection before the answer falls due, so that the
        // answer meets a client that has left.
        testkit::settle();
        testkit::advance(clock, 5000);
        QCOMPARE(service.pendingReplies(), 0);
        // The server still answers on.
        QCOMPARE(client.send("GET", service.baseUrl() + u"api/mobile/none"_s).status, 404);
    }

    // Two failures a client must tell apart: a connection broken after the request arrived, which
    // is logged, and one that was never accepted.
    void hangUpAndRefusedConnection() {
        ManualClock clock;
        testkit::FakeService service(clock);
        service.reply("GET", u"api/mobile/drop"_s, Reply::disconnect());
        Client client;
        const Answer dropped = client.send("GET", service.baseUrl() + u"api/mobile/drop"_s);
        QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(service.count("GET", u"api/mobile/drop"_s), 1);
        const Answer refused = client.send("GET", testkit::FakeService::refusingUrl() + u"api/x"_s);
        QCOMPARE(refused.error, QNetworkReply::ConnectionRefusedError);
    }

    // A closed service answers nothing more, also on a connection it accepted before and that
    // has carried no request yet (a client keeps such spare connections open).
    void aClosedServiceAnswersNoConnection() {
        ManualClock clock;
        testkit::FakeService service(clock);
        service.reply("GET", u"api/mobile/x"_s, Reply::json(200, Json{{"ok", true}}));
        // A raw socket can hold a connection open without sending a request on it.
        QTcpSocket spare;
        spare.connectToHost(QHostAddress::LocalHost, service.port());
        QVERIFY(spare.waitForConnected(5000));
        testkit::settle();  // the server takes it in
        service.close();
        spare.write("GET /api/mobile/x HTTP/1.1\r\nHost: localhost\r\n\r\n");
        // The request written after the close must end in a disconnect; a connection left open
        // would fail here after 5000 ms.
        QVERIFY(testkit::waitFor([&] { return spare.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY(!spare.readAll().contains("200 OK"));
        QCOMPARE(service.count("GET", u"api/mobile/x"_s), 0);
    }

    // A lost answer: the handler did its work, the client hears a broken connection; only the
    // counted answers of the matching route are lost.
    void loseAnswersRunsTheHandler() {
        ManualClock clock;
        testkit::FakeService service(clock);
        int done = 0;
        service.handle("POST", u"api/mobile/items/{id}"_s, [&done](const Request&) {
            ++done;
            return Reply::json(201, Json{{"data", done}});
        });
        service.loseAnswers("POST", u"api/mobile/items/{id}"_s);
        Client client;
        // A GET does not match the POST rule, so it must not use up the one answer to be lost.
        QCOMPARE(client.send("GET", service.baseUrl() + u"api/mobile/items/1"_s).status, 404);
        QCOMPARE(client.send("POST", service.baseUrl() + u"api/mobile/items/1"_s).error,
                 QNetworkReply::RemoteHostClosedError);
        // The handler ran once although the client saw an error; a request sent twice would give 2
        // here, and 3 in the next body.
        QCOMPARE(done, 1);
        const Answer next = client.send("POST", service.baseUrl() + u"api/mobile/items/2"_s);
        QCOMPARE(next.status, 201);
        QCOMPARE(next.body, QByteArray(R"({"data":2})"));
    }

    void demoAnswersTheProbe() {
        ManualClock clock;
        testkit::FakeService service(clock);
        service.installDemo();
        Client client;
        // The probe must work in both path forms, with and without the "mobile" segment.
        for (const QString path : {u"api/get-policy"_s, u"api/mobile/get-policy"_s}) {
            const Answer a = client.send("GET", service.baseUrl() + path);
            QCOMPARE(a.status, 200);
            const Json body = Json::parse(a.body.toStdString());
            QVERIFY(body["data"].is_object());
            // The file link has to start with the address this service listens on, or a client
            // could not fetch it from here.
            QVERIFY(body["data"]["file_path"].get<std::string>().starts_with(service.baseUrl().toStdString()));
        }
    }
};

// A Q_OBJECT class declared in a source file needs its generated moc code included after it, as
// below.
BEXLORA_TEST(FakeServerTest)
#include "fake_server_test.moc"
