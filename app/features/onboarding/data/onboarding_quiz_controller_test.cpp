/*
 * Drives the questionnaire controller against a fake service and checks the step after each action
 * and the body that is posted. signIn prepares the user and the gate, play turns short text lines
 * into controller calls, and lastBody gives back what was sent. The tests hold a subscription
 * while they use the controller, because its provider is dropped when nobody listens. The
 * remaining cases cover going back, overlapping and failed posts, the redirect and the demo user.
 */
#include "features/onboarding/data/onboarding_quiz_controller.h"

#include "devserver/demo/auth.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "features/onboarding/onboarding_gate.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
const QString postRoute = u"api/mobile/onboarding/quiz"_s;

// Signs in user id with the gate the service gives for it, and waits for the gate.
void signIn(authtest::Rig& rig, qint64 id, bool existing) {
    // The gate is worked out from the user info, so this reply has to be in place before the login
    // completes. It asks for the quiz in every case; existing is what varies.
    rig.service.reply(
        "GET", u"api/mobile/users/info"_s,
        Reply::json(
            200, Json{{"data", {{"onboarding_quiz", {{"should_show_quiz", true}, {"is_existing_user", existing}}}}}}));
    rig.service.reply("POST", postRoute, Reply::json(200, Json{{"data", {{"success", true}}}}));
    // The token is made from the id, so user 5 gets tok-5, which passes() later looks for in the
    // request header.
    const SignInResponse r =
        SignInResponse::fromJson(Json{{"data", {{"token", "tok-" + std::to_string(id)}, {"user", {{"id", id}}}}}});
    QVERIFY(rig.run(rig.container().read(authControllerProvider).completeLogin(r)));
    // The controller reads the gate once when it is built, so a test that built it earlier could
    // miss isExistingUser.
    QVERIFY(rig.tc->waitForSettled(onboardingGateProvider).hasValue());
}

// One line per action: "account biznes", "aware customer_debts 0", "confirm", "back", ...
void play(OnboardingQuizController& c, const QStringList& script) {
    // An unknown word fails through QFAIL, which leaves play but not the calling test.
    for (const QString& line : script) {
        const QStringList w = line.split(u' ');
        const QString& op = w[0];
        // value(1) gives an empty string when the line has one word, so "confirm", "skip" and
        // "back" need no argument.
        const QString arg = w.value(1);
        if (op == u"account")
            c.selectAccountType(arg);
        else if (op == u"team")
            c.selectTeamSize(arg);
        else if (op == u"usage")
            c.selectUsageScale(arg);
        else if (op == u"aware")
            c.toggleAwareness(arg, w.value(2) == u"1");
        else if (op == u"confirm")
            c.confirmAwareness();
        else if (op == u"pain")
            c.selectPrimaryPain(arg);
        else if (op == u"type")
            c.typeAcqSourceOther(line.mid(5));
        else if (op == u"source")
            c.selectAcqSource(arg);
        else if (op == u"skip")
            c.skipCurrentStep();
        else if (op == u"back")
            c.goBack();
        else
            QFAIL(qPrintable(u"unknown action "_s + line));
    }
}

// Empty when nothing has been posted yet.
QByteArray lastBody(authtest::Rig& rig) {
    const auto r = rig.service.lastRequest("POST", postRoute);
    return r ? QByteArray::fromStdString(r->json().dump()) : QByteArray();
}
}  // namespace

