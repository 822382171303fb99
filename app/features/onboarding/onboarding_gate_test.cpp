/*
 * Exercises the device store that keeps the onboarding marks, and the redirects derived from those
 * marks and from the user-info answer. Each test builds its own Rig, stores marks or scripts a
 * reply, signs in where a user is needed, then reads the providers or asks redirect() for a
 * target. Replies are scripted before the sign-in that leads to the request. The flags must settle
 * before the question is asked, because onboardingRedirect uses completed values only; the loading
 * tests skip that wait on purpose.
 */
#include "features/onboarding/onboarding_gate.h"

#include "core/state/container.h"
#include "devserver/demo/auth.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "features/onboarding/device_prefs.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
// The DevicePrefs keys are narrow constants while its methods take a QString. fromLatin1 turns
// each byte into one character, so a key has to stay within Latin-1.
QString key(const char* k) { return QString::fromLatin1(k); }

// The reference comes from the rig's current container, so a test that calls rig.start() asks for
// it again rather than reusing the old one.
DevicePrefs& prefsOf(authtest::Rig& rig) { return rig.container().read(devicePrefsProvider); }

// Hands a ready-made response to completeLogin, so no sign-in reply has to be scripted. The token
// follows from the id: 5 gives "tok-5", which gateFromTheService expects back in the Authorization
// header.
QCoro::Task<void> signInAs(authtest::Rig& rig, qint64 id) {
    const SignInResponse r =
        SignInResponse::fromJson(Json{{"data", {{"token", "tok-" + std::to_string(id)}, {"user", {{"id", id}}}}}});
    co_await rig.container().read(authControllerProvider).completeLogin(r);
}

// The router's view: wait until every due-flag has settled, then ask.
std::optional<QString> redirect(authtest::Rig& rig, const QString& location) {
    // A loading gate also yields no redirect, so without these waits a case that expects none
    // could pass before the answer was in.
    rig.tc->waitForSettled(shouldSelectLanguageProvider);
    rig.tc->waitForSettled(shouldShowPreAuthQuizProvider);
    rig.tc->waitForSettled(shouldShowOnboardingQuizProvider);
    return onboardingRedirect(rig.container(), location);
}
}  // namespace

// Covers the store itself: typed reads, opening, and the age rule for cached content.
class DevicePrefsTest : public QObject {
    Q_OBJECT
private slots:
    // Writes one value of each kind, logs out, starts a new run and reads everything back. The
    // marks belong to the device and not to the session, so neither step may drop them.
    void keysSurviveARestartAndLogout() {
        authtest::Rig rig(false);
        DevicePrefs& prefs = prefsOf(rig);
        QVERIFY(!prefs.isOpen());
        QVERIFY(!prefs.readBool(key(DevicePrefs::languageSelectedKey)));                 // none before the opening
        QVERIFY(rig.run(prefs.writeBool(key(DevicePrefs::languageSelectedKey), true)));  // opens first
        QVERIFY(prefs.isOpen());
        // False is stored on purpose: it has to come back as a present false, not as an absent
        // value.
        QVERIFY(rig.run(prefs.writeBool(key(DevicePrefs::sidebarPinnedKey), false)));
        QVERIFY(rig.run(prefs.writeInt(key(DevicePrefs::preAuthQuizCacheTsKey), 1234)));
        QVERIFY(rig.run(prefs.writeText(key(DevicePrefs::virtualKeyboardKey), u"{\"docked\":true}"_s)));
        QVERIFY(rig.run(prefs.write(key(DevicePrefs::navHiddenKey), Json::array({"/clients"}))));
        QVERIFY(rig.run(rig.store().logout()));

        rig.start();
        DevicePrefs& again = prefsOf(rig);
        // Reading does not open the store, as the read before the first write shows, so the new
        // run opens it explicitly.
        QVERIFY(rig.run(again.open()));
        QCOMPARE(again.readBool(key(DevicePrefs::languageSelectedKey)), std::optional<bool>(true));
        QCOMPARE(again.readBool(key(DevicePrefs::sidebarPinnedKey)), std::optional<bool>(false));
        QCOMPARE(again.readInt(key(DevicePrefs::preAuthQuizCacheTsKey)), std::optional<qint64>(1234));
        QCOMPARE(again.readText(key(DevicePrefs::virtualKeyboardKey)), std::optional<QString>(u"{\"docked\":true}"_s));
        QCOMPARE(again.read(key(DevicePrefs::navHiddenKey)).dump(), std::string(R"(["/clients"])"));
        // A value of another kind reads as absent.
        QVERIFY(!again.readBool(key(DevicePrefs::preAuthQuizCacheTsKey)));
        QVERIFY(!rig.file(u"bexlora_device.json"_s).isEmpty());
    }

