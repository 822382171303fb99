/*
 * Drives the onboarding quiz repository through a test rig with a scripted service and a test
 * clock. Each test signs in first, then sets the service's reply, and the loading tests may also
 * plant a cache of a chosen age in the device preferences. Where the content came from is read off
 * the title of a single question, which says "served" or "cached". The request count and the
 * stored time stamp then show whether the service was asked and whether its answer replaced the
 * cache.
 */
#include "features/onboarding/data/onboarding_quiz_repository.h"

#include "features/auth/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "features/onboarding/device_prefs.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
const QString contentRoute = u"api/mobile/onboarding/quiz/content"_s;
QString quizPrefsKey(const char* k) { return QString::fromLatin1(k); }

// The slug must be the one q1Title looks up, otherwise the title that marks the source could not
// be found.
Json contentWith(const char* title) {
    return Json{{"data", Json::array({Json{{"slug", "q1_account_type"}, {"title_uz", title}}})}};
}

// The token given here is the one contentSources expects back in the Authorization header.
void signIn(authtest::Rig& rig) {
    const SignInResponse r = SignInResponse::fromJson(Json{{"data", {{"token", "tok-5"}, {"user", {{"id", 5}}}}}});
    QVERIFY(rig.run(rig.container().read(authControllerProvider).completeLogin(r)));
}

void seedCache(authtest::Rig& rig, const Json& content, qint64 ageMs) {
    DevicePrefs& prefs = rig.container().read(devicePrefsProvider);
    QVERIFY(rig.run(
        prefs.writeText(quizPrefsKey(DevicePrefs::onboardingQuizContentKey), QString::fromStdString(content.dump()))));
    // Backdating the stamp takes the place of waiting: with ageMs 86,399,999 the content has one
    // millisecond of freshness left.
    QVERIFY(rig.run(
        prefs.writeInt(quizPrefsKey(DevicePrefs::onboardingQuizContentTsKey), rig.tc->clock().nowMs() - ageMs)));
}

QString q1Title(const OnboardingQuizContent& c) {
    const OnboardingQuestion* q = c.bySlug(u"q1_account_type");
    return q ? q->titleFor(u"uz").value_or(QString()) : u"<none>"_s;
}

// A run that yields no result becomes content without questions, which q1Title reports with its
// marker for a missing question.
OnboardingQuizContent load(authtest::Rig& rig) {
    return rig.run(rig.container().read(onboardingQuizRepositoryProvider).loadContent())
        .value_or(OnboardingQuizContent());
}
}  // namespace

class OnboardingQuizRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Cache age, whether the service answers, and whose content is used.
    void contentSources_data() {
        QTest::addColumn<qint64>("age");  // -1: no cache
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("requests");
        const qint64 day = DevicePrefs::cacheLifetimeMs;
        QTest::newRow("no cache, offline: built-in texts") << qint64(-1) << false << u"<none>"_s << 3;
        QTest::newRow("no cache, online") << qint64(-1) << true << u"served"_s << 1;
        QTest::newRow("one ms short of a day") << day - 1 << true << u"cached"_s << 0;
        // Freshness ends at exactly 86,400,000 ms, so this row asks the service while the row
        // before it, at 86,399,999 ms, does not.
        QTest::newRow("exactly a day") << day << true << u"served"_s << 1;
        // 25 hours is 90,000,000 ms, past the lifetime, yet the old content is still used once the
        // three tries have failed.
        QTest::newRow("25 hours, offline") << qint64(25) * 3600 * 1000 << false << u"cached"_s << 3;
    }
    void contentSources() {
        QFETCH(qint64, age);
        QFETCH(bool, online);
        QFETCH(QString, title);
        QFETCH(int, requests);
        authtest::Rig rig(false);
        signIn(rig);
        // An age of -1 leaves both the text and the stamp unset; an age of 0 would be a cache
        // written just now.
        if (age >= 0) seedCache(rig, contentWith("cached"), age);
        rig.service.reply(
            "GET", contentRoute,
            online ? Reply::json(200, contentWith("served")) : Reply::json(503, Json{{"message", "down"}}));
        const OnboardingQuizContent content = load(rig);
        QCOMPARE(q1Title(content), title);
        QCOMPARE(rig.service.count("GET", contentRoute), requests);  // a 503 is tried three times
        // A row answered from a fresh cache sent nothing, so it has no request whose header could
        // be checked.
        if (requests)
            QCOMPARE(rig.service.lastRequest("GET", contentRoute)->header("Authorization"), QByteArray("Bearer tok-5"));
        // After a successful fetch the stamp must be the current time, not the seeded one, and the
        // stored text must be the served one.
        if (online && requests) {
            DevicePrefs& prefs = rig.container().read(devicePrefsProvider);
            QCOMPARE(prefs.readInt(quizPrefsKey(DevicePrefs::onboardingQuizContentTsKey)),
                     std::optional(rig.tc->clock().nowMs()));
            QVERIFY(prefs.readText(quizPrefsKey(DevicePrefs::onboardingQuizContentKey))->contains(u"served"_s));
        }
    }

    // Nothing is cached from an answer without questions, and what was cached stays.
    void anEmptyAnswerKeepsTheOldCache() {
        authtest::Rig rig(false);
        signIn(rig);
        seedCache(rig, contentWith("cached"), DevicePrefs::cacheLifetimeMs + 5);
        rig.service.reply("GET", contentRoute, Reply::json(200, Json{{"data", Json::array()}}));
        QCOMPARE(q1Title(load(rig)), u"cached"_s);
        // The unchanged stamp keeps the cache stale, so a later load asks the service again.
        QCOMPARE(
            rig.container().read(devicePrefsProvider).readInt(quizPrefsKey(DevicePrefs::onboardingQuizContentTsKey)),
            std::optional(rig.tc->clock().nowMs() - DevicePrefs::cacheLifetimeMs - 5));
    }

    // Success rests on the status and not on the body: plain text with 200 counts as saved, while
    // a 422 becomes a failure that carries the reply's message.
    void anyTwoHundredSavesTheAnswers() {
        authtest::Rig rig(false);
        signIn(rig);
        OnboardingQuizRepository& repo = rig.container().read(onboardingQuizRepositoryProvider);
        rig.service.reply("POST", u"api/mobile/onboarding/quiz"_s, Reply::text(200, "ok, thanks"));
        OnboardingQuizRequest r;
        r.accountType = u"mijoz"_s;
        const auto saved = rig.run(repo.saveQuizAnswers(r));
        QVERIFY(saved && saved->isSuccess());
        rig.service.reply("POST", u"api/mobile/onboarding/quiz"_s, Reply::json(422, Json{{"message", "Yomon"}}));
        const auto refused = rig.run(repo.saveQuizAnswers(r));
        QVERIFY(refused && refused->isFailure());
        QCOMPARE(refused->failure().message, u"Yomon"_s);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included after it.
BEXLORA_TEST(OnboardingQuizRepositoryTest)
#include "onboarding_quiz_repository_test.moc"
