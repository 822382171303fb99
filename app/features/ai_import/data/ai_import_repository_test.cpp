/*
 * Tests the error decoding and the draft calls at two levels. A data table feeds JSON bodies
 * straight to AiImportFailure::of, while the repository tests run whole calls through a Rig whose
 * service answers by method and route. Those tests script the replies first, run the task to its
 * end, then look at the result or at the requests the service recorded. Where a failure gets
 * logged, ignoreMessage is set before the call, which also makes the test fail if the log line
 * does not come.
 */
#include "features/ai_import/data/ai_import_repository.h"

#include "features/ai_import/ai_import_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace aiimporttest;
using namespace ai_import;

class AiImportFailureTest : public QObject {
    Q_OBJECT
private slots:
    void failureOf_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");  // "-" for none
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("priceChanged");
        QTest::addColumn<bool>("noFunds");
        // The nested code wins over the top-level "x", and as it holds the price text this 402 is
        // a price change and not a lack of funds.
        QTest::newRow("price change") << 402
                                      << QByteArray(R"({"error":{"code":"price_confirmation_required"},"code":"x"})")
                                      << u"price_confirmation_required"_s << u"-"_s << true << false;
        QTest::newRow("402 other code") << 402 << QByteArray(R"({"code":"wallet_empty","message":"Пополните кошелёк"})")
                                        << u"wallet_empty"_s << u"Пополните кошелёк"_s << false << true;
        // An array is no object, so the decoding stops after the status. A 402 without a code
        // still counts as insufficient balance, since only the price code exempts it.
        QTest::newRow("402 no code") << 402 << QByteArray("[]") << u"-"_s << u"-"_s << false << true;
        // "error" is text here, so the nested lookup is passed over and the third one finds the
        // code. Both 402 checks stay false for a 409.
        QTest::newRow("error as text") << 409 << QByteArray(R"({"error":"version_conflict"})") << u"version_conflict"_s
                                       << u"-"_s << false << false;
        QTest::newRow("machine message") << 423 << QByteArray(R"({"message":" draft.locked "})") << u"draft.locked"_s
                                         << u"-"_s << false << false;
        // The machine word may fill an empty code but not replace one: "c" stays, and
        // "draft.locked" does not turn into a message either.
        QTest::newRow("message kept beside a code")
            << 423 << QByteArray(R"({"code":"c","message":"draft.locked"})") << u"c"_s << u"-"_s << false << false;
        QTest::newRow("human message") << 423 << QByteArray(R"({"message":"Draft is locked"})") << u"-"_s
                                       << u"Draft is locked"_s << false << false;
        // The empty list "a" is skipped and the first text of "b" taken. Once that is set, the
        // top-level "message" is not read.
        QTest::newRow("errors first list with a text")
            << 422 << QByteArray(R"({"errors":{"a":[],"b":["Неверная строка","x"]},"message":"ignored"})") << u"-"_s
            << u"Неверная строка"_s << false << false;
    }
    void failureOf() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, priceChanged);
        QFETCH(bool, noFunds);
        const Json json = Json::parse(body.toStdString());
        const AiImportFailure f = AiImportFailure::of(status, &json);
        QCOMPARE(f.statusCode, status);
        // "-" stands in for an absent value on both sides, so a row can tell no code from an empty
        // one.
        QCOMPARE(f.code.value_or(u"-"_s), code);
        QCOMPARE(f.message.value_or(u"-"_s), message);
        QCOMPARE(f.isPriceChanged(), priceChanged);
        QCOMPARE(f.isInsufficientBalance(), noFunds);
    }
};

class AiImportRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void readsDraftsAndAnswersWithoutOne() {
        Rig r;
        // The draft comes wrapped here and bare in the tests below; both forms have to parse.
        r.service.reply("GET", draftRoute, Reply::json(200, wrapped(draftJson())));
        auto ok = r.run(r.repo().getDraft(u"d1"_s));
        QVERIFY(ok && ok->draft && !ok->failure);
        QCOMPARE(ok->draft->rows.size(), 3);

