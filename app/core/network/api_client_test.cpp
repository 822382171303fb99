/*
 * Drives ApiClient over real local sockets and checks three things: the ApiResult that comes back,
 * the requests the server saw, and the time that passed on a manual clock. A case registers its
 * replies first, then passes a request step and a parse step to call or callOffThread, and lets
 * rig.run finish the task. Where single bytes or a stalled peer matter, a QTcpServer written by
 * hand takes the place of the fake service. An expected debug line must be announced before the
 * call that writes it. The second class gets its client from the container's provider instead of a
 * Rig.
 */
#include "core/network/api_client.h"

#include "core/config/env_provider.h"
#include "core/network/api_client_provider.h"
#include "core/network/network_test_support.h"
#include "core/network/paginator.h"
#include "core/network/parse_error.h"
#include "core/storage/local_storage_provider.h"
#include "testkit/lost_answer.h"
#include "testkit/pump.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

#include <atomic>

using namespace Qt::StringLiterals;
using nettest::Rig;
using testkit::Reply;

// The data tables hold their cells by meta-type, so the enum is declared to it for addColumn and
// QFETCH. The macro specialises a Qt template and must therefore stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(ApiFailureKind)

namespace {
// The message expected when an error body offers nothing to show: an empty body, an HTML page or
// an empty JSON object.
const QString generic = u"Kechirasiz, noma'lum xatolik yuz berdi"_s;
// 65,536 bytes, set on the client in place of its 32 MiB default, so that the answers at, just
// over and far over the limit stay small.
constexpr qint64 sizeLimit = 64 * 1024;

Json parsed(const char* text) { return Json::parse(text); }

using RequestStep = std::function<QCoro::Task<HttpResponse>(RequestClient&)>;

// Calls through ApiClient with the identity parse step.
ApiResult<Json> callJson(Rig& rig, RequestStep request) {
    // Gives the body back by value, so the result holds its own copy and does not depend on the
    // response, which ends with the call.
    const auto identity = [](const Json& body) { return body; };
    QCoro::Task<ApiResult<Json>> task = rig.api.call(std::move(request), identity);
    std::optional<ApiResult<Json>> result = rig.run(std::move(task));
    // An empty optional means the task did not finish. QVERIFY cannot be used here, because it
    // leaves the function with a plain return and this one must return a value.
    if (!result) qFatal("the call never finished");
    return std::move(*result);
}

// The step holds path and options by value, so it needs nothing of this frame. With the default
// options a GET is retried; a case that wants a single attempt must switch retry off.
ApiResult<Json> get(Rig& rig, QString path, RequestOptions options = {}) {
    return callJson(rig, [path, options](RequestClient& c) { return c.get(path, {}, options); });
}

// Zero is no HTTP status, so it can stand for a dropped connection. Any other number becomes a
// JSON answer whose message names it, such as "status 502".
Reply statusReply(int status) {
    return status == 0 ? Reply::disconnect()
                       : Reply::json(status, Json{{"message", "status " + std::to_string(status)}});
}
}  // namespace

// Each slot builds its own Rig, so replies, request counts, token and clock do not carry over
// between cases. A slot with a _data twin runs once per row of that table, and the column names
// must match the QFETCH names exactly.
class ApiClientTest : public QObject {
    Q_OBJECT
private slots:
    // statuses: the answers in turn (0: the connection drops); a GET gets at most two retries,
    // 400 ms and then 1 s after the failure before.
    void getRetriesTransientFailures_data() {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<ApiFailureKind>("kind");
        QTest::addColumn<int>("attempts");
        // The sum of the pauses before the retries that took place: 400 after one retry, 400 +
        // 1000 = 1400 after two.
        QTest::addColumn<qint64>("waitedMs");
        QTest::newRow("502 502 200") << QList<int>{502, 502, 200} << true << ApiFailureKind::unknown << 3 << 1400LL;
        // The fourth answer is a 200 on purpose: a client that tried a fourth time would succeed,
        // and the row would fail on its result as well as on its count.
        QTest::newRow("502 three times") << QList<int>{502, 502, 502, 200} << false << ApiFailureKind::server << 3
                                         << 1400LL;
        QTest::newRow("503 then 200") << QList<int>{503, 200} << true << ApiFailureKind::unknown << 2 << 400LL;
        // 500 and 599 are the two ends of the 5xx range, so these rows catch a check that lists
        // only the well-known gateway codes.
        QTest::newRow("500 then 200") << QList<int>{500, 200} << true << ApiFailureKind::unknown << 2 << 400LL;
        QTest::newRow("599 then 200") << QList<int>{599, 200} << true << ApiFailureKind::unknown << 2 << 400LL;
        QTest::newRow("dropped twice then 200")
            << QList<int>{0, 0, 200} << true << ApiFailureKind::unknown << 3 << 1400LL;
        QTest::newRow("dropped three times") << QList<int>{0, 0, 0} << false << ApiFailureKind::network << 3 << 1400LL;
        // The 502 earns one retry after 400 ms. The 404 it meets is final, so the 200 behind it is
        // not fetched and the failure reported is that of the last attempt, not of the first.
        QTest::newRow("502 then 404 stops")
            << QList<int>{502, 404, 200} << false << ApiFailureKind::notFound << 2 << 400LL;
    }
    // Plays the row's answers in order to a single GET and compares result, number of attempts and
    // waiting time. All three are needed: a client that retried without a pause would still pass
    // the first two.
    void getRetriesTransientFailures() {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, succeeds);
        QFETCH(ApiFailureKind, kind);
        QFETCH(int, attempts);
        QFETCH(qint64, waitedMs);
        Rig rig;
        QList<Reply> replies;
        for (int s : statuses)
            replies.append(s == 200 ? Reply::json(200, Json{{"data", {{"ok", true}}}}) : statusReply(s));
        // One path gives a different answer on each request, so the number of requests decides
        // which answer the caller ends up with.
        rig.service.sequence("GET", u"api/mobile/items"_s, replies);

