/*
 * Checks how the voice mailing models read JSON, what they fall back to when a field is absent or
 * of another type, and what they write back. The slots build their inputs inline and share no
 * state, so their order does not matter. Payload checks compare the dumped string, so the order of
 * keys and their exact set count as well as the values. The divisions slot runs once per row of
 * divisions_data, which Qt Test pairs with it by name.
 */
#include "features/voice_mailings/data/voice_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace mailings;

class VoiceModelsTest : public QObject {
    Q_OBJECT
private slots:
    void mailingAndCall() {
        const VoiceMailing m = VoiceMailing::fromJson(Json::parse(
            R"({"id":"4","template":{"name":"Eslatma"},"template_name":"x","total_calls":3,"status":"pending"})"));
        // The id arrives as the text "4" and is read as a number. The name inside the template
        // object wins over the flat template_name, which is used when template is not an object,
        // as with 5 below.
        QCOMPARE(m.id, 4);
        QCOMPARE(m.templateName, u"Eslatma"_s);
        QVERIFY(m.isCancellable());
        QCOMPARE(VoiceMailing::fromJson(Json::parse(R"({"template":5,"template_name":"T"})")).templateName, u"T"_s);
        // Without a template name the title falls back to the template type, and without that to a
        // dash.
        QCOMPARE(VoiceMailing::fromJson(Json::parse(R"({"template_type":"debt"})")).title(), u"debt"_s);
        QCOMPARE(VoiceMailing::fromJson(Json::object()).title(), u"—"_s);

        // Numbers in text fields are kept as text: 998901 becomes "998901" and 17 becomes "17".
        const VoiceCall c = VoiceCall::fromJson(Json::parse(
            R"({"id":2,"phone_number":998901,"error_code":17,"client":{"name":"Ali","phone_number":"+998"}})"));
        QCOMPARE(c.phoneNumber, u"998901"_s);
        QCOMPARE(c.errorCode, u"17"_s);
        QCOMPARE(c.clientPhone, u"+998"_s);
        // Calls differ from mailings here: a pending mailing can be cancelled, a pending call
        // cannot.
        for (const auto& [status, cancellable] :
             {std::pair{"scheduled", true}, {"processing", true}, {"pending", false}, {"completed", false}})
            QCOMPARE(VoiceCall::fromJson(Json{{"status", status}}).isCancellable(), cancellable);
    }

    void detailSources() {
        // All three sources are present and voice_call_action wins. In the next check an empty
        // array stands in its place, so voice_mailing with id 2 is taken.
        QCOMPARE(VoiceMailingDetail::fromJson(
                     Json::parse(R"({"voice_call_action":{"id":1},"voice_mailing":{"id":2},"id":3})"))
                     .mailing.id,
                 1);
        QCOMPARE(
            VoiceMailingDetail::fromJson(Json::parse(R"({"voice_call_action":[],"voice_mailing":{"id":2},"id":3})"))
                .mailing.id,
            2);
        // With neither wrapper the top object is itself the mailing. The entry "x" in voice_calls
        // is not an object and is dropped, which leaves one call.
        const VoiceMailingDetail top =
            VoiceMailingDetail::fromJson(Json::parse(R"({"id":3,"status":"completed","voice_calls":[{"id":9},"x"]})"));
        QCOMPARE(top.mailing.id, 3);
        QCOMPARE(top.mailing.status, u"completed"_s);
        QCOMPARE(top.calls.size(), 1);
        // An object where the list of calls belongs throws; it is not read as "no calls".
        QVERIFY_THROWS_EXCEPTION(std::exception, VoiceMailingDetail::fromJson(Json::parse(R"({"voice_calls":{}})")));
    }

    void templateReading() {
        // The flag is_system comes as the text "true" and still counts as set.
        const VoiceTemplate t = VoiceTemplate::fromJson(Json::parse(R"({"id":1,"name":"N","is_system":"true"})"));
        QVERIFY(!t.isActive);  // no "is_active": off
        QVERIFY(t.isSystem);
        QCOMPARE(t.name, u"N"_s);
    }

