/*
 * Runs the voice mailing providers and the speech settings controller against a scripted service,
 * then checks both the state they publish and the requests that went out. Each test builds its own
 * Rig, scripts the replies, signs in or selects shop 3, and lets the container settle before it
 * compares. Tests that read a provider more than once hold a subscription for their whole length,
 * since the speech settings and their draft are dropped when nobody watches them.
 */
#include "features/voice_mailings/voice_mailings_controller.h"

#include "features/voice_mailings/voice_mailings_routes.h"
#include "features/voice_mailings/voice_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace voicemailingstest;
using namespace mailings;

namespace {
// The saved settings use the short key "uz" while the options use "uz-UZ"; the edits below go by
// the short one. Only "lola" has a role, so a switch to "aziz" has an intonation to lose.
const Json voiceSpeechAnswer = Json::parse(R"({
    "speech_settings": {"uz": {"voice": "lola", "role": "calm"}},
    "options": {"languages": {"uz-UZ": {"default_voice": "lola",
                                        "voices": [{"id": "lola", "roles": ["calm"]}, {"id": "aziz"}]}},
                "speed": {"min": 0.5, "max": 2.0, "step": 0.1}}})");
}  // namespace

class VoiceMailingsControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Templates 3 and 4 carry no is_system and count as the shop's own; 1 has true and 2 has the
    // number 1, and both count as system. The service's order 1, 3, 2, 4 therefore becomes C, D,
    // A, B: grouped, but not sorted within a group.
    void ownTemplatesFirst() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", templatesRoute,
                          Reply::json(200, Json::parse(R"({"templates":[{"id":1,"name":"A","is_system":true},
                              {"id":3,"name":"C"},{"id":2,"name":"B","is_system":1},{"id":4,"name":"D"}]})")));
        const auto templates = rig.tc->waitForSettled(voiceTemplatesProvider(3));
        QStringList names;
        for (const VoiceTemplate& t : templates.value()) names << t.name;
        QCOMPARE(names, (QStringList{u"C"_s, u"D"_s, u"A"_s, u"B"_s}));
    }

    // The statistics provider takes no key, so the 3 in the requested path can only come from the
    // selected shop.
    void statisticsOfTheSelectedShop() {
        Rig rig;
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"statistics", {{"total", 4}}}}));
        rig.selectShop3();
        QCOMPARE(rig.tc->waitForSettled(voiceStatisticsProvider).value().total, 4);
        QCOMPARE(rig.pathOf("GET", statisticsRoute), u"api/mobile/shops/3/voice-mailings/statistics"_s);
    }

    void refreshReloadsTheLists() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"statistics", Json::object()}}));
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"voice_call_actions", Json::array()}}));
        rig.service.reply("GET", historyRoute, Reply::json(200, Json{{"voice_calls", Json::array()}}));
        rig.service.reply("GET", mailingRoute, Reply::json(200, Json{{"id", 15}}));
        rig.selectShop3();
        // With all four providers watched, a count of 2 means the first load plus one reload, and
        // a count of 1 means the refresh passed that provider by.
        Subscriptions keep;
        keep += rig.container().listen(voiceStatisticsProvider, [] {});
        keep += rig.container().listen(voiceMailingsPageProvider({1, 3}), [] {});
        // Page 2 with a status filter is watched on purpose: the refresh has to reach every key of
        // the family, not just the first unfiltered page.
        keep += rig.container().listen(voiceHistoryPageProvider({2, 3, u"failed"_s}), [] {});
        keep += rig.container().listen(voiceMailingDetailProvider({15, 3}), [] {});
        rig.tc->settle();
        refreshVoiceMailings(rig.container());
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", statisticsRoute), 2);
        QCOMPARE(rig.service.count("GET", mailingsRoute), 2);
        QCOMPARE(rig.service.count("GET", historyRoute), 2);
        QCOMPARE(rig.service.count("GET", mailingRoute), 1);  // the detail's writer reloads it
        QCOMPARE(rig.pathOf("GET", mailingRoute), u"api/mobile/shops/3/voice-mailings/actions/15"_s);
        QCOMPARE(VoiceMailingsPaths::detail(15), u"/voice-mailings/15"_s);
    }

    void speechLoadAndEdit() {
        Rig rig;
        rig.service.reply("GET", speechRoute, Reply::json(200, voiceSpeechAnswer));
        rig.selectShop3();
        Subscription keep = rig.container().listen(voiceSpeechSettingsProvider, [] {});
        // Read before the event loop has run, so this sees the state as build() left it, with the
        // answer still to come.
        QVERIFY(rig.container().read(voiceSpeechSettingsProvider).isLoading);
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(voiceSpeechSettingsProvider).isLoading; }));
        VoiceSpeechSettingsController& c = rig.container().notifier(voiceSpeechSettingsProvider);
        const auto state = [&] { return rig.container().read(voiceSpeechSettingsProvider); };
        // From 0.5 to 2.0 in steps of 0.1 is 1.5 / 0.1 = 15 divisions.
        QCOMPARE(state().options.speed.divisions(), 15);
        QVERIFY(!state().isDirty());

        // A new voice drops the intonation.
        c.setVoice(u"uz"_s, u"aziz"_s);
        // The saved role "calm" must be gone along with "lola"; both remaining fields are empty.
        QCOMPARE(state().draft.forLanguage(u"uz"), (VoiceLanguageSettings{u"aziz"_s, std::nullopt, std::nullopt}));
        QVERIFY(state().isDirty());
        c.discardChanges();
        QVERIFY(!state().isDirty());

        // A speed set and taken back leaves the page clean.
        c.setSpeed(u"uz"_s, 1.3);
        QVERIFY(state().isDirty());
        // Clearing the speed leaves voice "lola" and role "calm", the same JSON text as the saved
        // settings, so nothing counts as changed.
        c.setSpeed(u"uz"_s, std::nullopt);
        QVERIFY(!state().isDirty());

        // Back to the default voice with nothing else: the language leaves the draft.
        c.setVoice(u"uz"_s, std::nullopt);
        // Clearing the voice takes the role with it, and no speed was set, so the "uz" entry has
        // no field left. The draft is empty but still dirty, because the saved settings hold
        // "lola".
        QVERIFY(state().draft.isEmpty());
        QVERIFY(state().isDirty());
    }

    // An empty draft goes out as an explicit null, not as an empty object or a missing field. The
    // second half checks that a refused save keeps the draft.
    void saveAfterResetSendsNull() {
        Rig rig;
        rig.service.reply("GET", speechRoute, Reply::json(200, voiceSpeechAnswer));
        rig.service.reply("PUT", speechRoute, Reply::json(200, Json{{"speech_settings", nullptr}}));
        rig.selectShop3();
        Subscription keep = rig.container().listen(voiceSpeechSettingsProvider, [] {});
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(voiceSpeechSettingsProvider).isLoading; }));
        VoiceSpeechSettingsController& c = rig.container().notifier(voiceSpeechSettingsProvider);
        c.resetAll();
        QVERIFY(*rig.run(c.save()));
        QCOMPARE(rig.bodyOf("PUT", speechRoute), R"({"speech_settings":null})");
        // The stored settings now match the empty draft, so the page is clean after the save.
        QVERIFY(!rig.container().read(voiceSpeechSettingsProvider).isDirty());

        // Scripting the same route again changes the answer for the next save; the message of this
        // 422 has to reach errorMessage word for word.
        rig.service.reply("PUT", speechRoute, Reply::json(422, Json{{"message", "Noto'g'ri ovoz"}}));
        // "ru" is not among the offered languages, yet the edit still enters the draft and makes
        // it dirty.
        c.setRole(u"ru"_s, u"x"_s);
        QVERIFY(!*rig.run(c.save()));
        QCOMPARE(rig.container().read(voiceSpeechSettingsProvider).errorMessage, u"Noto'g'ri ovoz"_s);
        QVERIFY(rig.container().read(voiceSpeechSettingsProvider).isDirty());  // the draft stays
    }

    // Signed in but with no shop selected, the controller stays in its initial loading state, and
    // save() returns false without sending a request.
    void noShopLoadsNothingAndSavesNothing() {
        Rig rig;
        rig.signIn();
        Subscription keep = rig.container().listen(voiceSpeechSettingsProvider, [] {});
        rig.tc->settle();
        QVERIFY(rig.container().read(voiceSpeechSettingsProvider).isLoading);
        QVERIFY(!*rig.run(rig.container().notifier(voiceSpeechSettingsProvider).save()));
        QCOMPARE(rig.service.count("GET", speechRoute), 0);
        QCOMPARE(rig.service.count("PUT", speechRoute), 0);
    }
};

// A Q_OBJECT class defined in a .cpp needs its generated .moc included after the class, as below.
BEXLORA_TEST(VoiceMailingsControllerTest)
#include "voice_mailings_controller_test.moc"