        const qint64 start = rig.clock.nowMs();
        const ApiResult<Json> r = get(rig, u"api/mobile/items"_s);
        QCOMPARE(r.isSuccess(), succeeds);
        if (succeeds)
            QCOMPARE(r.data().dump(), std::string(R"({"data":{"ok":true}})"));
        else
            QCOMPARE(r.failure().kind, kind);
        QCOMPARE(rig.service.count("GET", u"api/mobile/items"_s), attempts);
        // An exact comparison is possible because the pauses run on the manual clock; real network
        // delay does not enter the difference.
        QCOMPARE(rig.clock.nowMs() - start, waitedMs);
    }

    // status 0: the connection drops.
    void failuresThatAreNotRetried_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<ApiFailureKind>("kind");
        // The rows for writes leave retry on, so it is the method that must prevent the second
        // attempt. Sending a write again could record it twice.
        QTest::newRow("POST 502") << QByteArray("POST") << 502 << true << ApiFailureKind::server;
        QTest::newRow("PUT 503") << QByteArray("PUT") << 503 << true << ApiFailureKind::server;
        QTest::newRow("DELETE dropped") << QByteArray("DELETE") << 0 << true << ApiFailureKind::network;
        // The 4xx rows also leave retry on: here the status alone must rule out a retry, since the
        // same request would meet the same refusal.
        QTest::newRow("GET 404") << QByteArray("GET") << 404 << true << ApiFailureKind::notFound;
        QTest::newRow("GET 422") << QByteArray("GET") << 422 << true << ApiFailureKind::validation;
        QTest::newRow("GET 401") << QByteArray("GET") << 401 << true << ApiFailureKind::unauthorized;
        // A dropped connection and a 502 are failures that a GET would normally repeat, so these
        // two rows show that the option alone switches retries off.
        QTest::newRow("GET dropped, retry off") << QByteArray("GET") << 0 << false << ApiFailureKind::network;
        QTest::newRow("GET 502, retry off") << QByteArray("GET") << 502 << false << ApiFailureKind::server;
    }
    void failuresThatAreNotRetried() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, retry);
        QFETCH(ApiFailureKind, kind);
        Rig rig;
        // This reply stands for as many requests as come, so a retry would fail again with the
        // same kind and show only in the count below.
        rig.service.reply(method, u"api/mobile/items"_s, statusReply(status));
        RequestOptions options;
        options.retry = retry;
        const ApiResult<Json> r = callJson(rig, [method, options](RequestClient& c) {
            return c.send(method, u"api/mobile/items"_s, {}, {}, options);
        });
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().kind, kind);
        QCOMPARE(rig.service.count(method, u"api/mobile/items"_s), 1);
        QCOMPARE(rig.clock.pendingCount(), 0);  // no retry waiting either
    }

    // Each row pairs an error body with the kind and the text a page would show. The kind follows
    // from the status alone, while the message depends on where the body keeps it.
    void statusMapping_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ApiFailureKind>("kind");
        QTest::addColumn<QString>("message");
        const QByteArray json = "application/json";
        const QByteArray text = "text/plain; charset=utf-8";
        // Both places are filled: the first entry of the errors list, "Telefon band", must win
        // over the general English sentence in message.
        QTest::newRow("422 errors list before message")
            << 422 << json
            << QByteArray(R"({"message":"The given data was invalid.","errors":{"phone":["Telefon band"]}})")
            << ApiFailureKind::validation << u"Telefon band"_s;
        QTest::newRow("400") << 400 << json << QByteArray(R"({"message":"Yomon so'rov"})") << ApiFailureKind::validation
                             << u"Yomon so'rov"_s;
        QTest::newRow("409") << 409 << json << QByteArray(R"({"error":"O'zgargan"})") << ApiFailureKind::validation
                             << u"O'zgargan"_s;
        QTest::newRow("401") << 401 << json << QByteArray(R"({"message":"Unauthenticated."})")
                             << ApiFailureKind::unauthorized << u"Unauthenticated."_s;
        // The message sits one level down, under data, and must be found there too.
        QTest::newRow("403") << 403 << json << QByteArray(R"({"data":{"message":"Ruxsat yo'q"}})")
                             << ApiFailureKind::forbidden << u"Ruxsat yo'q"_s;
        QTest::newRow("404 empty body") << 404 << QByteArray() << QByteArray() << ApiFailureKind::notFound << generic;
        // Markup must not end up in front of a user, so an HTML page gives the generic message,
        // whereas the plain text of the next row is shown as it is.
        QTest::newRow("500 html page") << 500 << QByteArray("text/html") << QByteArray("<html><body>Oops</body></html>")
                                       << ApiFailureKind::server << generic;
        QTest::newRow("503 plain text") << 503 << text << QByteArray("Texnik ishlar olib borilmoqda")
                                        << ApiFailureKind::server << u"Texnik ishlar olib borilmoqda"_s;
        // The body claims to be JSON but breaks off. It is then treated as text, so the message is
        // the fragment itself and the kind still comes from the 502.
        QTest::newRow("502 broken json") << 502 << json << QByteArray(R"({"message":)") << ApiFailureKind::server
                                         << u"{\"message\":"_s;
        QTest::newRow("418") << 418 << json << QByteArray("{}") << ApiFailureKind::unknown << generic;
        QTest::newRow("302 not followed") << 302 << json << QByteArray("{}") << ApiFailureKind::unknown << generic;
    }
    // Over POST, which is never retried.
    void statusMapping() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(ApiFailureKind, kind);
        QFETCH(QString, message);
        Rig rig;
        // Reply::text sends the bytes as given under the stated content type, which lets a row
        // announce JSON and send something that does not parse.
        rig.service.reply("POST", u"api/mobile/thing"_s, Reply::text(status, body, contentType));
        const ApiResult<Json> r = callJson(rig, [](RequestClient& c) { return c.post(u"api/mobile/thing"_s); });
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().kind, kind);
        QCOMPARE(r.failure().message, message);
        QCOMPARE(r.failure().statusCode, std::optional<int>(status));
        QVERIFY(r.failure().raw);
        // For a body of whole JSON, raw must hold the decoded value; both sides are dumped so that
        // spacing does not count. The broken body does not end in a brace and so drops out, as do
        // the text bodies, and the 302 is left out by its status.
        if (contentType == "application/json" && body.endsWith('}') && status != 302)
            QCOMPARE(r.failure().raw->dump(), Json::parse(body.toStdString()).dump());
    }

    // Sends to one path with different settings and reads the headers the service received. The
    // later steps build on the earlier ones: the token stored halfway stays stored to the end.
    void headersOfEveryRequest() {
        Rig rig;
        rig.service.reply("*", u"api/mobile/h"_s, Reply::json(200, Json::object()));
        QVERIFY(get(rig, u"api/mobile/h"_s).isSuccess());
        auto r = rig.service.lastRequest("GET", u"api/mobile/h"_s);
        QCOMPARE(r->header("Accept"), QByteArray("application/json"));
        QCOMPARE(r->header("Accept-Language"), QByteArray("uz"));
        QCOMPARE(r->header("App-Version"), QByteArray("1.4.55"));
        QCOMPARE(r->header("App-Platform"), QByteArray("desktop"));
        QCOMPARE(r->header("X-App-Build"), QByteArray("desktop-1.4.23+28"));
        QVERIFY(!r->hasHeader("Authorization"));  // no token stored

        // Language and token change while the same client lives on. The next request must carry
        // the new values, so they have to be read for each request and not kept from construction.
        rig.run(rig.storage().setLang(u"ru"_s));
        rig.setToken(u"tok-1"_s);
        QVERIFY(get(rig, u"api/mobile/h"_s).isSuccess());
        r = rig.service.lastRequest("GET", u"api/mobile/h"_s);
        QCOMPARE(r->header("Accept-Language"), QByteArray("ru"));
        QCOMPARE(r->header("Authorization"), QByteArray("Bearer tok-1"));

        // A call for another account: its own header, not the active token.
        RequestOptions other;
        // With auth off the stored token "tok-1" must stay at home. The first request proves that
        // no header goes out at all, the second that an explicit authorization value is sent
        // exactly as given.
        other.auth = false;
        other.retry = false;
        QVERIFY(get(rig, u"api/mobile/h"_s, other).isSuccess());
        QVERIFY(!rig.service.lastRequest("GET", u"api/mobile/h"_s)->hasHeader("Authorization"));
        other.authorization = "Bearer other-account";
        QVERIFY(get(rig, u"api/mobile/h"_s, other).isSuccess());
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/h"_s)->header("Authorization"),
                 QByteArray("Bearer other-account"));
    }

    // A 401 signs out only when the request carried the token still in force: a late answer
    // to a request sent with an earlier token (an account switch meanwhile) must not.
    void unauthorizedOnlyForTheTokenInForce() {
        // Walks through four 401 answers with one counter. Only the last, whose request carried
        // the token that is still stored, may raise it from 0 to 1; the kind is unauthorized in
        // all four.
        Rig rig;
        int signOuts = 0;
        rig.api.setOnUnauthorized([&signOuts] { ++signOuts; });
        rig.service.reply("GET", u"api/mobile/me"_s, Reply::json(401, Json{{"message", "Unauthenticated."}}));

        QCOMPARE(get(rig, u"api/mobile/me"_s).failure().kind, ApiFailureKind::unauthorized);
        QCOMPARE(signOuts, 0);  // no token: nobody to sign out

        rig.setToken(u"old"_s);
        RequestOptions noAuth;
        // The token "old" is stored but this request does not carry it, so its 401 says nothing
        // about that token.
        noAuth.auth = false;
        QCOMPARE(get(rig, u"api/mobile/me"_s, noAuth).failure().kind, ApiFailureKind::unauthorized);
        QCOMPARE(signOuts, 0);

        // The answer is held back for 1000 ms of the clock, which leaves room to change the token
        // while the request is under way.
        rig.service.reply("GET", u"api/mobile/slow-me"_s, Reply::json(401, Json::object()).after(1000));
        const RequestStep slow = [](RequestClient& c) { return c.get(u"api/mobile/slow-me"_s); };
        const auto identity = [](const Json& b) { return b; };
        // A QCoro task starts running when it is made, not when it is awaited, so the request goes
        // out here while the test keeps control.
        QCoro::Task<ApiResult<Json>> late = rig.api.call(slow, identity);
        // The switch must wait until the service holds the request. A token changed earlier could
        // still be picked up by it, and the case would no longer test a late answer.
        QVERIFY(testkit::waitFor([&] { return rig.service.pendingReplies() == 1; }));
        rig.setToken(u"new"_s);  // the switch happens while the old request waits
        const std::optional<ApiResult<Json>> lateResult = rig.run(std::move(late));
        QCOMPARE(lateResult->failure().kind, ApiFailureKind::unauthorized);
        QCOMPARE(signOuts, 0);

        // Sent after the switch, this request carries "new", the token in force, so its 401 does
        // sign out.
        QCOMPARE(get(rig, u"api/mobile/me"_s).failure().kind, ApiFailureKind::unauthorized);
        QCOMPARE(signOuts, 1);
    }

    // Six ways for a successful exchange or its request step to go wrong, each run through call
    // and callOffThread, twelve rows in all. Both paths must report the same failure, although the
    // worker path decodes the JSON itself.
    void parseStepFailures_data() {
        // Chooses the parse step from the array below and also the path requested: 3 and 5 ask for
        // bodies that do not decode, 4 throws before sending, the others share one valid body.
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("offThread");
        for (const bool offThread : {false, true}) {
            const char* on = offThread ? ", on a worker" : "";
            QTest::addRow("type error%s", on) << 0 << offThread;
            QTest::addRow("missing key%s", on) << 1 << offThread;
            QTest::addRow("strict reader%s", on) << 2 << offThread;
            QTest::addRow("answer is not JSON%s", on) << 3 << offThread;
            QTest::addRow("request step throws%s", on) << 4 << offThread;
            QTest::addRow("answer nested too deep%s", on) << 5 << offThread;
        }
    }
    void parseStepFailures() {
        QFETCH(int, which);
        QFETCH(bool, offThread);
        Rig rig;
        // Both values have the wrong type for their reader: data is text where an int is wanted,
        // and total is the string "12", which the strict Paginator reader must refuse rather than
        // convert.
        rig.service.reply("GET", u"api/mobile/p"_s,
                          Reply::json(200, parsed(R"({"data":"text","meta":{"total":"12"}})")));
        rig.service.reply("GET", u"api/mobile/broken"_s, Reply::text(200, "{\"data\":", "application/json"));
        // The brackets balance, 100,000 of each, so the text is not broken. Depth is the only
        // reason to refuse it, and the refusal must arrive as a failure instead of exhausting the
        // stack.
        rig.service.reply("GET", u"api/mobile/deep"_s,
                          Reply::text(200, QByteArray(100'000, '[') + QByteArray(100'000, ']'), "application/json"));
        // The last three entries would succeed if they ran, returning a size. In those cases the
        // failure has to come earlier, so a body that slipped through as null would show up as an
        // unexpected success.
        const std::function<int(const Json&)> parses[] = {
            [](const Json& b) { return b.at("data").get<int>(); },
            [](const Json& b) { return b.at("nope").get<int>(); },
            [](const Json& b) { return Paginator::fromJson(b.at("meta")).total; },
            [](const Json& b) { return static_cast<int>(b.size()); },
            [](const Json& b) { return static_cast<int>(b.size()); },
            [](const Json& b) { return static_cast<int>(b.size()); },
        };
        RequestStep request = [which](RequestClient& c) {
            // Thrown by the plain lambda before it has made any task, so the client must guard the
            // call of the step itself and not only the wait for its result.
            if (which == 4) throw std::runtime_error("bad request step");
            const QString path = which == 3   ? u"api/mobile/broken"_s
                                 : which == 5 ? u"api/mobile/deep"_s
                                              : u"api/mobile/p"_s;
            return c.get(path, {}, RequestOptions{.retry = false});
        };
        // QtTest fails the case if an announced message never comes. The pattern is the same for
        // all rows, so a throwing request step is also expected to be logged as a parse error.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        QCoro::Task<ApiResult<int>> task =
            offThread ? rig.api.callOffThread(request, parses[which]) : rig.api.call(request, parses[which]);
        const std::optional<ApiResult<int>> r = rig.run(std::move(task));
        QVERIFY(r && r->isFailure());
        // Equality does not look at raw: here raw holds the error text, in cancelGivesUnknown it
        // is empty, and both equal unknownFailure. That is why raw is checked on its own.
        QCOMPARE(r->failure(), ApiFailure::unknownFailure());
        QVERIFY(r->failure().raw && r->failure().raw->is_string());
    }

    // A success that cannot be read says nothing of what a write recorded: it is as uncertain
    // as a lost answer, while a read that meets it simply failed.
    void anUnreadableSuccessOfAWriteIsUncertain_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("fault");  // 0 half, then a reset; 1 half as a whole; 2 the parse step refuses it
        // The same three faults hit a write and a read, so that the method is the only difference
        // when the uncertain flag is compared.
        for (const QByteArray method : {QByteArray("POST"), QByteArray("GET")}) {
            QTest::addRow("%s: half, then a reset", method.constData()) << method << 0;
            QTest::addRow("%s: half as a whole", method.constData()) << method << 1;
            QTest::addRow("%s: refused by the parse step", method.constData()) << method << 2;
        }
    }
    void anUnreadableSuccessOfAWriteIsUncertain() {
        QFETCH(QByteArray, method);
        QFETCH(int, fault);
        Rig rig;
        const QString path = u"api/mobile/debts/store/3"_s;
        const Json recorded{{"data", {{"id", 41}, {"amount", "125000.00"}, {"description", "Un va shakar"}}}};
        rig.service.reply(method, path, Reply::json(200, recorded));
        // Faults 0 and 1 damage the answer on its way. Fault 2 leaves it whole, because there the
        // parse step is what fails.
        if (fault < 2)
            rig.service.halveAnswers(
                method, path,
                fault == 0 ? devserver::FakeServer::Half::thenReset : devserver::FakeServer::Half::asWhole);
        // Asking for debt_id, a key the recorded answer does not have, makes at() throw. The other
        // faults ask for id, which would be found if the body arrived whole.
        const std::function<qint64(const Json&)> parse = [fault](const Json& b) {
            return b.at("data").at(fault == 2 ? "debt_id" : "id").get<qint64>();
        };
        // The GET switches retry off so that one request is counted for both methods; a POST needs
        // no such option.
        RequestStep request = [method, path](RequestClient& c) {
            return method == "GET" ? c.get(path, {}, RequestOptions{.retry = false}) : c.post(path, Json::object());
        };
        // Depending on the fault, the failure is noticed during the exchange or while reading the
        // body, and the two log under different prefixes. The pattern accepts either.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^(Parse|API) error: "_s));
        QCoro::Task<ApiResult<qint64>> task = rig.api.call(request, parse);
        const std::optional<ApiResult<qint64>> r = rig.run(std::move(task));
        QVERIFY(r && r->isFailure());
        QCOMPARE(rig.service.count(method, path), 1);
        QCOMPARE(r->failure().uncertain, method == "POST");
    }

    // A write's answer lost on its way back says nothing of what was recorded, whether the write
    // carried a body or not (Qt reports no progress of an empty one).
    void aLostAnswerOfAWriteIsUncertainWithOrWithoutABody_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("body");
        QTest::addColumn<int>("fault");
        const QList<QPair<const char*, int>> faults{{"cut after the record", testkit::cutAfterRecord},
                                                    {"no answer in time", testkit::noAnswerInTime},
                                                    {"reset before the record", testkit::resetBeforeRecord},
                                                    {"held after the record", testkit::heldAfterRecord},
                                                    {"half, then a reset", testkit::halfThenReset},
                                                    {"half as a whole", testkit::halfAsWhole}};
        // Six faults times three kinds of write give 18 rows. The ones without a body matter
        // because a client that judged by upload progress alone would take them for requests that
        // never left.
        for (const auto& [name, fault] : faults) {
            QTest::addRow("POST without a body: %s", name) << QByteArray("POST") << false << fault;
            QTest::addRow("DELETE without a body: %s", name) << QByteArray("DELETE") << false << fault;
            QTest::addRow("POST with a body: %s", name) << QByteArray("POST") << true << fault;
        }
    }
    void aLostAnswerOfAWriteIsUncertainWithOrWithoutABody() {
        QFETCH(QByteArray, method);
        QFETCH(bool, body);
        QFETCH(int, fault);
        Rig rig;
        const QString path = u"api/mobile/transaction-confirmations/7/accept"_s;
        rig.service.reply(method, path, Reply::json(200, Json{{"data", {{"id", 7}}}}));
        // The fault is planted on top of the ordinary reply, which therefore has to be registered
        // first.
        testkit::plantLostAnswer(rig.service, method, path, fault);
        RequestStep request = [method, path, body](RequestClient& c) {
            // An empty RequestBody is different from an empty JSON object: nothing at all is sent
            // as content.
            return c.send(method, path, body ? RequestBody(Json{{"reason", "x"}}) : RequestBody(), {}, {});
        };
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^(Parse|API) error: "_s));
        const std::function<qint64(const Json&)> parse = [](const Json& b) {
            return b.at("data").at("id").get<qint64>();
        };
        QCoro::Task<ApiResult<qint64>> task = rig.api.call(request, parse);
        const std::optional<ApiResult<qint64>> r = rig.run(std::move(task));
        QVERIFY(r && r->isFailure());
        QCOMPARE(rig.service.count(method, path), 1);
        // Uncertain is expected even for the reset before the record, where the server stored
        // nothing, because the client cannot tell that case from the others. The message is
        // printed on failure to show which path was taken.
        QVERIFY2(r->failure().uncertain, qPrintable(r->failure().message));
    }

    // The receive time-out runs on the clock: 60 s without a byte of the answer.
    void receiveTimeout_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<qint64>("waitedMs");
        QTest::newRow("GET, retry off") << QByteArray("GET") << false << 1 << 60'000LL;
        // Three attempts of 60,000 ms each plus the pauses of 400 and 1,000 ms make 181,400 ms. A
        // time-out counts as a transient failure for a GET.
        QTest::newRow("GET retried twice") << QByteArray("GET") << true << 3 << 3 * 60'000LL + 1'400LL;
        // The write gives up after its only attempt, since the server may have acted on it
        // already.
        QTest::newRow("POST with a body") << QByteArray("POST") << true << 1 << 60'000LL;
    }
    void receiveTimeout() {
        QFETCH(QByteArray, method);
        QFETCH(bool, retry);
        QFETCH(int, attempts);
        QFETCH(qint64, waitedMs);
        Rig rig;
        // The answer comes one second after the client has given up, so a limit that was even
        // slightly too long would turn the row into a success.
        rig.service.reply(method, u"api/mobile/slow"_s, Reply::json(200, Json::object()).after(61'000));
        const qint64 start = rig.clock.nowMs();
        const RequestBody body = method == "GET" ? RequestBody() : RequestBody(Json{{"amount", 5}});
        const ApiResult<Json> r = callJson(rig, [method, body, retry](RequestClient& c) {
            return c.send(method, u"api/mobile/slow"_s, body, {}, RequestOptions{.retry = retry});
        });
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure(), ApiFailure::timeoutFailure());
        QCOMPARE(rig.clock.nowMs() - start, waitedMs);
        QCOMPARE(rig.service.count(method, u"api/mobile/slow"_s), attempts);
        // The late answers find their connections gone.
        testkit::advance(rig.clock, 2'000);
        // The last answer falls due one second after the last time-out. In the retried row the
        // third request leaves at 121.4 s, times out at 181.4 s and would be answered at 182.4 s,
        // so two more seconds cover it.
        QCOMPARE(rig.service.pendingReplies(), 0);
    }

    // The receive time-out counts from the last byte, not from the start: an answer that
    // trickles in with gaps under 60 s arrives whole.
    void receiveTimeoutRestartsOnEveryByte_data() {
        QTest::addColumn<QList<qint64>>("gaps");  // before each of the body's three bytes
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<qint64>("endsAtMs");
        // The whole answer takes 150 s, well over the limit, yet no single gap reaches 60 s. A
        // time-out counted from the start would end this row at 60 s.
        QTest::newRow("gaps under 60 s") << QList<qint64>{50'000, 50'000, 50'000} << true << 150'000LL;
        // The first byte comes at 50 s and the second would come at 111 s. The time-out, restarted
        // by the first, fires at 50 + 60 = 110 s.
        QTest::newRow("a gap of 61 s") << QList<qint64>{50'000, 61'000, 1'000} << false << 110'000LL;
    }
    void receiveTimeoutRestartsOnEveryByte() {
        QFETCH(QList<qint64>, gaps);
        QFETCH(bool, succeeds);
        QFETCH(qint64, endsAtMs);
        QTcpServer raw;  // answers by hand, byte by byte
        QVERIFY(raw.listen(QHostAddress::LocalHost));
        const QString url = u"http://127.0.0.1:"_s + QString::number(raw.serverPort()) + u'/';
        // Only the last of the three URLs is set, so the client talks to the hand-written server
        // and the Rig's own service stays idle.
        Rig rig([&url](const testkit::FakeService&) { return EnvUrls{QString(), QString(), url}; });
        // A QPointer turns null when the socket is deleted, which the timed writes below check
        // before they use it.
        QPointer<QTcpSocket> peer;
        connect(&raw, &QTcpServer::newConnection, this, [&] { peer = raw.nextPendingConnection(); });
        const testkit::HeldWork held([&peer] { return peer ? 1 : 0; });  // its bytes come on the clock

        const RequestStep request = [](RequestClient& c) {
            return c.get(u"api/mobile/trickle"_s, {}, RequestOptions{.retry = false});
        };
        const auto identity = [](const Json& b) { return b; };
        QCoro::Task<ApiResult<Json>> task = rig.api.call(request, identity);
        // Waiting for the request's first bytes makes sure that the client is connected and
        // listening before the headers go out and the clock is read.
        QVERIFY(testkit::waitFor([&] { return peer && peer->bytesAvailable() > 0; }));
        // The headers promise three bytes of body, so the answer stays open until the third digit
        // has come.
        peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 3\r\n\r\n");
        const qint64 start = rig.clock.nowMs();
        std::vector<Timer> writes;
        qint64 at = 0;
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            // Turns the gaps into times from the start: 50, 100 and 150 s in the first row, 50,
            // 111 and 112 s in the second.
            at += gaps[i];
            // i is captured by value because the loop has moved on when the timer fires; peer is
            // captured by reference so that the lambda sees its current state.
            writes.push_back(rig.clock.after(at, [&peer, i] {
                if (peer) peer->write(QByteArray::number(i + 1));
            }));
        }
        const std::optional<ApiResult<Json>> r = rig.run(std::move(task));
        QCOMPARE(r->isSuccess(), succeeds);
        // The digits 1, 2 and 3, sent one at a time, join into the JSON number 123. A lost or
        // doubled byte would change it.
        if (succeeds)
            QCOMPARE(r->data().dump(), std::string("123"));
        else
            QCOMPARE(r->failure(), ApiFailure::timeoutFailure());
        QCOMPARE(rig.clock.nowMs() - start, endsAtMs);
    }

    // A request's own send time-out replaces the client's 60 s and restarts on upload progress:
    // a peer that stops reading fails the upload after it, one that reads a piece every 90 s
    // (longer than the client's own) lets it through.
    void sendTimeoutOfTheRequest_data() {
        QTest::addColumn<qint64>("pieceEveryMs");  // 0: the peer never reads the body
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("stalled") << 0LL << false;
        QTest::newRow("a piece every 90 s") << 90'000LL << true;
    }
    // Uploads 24 MiB to a peer that reads only what its budget allows. When it stops reading, the
    // buffers on both sides fill up and upload progress stops, which is the state the send
    // time-out has to notice.
    void sendTimeoutOfTheRequest() {
        QFETCH(qint64, pieceEveryMs);
        QFETCH(bool, succeeds);
        constexpr qint64 bodySize = 24 * 1024 * 1024;  // far more than the sockets buffer
        // A sixth of the body. Read every 90 s, the pieces stretch the upload far beyond both the
        // client's 60 s and the request's 100 s, while each pause stays under the latter.
        constexpr qint64 piece = 4 * 1024 * 1024;
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost));
        const QString url = u"http://127.0.0.1:"_s + QString::number(raw.serverPort()) + u'/';
        Rig rig([&url](const testkit::FakeService&) { return EnvUrls{QString(), QString(), url}; });
        QPointer<QTcpSocket> peer;
        qint64 budget = 0;  // what the peer may still read
        qint64 got = 0;
        qint64 requestSize = -1;  // headers and body, once the headers are in
        QByteArray head;
        // Reads the headers without limit and the body only against the budget, then answers once
        // the whole request is in. Until the blank line is found requestSize is -1, and that value
        // selects the header branch.
        const auto drain = [&] {
            while (peer && peer->bytesAvailable() > 0 && (requestSize < 0 || budget > 0)) {
                const QByteArray bytes = peer->read(requestSize < 0 ? 4096 : std::min<qint64>(budget, 65536));
                got += bytes.size();
                if (requestSize < 0) {
                    head += bytes;
                    // The index points at the start of the blank line, so 4 is added for its CR LF
                    // CR LF. Body bytes that came in the same read are already counted in got and
                    // do not use up budget.
                    if (const qsizetype end = head.indexOf("\r\n\r\n"); end >= 0) requestSize = end + 4 + bodySize;
                } else {
                    budget -= bytes.size();
                }
            }
            if (peer && requestSize >= 0 && got >= requestSize)
                peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
        };
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            peer = raw.nextPendingConnection();
            // A small, fixed window, so that a peer that does not read stops the upload soon.
            peer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
            // Qt's own buffer must be limited as well. Without this it would go on taking data
            // from the system socket, and the upload would proceed although nobody reads.
            peer->setReadBufferSize(65536);
            connect(peer, &QTcpSocket::readyRead, peer, drain);
        });
        const testkit::HeldWork held([&peer] { return peer ? 1 : 0; });
        // At 90 s per piece, the loop plans 24 / 4 + 2 = 8 reads, from 90 s to 720 s; the two
        // spare ones make up for pieces that were not fully used. The stalled row plans none.
        std::vector<Timer> reads;
        if (pieceEveryMs > 0)
            for (qint64 at = pieceEveryMs; at <= pieceEveryMs * (bodySize / piece + 2); at += pieceEveryMs)
                reads.push_back(rig.clock.after(at, [&] {
                    // Drained directly after raising the budget: the bytes already buffered were
                    // announced earlier, and readyRead need not fire again for them.
                    budget += piece;
                    drain();
                }));

        qint64 lastProgress = 0;
        QSet<qint64> totals;  // the whole body's size, however little of it went
        // The last bytes wait in the sockets' buffers after Qt counted them sent: the answer's
        // time-out covers the peer's last piece too.
        RequestOptions options{.retry = false, .receiveTimeoutMs = 200'000, .sendTimeoutMs = 100'000};
        // The callback notes when progress was last reported, which is the moment the send
        // time-out must count from.
        options.onSendProgress = [&rig, &lastProgress, &totals](qint64 sent, qint64 total) {
            if (sent <= 0) return;  // Qt's word on an aborted upload
            lastProgress = rig.clock.nowMs();
            totals.insert(total);
        };
        const RequestBody body = RequestBody::raw(QByteArray(bodySize, 'v'), "application/octet-stream");
        const RequestStep request = [body, options](RequestClient& c) {
            return c.post(u"api/mobile/upload"_s, body, {}, options);
        };
        const auto identity = [](const Json& b) { return b; };
        const qint64 start = rig.clock.nowMs();
        std::optional<ApiResult<Json>> r = rig.run(rig.api.call(request, identity));
        QVERIFY(r);
        QCOMPARE(r->isSuccess(), succeeds);
        // One single value in the set means that the reported total was right from the first call
        // to the last and that progress was reported at least once.
        QCOMPARE(totals, QSet<qint64>{bodySize});
        if (succeeds) {
            QCOMPARE(got, requestSize);
            // 180 s is longer than the 100 s time-out, so the upload can only have survived
            // because progress restarted it.
            QVERIFY(rig.clock.nowMs() - start >= 2 * pieceEveryMs);
        } else {
            QCOMPARE(r->failure(), ApiFailure::timeoutFailure());
            QVERIFY(got < requestSize);
            // The failure must come exactly 100 s after the last progress, not 100 s after the
            // start and not after the client's own 60 s.
            QCOMPARE(rig.clock.nowMs() - lastProgress, 100'000LL);
        }
        delete peer.data();  // its slot reads this test's locals
    }

    // A deliberate cancel is not a time-out: kind unknown, no status, not retried.
    void cancelGivesUnknown() {
        // Cancels at three moments: while the answer is awaited, before anything is sent, and
        // during the pause before a retry. The request count must stay at one each time.
        Rig rig;
        rig.service.reply("GET", u"api/mobile/slow"_s, Reply::json(200, Json::object()).after(10'000));
        RequestOptions options;
        const RequestStep request = [options](RequestClient& c) { return c.get(u"api/mobile/slow"_s, {}, options); };
        const auto identity = [](const Json& b) { return b; };
        QCoro::Task<ApiResult<Json>> task = rig.api.call(request, identity);
        QVERIFY(testkit::waitFor([&] { return rig.service.pendingReplies() == 1; }));
        // The request step holds a copy of options, yet cancelling through the local one stops it:
        // copies share the same cancel state.
        options.cancel.cancel();
        const qint64 start = rig.clock.nowMs();
        const std::optional<ApiResult<Json>> r = rig.run(std::move(task));
        QVERIFY(r && r->isFailure());
        QCOMPARE(r->failure(), ApiFailure::unknownFailure());
        QVERIFY(!r->failure().raw);
        // The answer was due only after 10 s. An unchanged clock shows that the caller is released
        // at once and does not sit out the wait.
        QCOMPARE(rig.clock.nowMs(), start);
        QCOMPARE(rig.service.count("GET", u"api/mobile/slow"_s), 1);

        // Cancelled before it starts: nothing is sent.
        QCOMPARE(get(rig, u"api/mobile/slow"_s, options).failure(), ApiFailure::unknownFailure());
        // The options used again are still cancelled, so the call fails without reaching the
        // service and the count remains that of the first part.
        QCOMPARE(rig.service.count("GET", u"api/mobile/slow"_s), 1);

        // Cancelled while a retry waits: no further attempt.
        rig.service.reply("GET", u"api/mobile/flaky"_s, Reply::empty(502));
        RequestOptions waiting;
        const RequestStep flaky = [waiting](RequestClient& c) { return c.get(u"api/mobile/flaky"_s, {}, waiting); };
        QCoro::Task<ApiResult<Json>> retried = rig.api.call(flaky, identity);
        QVERIFY(testkit::waitFor([&] { return rig.service.count("GET", u"api/mobile/flaky"_s) == 1; }));
        // The count rises when the request arrives, before the client has seen the 502. Settling
        // gives it time to read the answer and set its retry timer, which the next check relies
        // on.
        testkit::settle();
        QCOMPARE(rig.clock.nextDueMs(), rig.clock.nowMs() + 400);  // the first retry waits
        waiting.cancel.cancel();
        const std::optional<ApiResult<Json>> stopped = rig.run(std::move(retried));
        QCOMPARE(stopped->failure(), ApiFailure::unknownFailure());
        // Still one: cancelling ends the pause itself, not merely the attempt that would follow
        // it.
        QCOMPARE(rig.service.count("GET", u"api/mobile/flaky"_s), 1);
    }

    // The token goes to the base URL only: not along a redirect to another origin, not to an
    // absolute address elsewhere. A redirect on the same origin is followed with it.
    void tokenOnlyToTheBaseUrl() {
        // Three addresses with one stored token: a redirect to another origin, a redirect within
        // the base URL, and an absolute address elsewhere.
        Rig rig;
        ManualClock otherClock;
        // A second service on a port of its own is a different origin, although both run on this
        // machine. Its request count shows directly whether anything reached it.
        testkit::FakeService other(otherClock);
        other.reply("*", u"api/x"_s, Reply::json(200, Json{{"data", "elsewhere"}}));
        rig.service.reply("GET", u"api/mobile/away"_s, Reply::redirect(302, (other.baseUrl() + u"api/x"_s).toUtf8()));
        rig.service.reply("GET", u"api/mobile/moved"_s, Reply::redirect(302, "/api/mobile/here"));
        rig.service.reply("GET", u"api/mobile/here"_s, Reply::json(200, Json{{"data", "here"}}));
        rig.setToken(u"secret"_s);

        const ApiResult<Json> away = get(rig, u"api/mobile/away"_s);
        // The redirect is not followed without the token, it is not followed at all: the call
        // fails and the other service sees no request.
        QVERIFY(away.isFailure());
        QCOMPARE(other.count("*", u"api/x"_s), 0);

        const ApiResult<Json> moved = get(rig, u"api/mobile/moved"_s);
        QVERIFY(moved.isSuccess());
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/here"_s)->header("Authorization"),
                 QByteArray("Bearer secret"));

        // Both ways of giving an authorization by hand are used at once, the dedicated field and
        // the free header list. The request itself may go to the other origin, but neither value
        // may go with it.
        RequestOptions explicitHeader;
        explicitHeader.authorization = "Bearer linked";
        explicitHeader.headers = {{"Authorization", "Bearer smuggled"}};
        const ApiResult<Json> elsewhere = get(rig, other.baseUrl() + u"api/x"_s, explicitHeader);
        QCOMPARE(elsewhere.isSuccess(), true);
        QVERIFY(!other.lastRequest("GET", u"api/x"_s)->hasHeader("Authorization"));
    }

    void plainHttpOnlyToLoopback_data() {
        QTest::addColumn<QString>("devUrl");
        QTest::addColumn<QString>("path");
        QTest::newRow("non-loopback base URL") << u"http://example.com/"_s << u"api/mobile/x"_s;
        QTest::newRow("non-loopback absolute address") << QString() << u"http://10.1.2.3/file.pdf"_s;
        // The host is loopback here, so this row can only be refused because of its scheme.
        QTest::newRow("other scheme") << QString() << u"ftp://127.0.0.1/x"_s;
    }
    void plainHttpOnlyToLoopback() {
        QFETCH(QString, devUrl);
        QFETCH(QString, path);
        // An empty devUrl keeps the Rig's own service as base, so that in those rows the path
        // alone is the forbidden address.
        Rig rig([&devUrl](const testkit::FakeService& s) {
            return devUrl.isEmpty() ? s.devUrls() : EnvUrls{QString(), QString(), devUrl};
        });
        rig.setToken(u"secret"_s);
        const ApiResult<Json> r = get(rig, path);
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure(), ApiFailure::unknownFailure());
        // Retries are on for this GET, so an empty clock is what proves that a refused address is
        // not treated as a transient network failure.
        QCOMPARE(rig.clock.pendingCount(), 0);  // refused at once, not retried
    }

    // Production (the desktop host) gets "api/mobile/..." as "api/...", the backup host gets
    // every path unchanged; the base URL is read on every request.
    void desktopRewriteFollowsTheHost() {
        ManualClock backupClock;
        testkit::FakeService backup(backupClock);
        const QString backupUrl = u"http://localhost:"_s + QString::number(backup.port()) + u'/';
        Rig rig([&backupUrl](const testkit::FakeService& s) { return s.prodUrls(backupUrl); });
        rig.service.reply("*", u"api/mobile/{any}"_s, Reply::json(200, Json::object()));
        // With this 503 production counts as down when resolve runs later, which makes Env move to
        // the backup URL.
        rig.service.reply("GET", u"api/get-policy"_s, Reply::text(503, "down"));
        backup.reply("*", u"api/mobile/{any}"_s, Reply::json(200, Json::object()));

        // The path is given with and without a leading slash; both must lose the mobile part and
        // arrive as the same api/realtime.
        for (const QString path : {u"api/mobile/realtime"_s, u"/api/mobile/realtime"_s}) {
            QVERIFY(get(rig, path).isSuccess());
            QCOMPARE(rig.service.requests().last().path, u"api/realtime"_s);
        }
        QCOMPARE(rig.env.windowTitle(), u"Bexlora 1.4.23"_s);

        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(u"^Prod domeni ishlamayapti, zaxira serverga o'tiladi: "_s));
        // Env changes its base URL while the client lives on. The next request goes through the
        // same client object, so the move shows only if the address is read from Env again.
        rig.run(rig.env.resolve(rig.storage(), rig.clock));
        QCOMPARE(rig.env.baseUrl(), backupUrl);
        QVERIFY(get(rig, u"api/mobile/realtime"_s).isSuccess());
        QCOMPARE(backup.requests().last().path, u"api/mobile/realtime"_s);
        QCOMPARE(rig.env.windowTitle(), u"Bexlora 1.4.23"_s);
    }

    void bodiesQueriesAndBytes() {
        Rig rig;
        rig.service.reply("*", u"api/mobile/echo"_s, Reply::json(200, Json{{"data", "ok"}}));
        rig.service.reply("GET", u"api/mobile/file"_s,
                          Reply::text(200, QByteArray("\x00\xff%PDF", 6), "application/pdf"));
        // The keys are out of alphabetical order and 2500.0 keeps its fraction on purpose. The
        // body is compared as text further down, so sorting the keys or shortening the number
        // would fail the test.
        const Json body = parsed(R"({"zeta":1,"amount":2500.0,"alpha":"a"})");

        QVERIFY(callJson(rig, [body](RequestClient& c) {
                    // A plus, a space, an ampersand and a non-ASCII letter each need escaping in a
                    // query. Left raw, the plus could be read as a space and the ampersand would
                    // start a new parameter.
                    return c.post(u"api/mobile/echo"_s, body, {{u"q"_s, u"a+b c&d=é"_s}, {u"page"_s, u"2"_s}});
                }).isSuccess());
        auto r = rig.service.lastRequest("POST", u"api/mobile/echo"_s);
        QCOMPARE(r->body, QByteArray(R"({"zeta":1,"amount":2500.0,"alpha":"a"})"));
        QCOMPARE(r->header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r->queryValue(u"q"_s), u"a+b c&d=é"_s);
        QCOMPARE(r->queryValue(u"page"_s), u"2"_s);

        // GET and DELETE are included because HTTP libraries often drop a body on them; all four
        // methods must deliver the same JSON.
        for (const QByteArray method :
             {QByteArray("GET"), QByteArray("DELETE"), QByteArray("PATCH"), QByteArray("PUT")}) {
            QVERIFY(callJson(rig, [method, body](RequestClient& c) {
                        return c.send(method, u"api/mobile/echo"_s, body, {}, {});
                    }).isSuccess());
            r = rig.service.lastRequest(method, u"api/mobile/echo"_s);
            QVERIFY2(r, method.constData());
            QCOMPARE(r->json().dump(), body.dump());
        }

        MultipartForm form;
        form.add(u"name"_s, u"Ombor"_s).addFile(u"photo"_s, u"p.jpg"_s, QByteArray("JPEGDATA"), "image/jpeg");
        QVERIFY(callJson(rig, [form](RequestClient& c) { return c.post(u"api/mobile/echo"_s, form); }).isSuccess());
        r = rig.service.lastRequest("POST", u"api/mobile/echo"_s);
        QVERIFY(r->header("Content-Type").startsWith("multipart/form-data; boundary="));
        // The positions show the layout: the name field, then its value, then the file part, in
        // the order in which they were added.
        QVERIFY(r->body.indexOf("name=\"name\"") < r->body.indexOf("Ombor"));
        QVERIFY(r->body.indexOf("Ombor") < r->body.indexOf("name=\"photo\"; filename=\"p.jpg\""));
        QVERIFY(r->body.contains("JPEGDATA"));

        const RequestStep bytes = [](RequestClient& c) {
            return c.get(u"api/mobile/file"_s, {}, RequestOptions{.bytes = true});
        };
        // The parameter type makes call hand over the undecoded bytes. They come back whole, so
        // the zero byte and 0xFF can be compared.
        const auto size = [](const QByteArray& b) { return b; };
        QCoro::Task<ApiResult<QByteArray>> task = rig.api.call(bytes, size);
        const std::optional<ApiResult<QByteArray>> file = rig.run(std::move(task));
        QCOMPARE(file->data(), QByteArray("\x00\xff%PDF", 6));
    }

    // With jsonText, a JSON success reaches the parse step as its text; every other answer is
    // decoded as usual, so an error still shows the service's message.
    void aJsonSuccessLeftAsText() {
        Rig rig;
        rig.service.reply("GET", u"api/mobile/json"_s, Reply::text(200, R"({"a": [1, 2]})", "application/json"));
        rig.service.reply("GET", u"api/mobile/text"_s, Reply::text(200, "plain", "text/plain"));
        rig.service.reply("GET", u"api/mobile/empty"_s, Reply::text(200, "", "application/json"));
        rig.service.reply("GET", u"api/mobile/refused"_s, Reply::json(422, Json{{"message", "Yaroqsiz"}}));
        // Accepts both forms of an answer and prefixes its result with the one it was given, so
        // each expected string also tells which overload ran.
        struct Read {
            QString operator()(const Json& body) const { return u"value "_s + QString::fromStdString(body.dump()); }
            QString operator()(const JsonText& text) const { return u"text "_s + QString::fromUtf8(text.bytes); }
        };
        const auto read = [&rig](QString path) {
            RequestStep request = [path](RequestClient& c) {
                return c.get(path, {}, RequestOptions{.retry = false, .jsonText = true});
            };
            QCoro::Task<ApiResult<QString>> task = rig.api.call(request, Read{});
            std::optional<ApiResult<QString>> r = rig.run(std::move(task));
            if (!r) qFatal("the call never finished");
            return std::move(*r);
        };
        // The blanks inside the text are those the service sent. They survive here and vanish in
        // the "value" results, where the body was decoded and dumped again.
        QCOMPARE(read(u"api/mobile/json"_s).data(), uR"(text {"a": [1, 2]})"_s);
        // A text/plain body is decoded to a JSON string, hence the quotes in the dump. In the next
        // line an empty body becomes null even though it is labelled as JSON.
        QCOMPARE(read(u"api/mobile/text"_s).data(), u"value \"plain\""_s);
        QCOMPARE(read(u"api/mobile/empty"_s).data(), u"value null"_s);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        const ApiResult<QString> refused = read(u"api/mobile/refused"_s);
        QVERIFY(refused.isFailure());
        QCOMPARE(refused.failure().message, u"Yaroqsiz"_s);
        // Without the option the same step gets the decoded value.
        QCoro::Task<ApiResult<QString>> task =
            rig.api.call([](RequestClient& c) { return c.get(u"api/mobile/json"_s); }, Read{});
        QCOMPARE(rig.run(std::move(task))->data(), uR"(value {"a":[1,2]})"_s);
        // Read on a worker, the answer comes as its text without the option, for the worker to
        // decode; one after it is decoded as before.
        QCoro::Task<ApiResult<QString>> aside =
            rig.api.callOffThread([](RequestClient& c) { return c.get(u"api/mobile/json"_s); }, Read{});
        QCOMPARE(rig.run(std::move(aside))->data(), uR"(text {"a": [1, 2]})"_s);
        const auto decoded = [](const Json& body) { return QString::fromStdString(body.dump()); };
        QCoro::Task<ApiResult<QString>> worked =
            rig.api.callOffThread([](RequestClient& c) { return c.get(u"api/mobile/json"_s); }, decoded);
        // This step reads only decoded JSON, so the worker has to parse the text before calling
        // it.
        QCOMPARE(rig.run(std::move(worked))->data(), uR"({"a":[1,2]})"_s);
        QCoro::Task<ApiResult<QString>> after =
            rig.api.call([](RequestClient& c) { return c.get(u"api/mobile/json"_s); }, Read{});
        QCOMPARE(rig.run(std::move(after))->data(), uR"(value {"a":[1,2]})"_s);
    }

    // A long answer is decoded and read on a worker: the UI thread's loop keeps turning while
    // the parse step runs, and the caller resumes on the UI thread with the value.
    void aLongAnswerIsReadOffTheUiThread() {
        // Holds the parse step on its worker with a semaphore and checks meanwhile that the UI
        // thread still delivers events. Without the hold, the parse might finish before anything
        // could be observed.
        Rig rig;
        Json rows = Json::array();
        for (int i = 0; i < 100'000; ++i) rows.push_back(Json{{"id", i}, {"name", "Mijoz " + std::to_string(i)}});
        rig.service.reply("GET", u"api/mobile/rows"_s, Reply::json(200, Json{{"data", std::move(rows)}}));
        QThread* const ui = QThread::currentThread();
        // Written on the worker and read by the waiting UI thread, so it has to be atomic.
        std::atomic<QThread*> readOn{nullptr};
        // entered tells the test that the parse step has begun; gate keeps it there until the test
        // releases it.
        QSemaphore entered, gate;
        // A failed check does not leave the worker held.
        const auto letGo = qScopeGuard([&gate] { gate.release(); });
        const auto parse = [&](const Json& body) {
            readOn = QThread::currentThread();
            // On the UI thread nothing could let it go on: it reads without waiting.
            if (readOn != ui) {
                entered.release();
                gate.acquire();
            }
            return int(body.at("data").size());
        };
        QThread* resumedOn = nullptr;
        // Wrapping the call in a coroutine lets the code after co_await record its thread, which
        // is the one the caller resumes on. The lambda is kept in a variable because its captures
        // live in the lambda object, and that must outlast the coroutine.
        auto calling = [&]() -> QCoro::Task<ApiResult<int>> {
            QCoro::Task<ApiResult<int>> task =
                rig.api.callOffThread([](RequestClient& c) { return c.get(u"api/mobile/rows"_s); }, parse);
            ApiResult<int> r = co_await std::move(task);
            resumedOn = QThread::currentThread();
            co_return r;
        };
        QCoro::Task<ApiResult<int>> task = calling();
        // The second condition covers a parse step that ran on the UI thread: it does not release
        // entered, so the wait would otherwise run out instead of failing on the clear check
        // below.
        QVERIFY(testkit::waitFor([&] { return entered.available() > 0 || readOn.load() != nullptr; }));
        QCOMPARE(readOn.load() == ui, false);
        // The parse step is held on its worker: a call queued to the UI thread is delivered.
        bool delivered = false;
        QMetaObject::invokeMethod(
            qApp, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        QVERIFY(testkit::waitFor([&delivered] { return delivered; }));
        // The event was delivered while the parse step was still held, so the two really
        // overlapped.
        QVERIFY(!task.isReady());
        gate.release();
        const std::optional<ApiResult<int>> r = rig.run(std::move(task));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->data(), 100'000);
        QCOMPARE(resumedOn, ui);
    }

    // An answer past the size limit is cut off, announced or not, and not tried again.
    void answersPastTheSizeLimit_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("announced");  // with a Content-Length
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("at the limit") << sizeLimit << true << true;
        QTest::newRow("one byte over") << sizeLimit + 1 << true << false;
        // 512 KiB without a Content-Length: the client cannot refuse it from the headers and has
        // to count the bytes as they arrive.
        QTest::newRow("streamed past it") << 8 * sizeLimit << false << false;
    }
    void answersPastTheSizeLimit() {
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(bool, succeeds);
        QTcpServer raw;  // answers by hand: a streamed answer without a length never ends by itself
        QVERIFY(raw.listen(QHostAddress::LocalHost));
        const QString url = u"http://127.0.0.1:"_s + QString::number(raw.serverPort()) + u'/';
        Rig rig([&url](const testkit::FakeService&) { return EnvUrls{QString(), QString(), url}; });
        // The default must be read before the next line replaces it: 32 MiB, or 33,554,432 bytes.
        QCOMPARE(rig.api.client().maxAnswerBytes(), qint64(32) * 1024 * 1024);
        rig.api.client().setMaxAnswerBytes(sizeLimit);
        int connections = 0;
        int onTheWire = 0;  // the request marks itself as real work for the test clock
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            ++connections;
            // Taken while the request is open. Together with the 0 expected after the call, it
            // shows that the mark is set once and removed again, also when the answer is cut off.
            onTheWire = rig.clock.realWorkInFlight();
            QTcpSocket* peer = raw.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [peer, size, announced] {
                peer->readAll();
                QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
                // Without a length, the end of an HTTP/1.1 body is marked by the closing of the
                // connection, which this peer does not do.
                head += announced ? "Content-Length: " + QByteArray::number(size) + "\r\n\r\n"
                                  : "Connection: close\r\n\r\n";
                peer->write(head + QByteArray(size, 'x'));
            });
        });
        const RequestStep request = [](RequestClient& c) {
            return c.get(u"api/mobile/huge"_s, {}, RequestOptions{.bytes = true});
        };
        const auto length = [](const QByteArray& b) { return b.size(); };
        QCoro::Task<ApiResult<qsizetype>> task = rig.api.call(request, length);
        const std::optional<ApiResult<qsizetype>> r = rig.run(std::move(task));
        QVERIFY(r);
        QCOMPARE(onTheWire, 1);
        QCOMPARE(rig.clock.realWorkInFlight(), 0);
        QCOMPARE(r->isSuccess(), succeeds);
        if (succeeds) {
            QCOMPARE(r->data(), size);
        } else {
            QCOMPARE(r->failure().kind, ApiFailureKind::unknown);
            QCOMPARE(r->failure().message, u"Server javobi juda katta"_s);
            // Retry is left on in these options, so a single connection shows that an answer that
            // is too long is not taken for a transient failure.
            QCOMPARE(connections, 1);
        }
    }

    // A debug line carries the first 2,000 characters of a body, however long the body is.
    void debugLineOfALongBody() {
        Rig rig;
        const std::string message(5000, 'm');
        rig.service.reply("POST", u"api/mobile/v"_s, Reply::json(422, Json{{"message", message}}));
        // The wrapping adds 14 characters, so the dump has 5,014. The line shows the first 2,000
        // and reports the other 3,014 as left out.
        const QString dump = u"{\"message\":\""_s + QString::fromStdString(message) + u"\"}"_s;
        const QString line = u"API error: api/mobile/v -> 422 "_s + dump.first(2000) + u"… ("_s +
                             QString::number(dump.size() - 2000) + u" more characters)"_s;
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
        QVERIFY(callJson(rig, [](RequestClient& c) { return c.post(u"api/mobile/v"_s); }).isFailure());
    }

    void debugLineOfAFailedRequest() {
        // With production URLs the line names api/v, the path as sent, and not the api/mobile/v
        // the caller gave.
        Rig rig([](const testkit::FakeService& s) { return s.prodUrls(QString()); });
        rig.service.reply("POST", u"api/mobile/v"_s, Reply::json(422, Json{{"message", "m"}}));
        QTest::ignoreMessage(QtDebugMsg, R"(API error: api/v -> 422 {"message":"m"})");
        QVERIFY(callJson(rig, [](RequestClient& c) { return c.post(u"api/mobile/v"_s); }).isFailure());
        // With the service closed there is neither a status nor a body, and both are written as
        // null.
        QTest::ignoreMessage(QtDebugMsg, "API error: api/none -> null null");
        rig.service.close();
        QVERIFY(callJson(rig, [](RequestClient& c) { return c.post(u"api/mobile/none"_s); }).isFailure());
    }
};

