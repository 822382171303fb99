// The router over the program's route table: matching, the redirect rules, their re-run on
// session and flag changes, the stack, and the location kept for a restart after an update.
#include "router/router.h"

#include "app/app_routes.h"
#include "core/storage/storage_test_support.h"
#include "core/state/spawn.h"
#include "core/update/resume_location.h"
#include "features/ai_support/ai_support_panel.h"
#include "features/auth/auth_test_support.h"
#include "features/onboarding/device_prefs.h"
#include "router/router_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using routertest::Flags;

namespace {
// One temporary folder with a container that can be replaced over it, so what one run saved is
// what the next run reads. dir is declared before tc and members are destroyed in reverse order,
// so the container is gone before its folder is deleted.
struct Rig {
    explicit Rig(const QByteArray& store = {}, std::shared_ptr<testkit::Gate<bool>> quizGate = {}) {
        if (!store.isEmpty()) QVERIFY(routertest::writeStore(dir.path(), store));
        start(std::move(quizGate));
    }
    // A fresh run of the program over the same folder.
    void start(std::shared_ptr<testkit::Gate<bool>> quizGate = {}) {
        // The old container has to go first: a plain assignment would build the new one while the
        // old one still had the same store folder open.
        tc.reset();
        tc = std::make_unique<testkit::TestContainer>(routertest::overrides(dir.path(), {}, std::move(quizGate)));
        // The store is loaded before a test reads routerProvider, because the router's first
        // location can come from what the store kept.
        QVERIFY(storagetest::finish(store().init(), tc->clock()));
    }
    ProviderContainer& c() { return tc->container(); }
    LocalStorage& store() { return c().read(localStorageProvider); }
    routertest::FakeSession& session() { return routertest::session(c()); }
    Router& router() { return c().read(routerProvider); }
    void flags(Flags f) {
        // The due-flags reach the router through coroutines that watch these values, so their new
        // answers count only after the container has settled.
        routertest::setFlags(c(), f);
        tc->settle();
    }

    QTemporaryDir dir;
    std::unique_ptr<testkit::TestContainer> tc;
};
}  // namespace

// Declares Flags to Qt's type system, since redirects_data uses it as a column type and QFETCH
// reads it back.
Q_DECLARE_METATYPE(Flags)

