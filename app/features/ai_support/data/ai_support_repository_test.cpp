/*
 * Pins down how AI support JSON becomes typed values and which requests the repository sends. The
 * first class hands literal JSON straight to the static readers, so it needs no service. The
 * second builds a fresh rig in each test, signs in, scripts a reply for a method and route, runs
 * the repository's coroutine to its end, and then compares both the result and the request the
 * service recorded. A reply has to be scripted before the call that is to receive it. Request
 * counts add up within one test, so later checks include the earlier calls.
 */
#include "features/ai_support/data/ai_support_repository.h"

#include "features/ai_support/ai_support_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace aisupporttest;
using namespace ai_support;

namespace {
Json parseJson(const char* text) { return Json::parse(text); }
}  // namespace

// Strictness differs by field, and these tests fix it. Flags need the JSON value true: a 1 reads
// as false for files, is_fallback and image_used, and historyOf refuses it as success. Many
// numbers are looser: a fraction is cut off, and some ids may come as text.
class AiSupportReadersTest : public QObject {
    Q_OBJECT
private slots:
    void actions() {
        const Json nav{{"type", "navigate"}, {"action", "create_client"}, {"label", " Add "}};
        // One invalid entry followed by five valid ones gives three. Had the invalid one used up a
        // place, only two would be left, so the limit applies to accepted entries.
        Json five = Json::array();
        five.push_back(Json{{"type", "other"}, {"label", "x"}});  // invalid first: not counted
        for (int i = 0; i < 5; ++i) five.push_back(nav);
        const auto kept = AiChatAction::listFrom(five);
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept[0].label, u"Add"_s);
        // An action sent without params still reads them as an empty value, so callers need no
        // separate check for a missing key.
        QVERIFY(kept[0].paramsJson().empty());

        // An action that works on a client is refused as a whole when its client_id is 0, not
        // numeric or missing. The text "5" is accepted and read as 5.
        QVERIFY(!AiChatAction::tryParse(
            parseJson(R"({"type":"navigate","action":"add_debt","label":"a","params":{"client_id":0}})")));
        QVERIFY(!AiChatAction::tryParse(
            parseJson(R"({"type":"navigate","action":"open_client","label":"a","params":{"client_id":"x"}})")));
        QVERIFY(!AiChatAction::tryParse(parseJson(R"({"type":"navigate","action":"open_client","label":"a"})")));
        QCOMPARE(AiChatAction::tryParse(
                     parseJson(R"({"type":"navigate","action":"add_debt","label":"a","params":{"client_id":"5"}})"))
                     ->clientId(),
                 5);
        // A label is trimmed before it is judged, so one made of blanks counts as missing.
        QVERIFY(!AiChatAction::tryParse(parseJson(R"({"type":"navigate","action":"create_client","label":"   "})")));
        QVERIFY(!AiChatAction::tryParse(parseJson(R"({"type":"navigate","action":"delete_all","label":"a"})")));

        // A debt's shop is a whole id from 1 up; one past what an id holds is none, not a wrapped id.
        const auto debtShop = [](const char* shop) {
            // The shop is pasted in as raw JSON, so the caller's own quotes decide whether the
            // reader meets a number or a text.
            const std::string text = std::string(R"({"type":"navigate","action":"add_debt","label":"a","params":)") +
                                     R"({"client_id":5,"shop_id":)" + shop + "}}";
            // The result is dereferenced unchecked because a bad shop must not refuse the action:
            // it leaves shopId empty, whereas a bad client_id rejects everything.
            return AiChatAction::tryParse(parseJson(text.c_str()))->shopId();
        };
        QCOMPARE(debtShop("3"), 3);
        // Text is trimmed and its fraction cut, so " 2.9 " gives 2. By the same cut 0.5 becomes 0,
        // which is below the lowest id and therefore none.
        QCOMPARE(debtShop(R"(" 2.9 ")"), 2);
        QVERIFY(!debtShop("0.5"));
        QVERIFY(!debtShop("1e300"));
        QVERIFY(!debtShop("9223372036854775808"));