// The container owns the client, built over its Env, clock and store.
class ApiClientProviderTest : public QObject {
    Q_OBJECT
private slots:
    void clientOfTheContainer() {
        ManualClock serviceClock;
        testkit::FakeService service(serviceClock);
        service.reply("GET", u"api/mobile/ping"_s, Reply::json(200, Json{{"data", "pong"}}));
        const EnvUrls urls = service.devUrls();
        // The store gets an Env and a clock of its own, apart from the container's, because it is
        // filled before the container exists.
        ManualClock storeClock;
        Env storeEnv(urls);
        nettest::Store store(storeEnv, storeClock);
        // Writing the token is a task too. It has to finish here, or the request below might go
        // out without it.
        nettest::finish(store.storage.setToken(u"tok"_s), storeClock);

        testkit::TestContainer tc({envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); }),
                                   localStorageProvider.overrideWithInstance(store.storage)});
        ApiClient& api = tc->read(apiClientProvider);
        // A second read must give the same object, so that all users of the provider share one
        // client.
        QCOMPARE(&tc->read(apiClientProvider), &api);
        const RequestStep ping = [](RequestClient& c) { return c.get(u"api/mobile/ping"_s); };
        const auto data = [](const Json& b) { return QString::fromStdString(b.at("data").get<std::string>()); };
        QCoro::Task<ApiResult<QString>> task = api.call(ping, data);
        // The client runs on the container's clock, so that is the clock to drive; the service
        // keeps its own.
        const std::optional<ApiResult<QString>> r = nettest::finish(std::move(task), tc.clock());
        QCOMPARE(r->data(), u"pong"_s);
        QCOMPARE(service.lastRequest("GET", u"api/mobile/ping"_s)->header("Authorization"), QByteArray("Bearer tok"));
    }

    // A request still waiting for its answer when the container (its clock, store and Env)
    // goes: the late answer, a 502 that would be retried, must touch none of them.
    void requestOutlivingItsContainer() {
        // The service and its clock live outside the container, so the answer can still be sent
        // after the container is gone.
        ManualClock serviceClock;
        testkit::FakeService service(serviceClock);
        Reply late = Reply::json(502, Json{{"message", "later"}});
        late.delayMs = 1000;
        service.reply("GET", u"api/mobile/slow"_s, late);
        const EnvUrls urls = service.devUrls();
        // Declared outside the inner block so that the waiting coroutine outlives the client it
        // was started on.
        std::optional<QCoro::Task<ApiResult<Json>>> task;
        {
            testkit::TestContainer tc({envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); })});
            ApiClient& api = tc->read(apiClientProvider);
            const RequestStep slow = [](RequestClient& c) { return c.get(u"api/mobile/slow"_s); };
            const auto identity = [](const Json& body) { return body; };
            task.emplace(api.call(slow, identity));
            // The block may end only once the request has arrived. Otherwise the container could
            // go before anything was sent, and no late answer would follow.
            QVERIFY(testkit::waitFor([&] { return service.lastRequest("GET", u"api/mobile/slow"_s).has_value(); }));
        }
        // Releases the 502 after the container's end. Settling then gives the event loop time to
        // deliver it to whatever is left of the request.
        testkit::advance(serviceClock, 1000);
        testkit::settle(100);
        // The task is not expected to finish. The real test is that the lines above run through
        // without anything reaching into the destroyed clock, store or Env.
        QVERIFY(task.has_value());
    }
};

// Both classes carry Q_OBJECT and are defined in a .cpp, so the generated moc code has to be
// included at the end, after their definitions.
BEXLORA_TEST(ApiClientTest)
BEXLORA_TEST(ApiClientProviderTest)
#include "api_client_test.moc"