class OnboardingQuizControllerTest : public QObject {
    Q_OBJECT
private slots:
    void passes_data() {
        // The steps list needs one number for each script line, since both are read with the same
        // index.
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<int>>("steps");  // the step after each action
        QTest::addColumn<QByteArray>("sent");
        // Answers ending in 0 are the gaps: of the four, customer_debts and supplier_debts are
        // sent and the two known ones are left out. The user is an existing one, so confirm goes
        // from step 3 straight to 5.
        QTest::newRow("existing biznes")
            << true
            << QStringList{u"account biznes"_s,
                           u"team medium"_s,
                           u"aware customer_debts 0"_s,
                           u"aware net_profit 1"_s,
                           u"aware supplier_debts 0"_s,
                           u"aware receivables_total 1"_s,
                           u"confirm"_s}
            << QList<int>{2, 3, 3, 3, 3, 3, 5}
            << QByteArray(
                   R"({"account_type":"biznes","team_size":"medium","awareness_gaps":["customer_debts","supplier_debts"]})");
        // Nothing was chosen, so the account type sent is the default that skipping fills in on
        // step 1.
        QTest::newRow("skip on step 1") << false << QStringList{u"skip"_s} << QList<int>{5}
                                        << QByteArray(R"({"account_type":"biznes"})");
        // A new user goes through step 4, so the source is sent as well.
        QTest::newRow("new mijoz")
            << false
            << QStringList{u"account mijoz"_s, u"usage frequent_lender"_s, u"pain paper_chaos"_s, u"source ad"_s}
            << QList<int>{2, 3, 4, 5}
            << QByteArray(
                   R"({"account_type":"mijoz","usage_scale":"frequent_lender","primary_pain":"paper_chaos","acq_source":"ad"})");
        // The same branch for an existing user: the pain closes the quiz at step 5 and no source
        // is asked for.
        QTest::newRow("existing mijoz closes after the pain")
            << true << QStringList{u"account mijoz"_s, u"usage personal_circle"_s, u"pain memory"_s}
            << QList<int>{2, 3, 5}
            << QByteArray(R"({"account_type":"mijoz","usage_scale":"personal_circle","primary_pain":"memory"})");
        // The script line has two spaces after "type". Cutting five characters removes the word
        // and the first space, so the second one stays and " bozor " is sent as typed.
        QTest::newRow("other source with its text, untrimmed")
            << false << QStringList{u"account biznes"_s, u"team solo"_s,    u"aware net_profit 0"_s,
                                    u"confirm"_s,        u"type  bozor "_s, u"source other"_s}
            << QList<int>{2, 3, 3, 4, 4, 5}
            << QByteArray(
                   R"({"account_type":"biznes","team_size":"solo","awareness_gaps":["net_profit"],"acq_source":"other","acq_source_other":" bozor "})");
        // Skipping on step 3 closes the quiz without a pain, and the body has no field for it.
        QTest::newRow("skip later keeps what was answered")
            << false << QStringList{u"account mijoz"_s, u"usage personal_circle"_s, u"skip"_s} << QList<int>{2, 3, 5}
            << QByteArray(R"({"account_type":"mijoz","usage_scale":"personal_circle"})");
        // Going back and taking the other account type: the left branch's answers stay in the
        // state but are not sent.
        QTest::newRow("biznes left for mijoz")
            << false
            << QStringList{u"account biznes"_s, u"team solo"_s,     u"aware customer_debts 0"_s, u"back"_s,
                           u"back"_s,           u"account mijoz"_s, u"usage personal_circle"_s,  u"pain memory"_s,
                           u"source social"_s}
            << QList<int>{2, 3, 3, 2, 1, 2, 3, 4, 5}
            << QByteArray(
                   R"({"account_type":"mijoz","usage_scale":"personal_circle","primary_pain":"memory","acq_source":"social"})");
        // The other direction: usage_scale is left out of the body. The one awareness answer is a
        // 1, so there are no gaps and awareness_gaps is missing altogether, not sent as an empty
        // list.
        QTest::newRow("mijoz left for biznes") << true << QStringList{u"account mijoz"_s,
                                                                      u"usage frequent_lender"_s,
                                                                      u"back"_s,
                                                                      u"back"_s,
                                                                      u"account biznes"_s,
                                                                      u"team small_team"_s,
                                                                      u"aware net_profit 1"_s,
                                                                      u"confirm"_s}
                                               << QList<int>{2, 3, 2, 1, 2, 3, 3, 5}
                                               << QByteArray(R"({"account_type":"biznes","team_size":"small_team"})");
    }
    void passes() {
        QFETCH(bool, existing);
        QFETCH(QStringList, script);
        QFETCH(QList<int>, steps);
        QFETCH(QByteArray, sent);
        authtest::Rig rig(false);
        signIn(rig, 5, existing);
        // Keeps the provider alive. Without a listener it could be dropped, and the reference c
        // below would dangle.
        Subscription keep = rig.container().listen(onboardingQuizProvider, [] {});
        OnboardingQuizController& c = rig.container().notifier(onboardingQuizProvider);
        QCOMPARE(c.state().isExistingUser, existing);
        for (int i = 0; i < script.size(); ++i) {
            // Plays one line at a time, so that the step can be compared after every action and
            // not just at the end.
            play(c, {script[i]});
            QCOMPARE(c.state().currentStep, steps[i]);
        }
        // The count shows that one post was made, the flag that its reply has been handled.
        QVERIFY(rig.tc->runUntil([&] { return !c.state().isSubmitting && rig.service.count("POST", postRoute) == 1; }));
        // Compared as text, so the order of the fields counts along with their values.
        QCOMPARE(lastBody(rig), sent);
        QCOMPARE(rig.service.lastRequest("POST", postRoute)->header("Authorization"), QByteArray("Bearer tok-5"));
        QVERIFY(!c.state().submitError);
    }