        // A draft id sent as a number is kept as text, 42 becoming "42", because it later goes
        // into a page location.
        const auto draft =
            AiChatAction::tryParse(parseJson(R"({"type":"review_import","draft_id":42,"label":"Review"})"));
        QVERIFY(draft && draft->isReviewImport());
        QCOMPARE(draft->draftId, u"42"_s);
        QVERIFY(!AiChatAction::tryParse(parseJson(R"({"type":"review_import","draft_id":"","label":"a"})")));
        // The draft id is read from the top level alone; one placed inside params does not count.
        QVERIFY(
            !AiChatAction::tryParse(parseJson(R"({"type":"review_import","label":"a","params":{"draft_id":"7"}})")));
    }

    void charges() {
        const auto c =
            AiCharge::tryParse(parseJson(R"({"feature":"ai_import","source":"quota","units":"3","amount":"1 500"})"));
        QVERIFY(c);
        QCOMPARE(c->units, 3);
        // A grouping space is not understood here, so "1 500" falls back to 0 and the charge
        // itself still parses. The amounts of chat actions are read differently: there "25 000" is
        // 25000.
        QCOMPARE(c->amount, 0.0);
        // A charge without a currency is taken to be in UZS.
        QCOMPARE(c->currency, u"UZS"_s);
        QVERIFY(!c->quotaLeft);
        const auto d = AiCharge::tryParse(
            parseJson(R"({"feature":"ai_scan","source":"wallet","amount":" 2.5 ","currency":"","quota_left":8.9})"));
        QCOMPARE(d->amount, 2.5);
        QCOMPARE(d->currency, u"UZS"_s);
        // The remaining quota is cut, not rounded: 8.9 leaves 8.
        QCOMPARE(d->quotaLeft, 8);
        QVERIFY(d->isScan());
        QVERIFY(!AiCharge::tryParse(parseJson(R"({"feature":1,"source":"quota"})")));
        // Of the three entries only the first survives: 7 is not an object and the last one has no
        // feature. Bad entries are dropped without failing the list.
        QCOMPARE(AiCharge::listFrom(parseJson(R"([{"feature":"a","source":"b"},7,{"source":"b"}])")).size(), 1);
    }

    void history() {
        const Json body = parseJson(R"({"success":true,"data":{"channel":"c","awaiting_reply_to":null,
            "capabilities":{"files":1,"actions":true},
            "messages":[{"id":3.7,"role":"operator","content":null,"is_fallback":1,"created_at":"bad"}]}})");
        const AiSupportHistory h = AiSupportRepository::historyOf(body);
        QCOMPARE(h.channel, u"c"_s);
        // The flag tells a null awaiting_reply_to from a missing one. Both leave the value empty,
        // but only the null, checked here, sets the flag; the bare body below does not.
        QVERIFY(h.hasAwaitingReplyTo);
        QVERIFY(!h.awaitingReplyTo);
        QCOMPARE(h.capabilities, (AiSupportCapabilities{false, true}));
        QCOMPARE(h.messages.size(), 1);
        QCOMPARE(h.messages[0]->id, 3);
        QCOMPARE(h.messages[0]->role, ChatRole::operator_);
        QVERIFY(!h.messages[0]->isFallback);
        // An unreadable date costs the message its time, not its place in the history.
        QVERIFY(!h.messages[0]->createdAt);

        const AiSupportHistory bare =
            AiSupportRepository::historyOf(parseJson(R"({"success":true,"data":{"messages":null}})"));
        QVERIFY(!bare.hasAwaitingReplyTo);
        QVERIFY(bare.messages.isEmpty());
        QVERIFY(!bare.capabilities);
    }

    // Each row breaks one rule in an otherwise acceptable body. Unlike the charge and action
    // lists, a history with one bad message is refused entirely instead of losing that message.
    void historyFails_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("role bot") << R"({"success":true,"data":{"messages":[{"id":1,"role":"bot"}]}})"_ba;
        QTest::newRow("id text") << R"({"success":true,"data":{"messages":[{"id":"1","role":"user"}]}})"_ba;
        QTest::newRow("no id") << R"({"success":true,"data":{"messages":[{"role":"user"}]}})"_ba;
        QTest::newRow("content number")
            << R"({"success":true,"data":{"messages":[{"id":1,"role":"user","content":5}]}})"_ba;
        QTest::newRow("not ok") << R"({"success":1,"data":{"messages":[]}})"_ba;
        QTest::newRow("data list") << R"({"success":true,"data":[]})"_ba;
    }
    void historyFails() {
        QFETCH(QByteArray, body);
        // Parsing happens inside the checked expression, so rows must stay well-formed JSON for
        // the exception to come from historyOf.
        QVERIFY_THROWS_EXCEPTION(std::exception, AiSupportRepository::historyOf(Json::parse(body.toStdString())));
    }

    void transcriptAndUpload() {
        // A transcript with nothing but blanks is an error, not an empty result.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 AiSupportRepository::transcriptOf(parseJson(R"({"data":{"text":"  "}})")));
        const AiTranscript t =
            AiSupportRepository::transcriptOf(parseJson(R"({"data":{"text":" hi ","voice_id":"12"}})"));
        QCOMPARE(t.text, u"hi"_s);
        // voice_id has to be a JSON integer. The text "12" and the number 12.0 are both ignored,
        // while the transcript's text is still returned.
        QVERIFY(!t.voiceId);
        QCOMPARE(AiSupportRepository::transcriptOf(parseJson(R"({"data":{"text":"a","voice_id":12}})")).voiceId, 12);
        QVERIFY(!AiSupportRepository::transcriptOf(parseJson(R"({"data":{"text":"a","voice_id":12.0}})")).voiceId);

        // An upload's file_id may be text, unlike voice_id above. The second argument is the local
        // file name, used when the reply has no name of its own.
        const auto f = AiSupportUploadedFile::tryParse(parseJson(R"({"data":{"file_id":"17"}})"), u"a.pdf"_s);
        QCOMPARE(f->fileId, 17);
        QCOMPARE(f->name, u"a.pdf"_s);
        // Without a data object the fields are read from the top level, and the service's name
        // wins over the local one.
        const auto g = AiSupportUploadedFile::tryParse(parseJson(R"({"file_id":9,"name":"b.pdf"})"), u"a.pdf"_s);
        QCOMPARE(g->fileId, 9);
        QCOMPARE(g->name, u"b.pdf"_s);
        QVERIFY(!AiSupportUploadedFile::tryParse(parseJson(R"({"data":{"file_id":null}})"), u"a"_s));
    }

    void answer() {
        // success is false, yet data is still read. Since the outer actions are null, the single
        // action has to come from assistant_message.
        const auto r = AiSupportResponse::fromJson(parseJson(R"({"success":false,"data":{"user_message_id":5,
            "status":"queued","image_used":1,"actions":null,
            "assistant_message":{"actions":[{"type":"navigate","action":"create_client","label":"x"}]}}})"));
        QCOMPARE(r.success, false);
        QVERIFY(r.data->queued);
        QCOMPARE(r.data->userMessageId, 5);
        QVERIFY(!r.data->imageUsed);
        QCOMPARE(r.data->actions.size(), 1);
    }
};

class AiSupportRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void askBodyAndAnswers() {
        AiRig rig;
        rig.signIn();
        rig.service.reply(
            "POST", askRoute,
            Reply::json(200, Json{{"success", true}, {"data", {{"answer", "Salom"}, {"user_message_id", 4}}}}));
        const AiAskResult ok = *rig.run(rig.repo().ask(u"Hi"_s, u"uz"_s, std::nullopt, 3, 9));
        // The body is compared as exact text, which pins key order too. The nullopt third argument
        // is the image, and its key is left out instead of being sent as null.
        QCOMPARE(rig.bodyOf("POST", askRoute), R"({"message":"Hi","language":"uz","voice_id":3,"file_id":9})");
        QCOMPARE(ok.statusCode, 200);
        QVERIFY(!ok.failure);
        QCOMPARE(ok.response->data->answer, u"Salom"_s);

        rig.service.reply("POST", askRoute,
                          Reply::json(429, Json{{"message", "slow"}, {"data", {{"user_message_id", 8}}}}));
        const AiAskResult limited = *rig.run(rig.repo().ask(u"Hi"_s, u"ru"_s, 2));
        QCOMPARE(rig.bodyOf("POST", askRoute), R"({"message":"Hi","language":"ru","image_id":2})");
        QCOMPARE(limited.statusCode, 429);
        // A refused question can carry both a failure and a parsed response, so the id of the
        // user's message, 8, is still available after a 429.
        QVERIFY(limited.failure);
        QCOMPARE(limited.response->data->userMessageId, 8);

