/*
 * Checks the questions for signed-out visitors from JSON parsing up to the choice of source. The
 * loading tests build a rig, plant a cache or a service reply where the case needs one, load
 * through the provider and identify the result mostly by its slugs. Closing the rig's service
 * plays the part of a missing network. Cache ages are set by backdating the stored stamp against
 * the test clock, so the one-day limit can be tested to the millisecond.
 */
#include "features/onboarding/data/pre_auth_quiz.h"

#include "features/auth/auth_test_support.h"
#include "features/onboarding/device_prefs.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
const QString route = u"api/mobile/pre-auth-quiz"_s;
QString prefsKey(const char* k) { return QString::fromLatin1(k); }

// titleRu is raw JSON so that a test can pass text, blanks or null. There is no title_en and no
// Russian or English label, so those fall back to the Uzbek texts.
Json question(const char* slug, Json titleRu = "Вопрос") {
    return Json{{"slug", slug},
                {"emoji", "❓"},
                {"title_uz", "Savol"},
                {"title_ru", std::move(titleRu)},
                {"pain_label_uz", "Og'riq"}};
}

QStringList slugs(const PreAuthQuizQuestions& qs) {
    QStringList out;
    for (const auto& q : qs) out << q.slug;
    return out;
}

// A cache written ageMs ago.
void seedQuestions(authtest::Rig& rig, const Json& list, qint64 ageMs) {
    DevicePrefs& prefs = rig.container().read(devicePrefsProvider);
    // Stores the bare list, as getQuestions does; a list wrapped in "data" would be read as no
    // cache.
    QVERIFY(rig.run(prefs.writeText(prefsKey(DevicePrefs::preAuthQuizCacheKey), QString::fromStdString(list.dump()))));
    QVERIFY(rig.run(prefs.writeInt(prefsKey(DevicePrefs::preAuthQuizCacheTsKey), rig.tc->clock().nowMs() - ageMs)));
}

// A run without a result gives an empty list. No test here expects one, so such a run fails the
// comparison.
PreAuthQuizQuestions loadQuestions(authtest::Rig& rig) {
    return rig.run(rig.container().read(preAuthQuizRepositoryProvider).getQuestions()).value_or(PreAuthQuizQuestions());
}
}  // namespace