    // Starts three openings before awaiting any of them. Each task has to finish, and so does a
    // fourth one on the store that is already open.
    void overlappingOpensShareOne() {
        authtest::Rig rig(false);
        DevicePrefs& prefs = prefsOf(rig);
        std::vector<QCoro::Task<void>> opens;
        for (int i = 0; i < 3; ++i) opens.push_back(prefs.open());
        // The vector is taken by value, so the coroutine frame owns the tasks until the last one
        // has been awaited.
        const auto waitAll = [](std::vector<QCoro::Task<void>> ts) -> QCoro::Task<void> {
            for (auto& t : ts) co_await std::move(t);
        };
        QVERIFY(rig.run(waitAll(std::move(opens))));
        QVERIFY(prefs.isOpen());
        QVERIFY(rig.run(prefs.open()));  // at once when open
    }

    // A stamp is fresh when it is a JSON integer and its age lies from 0 up to day - 1 ms. An age
    // of exactly day is stale, and so is an age of -1, a stamp from the future.
    void cacheFreshness_data() {
        QTest::addColumn<QByteArray>("stamp");  // JSON value stored, "" for none
        QTest::addColumn<bool>("fresh");
        const qint64 day = DevicePrefs::cacheLifetimeMs;
        const qint64 now = 1'700'000'000'000;
        QTest::newRow("just written") << QByteArray::number(now) << true;
        QTest::newRow("one ms short of 24 h") << QByteArray::number(now - day + 1) << true;
        QTest::newRow("exactly 24 h") << QByteArray::number(now - day) << false;
        QTest::newRow("in the future") << QByteArray::number(now + 1) << false;
        QTest::newRow("as text") << ('"' + QByteArray::number(now) + '"') << false;
        QTest::newRow("a fraction") << QByteArray::number(now) + ".5" << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    // The stamp column holds raw JSON text, so one column can carry a number, a quoted number or a
    // fraction into the store.
    void cacheFreshness() {
        QFETCH(QByteArray, stamp);
        QFETCH(bool, fresh);
        authtest::Rig rig(false);
        DevicePrefs& prefs = prefsOf(rig);
        const QString ts = key(DevicePrefs::onboardingQuizContentTsKey);
        // The "absent" row still opens the store; otherwise it would test a closed store instead
        // of an open one without the key.
        if (!stamp.isEmpty())
            QVERIFY(rig.run(prefs.write(ts, Json::parse(stamp.toStdString()))));
        else
            QVERIFY(rig.run(prefs.open()));
        // The time passed here repeats the value of now in the data function, and the two must
        // change together.
        QCOMPARE(prefs.isCacheFresh(ts, 1'700'000'000'000), fresh);
    }
};

// Covers the redirects: first from the stored marks while signed out, then from the service's
// answer and the done flag once a user is signed in.
class OnboardingGateTest : public QObject {
    Q_OBJECT
private slots:
    // The language comes before the quiz, but a seen quiz ends both steps: with quizSeen 1 and no
    // language, "/sign-in" stays where it is. A stored false for the language counts like an
    // absent mark.
    void signedOutRedirects_data() {
        QTest::addColumn<int>("language");  // -1 absent, else the stored boolean
        QTest::addColumn<int>("quizSeen");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("target");  // "" for none
        QTest::newRow("new device") << -1 << -1 << u"/sign-in"_s << u"/select-language"_s;
        QTest::newRow("language chosen") << 1 << -1 << u"/sign-in"_s << u"/pre-auth-quiz"_s;
        QTest::newRow("quiz seen, no language") << -1 << 1 << u"/sign-in"_s << QString();
        QTest::newRow("both") << 1 << 1 << u"/sign-in"_s << QString();
        QTest::newRow("language stored false") << 0 << -1 << u"/sign-in"_s << u"/select-language"_s;
        QTest::newRow("sign-up is never redirected") << -1 << -1 << u"/sign-up"_s << QString();
        QTest::newRow("otp is never redirected") << -1 << -1 << u"/otp"_s << QString();
    }
    void signedOutRedirects() {
        QFETCH(int, language);
        QFETCH(int, quizSeen);
        QFETCH(QString, location);
        QFETCH(QString, target);
        authtest::Rig rig(false);
        DevicePrefs& prefs = prefsOf(rig);
        // A negative column skips the write, which leaves the key absent rather than false.
        if (language >= 0) QVERIFY(rig.run(prefs.writeBool(key(DevicePrefs::languageSelectedKey), language == 1)));
        if (quizSeen >= 0) QVERIFY(rig.run(prefs.writeBool(key(DevicePrefs::preAuthQuizSeenKey), quizSeen == 1)));
        rig.start();  // a new run reads the marks from the disk
        QCOMPARE(redirect(rig, location).value_or(QString()), target);
        QCOMPARE(rig.service.requests().size(), 0);  // no gate request while signed out
    }