        // Answers without a readable draft fail with their status, 200 included.
        r.service.reply("GET", draftRoute, Reply::json(200, Json::array()));
        auto list = r.run(r.repo().getDraft(u"d1"_s));
        QVERIFY(list && !list->draft && list->failure);
        QCOMPARE(list->failure->statusCode, 200);
        QVERIFY(!list->failure->code && !list->failure->message);
        r.service.reply("GET", draftRoute, Reply::json(404, Json{{"message", "Not found"}}));
        // Only the 404 needs this: the unreadable 200 above returns from responseOf before
        // anything is logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^AI import failure: "_s));
        auto missing = r.run(r.repo().getDraft(u"d1"_s));
        QCOMPARE(missing->failure->statusCode, 404);
        QCOMPARE(missing->failure->message, u"Not found"_s);
    }

    void bodiesInOrder() {
        Rig r;
        r.service.reply("PATCH", draftRoute, Reply::json(200, draftJson("ready", 2)));
        r.service.reply("POST", extractRoute, Reply::json(200, draftJson("extracting", 2)));
        r.service.reply("POST", confirmRoute, Reply::json(200, draftJson("confirming", 3)));

        // The first edit has fields and no skip, the second a skip and no fields, so each must
        // leave the other member out. The null stock_mode has to arrive as null and not vanish.
        auto patched = r.run(r.repo().patchDraft(
            u"d1"_s, Json{{"include_debts", true}, {"stock_mode", nullptr}},
            {AiRowEdit{1, std::make_shared<const Json>(Json{{"name", "B"}}), {}}, AiRowEdit{2, {}, true}}, 1));
        QCOMPARE(patched->draft->version, 2);
        // Compared as text and not as Json, so the order of the members is checked along with
        // their values.
        QCOMPARE(r.bodyOf("PATCH", draftRoute).dump(),
                 std::string(R"({"version":1,"rows":[{"index":1,"fields":{"name":"B"}},{"index":2,"skip":true}],)"
                             R"("include_debts":true,"stock_mode":null})"));
        // No row edits: no "rows" member.
        (void)r.run(r.repo().patchDraft(u"d1"_s, Json{{"supplier_name", "Anvar"}}, {}, 2));
        QCOMPARE(r.bodyOf("PATCH", draftRoute).dump(), std::string(R"({"version":2,"supplier_name":"Anvar"})"));

        (void)r.run(r.repo().extract(u"d1"_s, 1500, u"req-1"_s));
        // The double 1500 is written as an integer, without a decimal point, while 2.5 below keeps
        // its fraction.
        QCOMPARE(r.bodyOf("POST", extractRoute).dump(), std::string(R"({"request_id":"req-1","max_charge":1500})"));
        (void)r.run(r.repo().confirm(u"d1"_s, 2.5, u"req-2"_s, 3));
        QCOMPARE(r.bodyOf("POST", confirmRoute).dump(),
                 std::string(R"({"version":3,"request_id":"req-2","max_charge":2.5})"));
    }

    void postsAreNotRetried() {
        Rig r;
        r.service.reply("POST", confirmRoute, Reply::empty(503));
        r.service.reply("POST", extractRoute, Reply::empty(502));
        // The first GET fails and the second brings the draft, so the read can succeed only if the
        // client asks twice.
        r.service.sequence("GET", draftRoute, {Reply::empty(502), Reply::json(200, draftJson())});
        // Each ignoreMessage covers one line, hence two: one for confirm and one for extract. The
        // retried GET logs no failure, as run sees only its final answer.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^AI import failure: "_s));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^AI import failure: "_s));
        auto c = r.run(r.repo().confirm(u"d1"_s, 0, u"a"_s, 1));
        auto e = r.run(r.repo().extract(u"d1"_s, 0, u"b"_s));
        QCOMPARE(c->failure->statusCode, 503);
        QCOMPARE(e->failure->statusCode, 502);
        QCOMPARE(r.service.count("POST", confirmRoute), 1);
        QCOMPARE(r.service.count("POST", extractRoute), 1);
        // A read is retried by the client.
        auto g = r.run(r.repo().getDraft(u"d1"_s));
        QVERIFY(g->draft);
        QCOMPARE(r.service.count("GET", draftRoute), 2);
    }

    void noAnswerIsStatusZero() {
        Rig r;
        // A dropped connection leaves the response without a status, which responseOf turns into
        // 0; no body is decoded, so code and message stay empty.
        r.service.reply("POST", confirmRoute, Reply::disconnect());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^AI import failure: "_s));
        auto c = r.run(r.repo().confirm(u"d1"_s, 0, u"a"_s, 1));
        QCOMPARE(c->failure->statusCode, 0);
        QVERIFY(!c->failure->code && !c->failure->message);
    }

    // An id from an AI answer or a link stays one segment under drafts/; one that would climb out
    // of it is not sent at all.
    void oddIdStaysUnderDrafts() {
        Rig r;
        r.service.reply("GET", draftRoute, Reply::json(200, draftJson()));
        // Scripted so that a call straying to the shop route would be answered and counted there;
        // the count must stay 0.
        r.service.reply("GET", u"api/mobile/shops/{shop}/community-profile"_s, Reply::json(200, draftJson()));
        (void)r.run(r.repo().getDraft(u"shops/5/community-profile"_s));
        QCOMPARE(r.service.count("GET", u"api/mobile/shops/{shop}/community-profile"_s), 0);
        const auto sent = r.service.lastRequest("GET", draftRoute);
        QVERIFY(sent);
        // The route parameter comes back with its slashes, which shows that the whole id travelled
        // as one segment.
        QCOMPARE(sent->params.value(u"id"_s), u"shops/5/community-profile"_s);
        for (const QString& climbing : {u".."_s, u"../../shops/5/community-profile"_s}) {
            // Clearing the record each round makes the size below speak for this id alone. Status
            // 0 with no request recorded means the call ended before reaching the service.
            r.service.clearRequests();
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^AI import failure: "_s));
            auto up = r.run(r.repo().getDraft(climbing));
            QCOMPARE(up->failure->statusCode, 0);
            QCOMPARE(r.service.requests().size(), 0);
        }
    }
};

// Q_OBJECT classes declared in a .cpp get their meta-object code from the .moc include below,
// which has to come after them.
BEXLORA_TEST(AiImportFailureTest)
BEXLORA_TEST(AiImportRepositoryTest)
#include "ai_import_repository_test.moc"