    void displayTitleAndContent() {
        VoiceTemplate t;
        t.name = u"Nomi"_s;
        t.titleUz = u""_s;
        t.titleRu = u"Русский"_s;
        // An empty title is passed over for the Russian one, but the two spaces set next count as
        // a title, since nothing is trimmed.
        QCOMPARE(t.displayTitle(u"uz"), u"Русский"_s);
        t.titleUz = u"  "_s;
        QCOMPARE(t.displayTitle(u"uz"), u"  "_s);
        QCOMPARE(t.displayTitle(u"ru"), u"Русский"_s);
        QCOMPARE(VoiceTemplate{}.displayTitle(u"en"), QString());
        t.titleRu.reset();
        t.titleUz.reset();
        // With both titles gone the name is the last resort, also for a locale with a region.
        QCOMPARE(t.displayTitle(u"ru-RU"), u"Nomi"_s);

        t.contentUz = u"uz"_s;
        t.contentRu = u""_s;
        // English has no content of its own here, so the Uzbek text is returned.
        QCOMPARE(t.contentFor(u"en"), u"uz"_s);
        QCOMPARE(t.contentFor(u"ru"), u""_s);  // empty is returned, not passed on
        t.contentUz.reset();
        QCOMPARE(t.contentFor(u"uz"), u""_s);
        t.contentRu.reset();
        QCOMPARE(t.contentFor(u"uz"), std::nullopt);
    }

    void upsertPayload() {
        VoiceTemplateUpsertPayload p;
        p.name = u"N"_s;
        p.type = u"debt"_s;
        p.titleEn = u""_s;
        p.isActive = false;
        // Unset optionals leave no key at all, while an empty title_en and a false is_active are
        // set values and are written.
        QCOMPARE(p.toJson().dump(), R"({"name":"N","type":"debt","title_en":"","is_active":false})");
    }

    void languageSettings() {
        const VoiceLanguageSettings s =
            VoiceLanguageSettings::fromJson(Json::parse(R"({"voice":12,"speed":"fast","role":null})"));
        // The number 12 becomes text, and a null role stays unset. A speed that is not a number
        // reads as 0.0, not as unset.
        QCOMPARE(s.voice, u"12"_s);
        QCOMPARE(s.speed, 0.0);
        QCOMPARE(s.role, std::nullopt);
        QCOMPARE(VoiceLanguageSettings{}.toJson().dump(), "{}");
        // The flag after the three values drops the voice "12". In the second call the two further
        // flags drop the speed 1.5 and the role "calm".
        const VoiceLanguageSettings changed = s.copyWith(std::nullopt, 1.5, u"calm"_s, true);
        QCOMPARE(changed, (VoiceLanguageSettings{std::nullopt, 1.5, u"calm"_s}));
        QCOMPARE(changed.copyWith(u"a"_s, std::nullopt, std::nullopt, false, true, true),
                 (VoiceLanguageSettings{u"a"_s, std::nullopt, std::nullopt}));
    }

    void withLanguage() {
        const VoiceSpeechSettings s =
            VoiceSpeechSettings::fromJson(Json::parse(R"({"ru":{"voice":"a"},"x":3,"uz":{"speed":1.1}})"));
        // The entry "x" is not an object, so it is left out when the settings are written back.
        QCOMPARE(s.toJson().dump(), R"({"ru":{"voice":"a"},"uz":{"speed":1.1}})");
        // A known code keeps its place, a new one goes last, an emptied one goes.
        const VoiceSpeechSettings changed =
            s.withLanguage(u"ru"_s, {u"b"_s, {}, {}}).withLanguage(u"en"_s, {{}, 2.0, {}});
        QCOMPARE(changed.toJson().dump(), R"({"ru":{"voice":"b"},"uz":{"speed":1.1},"en":{"speed":2.0}})");
        // Once the last language is emptied the result is null, unlike empty settings of a single
        // language, which are written as {}.
        QVERIFY(
            changed.withLanguage(u"uz"_s, {}).withLanguage(u"ru"_s, {}).withLanguage(u"en"_s, {}).toJson().is_null());
        QCOMPARE(s.forLanguage(u"en"), VoiceLanguageSettings{});
    }

