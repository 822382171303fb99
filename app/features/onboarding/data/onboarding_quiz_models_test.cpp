/*
 * Checks the quiz models without network or storage: which text is chosen for a language, what
 * survives reading and writing the content, which bodies are refused, and which keys the request
 * carries. Two of the tests take their rows from a _data function, which QtTest runs first, and
 * then run once for each row. JSON is parsed from literals, so a case's whole input stands beside
 * its expected result.
 */
#include "features/onboarding/data/onboarding_quiz_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
OnboardingQuestion questionOf(const char* json) { return OnboardingQuestion::fromJson(Json::parse(json)); }
// The marker keeps an absent text apart from an empty one, which a default of "" would merge.
QString orNone(const std::optional<QString>& v) { return v.value_or(u"<none>"_s); }
}  // namespace

class OnboardingQuizModelsTest : public QObject {
    Q_OBJECT
private slots:
    void textChoice_data() {
        QTest::addColumn<QByteArray>("question");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("title");
        QTest::newRow("ru") << QByteArray(R"({"title_uz":"U","title_ru":"R"})") << u"ru"_s << false << u"R"_s;
        QTest::newRow("ru empty, uz set")
            << QByteArray(R"({"title_uz":"U","title_ru":""})") << u"ru"_s << false << u"U"_s;
        // A single space is non-empty, so it wins over the Uzbek text.
        QTest::newRow("blank is not trimmed")
            << QByteArray(R"({"title_uz":"U","title_ru":" "})") << u"ru"_s << false << u" "_s;
        QTest::newRow("uz absent falls to ru")
            << QByteArray(R"({"title_ru":"R","title_en":"E"})") << u"uz"_s << false << u"R"_s;
        QTest::newRow("en") << QByteArray(R"({"title_uz":"U","title_en":"E"})") << u"en"_s << false << u"E"_s;
        QTest::newRow("a number is absent")
            << QByteArray(R"({"title_uz":5,"title_en":"E"})") << u"uz"_s << false << u"E"_s;
        QTest::newRow("nothing") << QByteArray(R"({"title_uz":null})") << u"ru"_s << false << u"<none>"_s;
        // The ordinary Uzbek text is set too, so the row fails if the existing-user keys are not
        // tried first.
        QTest::newRow("existing first") << QByteArray(R"({"title_ru":"","title_uz":"U","title_existing_ru":"ER"})")
                                        << u"ru"_s << true << u"ER"_s;
        QTest::newRow("existing empty falls back")
            << QByteArray(R"({"title_uz":"U","title_existing_uz":""})") << u"uz"_s << true << u"U"_s;
        QTest::newRow("existing ignored when not asked")
            << QByteArray(R"({"title_uz":"U","title_existing_uz":"EU"})") << u"uz"_s << false << u"U"_s;
    }
    void textChoice() {
        QFETCH(QByteArray, question);
        QFETCH(QString, lang);
        QFETCH(bool, existing);
        QFETCH(QString, title);
        QCOMPARE(orNone(questionOf(question.constData()).titleFor(lang, existing)), title);
        // Subtitles follow the same rule.
        QByteArray sub = question;
        // This renames every key at once, title_existing_uz becoming subtitle_existing_uz; it
        // relies on no row having the word title inside a value.
        sub.replace("title", "subtitle");
        QCOMPARE(orNone(questionOf(sub.constData()).subtitleFor(lang, existing)), title);
    }

    void optionsAndUnknownKeysSurviveTheCache() {
        // The string "junk" and the number 3 stand where objects belong and must be dropped,
        // leaving two options and two questions. The keys extra and rank are ones the models never
        // read.
        const Json body = Json::parse(R"({"data":[
            {"slug":"q1_account_type","extra":{"k":1},"options":[
                {"value":"biznes","label_uz":"B","label_ru":"","helper_ru":"H","emoji":"🏪","rank":2},
                "junk",
                {"value":"mijoz","emoji":7}]},
            3,
            {"slug":"q4_acq_source"}]})");
        const OnboardingQuizContent content = OnboardingQuizContent::fromJson(body);
        QCOMPARE(content.data.size(), 2);
        const OnboardingQuestion* q1 = content.bySlug(u"q1_account_type");
        QVERIFY(q1);
        QCOMPARE(q1->options.size(), 2);
        const OnboardingOption* biznes = q1->optionByValue(u"biznes");
        QVERIFY(biznes);
        // label_ru is empty, so Russian falls back to label_uz.
        QCOMPARE(orNone(biznes->labelFor(u"ru")), u"B"_s);
        QCOMPARE(orNone(biznes->helperFor(u"ru")), u"H"_s);
        QCOMPARE(orNone(biznes->emoji()), u"🏪"_s);
        QCOMPARE(orNone(q1->optionByValue(u"mijoz")->emoji()), u"<none>"_s);
        QVERIFY(!content.bySlug(u"q2_team_size"));
        QVERIFY(content.bySlug(u"q4_acq_source")->options.isEmpty());

        // The content goes through JSON a second time, and equal dumps mean that pass changes
        // nothing. The two keys checked below show that unread data is kept at both question and
        // option level.
        const Json again = OnboardingQuizContent::fromJson(content.toJson()).toJson();
        QCOMPARE(again.dump(), content.toJson().dump());
        QVERIFY(again["data"][0]["extra"]["k"] == Json(1));
        QVERIFY(again["data"][0]["options"][0]["rank"] == Json(2));
    }

    void unreadableBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("data an object") << QByteArray(R"({"data":{}})");
    }
    void unreadableBodies() {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(ParseError, OnboardingQuizContent::fromJson(Json::parse(body.toStdString())));
        // An object without data is no error, unlike the rows: it gives empty content.
        QVERIFY(OnboardingQuizContent::fromJson(Json::parse("{}")).isEmpty());
    }

    // The request carries only the keys that are set, in a fixed order.
    void requestKeys() {
        OnboardingQuizRequest r;
        QCOMPARE(r.toJson().dump(), std::string("{}"));
        // Set but empty, so its key must be missing from the dump below.
        r.acqSourceOther = QString();
        // The fields are assigned in the reverse of the expected order, which shows that toJson
        // and not the assignment sets it.
        r.acqSource = u"other"_s;
        r.primaryPain = u"memory"_s;
        r.awarenessGaps = {u"net_profit"_s};
        r.accountType = u"mijoz"_s;
        QCOMPARE(
            r.toJson().dump(),
            std::string(
                R"({"account_type":"mijoz","awareness_gaps":["net_profit"],"primary_pain":"memory","acq_source":"other"})"));
    }
};

BEXLORA_TEST(OnboardingQuizModelsTest)
#include "onboarding_quiz_models_test.moc"