    // The state of the left branch is restored when the user goes back to it.
    void goingBackKeepsEveryAnswer() {
        authtest::Rig rig(false);
        signIn(rig, 5, false);
        Subscription keep = rig.container().listen(onboardingQuizProvider, [] {});
        OnboardingQuizController& c = rig.container().notifier(onboardingQuizProvider);
        // Steps run 2, 3, 3, 2, 1 on the first branch, 2, 3, 2, 1 on the second, and 2 after
        // biznes is taken again.
        play(c, {u"account biznes"_s, u"team solo"_s, u"aware supplier_debts 0"_s, u"back"_s, u"back"_s,
                 u"account mijoz"_s, u"usage personal_circle"_s, u"back"_s, u"back"_s, u"account biznes"_s});
        QCOMPARE(c.state().teamSize, std::optional(u"solo"_s));
        QCOMPARE(c.state().usageScale, std::optional(u"personal_circle"_s));
        // An optional holding false is an answer of "doesn't know"; an unanswered question would
        // be empty.
        QCOMPARE(c.state().awareness(u"supplier_debts"), std::optional(false));
        // No action here reached the closing step, so nothing may have been posted.
        QCOMPARE(rig.service.count("POST", postRoute), 0);
    }

    void theGateSettlesTheUserKindOnlyOnStepOne() {
        authtest::Rig rig(false);
        signIn(rig, 5, false);
        Subscription keep = rig.container().listen(onboardingQuizProvider, [] {});
        OnboardingQuizController& c = rig.container().notifier(onboardingQuizProvider);
        // Still on step 1, so the change is taken.
        c.setExistingUser(true);
        QVERIFY(c.state().isExistingUser);
        c.selectAccountType(u"biznes"_s);
        // Choosing the account type has moved on to step 2, so this late call is ignored and the
        // value stays true.
        c.setExistingUser(false);
        QVERIFY(c.state().isExistingUser);
    }

    void oneSubmissionAtATime() {
        authtest::Rig rig(false);
        signIn(rig, 5, false);
        // Holds the reply for 5000 on the service clock, long enough to act while the first post
        // is open.
        rig.service.reply("POST", postRoute, Reply::json(200, Json::object()).after(5000));
        Subscription keep = rig.container().listen(onboardingQuizProvider, [] {});
        OnboardingQuizController& c = rig.container().notifier(onboardingQuizProvider);
        c.skipCurrentStep();
        // Waits until the service really has the request; before that, moving the clock would have
        // no reply to release.
        QVERIFY(testkit::waitFor([&] { return rig.service.pendingReplies() == 1; }));
        QVERIFY(c.state().isSubmitting);
        c.selectAcqSource(u"ad"_s);  // enters the closing step again while the first runs
        testkit::advance(rig.serviceClock, 5000);
        QVERIFY(rig.tc->runUntil([&] { return !c.state().isSubmitting; }));
        // Gives a second post the chance to show up before the count is taken.
        rig.tc->settle();
        QCOMPARE(rig.service.count("POST", postRoute), 1);
    }