    void divisions_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("divisions");
        // The count is (max - min) / step, rounded and held within 1 to 100. The rows give 2.9 /
        // 0.1 = 29, 1.5 / 0.01 = 150 cut to 100, 0.02 / 0.1 = 0.2 raised to 1, and 2.5 rounded up
        // to 3.
        QTest::newRow("default") << 0.1 << 3.0 << 0.1 << 29;
        QTest::newRow("clamped to 100") << 0.5 << 2.0 << 0.01 << 100;
        QTest::newRow("raised to 1") << 1.0 << 1.02 << 0.1 << 1;
        QTest::newRow("half away from zero") << 0.0 << 2.5 << 1.0 << 3;
    }
    void divisions() {
        // QFETCH finds a column by name and type, so these must match the addColumn calls above.
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, step);
        QFETCH(int, divisions);
        QCOMPARE((VoiceSpeedRange{min, max, 1.0, step}.divisions()), divisions);
    }

    void speedRangeReading() {
        // Text "0.5" is read as a number, and a null max and a missing default take 3.0 and 1.0.
        // The unreadable step becomes 0.0, which usable() rejects below.
        QCOMPARE(VoiceSpeedRange::fromJson(Json::parse(R"({"min":"0.5","max":null,"step":"x"})")),
                 (VoiceSpeedRange{0.5, 3.0, 1.0, 0.0}));
        QCOMPARE(VoiceSpeedRange::fromJson(Json(3)), VoiceSpeedRange{});
        // Ranges that make no slider fall back to the default one.
        QCOMPARE((VoiceSpeedRange{0.5, 3.0, 1.0, 0.0}.usable()), VoiceSpeedRange{});
        QCOMPARE((VoiceSpeedRange{2.0, 1.0, 1.0, 0.1}.usable()), VoiceSpeedRange{});
        QCOMPARE((VoiceSpeedRange{0.5, qInf(), 1.0, 0.1}.usable()), VoiceSpeedRange{});
        QCOMPARE((VoiceSpeedRange{0.5, 2.0, 1.0, 0.5}.usable()), (VoiceSpeedRange{0.5, 2.0, 1.0, 0.5}));
    }

    void supportedLanguages() {
        const VoiceSpeechOptions o = VoiceSpeechOptions::fromJson(
            Json::parse(R"({"languages":{"en-US":{},"uz":{},"kk-KZ":{},"ru-RU":{"default_voice":"a"},"uz-UZ":5}})"));
        QStringList keys;
        for (const VoiceLanguageOptions& l : o.supportedLanguages()) keys << l.key;
        // The order is fixed and does not follow the JSON. Bare "uz" and "kk-KZ" are left out,
        // while "uz-UZ" is listed although its value is the number 5.
        QCOMPARE(keys, (QStringList{u"uz-UZ"_s, u"ru-RU"_s, u"en-US"_s}));
        QCOMPARE(o.supportedLanguages()[0].shortCode(), u"uz"_s);
        VoiceLanguageOptions ru = o.supportedLanguages()[1];
        // Two voices share the id "a"; the first one is found, so its empty roles are expected and
        // not "second".
        ru.voices = {{u"a"_s, {}}, {u"a"_s, {u"second"_s}}};
        QCOMPARE(ru.voiceById(u"a"_s)->roles, QStringList());
        QCOMPARE(ru.voiceById(std::nullopt), std::nullopt);
        QCOMPARE(ru.voiceById(u"b"_s), std::nullopt);
    }
};

BEXLORA_TEST(VoiceModelsTest)
#include "voice_models_test.moc"