        // When the body is not JSON there is no response, but the status code must still reach the
        // caller.
        rig.service.reply("POST", askRoute, Reply::text(429, "Too many", "text/plain"));
        const AiAskResult plain = *rig.run(rig.repo().ask(u"Hi"_s, u"uz"_s));
        QCOMPARE(plain.statusCode, 429);
        QVERIFY(!plain.response);
        // A question is never sent twice by the client itself.
        rig.service.reply("POST", askRoute, Reply::empty(502));
        QCOMPARE(rig.run(rig.repo().ask(u"Hi"_s, u"uz"_s))->statusCode, 502);
        // Four asks were made above, answered with 200, 429, 429 and 502, and exactly four
        // requests arrived.
        QCOMPARE(rig.service.count("POST", askRoute), 4);
    }

    void getsWithoutRetry() {
        AiRig rig;
        rig.signIn();
        rig.service.reply("GET", messagesRoute, Reply::empty(503));
        rig.service.reply("GET", unreadRoute, Reply::empty(503));
        // A 503 is scripted for both routes, and the counts of 1 below show that neither read is
        // repeated.
        QCOMPARE(rig.run(rig.repo().messages(12))->failure().kind, ApiFailureKind::server);
        QCOMPARE(rig.queryOf("GET", messagesRoute), u"after_id=12"_s);
        QCOMPARE(rig.run(rig.repo().unread())->failure().statusCode, 503);
        QCOMPARE(rig.service.count("GET", messagesRoute), 1);
        QCOMPARE(rig.service.count("GET", unreadRoute), 1);

        rig.service.reply("GET", messagesRoute,
                          Reply::json(200, historyJson(Json::array({messageJson(1, "user", "a")}))));
        QCOMPARE(rig.run(rig.repo().messages())->data().messages.size(), 1);
        // Without an id to start after, the query stays empty instead of carrying after_id with a
        // default.
        QCOMPARE(rig.queryOf("GET", messagesRoute), QString());
        rig.service.reply(
            "GET", unreadRoute,
            Reply::json(200, Json{{"success", true}, {"data", {{"unread_count", 3.9}, {"channel", "c"}}}}));
        QCOMPARE(rig.run(rig.repo().unread())->data().unreadCount, 3);
    }

    void readAndRate() {
        AiRig rig;
        rig.signIn();
        rig.service.reply("POST", readRoute,
                          Reply::json(200, Json{{"success", true}, {"data", {{"unread_count", "2"}}}}));
        // The unread count may come as text; with data null, as in the next reply, it becomes 0
        // and the call still succeeds.
        QCOMPARE(rig.run(rig.repo().markRead())->data(), 2);
        QCOMPARE(rig.bodyOf("POST", readRoute), "{}");
        rig.service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}, {"data", nullptr}}));
        QCOMPARE(rig.run(rig.repo().markRead())->data(), 0);

        const QString rateRoute = u"api/mobile/ai-support/ratings"_s;
        rig.service.reply("POST", rateRoute, Reply::json(200, Json{{"success", true}}));
        QVERIFY(rig.run(rig.repo().rate(u"4f1c2d3e-aaaa-4bbb-8ccc-0123456789ab"_s, u"tok"_s, false, 4))->data());
        QCOMPARE(
            rig.bodyOf("POST", rateRoute),
            R"({"interaction_id":"4f1c2d3e-aaaa-4bbb-8ccc-0123456789ab","rating_token":"tok","helpful":false,"first_user_message_id":4})");
        rig.service.reply("POST", rateRoute, Reply::json(200, Json{{"success", "true"}}));
        // The expected message has to be announced before the call that logs it. The text "true"
        // is not the JSON value true, so the rating ends as a failure of unknown kind despite
        // status 200.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        QCOMPARE(rig.run(rig.repo().rate(u"x"_s, u"tok"_s, true))->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(rig.bodyOf("POST", rateRoute), R"({"interaction_id":"x","rating_token":"tok","helpful":true})");
    }

    void uploads() {
        AiRig rig;
        rig.signIn();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"scan.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        // Closing flushes the 4096 bytes to disk, so the upload reads the complete file.
        file.close();
        const QString filesRoute = u"api/mobile/ai-support/files"_s;
        rig.service.reply("POST", filesRoute, Reply::json(200, Json{{"data", {{"file_id", "17"}}}}));
        QList<double> progress;
        // The callback writes into a local list by reference, so the list must live until the
        // upload has finished; run waits for that.
        auto onProgress = [&progress](double f) { progress << f; };
        const auto up = rig.run(rig.repo().uploadFile(onProgress, path, 3));
        QCOMPARE(up->data().fileId, 17);
        QCOMPARE(up->data().name, u"scan.pdf"_s);
        const auto sent = rig.service.lastRequest("POST", filesRoute);
        QVERIFY(sent->body.contains("filename=\"scan.pdf\""));
        // In a multipart body a blank line separates a part's headers from its value, hence the
        // two line ends before the 3.
        QVERIFY(sent->body.contains("name=\"shop_id\"\r\n\r\n3"));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);

        const QString imageRoute = u"api/mobile/images/upload"_s;
        rig.service.reply("POST", imageRoute, Reply::json(200, Json{{"data", {{"image_id", 55}}}}));
        // An empty progress callback is allowed.
        QCOMPARE(rig.run(rig.repo().uploadImage({}, path, 3))->data(), 55);
        QVERIFY(rig.service.lastRequest("POST", imageRoute)->body.contains("name=\"model\"\r\n\r\nai_support"));

        // Gone since it was picked: nothing goes out, a failure without status comes back.
        QFile::remove(path);
        const auto gone = rig.run(rig.repo().uploadFile({}, path, 3));
        QVERIFY(gone->isFailure());
        QVERIFY(!gone->failure().statusCode);
        QVERIFY(rig.run(rig.repo().transcribe(u"uz"_s, path))->isFailure());
        // The count of 1 belongs to the successful upload above; the attempt with the removed file
        // added nothing.
        QCOMPARE(rig.service.count("POST", filesRoute), 1);
        QCOMPARE(rig.service.count("POST", u"api/mobile/ai-support/transcribe"_s), 0);
    }
};

// The generated moc code needs the complete classes, so its include has to stay below them.
BEXLORA_TEST(AiSupportReadersTest)
BEXLORA_TEST(AiSupportRepositoryTest)
#include "ai_support_repository_test.moc"
