/*
 * Drives the demo's voice mailing routes with requests, on a rig whose clock moves when a test
 * moves it. A mailing is started from a template, its calls are read back through the mailing's
 * detail route, and the clock is pushed forward to let them end. Speech settings are written, read
 * and cleared the same way. The last slot copies one rig's world into a second rig and compares
 * the answers of both, so kept records and their counters are checked through the routes.
 */
#include "devserver/demo/voice_mailings.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
// The kit is a local of the constructor and is gone before the first request, so the installed
// routes must hold what they need themselves. Each slot builds its own rig, so no mailing carries
// over into another slot.
struct VoiceDemoRig : LedgerRig {
    VoiceDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoVoiceMailings(kit);
    }
    static QString base() { return u"api/mobile/shops/1/voice-mailings"_s; }
    // Keeps the order of the calls, which lets a slot tie a place in the list to a place in the
    // mailing.
    QStringList statuses(const Json& calls) {
        QStringList out;
        for (const Json& c : calls) out << QString::fromStdString(c["status"].get<std::string>());
        return out;
    }
};
}  // namespace

class VoiceMailingsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void callsRunOnTheClock() {
        VoiceDemoRig rig;
        QList<qint64> clients;
        for (const auto& [id, c] : rig.world->ledger.data().clients)
            if (c.shopId == devserver::demoOwnedShopId && clients.size() < 5) clients << id;
        Json body{{"template_id", devserver::demoVoiceOwnTemplateId}, {"client_ids", Json::array()}};
        for (qint64 id : clients) body["client_ids"].push_back(id);
        const auto sent = rig.send("POST", VoiceDemoRig::base() + u"/call-batch"_s, body);
        QCOMPARE(sent.status, 201);
        const qint64 id = sent.body["voice_call_action"]["id"].get<qint64>();
        const QString detail = VoiceDemoRig::base() + u"/actions/"_s + QString::number(id);
        // The clock has not moved since the mailing was made, so none of the five calls has had
        // its turn.
        QCOMPARE(rig.statuses(rig.get(detail).body["voice_calls"]),
                 (QStringList{u"scheduled"_s, u"scheduled"_s, u"scheduled"_s, u"scheduled"_s, u"scheduled"_s}));
        // The last call is cancelled before its turn.
        const qint64 last = rig.get(detail).body["voice_calls"][4]["id"].get<qint64>();
        QCOMPARE(rig.send("POST", VoiceDemoRig::base() + u"/"_s + QString::number(last) + u"/cancel"_s).status, 200);
        // The calls fall due 5, 7, 9, 11 and 13 seconds after the start. This moves the clock by
        // 5000 + 5 * 2000 = 15000 ms, past the last of them, so the four calls left must have
        // ended.
        rig.clock.advance(devserver::demoVoiceCallDelayMs + 5 * devserver::demoVoiceCallStepMs);
        const Json after = rig.get(detail).body;
        const QStringList ended = rig.statuses(after["voice_calls"]);
        QCOMPARE(ended.last(), u"cancelled"_s);
        // Which outcome a call gets is left open here; the test asks that it is one of the four
        // final ones and no longer "scheduled".
        for (const QString& s : ended.mid(0, 4))
            QVERIFY2((QStringList{u"completed"_s, u"no_answer"_s, u"busy"_s, u"failed"_s}.contains(s)), qPrintable(s));
        for (const Json& c : after["voice_calls"]) {
            if (c["status"] == "failed") QVERIFY(c["error_code"].is_string());
            if (c["status"] != "completed") continue;
            // A made call's recording is a WAV the demo serves itself, to anyone.
            const QString url = QString::fromStdString(c["audio_url"].get<std::string>());
            QVERIFY(url.startsWith(rig.server.baseUrl()));
            QVERIFY(rig.http->send("GET", url.mid(rig.server.baseUrl().size()), nullptr, QString()).status == 200);
        }
        // A call already made cannot be cancelled any more.
        const qint64 first = after["voice_calls"][0]["id"].get<qint64>();
        QCOMPARE(rig.send("POST", VoiceDemoRig::base() + u"/"_s + QString::number(first) + u"/cancel"_s).status, 422);
    }

    void speechSettingsAndOptions() {
        VoiceDemoRig rig;
        const Json got = rig.get(VoiceDemoRig::base() + u"/speech-settings"_s).body;
        QCOMPARE(got["options"]["languages"].size(), 4u);
        QVERIFY(got["options"]["languages"].contains("kk-KZ"));
        // The answer carries the settings as stored, and the read after it must equal them
        // exactly.
        const Json stored = rig.send("PUT", VoiceDemoRig::base() + u"/speech-settings"_s,
                                     Json{{"speech_settings", {{"ru", {{"voice", "filipp"}, {"speed", 1.5}}}}}})
                                .body;
        QVERIFY(stored["speech_settings"]["ru"]["voice"] == "filipp");
        QVERIFY(rig.get(VoiceDemoRig::base() + u"/speech-settings"_s).body["speech_settings"] ==
                stored["speech_settings"]);
        // Null is a value of its own here: it clears the settings, and the next read must answer
        // null, not an empty object.
        rig.send("PUT", VoiceDemoRig::base() + u"/speech-settings"_s, Json{{"speech_settings", nullptr}});
        QVERIFY(rig.get(VoiceDemoRig::base() + u"/speech-settings"_s).body["speech_settings"].is_null());
    }

    // A restart finds the templates, the calls with their cancels and the speech settings as they
    // were left, and numbers the next template and mailing after them.
    void voiceMailingsOutliveARestart() {
        VoiceDemoRig rig;
        const QString templates = VoiceDemoRig::base() + u"/templates"_s;
        const qint64 own =
            rig.send("POST", templates, Json{{"name", "Eslatma"}, {"content_uz", "Salom"}, {"title_ru", "Напоминание"}})
                .body["template"]["id"]
                .get<qint64>();
        QList<qint64> clients;
        for (const auto& [id, c] : rig.world->ledger.data().clients)
            if (c.shopId == devserver::demoOwnedShopId && clients.size() < 2) clients << id;
        const auto sent = rig.send("POST", VoiceDemoRig::base() + u"/call-batch"_s,
                                   Json{{"template_id", own}, {"client_ids", {clients[0], clients[1]}}});
        const qint64 mailing = sent.body["voice_call_action"]["id"].get<qint64>();
        const QString detail = VoiceDemoRig::base() + u"/actions/"_s + QString::number(mailing);
        const qint64 call = rig.get(detail).body["voice_calls"][1]["id"].get<qint64>();
        QCOMPARE(rig.send("POST", VoiceDemoRig::base() + u"/"_s + QString::number(call) + u"/cancel"_s).status, 200);
        rig.send("PUT", VoiceDemoRig::base() + u"/speech-settings"_s,
                 Json{{"speech_settings", {{"ru", {{"voice", "filipp"}}}}}});

        VoiceDemoRig again;
        again.restoreFrom(rig);
        // Call statuses follow the clock, so both rigs must stand at the same moment before their
        // answers are compared as text.
        again.clock.setNowMs(rig.clock.nowMs());
        for (const QString& path :
             {templates, detail, VoiceDemoRig::base() + u"/actions"_s, VoiceDemoRig::base() + u"/speech-settings"_s})
            QCOMPARE(again.get(path).body.dump(), rig.get(path).body.dump());
        // Equal texts would also match if both rigs had lost the cancel, so the cancelled call is
        // checked by itself.
        QVERIFY(again.get(detail).body["voice_calls"][1]["status"] == "cancelled");

        QCOMPARE(again.send("POST", templates, Json{{"name", "Yana"}, {"content_uz", "Salom"}})
                     .body["template"]["id"]
                     .get<qint64>(),
                 own + 1);
        // The mailing counter is kept apart from the template counter, so each is checked with a
        // record made after the restart.
        QCOMPARE(again
                     .send("POST", VoiceDemoRig::base() + u"/call-batch"_s,
                           Json{{"template_id", own}, {"client_ids", {clients[0]}}})
                     .body["voice_call_action"]["id"]
                     .get<qint64>(),
                 mailing + 1);
    }
};

BEXLORA_TEST(VoiceMailingsDemoTest)
#include "voice_mailings_test.moc"