class RouterTest : public QObject {
    Q_OBJECT
private slots:
    // The first rows cover the rules for a signed-out user, the next ones those for a signed-in
    // user, and the rows from "unknown" on mostly test how a location is parsed and matched. Those
    // are signed in, so that a failed lookup shows as /home and not as /sign-in.
    void redirects_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Flags>("flags");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        const Flags none;
        // Both flags are set to fix their order: the language page comes before the pre-auth quiz.
        const Flags language{.selectLanguage = true, .preAuthQuiz = true};
        const Flags preAuth{.preAuthQuiz = true};
        const Flags quiz{.onboardingQuiz = true};
        QTest::newRow("signed out, a client's profile") << false << none << u"/clients/5"_s << u"/sign-in"_s;
        QTest::newRow("signed out, new device") << false << language << u"/clients/5"_s << u"/select-language"_s;
        QTest::newRow("signed out, language chosen") << false << preAuth << u"/kassa"_s << u"/pre-auth-quiz"_s;
        QTest::newRow("signed out, sign-up is left alone") << false << language << u"/sign-up"_s << u"/sign-up"_s;
        QTest::newRow("signed out, intro") << false << none << u"/intro"_s << u"/intro"_s;
        // Two steps in one: the unknown location leads to /home, and /home is itself put through
        // the redirect, which sends a signed-out user to /sign-in.
        QTest::newRow("signed out, unknown") << false << none << u"/nowhere"_s << u"/sign-in"_s;
        QTest::newRow("signed in, sign-up") << true << none << u"/sign-up"_s << u"/home"_s;
        QTest::newRow("signed in, otp") << true << none << u"/otp"_s << u"/home"_s;
        QTest::newRow("signed in, language page") << true << none << u"/select-language"_s << u"/home"_s;
        QTest::newRow("signed in, intro stays") << true << none << u"/intro"_s << u"/intro"_s;
        QTest::newRow("signed in, quiz due") << true << quiz << u"/clients"_s << u"/onboarding-quiz"_s;
        QTest::newRow("signed in, on the quiz") << true << quiz << u"/onboarding-quiz"_s << u"/onboarding-quiz"_s;
        // The language and pre-auth flags matter only while signed out; of the three flags only
        // onboardingQuiz holds back a signed-in user.
        QTest::newRow("signed in, sign-in flags ignored") << true << language << u"/kassa"_s << u"/kassa"_s;
        QTest::newRow("unknown") << true << none << u"/nowhere"_s << u"/home"_s;
        QTest::newRow("no leading slash") << true << none << u"kassa"_s << u"/home"_s;
        QTest::newRow("empty") << true << none << QString() << u"/home"_s;
        // The client id has to be an integer, so "abc" makes the lookup fail and the location
        // counts as unknown.
        QTest::newRow("text id") << true << none << u"/clients/abc"_s << u"/home"_s;
        QTest::newRow("fraction id") << true << none << u"/instalments/1.5"_s << u"/home"_s;
        // A leading plus is refused, although the minus in the "negative id" row is accepted.
        QTest::newRow("plus sign") << true << none << u"/clients/+5"_s << u"/home"_s;
        // The number is above 9223372036854775807, the largest qint64, so it is not a valid id
        // even though it is all digits.
        QTest::newRow("too big") << true << none << u"/clients/99999999999999999999"_s << u"/home"_s;
        // In /kassa/category/:kind/:id only the id has to be an integer: "income" is fine as the
        // kind, "x" fails as the id.
        QTest::newRow("second id") << true << none << u"/kassa/category/income/x"_s << u"/home"_s;
        QTest::newRow("negative id") << true << none << u"/clients/-3"_s << u"/clients/-3"_s;
        QTest::newRow("text chat id") << true << none << u"/chats/general"_s << u"/chats/general"_s;
        // The slash at the end is dropped from the location. This is no redirect, so the checks in
        // redirects() leave this row out.
        QTest::newRow("trailing slash") << true << none << u"/clients/5/"_s << u"/clients/5"_s;
        QTest::newRow("query kept") << true << none << u"/sales/calculator?new=1&clientId=3"_s
                                    << u"/sales/calculator?new=1&clientId=3"_s;
        QTest::newRow("ai support") << true << none << u"/ai-support"_s << u"/home"_s;
        QTest::newRow("ai import") << true << none << u"/ai-support/imports/d-1"_s << u"/ai-support/imports/d-1"_s;
        QTest::newRow("nav child") << true << none << u"/shop/sellers/7"_s << u"/shop/sellers/7"_s;
        QTest::newRow("rental") << true << none << u"/clients/5/rentals/new"_s << u"/clients/5/rentals/new"_s;
    }
    void redirects() {
        QFETCH(bool, signedIn);
        QFETCH(Flags, flags);
        QFETCH(QString, location);
        QFETCH(QString, expected);
        Rig rig;
        if (signedIn) rig.session().signIn();
        Router& router = rig.router();
        // Set once the router exists, so in the rows with due flags the refresh has already moved
        // the stack before the pushes below.
        rig.flags(flags);
        router.push(u"/home"_s);  // something below, which a redirect must not keep
        // The extra is there to be lost: a redirect opens its target without what was meant for
        // the page asked for.
        router.push(location, QVariantMap{{u"name"_s, u"Ali"_s}});
        QCOMPARE(router.location(), expected);
        // A result other than the location asked for means a redirect, which leaves one entry and
        // no extra. "/clients/5/" differs only by its slash, so it stays on top of /home with its
        // extra.
        if (expected != location && location != u"/clients/5/"_s) {
            QCOMPARE(router.depth(), 1);
            QVERIFY(!router.current().extra.isValid());
        }
    }

    void matching() {
        // No sign-in is needed here, since match only looks the location up and runs no redirect.
        Rig rig;
        Router& router = rig.router();
        const auto m = router.match(u"/kassa/category/income/12?add=1&tab=income#top"_s);
        QVERIFY(m);
        QCOMPARE(m->pattern, u"/kassa/category/:kind/:id"_s);
        QCOMPARE(m->path, u"/kassa/category/income/12"_s);
        // The fragment "#top" is dropped everywhere, while the query stays in location but not in
        // path.
        QCOMPARE(m->location, u"/kassa/category/income/12?add=1&tab=income"_s);
        QCOMPARE(m->param(u"kind"_s), u"income"_s);
        QCOMPARE(m->intParam(u"id"_s), std::optional<qint64>(12));
        QCOMPARE(m->queryValue(u"tab"_s), u"income"_s);
        // A parameter is one decoded segment; an encoded slash stays inside it.
        QCOMPARE(router.match(u"/chats/a%2Fb%20c"_s)->param(u"chatId"_s), u"a/b c"_s);
        QCOMPARE(router.match(u"/settings/printers"_s)->pattern, u"/settings/:section"_s);
        // Literal routes listed first win over a parameter in the same place.
        QCOMPARE(router.match(u"/suppliers/discover"_s)->pattern, u"/suppliers/discover"_s);
        QCOMPARE(router.match(u"/clients/5/rentals/new"_s)->pattern, u"/clients/:clientId/rentals/new"_s);
        QCOMPARE(router.match(u"/clients/5/rentals/9"_s)->pattern, u"/clients/:clientId/rentals/:rentalId"_s);
        // Matching is case-sensitive, and an empty segment is not skipped: "/clients//5" is not
        // read as "/clients/5".
        QCOMPARE(router.match(u"/Clients"_s), std::nullopt);
        QCOMPARE(router.match(u"/clients//5"_s), std::nullopt);
        QCOMPARE(AppRoutes::instalmentDetails(8), u"/instalments/8"_s);
        QCOMPARE(AppRoutes::sellerProfile(3), u"/shop/sellers/3"_s);
        // Every path of the table opens a page of its own (the ai-support path leads home).
        for (const RouteDef& r : appRouteTable().shell) QVERIFY2(r.build || r.redirect, qPrintable(r.pattern));
    }

    void theStack() {
        Rig rig;
        rig.session().signIn();
        Router& router = rig.router();
        QCOMPARE(router.location(), u"/home"_s);
        // The spy is made after the router has opened /home, so that first change is not counted.
        QSignalSpy changes(&router, &Router::locationChanged);
        const QVariantMap extra{{u"name"_s, u"Ali"_s}};
        router.push(u"/clients/5"_s, extra);
        router.push(u"/kassa"_s);
        QCOMPARE(router.depth(), 3);
        QVERIFY(router.canPop());
        router.replace(u"/kassa?tab=income"_s);
        QCOMPARE(router.depth(), 3);
        QCOMPARE(router.current().queryValue(u"tab"_s), u"income"_s);
        router.pop();
        QCOMPARE(router.location(), u"/clients/5"_s);
        // Each entry keeps its own extra, so going back gives the page the same data it was pushed
        // with.
        QCOMPARE(router.current().extra.toMap(), extra);
        // With /home still below, this is a plain pop and "/settings" is ignored. The same call
        // further down finds nothing below and so replaces the only entry.
        router.backOrReplace(u"/settings"_s);
        QCOMPARE(router.location(), u"/home"_s);
        QVERIFY(!router.canPop());
        router.pop();  // nothing below: stays
        QCOMPARE(router.location(), u"/home"_s);
        router.backOrReplace(u"/settings"_s);
        QCOMPARE(router.location(), u"/settings"_s);
        QCOMPARE(router.depth(), 1);
        router.go(u"/settings"_s);  // the same location again is no change
        // The six are two pushes, one replace, one pop and two backOrReplace calls. The pop with
        // nothing below and the go to the location already shown add none.
        QCOMPARE(changes.size(), 6);
        QCOMPARE(changes.last().at(0).toString(), u"/settings"_s);
    }

    // A page pushed for a result hands back what popWith gave; leaving it any other way (back,
    // go, a redirect) ends the wait without one. The waiter resumes only on the next turn.
    void aPushForAResult() {
        Rig rig;
        rig.session().signIn();
        Router& router = rig.router();
        // Starts a detached wait and returns the place where its outcome lands. The outer optional
        // tells whether the wait has ended; an invalid QVariant inside it means that it ended
        // without a result.
        const auto waitFor = [](ResultPromise promise) {
            auto got = std::make_shared<std::optional<QVariant>>();
            // The promise and the output are parameters and not captures: parameters are kept in
            // the coroutine's frame, while captures would die with this lambda when waitFor
            // returns and the coroutine is still suspended.
            auto run = [](ResultPromise p, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
                *out = co_await p;
            };
            spawn(run(std::move(promise), got));
            return got;
        };

        const auto posted = waitFor(router.pushForResult(u"/kassa"_s));
        router.push(u"/clients/5"_s);
        // A result belongs to the entry being left. /clients/5 was pushed without a waiter, so the
        // value is dropped and not handed down to the wait on /kassa.
        router.popWith(u"not for /kassa"_s);  // the upper entry had no waiter
        QCOMPARE(router.location(), u"/kassa"_s);
        QVERIFY(!posted->has_value());
        router.popWith(true);
        QVERIFY(!posted->has_value());
        QTRY_VERIFY(posted->has_value());
        QCOMPARE(**posted, QVariant(true));

        const auto back = waitFor(router.pushForResult(u"/kassa"_s));
        router.pop();
        QTRY_VERIFY(back->has_value());
        QVERIFY(!(*back)->isValid());

        const auto replaced = waitFor(router.pushForResult(u"/kassa"_s));
        router.replace(u"/settings"_s);  // a fresh entry on top: the pushed one is gone
        QTRY_VERIFY(replaced->has_value());
        QVERIFY(!(*replaced)->isValid());

        router.go(u"/home"_s);
        rig.session().signOut();
        // The redirect takes the place of the page asked for, so no later pop could complete this
        // promise; it has to be ended by the push itself or the waiter would hang.
        const auto redirected = waitFor(router.pushForResult(u"/kassa"_s));  // to the sign-in
        QTRY_VERIFY(redirected->has_value());
        QVERIFY(!(*redirected)->isValid());
    }

    // "/ai-support" opens the assistant's panel over home, but only for someone let in.
    void theAiSupportPathOpensThePanel() {
        Rig rig;
        Router& router = rig.router();
        // Reads the provider anew at each call, so every check sees the panel's state at that
        // moment.
        const auto panelOpen = [&] { return rig.c().read(aiSupportPanelProvider); };
        // The program's own rules are asked before the route's redirect, so a user they stop, here
        // for the sign-in and below for the quiz, leaves the panel closed.
        router.go(u"/ai-support"_s);
        QCOMPARE(router.location(), u"/sign-in"_s);
        QVERIFY(!panelOpen());

        rig.session().signIn();
        rig.flags({.onboardingQuiz = true});
        router.go(u"/ai-support"_s);
        QCOMPARE(router.location(), u"/onboarding-quiz"_s);
        QVERIFY(!panelOpen());

        rig.flags({});
        router.go(u"/kassa"_s);
        router.push(u"/ai-support"_s);
        QCOMPARE(router.location(), u"/home"_s);
        // Although it was pushed over /kassa, the path is a redirect, so /home replaces the whole
        // stack.
        QCOMPARE(router.depth(), 1);
        QVERIFY(panelOpen());
    }

    // The session and the flags bump the refresh counter, and each bump re-runs the redirect.
    void refreshes() {
        // Holds the quiz flag in its loading state until the test opens the gate, which separates
        // "not known yet" from "not due".
        auto quizGate = std::make_shared<testkit::Gate<bool>>();
        Rig rig({}, quizGate);
        routertest::FakeSession& session = rig.session();
        session.signIn();
        Router& router = rig.router();
        router.push(u"/kassa"_s);
        router.push(u"/kassa/balance-chart"_s);
        const int before = router.refreshCount();

        // While the quiz flag is loading nothing moves; once it says due, the user goes there.
        rig.flags({.onboardingQuiz = true});
        QCOMPARE(router.location(), u"/kassa/balance-chart"_s);
        quizGate->open(true);
        rig.tc->settle();
        QCOMPARE(router.location(), u"/onboarding-quiz"_s);
        QCOMPARE(router.depth(), 1);
        rig.flags({});
        QCOMPARE(router.location(), u"/onboarding-quiz"_s);  // nothing sends the user back
        router.go(u"/kassa"_s);
        router.push(u"/kassa/statistics/income"_s);

        session.signOut();
        // Checked without a settle: a session change moves the router before signOut returns,
        // unlike a flag change, which has to come through its coroutine first.
        QCOMPARE(router.location(), u"/sign-in"_s);
        QCOMPARE(router.depth(), 1);
        rig.flags({.selectLanguage = true});
        QCOMPARE(router.location(), u"/select-language"_s);
        rig.flags({});
        // Clearing the flag does not by itself lead off the language page, so the test goes to
        // /sign-in, the page a sign-in normally starts from.
        router.go(u"/sign-in"_s);
        session.signIn(8);
        QCOMPARE(router.location(), u"/home"_s);
        // A lower bound and not an exact count, so several bumps for one change do not fail the
        // test.
        QVERIFY(router.refreshCount() > before + 4);
    }

    // Coming back is a navigation: a page below that is no longer allowed is not shown.
    void poppingRunsTheRedirect() {
        Rig rig;
        rig.session().signIn();
        Router& router = rig.router();
        router.go(u"/kassa"_s);
        router.push(u"/intro"_s);  // allowed signed in and signed out
        rig.session().signOut();
        // The refresh runs the redirect for the top location only. /intro is allowed signed out,
        // so /kassa stays below it, unchecked, until the pop.
        QCOMPARE(router.location(), u"/intro"_s);
        QCOMPARE(router.depth(), 2);
        router.pop();
        QCOMPARE(router.location(), u"/sign-in"_s);
        QCOMPARE(router.depth(), 1);
    }

    // Resuming needs the pending flag set to true and a saved, non-empty location that matches a
    // route. Each row after the first breaks one of these conditions and expects /home.
    void resumeAfterAnUpdate_data() {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after an update")
            << QByteArray(R"({"update.resume_pending":true,"app.last_location":"/sales/calculator?new=1"})")
            << u"/sales/calculator?new=1"_s;
        QTest::newRow("normal start") << QByteArray(R"({"app.last_location":"/kassa"})") << u"/home"_s;
        QTest::newRow("flag false") << QByteArray(R"({"update.resume_pending":false,"app.last_location":"/kassa"})")
                                    << u"/home"_s;
        QTest::newRow("nothing saved") << QByteArray(R"({"update.resume_pending":true})") << u"/home"_s;
        QTest::newRow("empty saved") << QByteArray(R"({"update.resume_pending":true,"app.last_location":""})")
                                     << u"/home"_s;
        QTest::newRow("saved is not a route")
            << QByteArray(R"({"update.resume_pending":true,"app.last_location":"/clients/x"})") << u"/home"_s;
    }
    void resumeAfterAnUpdate() {
        QFETCH(QByteArray, store);
        QFETCH(QString, expected);
        Rig rig(store);
        // Signing in comes before the first read of the router, because that read opens the first
        // location and a signed-out user would land on /sign-in.
        rig.session().signIn();
        QCOMPARE(rig.router().location(), expected);
        rig.tc->settle();
        const QString pending = QString::fromLatin1(ResumeLocation::pendingKey);
        // A removed key and a stored false both count as used up.
        QVERIFY(!rig.store().contains(pending) || rig.store().read<bool>(pending) == false);
        // Only once: the next start opens the home page.
        rig.start();
        // The new container starts signed out again, since the fake session is not kept in the
        // store.
        rig.session().signIn();
        QCOMPARE(rig.router().location(), u"/home"_s);
    }

    void theLastLocationIsRemembered() {
        Rig rig;
        rig.session().signIn();
        Router& router = rig.router();
        const QString last = QString::fromLatin1(ResumeLocation::lastLocationKey);
        router.push(u"/sales/calculator?new=1"_s);
        rig.tc->settle();
        QCOMPARE(rig.store().read<QString>(last), std::optional<QString>(u"/sales/calculator?new=1"_s));
        router.go(u"/intro"_s);
        router.push(u"/ai-support"_s);
        rig.tc->settle();
        // What is kept is where the user landed, not what was asked for: /ai-support led to /home.
        QCOMPARE(rig.store().read<QString>(last), std::optional<QString>(u"/home"_s));
        router.go(u"/intro"_s);
        rig.session().signOut();
        router.go(u"/sign-in"_s);
        rig.tc->settle();
        // Neither /intro nor /sign-in is kept, so the earlier /home is still there.
        QCOMPARE(rig.store().read<QString>(last), std::optional<QString>(u"/home"_s));

        // The update marks the flag; the next start opens the remembered location.
        rig.session().signIn();
        router.go(u"/kassa?tab=income"_s);
        QVERIFY(storagetest::finish(ResumeLocation::markPending(rig.store()), rig.tc->clock()));
        rig.start();
        rig.session().signIn();
        // The router is read again because start destroyed the container that owned the one behind
        // the local reference.
        QCOMPARE(rig.router().location(), u"/kassa?tab=income"_s);
        QVERIFY(storagetest::finish(ResumeLocation::markPending(rig.store()), rig.tc->clock()));
        QVERIFY(storagetest::finish(ResumeLocation::clearPending(rig.store()), rig.tc->clock()));
        // The mark was set and then cleared with no start in between, so there is nothing to
        // resume.
        QCOMPARE(ResumeLocation::take(rig.store()), std::nullopt);
    }

    // The real session and device flags: a new device, signed out, lands on the language page
    // once its flag is known; after the language is chosen sign-in leads to the pre-auth quiz.
    void aNewDeviceOverTheRealFlags() {
        authtest::Rig rig(false);
        Router& router = rig.container().read(routerProvider);
        // Both flags load asynchronously, and the redirect has its final answer only once they are
        // known.
        rig.tc->waitForSettled(shouldSelectLanguageProvider);
        rig.tc->waitForSettled(shouldShowPreAuthQuizProvider);
        QCOMPARE(router.location(), u"/select-language"_s);
        QVERIFY(rig.run(markLanguageSelected(rig.container())));
        rig.tc->settle();
        router.go(u"/sign-in"_s);
        // With the language chosen, the pre-auth quiz is the next flag due, and it holds back even
        // /sign-in.
        QCOMPARE(router.location(), u"/pre-auth-quiz"_s);
        QVERIFY(rig.run(markPreAuthQuizSeen(rig.container())));
        rig.tc->settle();
        router.go(u"/clients/5"_s);
        QCOMPARE(router.location(), u"/sign-in"_s);
        // The whole path was decided on the device: the service was asked nothing.
        QCOMPARE(rig.service.requests().size(), 0);
    }
};

BEXLORA_TEST(RouterTest)
#include "router_test.moc"
