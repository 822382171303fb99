/*
 * Runs the repository against a scripted service and checks both directions of the traffic. Each
 * test builds its own Rig, signs in, registers a reply for a method and route, and then awaits the
 * coroutine through rig.run. It compares the decoded result first or the request that went out:
 * its path, query or body. A registered reply goes on answering its route, and one registered
 * later answers the calls after it, so the order of the lines within a test matters.
 */
#include "features/voice_mailings/data/voice_mailings_repository.h"

#include "features/voice_mailings/voice_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace voicemailingstest;
using namespace mailings;

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name without the suffix, which then runs once per row.
class VoiceMailingsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // The rows follow the fallback of voiceSentMailingId. The first holds three ids, 7, 1 and 2,
    // so that a wrong order of lookup shows up as a wrong number.
    void sendAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("id");
        QTest::newRow("action") << R"({"voice_call_action":{"id":7},"voice_call":{"id":1},"id":2})"_ba << qint64(7);
        // The id comes as text here and must still be read as the number 8.
        QTest::newRow("call") << R"({"voice_call":{"id":"8"},"id":2})"_ba << qint64(8);
        // An action that is a number instead of an object is passed over, so the top-level 9
        // counts.
        QTest::newRow("top level") << R"({"voice_call_action":5,"id":9})"_ba << qint64(9);
        QTest::newRow("none") << R"({"success":true})"_ba << qint64(0);
    }
    void sendAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, id);
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", sendRoute, Reply::text(200, answer, "application/json"));
        // 11:30 at five hours east of UTC is 06:30 UTC, so the body below proves that the time is
        // converted and not just marked with "Z".
        BatchVoiceMailingPayload payload{5, {9, 4}, QDateTime(QDate(2025, 3, 1), QTime(11, 30), QTimeZone(5 * 3600))};
        const auto result = rig.run(rig.voice().sendBatch(payload, 3));
        QCOMPARE(result->data(), id);
        QCOMPARE(rig.pathOf("POST", sendRoute), u"api/mobile/shops/3/voice-mailings/call-batch"_s);
        QCOMPARE(rig.bodyOf("POST", sendRoute),
                 R"({"template_id":5,"client_ids":[9,4],"scheduled_at":"2025-03-01T06:30:00.000Z"})");
    }

    void listsAndStatistics() {
        Rig rig;
        rig.signIn();
        // The 3 in the list is no object and is dropped, which leaves one call.
        rig.service.reply("GET", historyRoute,
                          Reply::json(200, Json{{"voice_calls", {{{"id", 4}, {"client", {{"name", "Ali"}}}}, 3}},
                                                {"pagination", {{"last_page", 2}}}}));
        auto page = rig.run(rig.voice().getHistory(2, 3, std::nullopt));
        QCOMPARE(page->data().items.size(), 1);
        QCOMPARE(page->data().items[0].clientName, u"Ali"_s);
        QCOMPARE(page->data().lastPage, 2);
        // The base with its final slash, and no "source".
        QCOMPARE(rig.pathOf("GET", historyRoute), u"api/mobile/shops/3/voice-mailings/"_s);
        QCOMPARE(rig.queryOf("GET", historyRoute), (QStringList{u"page=2"_s, u"per_page=20"_s}));
        // The same reply answers again. Only the query changes: a status that is given is added
        // after the paging values.
        page = rig.run(rig.voice().getHistory(1, 3, u"failed"_s));
        QCOMPARE(rig.queryOf("GET", historyRoute), (QStringList{u"page=1"_s, u"per_page=20"_s, u"status=failed"_s}));

        // This answer has no "pagination" and must still decode as a page.
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"voice_call_actions", {{{"id", 8}}}}}));
        const auto mailingsPage = rig.run(rig.voice().getMailings(1, 3));
        QCOMPARE(mailingsPage->data().items.value(0).id, 8);
        QCOMPARE(rig.queryOf("GET", mailingsRoute), (QStringList{u"page=1"_s, u"per_page=20"_s}));

        // The totals stand outside "statistics", so all the counts stay 0 although the answer is a
        // success.
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"total", 9}, {"completed", 4}}));
        QCOMPARE(rig.run(rig.voice().getStatistics(3))->data(), VoiceMailingStatistics{});
        // The text "9" counts as a number, and the missing "scheduled" and "completed" give the
        // two zeros in the middle.
        rig.service.reply(
            "GET", statisticsRoute,
            Reply::json(200, Json{{"statistics", {{"total", "9"}, {"failed", 2}, {"total_duration", 61}}}}));
        QCOMPARE(rig.run(rig.voice().getStatistics(3))->data(), (VoiceMailingStatistics{9, 0, 0, 2, 61}));
    }

    void listThatIsNoListFails() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", templatesRoute, Reply::json(200, Json{{"templates", {{"id", 1}}}}));
        // The expected message has to be announced before the call that logs it. Qt Test also
        // fails the test if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto result = rig.run(rig.voice().getTemplates(3));
        QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(result->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void writesAndTheirPaths() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", cancelMailingRoute, Reply::json(200, Json::object()));
        rig.service.reply("POST", cancelCallRoute, Reply::json(200, Json::object()));
        rig.service.reply("DELETE", templateRoute, Reply::json(200, Json::object()));
        rig.service.reply("PUT", templateRoute, Reply::json(200, Json{{"template", {{"id", 6}, {"name", "N"}}}}));
        // This answer has no "template" object, so the template is read from the body itself, and
        // the text "1" must count as active.
        rig.service.reply("POST", templatesRoute, Reply::json(201, Json{{"id", 7}, {"is_active", "1"}}));
        QVERIFY(rig.run(rig.voice().cancelMailing(15, 3))->isSuccess());
        QCOMPARE(rig.pathOf("POST", cancelMailingRoute), u"api/mobile/shops/3/voice-mailings/actions/15/cancel"_s);
        QVERIFY(rig.run(rig.voice().cancelCall(21, 3))->isSuccess());
        QCOMPARE(rig.pathOf("POST", cancelCallRoute), u"api/mobile/shops/3/voice-mailings/21/cancel"_s);
        // The shop comes first here, while the cancel calls take it last. Both ids are qint64, so
        // swapped arguments would compile; the path check is what tells 3 from 6.
        QVERIFY(rig.run(rig.voice().deleteTemplate(3, 6))->isSuccess());
        QCOMPARE(rig.pathOf("DELETE", templateRoute), u"api/mobile/shops/3/voice-mailings/templates/6"_s);

        // isActive is left alone, so the true in the body below is the payload's default.
        VoiceTemplateUpsertPayload payload;
        payload.name = u"N"_s;
        payload.contentUz = u"Salom"_s;
        payload.contentRu = u""_s;
        payload.voiceId = u"v1"_s;
        const auto updated = rig.run(rig.voice().updateTemplate(payload, 3, 6));
        QCOMPARE(updated->data().id, 6);
        QCOMPARE(updated->data().name, u"N"_s);
        // An empty Russian content is sent; a missing English one is not.
        QCOMPARE(rig.bodyOf("PUT", templateRoute),
                 R"({"name":"N","content_uz":"Salom","content_ru":"","is_active":true,"voice_id":"v1"})");
        const auto created = rig.run(rig.voice().createTemplate(payload, 3));
        QCOMPARE(created->data().id, 7);
        QVERIFY(created->data().isActive);
    }

    void previews() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", previewRoute, Reply::json(200, Json{{"preview", {{"text", "Salom, Ali"}}}}));
        QCOMPARE(rig.run(rig.voice().previewTemplate(u"ru"_s, 3, 4))->data(), u"Salom, Ali"_s);
        QCOMPARE(rig.pathOf("POST", previewRoute), u"api/mobile/shops/3/voice-mailings/templates/4/preview"_s);
        QCOMPARE(rig.bodyOf("POST", previewRoute), R"({"lang":"ru"})");

        // One answer serves two calls that read it differently. The template audio ignores "url"
        // and succeeds with an empty address, while the preview accepts it. They also name the
        // language differently in their bodies: "lang" and "language".
        rig.service.reply("POST", audioRoute, Reply::json(200, Json{{"url", "http://a/1.wav"}}));
        QCOMPARE(rig.run(rig.voice().generateTemplateAudio(u"uz"_s, 3, u"Salom"_s))->data(), QString());
        QCOMPARE(rig.bodyOf("POST", audioRoute), R"({"text":"Salom","lang":"uz"})");
        QCOMPARE(rig.run(rig.voice().generateAudioPreview(u"uz"_s, 3, u"Salom"_s, u"v2"_s))->data(),
                 u"http://a/1.wav"_s);
        QCOMPARE(rig.bodyOf("POST", audioRoute), R"({"text":"Salom","language":"uz","voice_id":"v2"})");
    }

    // Only a missing or null "audio_url" lets "url" step in. An empty one is taken as the answer,
    // and the call fails even though "url" is filled.
    void previewAddress_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("address");  // empty: a failure
        QTest::newRow("audio_url") << R"({"audio_url":"http://a/1.wav","url":"http://a/2.wav"})"_ba
                                   << u"http://a/1.wav"_s;
        QTest::newRow("null audio_url") << R"({"audio_url":null,"url":"http://a/2.wav"})"_ba << u"http://a/2.wav"_s;
        QTest::newRow("empty audio_url") << R"({"audio_url":"","url":"http://a/2.wav"})"_ba << QString();
        QTest::newRow("none") << R"({})"_ba << QString();
    }
    void previewAddress() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, address);
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", audioRoute, Reply::text(200, answer, "application/json"));
        // Without a voice the body has no "voice_id" member at all, not a null one.
        const auto result = rig.run(rig.voice().generateAudioPreview(u"ru"_s, 3, u"T"_s, std::nullopt));
        QCOMPARE(rig.bodyOf("POST", audioRoute), R"({"text":"T","language":"ru"})");
        if (address.isEmpty()) {
            QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
            QCOMPARE(result->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
        } else {
            QCOMPARE(result->data(), address);
        }
    }

    void speechSettings() {
        Rig rig;
        rig.signIn();
        // Mixes good and odd values: "ru" is no object and is dropped, the speed comes as text, a
        // voice of 7 is dropped, a role of 5 becomes "5", and the null maximum keeps the default
        // 3.0.
        rig.service.reply(
            "GET", speechRoute,
            Reply::json(200, Json::parse(R"({"speech_settings":{"uz":{"voice":"lola","speed":"1.2"},"ru":3},
                "options":{"languages":{"uz-UZ":{"default_voice":"lola","voices":[{"id":"lola","roles":["calm",5]},7]},
                "en-US":{}}, "speed":{"min":0.5,"max":null}}})")));
        const auto bundle = rig.run(rig.voice().getSpeechSettings(3));
        QCOMPARE(bundle->data().settings.entries().size(), 1);
        QCOMPARE(bundle->data().settings.forLanguage(u"uz").speed, 1.2);
        // Taking the first entry relies on the languages keeping the order of the answer, where
        // "uz-UZ" comes before "en-US".
        const VoiceLanguageOptions uz = bundle->data().options.languages.value(0);
        QCOMPARE(uz.voices.size(), 1);
        QCOMPARE(uz.voices[0].roles, (QStringList{u"calm"_s, u"5"_s}));
        QCOMPARE(bundle->data().options.speed, (VoiceSpeedRange{0.5, 3.0, 1.0, 0.1}));

        // Voices that are an object instead of a list fail the whole answer, not just that
        // language.
        rig.service.reply("GET", speechRoute,
                          Reply::json(200, Json::parse(R"({"options":{"languages":{"uz-UZ":{"voices":{"id":1}}}}})")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        QVERIFY(rig.run(rig.voice().getSpeechSettings(3))->isFailure());

        rig.service.reply("PUT", speechRoute,
                          Reply::json(200, Json::parse(R"({"speech_settings":{"ru":{"role":"x"}}})")));
        // Empty settings go out as null. The result comes from the answer and not from what was
        // sent, hence the role "x".
        const auto stored = rig.run(rig.voice().updateSpeechSettings(VoiceSpeechSettings(), 3));
        QCOMPARE(rig.bodyOf("PUT", speechRoute), R"({"speech_settings":null})");
        QCOMPARE(stored->data().forLanguage(u"ru").role, u"x"_s);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included after
// it.
BEXLORA_TEST(VoiceMailingsRepositoryTest)
#include "voice_mailings_repository_test.moc"