    void aFailedSubmissionIsKeptNotShown() {
        authtest::Rig rig(false);
        signIn(rig, 5, true);
        // The message in this body is what submitError should hold afterwards.
        rig.service.reply("POST", postRoute, Reply::json(422, Json{{"message", "Server xatosi"}}));
        Subscription keep = rig.container().listen(onboardingQuizProvider, [] {});
        OnboardingQuizController& c = rig.container().notifier(onboardingQuizProvider);
        // Has to be set before the action that logs. Qt Test also fails the test if the expected
        // message never comes, so this checks the log line too.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Onboarding quiz submit failure: .*Server xatosi"_s));
        c.skipCurrentStep();
        QVERIFY(rig.tc->runUntil([&] { return c.state().submitError.has_value(); }));
        QCOMPARE(*c.state().submitError, u"Server xatosi"_s);
        QVERIFY(!c.state().isSubmitting);
        // The failure doesn't reopen the quiz: the user stays on the closing step.
        QCOMPARE(c.state().currentStep, 5);
        QCOMPARE(rig.service.count("POST", postRoute), 1);  // a post is never repeated
    }

    // finish ends the redirect; a new visit starts again at step 1.
    void finishEndsTheRedirect() {
        authtest::Rig rig(false);
        signIn(rig, 5, true);
        // The redirect is worked out from this provider, so it has to be settled before the
        // question is put.
        rig.tc->waitForSettled(shouldShowOnboardingQuizProvider);
        QCOMPARE(onboardingRedirect(rig.container(), u"/home"_s), std::optional(u"/onboarding-quiz"_s));
        {
            // The subscription ends with this block, which leaves the quiz provider without a
            // listener.
            Subscription keep = rig.container().listen(onboardingQuizProvider, [] {});
            OnboardingQuizController& c = rig.container().notifier(onboardingQuizProvider);
            c.skipCurrentStep();
            QVERIFY(c.finish());
        }
        // finish changed a value this provider depends on, so it is waited for again before the
        // redirect is checked.
        rig.tc->waitForSettled(shouldShowOnboardingQuizProvider);
        QCOMPARE(onboardingRedirect(rig.container(), u"/home"_s), std::nullopt);
        // Dropping an unwatched provider may take until the container settles, so exists is asked
        // after it.
        rig.tc->settle();
        QVERIFY(!rig.container().exists(onboardingQuizProvider));
        Subscription again = rig.container().listen(onboardingQuizProvider, [] {});
        QCOMPARE(rig.container().read(onboardingQuizProvider).currentStep, 1);
    }

    // The demo's existing user is asked once: after the answers, the service stops asking.
    void theDemoUserIsAskedOnce() {
        // Signs in with the demo phone and password, so the gate comes from the demo's own data
        // and not from the replies set by signIn above.
        authtest::Rig rig;
        QVERIFY(rig.run(rig.container()
                            .read(authControllerProvider)
                            .signIn(QString::fromLatin1(devserver::DemoAuth::demoPhone),
                                    QString::fromLatin1(devserver::DemoAuth::demoPassword))));
        // The first value tells whether to show the quiz, the second whether the user is an
        // existing one; after the answers just the first turns false.
        QCOMPARE(rig.tc->waitForSettled(onboardingGateProvider).value(), (OnboardingGateInfo{true, true}));
        Subscription keep = rig.container().listen(onboardingQuizProvider, [] {});
        OnboardingQuizController& c = rig.container().notifier(onboardingQuizProvider);
        // As an existing user, this one is done after the pain, so the third line already sends
        // the answers.
        play(c, {u"account mijoz"_s, u"usage personal_circle"_s, u"pain awkward_to_ask"_s});
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", postRoute) == 1 && !c.state().isSubmitting; }));
        QVERIFY(!c.state().submitError);
        // The gate rests on user info read before the post; dropping that value makes it ask the
        // service again.
        rig.container().invalidate(userInfoProvider);
        QCOMPARE(rig.tc->waitForSettled(onboardingGateProvider).value(), (OnboardingGateInfo{false, true}));
    }
};

BEXLORA_TEST(OnboardingQuizControllerTest)
#include "onboarding_quiz_controller_test.moc"