class PreAuthQuizTest : public QObject {
    Q_OBJECT
private slots:
    void textForTheLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("titleRu");  // JSON
        QTest::addColumn<QString>("shown");
        QTest::newRow("ru given") << u"ru"_s << QByteArray(R"("Вопрос")") << u"Вопрос"_s;
        // Three spaces are text, but trimming leaves nothing, so the Uzbek title is shown.
        QTest::newRow("ru blank") << u"ru"_s << QByteArray(R"("   ")") << u"Savol"_s;
        QTest::newRow("ru null") << u"ru"_s << QByteArray("null") << u"Savol"_s;
        QTest::newRow("uz ignores ru") << u"uz"_s << QByteArray(R"("Вопрос")") << u"Savol"_s;
        // The Russian title is present here but must not stand in for the missing English one; the
        // fallback is Uzbek.
        QTest::newRow("en absent") << u"en"_s << QByteArray(R"("Вопрос")") << u"Savol"_s;
    }
    void textForTheLanguage() {
        QFETCH(QString, lang);
        QFETCH(QByteArray, titleRu);
        QFETCH(QString, shown);
        const auto q = PreAuthQuizQuestion::fromJson(question("a", Json::parse(titleRu.toStdString())));
        QCOMPARE(q.titleFor(lang), shown);
        // Only the Uzbek label is given, so each language row has to end up with it.
        QCOMPARE(q.painLabelFor(lang), u"Og'riq"_s);
        // The cache form keeps every key, null for what is absent, and reads back the same.
        const Json written = q.toJson();
        // question() wrote five keys; the other three, title_en and the two optional labels, are
        // added as null.
        QCOMPARE(written.size(), std::size_t(8));
        QVERIFY(written["title_en"].is_null());
        QCOMPARE(PreAuthQuizQuestion::fromJson(written), q);
    }

    // With neither a cache nor a service, only the last source is left. The slugs are also spelled
    // out because comparing with builtInPreAuthQuestions alone would not notice a change in the
    // set itself.
    void noNetworkOnANewDeviceGivesTheBuiltInSet() {
        authtest::Rig rig(false);
        rig.service.close();
        const PreAuthQuizQuestions qs = loadQuestions(rig);
        QCOMPARE(qs, builtInPreAuthQuestions());
        QCOMPARE(slugs(qs), QStringList({u"clients_debts_manual_tracking"_s, u"suppliers_owed_amount_known"_s,
                                         u"monthly_income_expense_tracked"_s, u"stock_value_known"_s}));
        QCOMPARE(qs[0].titleFor(u"ru"), u"Ведёте ли вы долги клиентов вручную?"_s);
    }

    // What the service answers, and what the visitor then sees.
    void serviceAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("shown");  // empty: the built-in set
        QTest::addColumn<bool>("cached");
        // An empty list can mark the built-in set because getQuestions does not return an empty
        // list itself.
        const QStringList builtIn;
        // The 7 is skipped as a non-object, while "b" stays although it has no title: a missing
        // text is allowed, a text of the wrong type is not.
        QTest::newRow("questions") << 200 << QByteArray(R"({"data":[{"slug":"a","title_uz":"A"},7,{"slug":"b"}]})")
                                   << QStringList({u"a"_s, u"b"_s}) << true;
        QTest::newRow("empty data") << 200 << QByteArray(R"({"data":[]})") << builtIn << false;
        QTest::newRow("not an object") << 200 << QByteArray(R"([{"slug":"a"}])") << builtIn << false;
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"data":{"slug":"a"}})") << builtIn << false;
        // Unlike the stray 7 in the first row, a wrong type inside an object throws and discards
        // the whole answer.
        QTest::newRow("a number as title")
            << 200 << QByteArray(R"({"data":[{"slug":"a","title_uz":5}]})") << builtIn << false;
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})") << builtIn << false;
    }
    void serviceAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, shown);
        QFETCH(bool, cached);
        authtest::Rig rig(false);
        rig.service.reply("GET", route, Reply::json(status, Json::parse(body.toStdString())));
        const PreAuthQuizQuestions qs = loadQuestions(rig);
        QCOMPARE(slugs(qs), shown.isEmpty() ? slugs(builtInPreAuthQuestions()) : shown);
        const auto request = rig.service.lastRequest("GET", route);
        // Must hold before the next line looks into the request, which also proves that the
        // service was asked.
        QVERIFY(request);
        QVERIFY(!request->hasHeader("Authorization"));
        DevicePrefs& prefs = rig.container().read(devicePrefsProvider);
        // Checks that an answer which led to the built-in set left nothing in the cache, so the
        // built-in questions are not stored either.
        QCOMPARE(prefs.readText(prefsKey(DevicePrefs::preAuthQuizCacheKey)).has_value(), cached);
        if (cached)
            QCOMPARE(prefs.readInt(prefsKey(DevicePrefs::preAuthQuizCacheTsKey)),
                     std::optional(rig.tc->clock().nowMs()));
    }

    void aFreshCacheAsksNobody() {
        authtest::Rig rig(false);
        // At 86,399,999 ms the cache is one millisecond short of its lifetime, so it is still
        // fresh and no request may go out.
        seedQuestions(rig, Json::array({question("cached")}), DevicePrefs::cacheLifetimeMs - 1);
        QCOMPARE(slugs(loadQuestions(rig)), QStringList{u"cached"_s});
        QCOMPARE(rig.service.count("GET", route), 0);
    }

    void aStaleCacheServesWhenTheServiceCannot_data() {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("first");
        QTest::newRow("25 h, offline") << qint64(25) * 3600 * 1000 << true << u"cached"_s;
        // An age equal to the lifetime is already stale, since freshness needs an age strictly
        // below it; the service is asked and its answer wins.
        QTest::newRow("exactly 24 h, online") << DevicePrefs::cacheLifetimeMs << false << u"fresh"_s;
    }
    void aStaleCacheServesWhenTheServiceCannot() {
        QFETCH(qint64, age);
        QFETCH(bool, offline);
        QFETCH(QString, first);
        authtest::Rig rig(false);
        rig.service.reply("GET", route, Reply::json(200, Json{{"data", Json::array({question("fresh")})}}));
        // The "junk" string must be skipped without spoiling the question beside it, just as in a
        // reply from the service.
        seedQuestions(rig, Json::array({question("cached"), "junk"}), age);
        // Closing comes after the reply was set, so the offline row cannot receive "fresh".
        if (offline) rig.service.close();
        // value(0) returns a blank question for an empty list, so the comparison fails instead of
        // reading out of range.
        QCOMPARE(loadQuestions(rig).value(0).slug, first);
    }

    void anUnreadableCacheCountsAsNone() {
        authtest::Rig rig(false);
        DevicePrefs& prefs = rig.container().read(devicePrefsProvider);
        // The text is valid JSON, but a number as slug makes fromJson throw. The stamp below is
        // current, so the test shows that freshness alone does not make a cache usable.
        QVERIFY(rig.run(prefs.writeText(prefsKey(DevicePrefs::preAuthQuizCacheKey), u"[{\"slug\":3}]"_s)));
        QVERIFY(rig.run(prefs.writeInt(prefsKey(DevicePrefs::preAuthQuizCacheTsKey), rig.tc->clock().nowMs())));
        rig.service.close();
        QCOMPARE(loadQuestions(rig), builtInPreAuthQuestions());
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp here.
BEXLORA_TEST(PreAuthQuizTest)
#include "pre_auth_quiz_test.moc"