    // The marks bump the revision after the write, so the flags follow at once.
    void marksMoveTheVisitorOn() {
        // Walks one visitor through both steps in a single run: "/select-language", then
        // "/pre-auth-quiz", then no redirect. There is no restart in between, so each mark has to
        // reach the flags by itself.
        authtest::Rig rig(false);
        // Recorded from the start, so the false checked below is one that a listener was told
        // about, not just the result of a later read.
        auto language = rig.tc->record(shouldSelectLanguageProvider);
        QCOMPARE(redirect(rig, u"/sign-in"_s), std::optional<QString>(u"/select-language"_s));
        QVERIFY(rig.run(markLanguageSelected(rig.container())));
        QCOMPARE(redirect(rig, u"/sign-in"_s), std::optional<QString>(u"/pre-auth-quiz"_s));
        QVERIFY(rig.run(markPreAuthQuizSeen(rig.container())));
        QCOMPARE(redirect(rig, u"/sign-in"_s), std::nullopt);
        QVERIFY(language->count() >= 1);
        QVERIFY(!language->last().value());
        // If the run yields no result, value_or(false) makes the check fail.
        QVERIFY(rig.run(preAuthQuizHasBeenSeen(prefsOf(rig))).value_or(false));
    }

    // Only a JSON true sets a flag. Bodies of the wrong shape and a 500 reply are expected to give
    // a gate with both flags false, not an error.
    void gateFromTheService_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("quiz");
        QTest::addColumn<bool>("existing");
        QTest::newRow("true")
            << 200 << QByteArray(R"({"data":{"onboarding_quiz":{"should_show_quiz":true,"is_existing_user":true}}})")
            << true << true;
        QTest::newRow("1 is not true") << 200 << QByteArray(R"({"data":{"onboarding_quiz":{"should_show_quiz":1}}})")
                                       << false << false;
        QTest::newRow("text true is not true")
            << 200 << QByteArray(R"({"data":{"onboarding_quiz":{"should_show_quiz":"true"}}})") << false << false;
        QTest::newRow("quiz not an object")
            << 200 << QByteArray(R"({"data":{"onboarding_quiz":true}})") << false << false;
        QTest::newRow("data a list") << 200 << QByteArray(R"({"data":[]})") << false << false;
        QTest::newRow("failure") << 500 << QByteArray(R"({"message":"down"})") << false << false;
    }
    // Follows one reply from the service through the gate to the redirect.
    void gateFromTheService() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, quiz);
        QFETCH(bool, existing);
        authtest::Rig rig(false);
        rig.service.reply("GET", u"api/mobile/users/info"_s, Reply::json(status, Json::parse(body.toStdString())));
        QVERIFY(rig.run(signInAs(rig, 5)));
        const AsyncValue<OnboardingGateInfo> gate = rig.tc->waitForSettled(onboardingGateProvider);
        // Holds for the 500 row too: a failed request settles as a plain value, so the user is not
        // sent to the quiz.
        QVERIFY(gate.hasValue() && !gate.hasError());
        QCOMPARE(gate.value(), (OnboardingGateInfo{quiz, existing}));
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/users/info"_s)->header("Authorization"),
                 QByteArray("Bearer tok-5"));
        QCOMPARE(redirect(rig, u"/clients"_s).value_or(QString()), quiz ? u"/onboarding-quiz"_s : QString());
        // The quiz page itself is never redirected; a redirect to the current page would repeat
        // without end.
        QCOMPARE(redirect(rig, u"/onboarding-quiz"_s), std::nullopt);
        QCOMPARE(redirect(rig, u"/sign-in"_s).value_or(QString()), quiz ? u"/onboarding-quiz"_s : QString());
    }

    // The gate reads the one user-info answer of the session; others read the same one.
    void theGateSharesTheUserInfoAnswer() {
        // Two providers need the same body here, and the request count at the end shows that it
        // was fetched once.
        authtest::Rig rig(false);
        rig.service.reply(
            "GET", u"api/mobile/users/info"_s,
            Reply::json(
                200, Json{{"data", {{"accepted_policy", false}, {"onboarding_quiz", {{"should_show_quiz", true}}}}}}));
        QVERIFY(rig.run(signInAs(rig, 5)));
        // The subscription lives until the end of the test, so the gate still has a listener while
        // userInfoProvider is read.
        Subscription gate = rig.container().listen(onboardingGateProvider, [] {});
        QVERIFY(rig.tc->waitForSettled(onboardingGateProvider).value().shouldShowQuiz);
        const AsyncValue<UserInfo> info = rig.tc->waitForSettled(userInfoProvider);
        // The default is true, so the expected false can only come from the body.
        QCOMPARE(info.value().data().value("accepted_policy", true), false);
        QCOMPARE(rig.service.count("GET", u"api/mobile/users/info"_s), 1);
    }

    // Finishing the quiz stops the redirect for this user only.
    void theDoneFlagFollowsTheUser() {
        // User 5 is sent to the quiz, finishes it and is left alone; user 6 then signs in and is
        // sent there again.
        authtest::Rig rig(false);
        rig.service.reply("GET", u"api/mobile/users/info"_s,
                          Reply::json(200, Json{{"data", {{"onboarding_quiz", {{"should_show_quiz", true}}}}}}));
        QVERIFY(rig.run(signInAs(rig, 5)));
        QCOMPARE(redirect(rig, u"/home"_s), std::optional<QString>(u"/onboarding-quiz"_s));
        rig.container().notifier(onboardingQuizDoneProvider).set(true);
        QCOMPARE(redirect(rig, u"/home"_s), std::nullopt);
        // Counted before the switch, so the last check asks for exactly one more request whatever
        // the count was until now.
        const int asked = rig.service.count("GET", u"api/mobile/users/info"_s);

        QVERIFY(rig.run(signInAs(rig, 6)));
        // Nothing sets the flag back by hand; the changed user id makes it build again as false.
        QVERIFY(!rig.container().read(onboardingQuizDoneProvider));
        QCOMPARE(redirect(rig, u"/home"_s), std::optional<QString>(u"/onboarding-quiz"_s));
        QCOMPARE(rig.service.count("GET", u"api/mobile/users/info"_s), asked + 1);
    }

    // The next user's gate waits for their own answer: the last user's does not stand meanwhile.
    void theNextUserWaitsForTheirOwnAnswer() {
        // User 5 is due for the quiz and user 6 is not, so an old answer still in use would show
        // up as a wrong redirect.
        authtest::Rig rig(false);
        rig.service.reply("GET", u"api/mobile/users/info"_s,
                          Reply::json(200, Json{{"data", {{"onboarding_quiz", {{"should_show_quiz", true}}}}}}));
        QVERIFY(rig.run(signInAs(rig, 5)));
        QCOMPARE(redirect(rig, u"/home"_s), std::optional<QString>(u"/onboarding-quiz"_s));
        // Applies to user 6, whose answer is held back by 1000 on the service clock.
        rig.service.reply(
            "GET", u"api/mobile/users/info"_s,
            Reply::json(200, Json{{"data", {{"onboarding_quiz", {{"should_show_quiz", false}}}}}}).after(1000));

        QVERIFY(rig.run(signInAs(rig, 6)));
        Subscription gate = rig.container().listen(onboardingGateProvider, [] {});
        // One pending reply means that the new request has gone out and is unanswered; only then
        // does isLoading say something about user 6.
        QVERIFY(testkit::waitFor([&] { return rig.service.pendingReplies() == 1; }));
        QVERIFY(rig.container().read(onboardingGateProvider).isLoading());
        // Advances the service clock until the gate has settled. The limit of 10'000 leaves ample
        // room for the delay of 1000.
        QVERIFY(testkit::runUntil(
            rig.serviceClock, [&] { return !rig.container().read(onboardingGateProvider).isLoading(); }, 10'000));
        QCOMPARE(redirect(rig, u"/home"_s), std::nullopt);
    }

    // While the gate loads, nobody is redirected; its answer takes effect when it arrives.
    void noRedirectWhileTheGateLoads() {
        // The answer is held back by 5000, which leaves a stretch where the user is signed in but
        // the gate is not known yet.
        authtest::Rig rig(false);
        rig.service.reply(
            "GET", u"api/mobile/users/info"_s,
            Reply::json(200, Json{{"data", {{"onboarding_quiz", {{"should_show_quiz", true}}}}}}).after(5000));
        QVERIFY(rig.run(signInAs(rig, 5)));
        auto heard = rig.tc->record(shouldShowOnboardingQuizProvider);
        rig.tc->settle();
        // Asks onboardingRedirect directly, since the redirect() helper would first wait for the
        // flags.
        QCOMPARE(onboardingRedirect(rig.container(), u"/home"_s), std::nullopt);
        // The recorder may still be empty or hold a loading state, so both are ruled out before
        // its last value counts.
        QVERIFY(testkit::runUntil(
            rig.serviceClock, [&] { return !heard->values.empty() && heard->last().hasValue(); }, 10'000));
        QCOMPARE(onboardingRedirect(rig.container(), u"/home"_s), std::optional<QString>(u"/onboarding-quiz"_s));
    }

    // The demo's own account is an existing user who has not answered the quiz yet.
    void theDemoAsksItsUserOnce() {
        // Uses the default rig, where no reply is scripted: the gate's answer comes from the demo
        // service after a real sign-in call.
        authtest::Rig rig;
        QVERIFY(rig.run(rig.container()
                            .read(authControllerProvider)
                            .signIn(QString::fromLatin1(devserver::DemoAuth::demoPhone),
                                    QString::fromLatin1(devserver::DemoAuth::demoPassword))));
        const auto gate = rig.tc->waitForSettled(onboardingGateProvider);
        QVERIFY(gate.hasValue());
        QCOMPARE(gate.value(), (OnboardingGateInfo{true, true}));
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so moc's output is included at the end, after
// their full definitions.
BEXLORA_TEST(DevicePrefsTest)
BEXLORA_TEST(OnboardingGateTest)
#include "onboarding_gate_test.moc"
