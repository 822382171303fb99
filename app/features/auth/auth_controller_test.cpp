/*
 * Drives sign-in, sign-out and the account flows through the controller, repository and session
 * against the rig's scripted service. SessionTest compares three views of the same step: the
 * Session that is read, the changes a recorder heard, and the store with its revision counter.
 * DemoAuthFlowsTest chains whole user journeys such as sign-up and password reset. Results of
 * rig.run are checked in two layers: the outer value belongs to run, the inner one is the
 * controller's answer, where an empty optional means signed in and a text means refused.
 */
#include "features/auth/auth_controller.h"

#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "devserver/demo/auth.h"
#include "features/auth/auth_test_support.h"
#include "features/auth/data/auth_repository.h"
#include "features/onboarding/device_prefs.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using devserver::DemoAuth;
using testkit::Reply;

namespace {
const QString demoPhone = QString::fromLatin1(DemoAuth::demoPhone);
const QString demoPassword = QString::fromLatin1(DemoAuth::demoPassword);

// Both helpers look the object up on each call, so they follow the rig's current container after a
// restart.
SessionController& controller(authtest::Rig& rig) { return rig.container().notifier(sessionProvider); }
AuthController& auth(authtest::Rig& rig) { return rig.container().read(authControllerProvider); }

// A GET of the signed-in user, answered as the test scripted it.
QCoro::Task<ApiResult<Unit>> authenticatedGet(ApiClient& api, QString path) {
    // With retry off, one call is meant to be one request, which the request count in
    // simultaneous401sSignOutOnce relies on. Both lambdas are named so that they live until the
    // await ends.
    auto request = [path](RequestClient& c) { return c.get(path, {}, RequestOptions{.auth = true, .retry = false}); };
    const auto ignore = [](const Json&) { return Unit{}; };
    co_return co_await api.call(request, ignore);
}

// QCoro tasks start when they are created, so the calls are already under way together; this loop
// just waits for each in turn. The vector is taken by value to keep the tasks alive meanwhile.
QCoro::Task<void> all(std::vector<QCoro::Task<ApiResult<Unit>>> tasks) {
    for (auto& t : tasks) co_await std::move(t);
}

// Goes through fromJson, so the tests also cover how absent fields and the forms of user_type are
// decoded.
SignInResponse response(const char* body) { return SignInResponse::fromJson(Json::parse(body)); }
}  // namespace

// Each test builds its own Rig, so no session or store content passes from one to the next.
class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void signInStoresTheSessionWithTheTokenSealed() {
        authtest::Rig rig;
        QVERIFY(!rig.container().read(sessionProvider).isLoggedIn);
        auto heard = rig.tc->record(sessionProvider);

        // The number is typed with spaces and without a country code, yet the session must end up
        // with demoPhone.
        const auto error = rig.run(auth(rig).signIn(u"90 123 45 67"_s, demoPassword));
        QVERIFY(error);
        QCOMPARE(*error, std::optional<QString>());
        const Session s = rig.container().read(sessionProvider);
        QVERIFY(s.isLoggedIn);
        QCOMPARE(s.id, DemoAuth::demoUserId);
        QCOMPARE(s.phone, demoPhone);
        QCOMPARE(s.userType, u"OWNER"_s);
        QVERIFY(!s.isSeller());
        QCOMPARE(heard->count(), 1);  // one change, after every write

        const QString token = rig.store().token();
        QVERIFY(!token.isEmpty());
        // The store gives the token back readable, while its plain bytes must not appear in the
        // file.
        QVERIFY(!rig.file(u"bexlora.json"_s).contains(token.toUtf8()));

        // A restart signs in from the store, without a request.
        rig.service.clearRequests();
        // The request list was emptied just before, so the zero below counts what the restart
        // itself sends.
        rig.start();
        QCOMPARE(rig.container().read(sessionProvider), s);
        QCOMPARE(rig.service.requests().size(), 0);
    }

    // A kill can land between any two writes of a sign-in: each state the store's file passes
    // through must restart either signed out or signed in as the whole answered user.
    void aSignInCutShortByAKillRestartsWholeOrSignedOut() {
        authtest::Rig rig;
        const QString path = rig.store().container().filePath();
        QList<QByteArray> leftOnDisk;
        // Copies the file as each reported write leaves it, giving one snapshot for every point
        // where a kill could land.
        rig.store().container().setOnWritten([&leftOnDisk, path] {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) leftOnDisk << f.readAll();
        });
        QVERIFY(rig.run(auth(rig).signIn(demoPhone, demoPassword)));
        const Session whole = rig.container().read(sessionProvider);
        // Proves that the reference session is complete. If whole were itself half filled, a
        // half-written restart could match it and pass.
        QVERIFY(whole.isLoggedIn && whole.id > 0 && !whole.name.isEmpty() && !whole.userType.isEmpty());
        // Without a snapshot the loop below would check nothing and still pass.
        QVERIFY(!leftOnDisk.isEmpty());

        for (const QByteArray& bytes : std::as_const(leftOnDisk)) {
            // The running container goes first, so the snapshot is put in place with nothing of
            // the old run left to use the file.
            rig.tc.reset();
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            // Closing flushes the bytes, so the restart reads the full snapshot.
            f.close();
            rig.start();
            const Session s = rig.container().read(sessionProvider);
            // Nothing in between is accepted: a restart signed in with id 0 or an empty name
            // differs from whole and fails, and a signed-out one must equal an empty Session, with
            // no leftover id or phone.
            if (s.isLoggedIn)
                QCOMPARE(s, whole);
            else
                QCOMPARE(s, Session{});
        }
    }

    void aFailedSignInShowsTheMessageAndStoresNothing() {
        authtest::Rig rig;
        const auto error = rig.run(auth(rig).signIn(demoPhone, u"wrong"_s));
        // The inner optional must hold a text here, since signIn returns nothing on success.
        QVERIFY(error && *error);
        // signIn passes the service's own message through unchanged; the generic text is not used
        // for a refused password.
        QCOMPARE(**error, u"Telefon raqam yoki parol noto'g'ri"_s);
        // The failure returns before completeLogin, so neither the token nor the session is
        // touched.
        QVERIFY(rig.store().token().isEmpty());
        QVERIFY(!rig.container().read(sessionProvider).isLoggedIn);
    }

    // The rows cover both halves of completeLogin's check: a token that is present but empty, and
    // none at all. Both name user 3, so the refusal can come from the token alone.
    void completeLoginWithoutATokenStoresNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty token") << QByteArray(R"({"data":{"token":"","user":{"id":3}}})");
        QTest::newRow("no token") << QByteArray(R"({"data":{"user":{"id":3}}})");
    }
    void completeLoginWithoutATokenStoresNothing() {
        QFETCH(QByteArray, body);
        authtest::Rig rig;
        // The revision moves when the store is written, so an equal value afterwards rules out a
        // write of any key, not just of the token.
        const quint64 before = rig.store().container().revision();
        auto heard = rig.tc->record(sessionProvider);
        bool hookRan = false;
        AuthController::BeforeActivate hook = [&hookRan](std::optional<AuthUser>) -> QCoro::Task<void> {
            hookRan = true;
            co_return;
        };
        const auto error = rig.run(auth(rig).completeLogin(response(body.constData()), hook));
        QVERIFY(error && *error);
        QCOMPARE(**error, ApiFailure::genericMessage());
        QCOMPARE(rig.store().container().revision(), before);
        QCOMPARE(heard->count(), 0);
        // The hook may send requests that need the new token, so it must not run when there is
        // none.
        QVERIFY(!hookRan);
    }

    // The hook runs with the new token in force and before anyone sees the session change.
    void completeLoginRunsTheHookBeforeTheSessionChanges() {
        authtest::Rig rig;
        auto heard = rig.tc->record(sessionProvider);
        QString tokenDuringHook;
        // Starts at -1 because 0 is the expected count; a hook that never ran cannot pass for one
        // that saw no change.
        int changesDuringHook = -1;
        std::optional<AuthUser> hookUser;
        LocalStorage* store = &rig.store();
        auto* h = heard.get();
        // The hook records and the checks come later: QVERIFY and QCOMPARE normally leave by a
        // plain return, which a coroutine cannot contain.
        AuthController::BeforeActivate hook = [&, store, h](std::optional<AuthUser> user) -> QCoro::Task<void> {
            tokenDuringHook = store->token();
            changesDuringHook = h->count();
            hookUser = user;
            co_return;
        };
        // The user has no phone and two types: the phone must become an empty string and the first
        // type, "seller", must win over "OWNER".
        const auto error = rig.run(auth(rig).completeLogin(
            response(R"({"data":{"token":"new-token","user":{"id":9,"name":"B"},"user_type":["seller","OWNER"]}})"),
            hook));
        QVERIFY(error && !*error);
        QCOMPARE(tokenDuringHook, u"new-token"_s);
        QCOMPARE(changesDuringHook, 0);
        QVERIFY(hookUser && hookUser->id == 9);
        // The count was 0 inside the hook and is 1 now, so the whole sign-in shows up as a single
        // change.
        QCOMPARE(heard->count(), 1);
        const Session s = heard->last();
        QCOMPARE(s.id, 9);
        QCOMPARE(s.name, u"B"_s);
        QCOMPARE(s.phone, QString());
        QVERIFY(s.isSeller());
        // The address of the service is kept along with the token.
        QCOMPARE(rig.store().getTokenServer(), rig.service.baseUrl());
    }

    // The token alone decides that somebody is signed in. Id 0 therefore means an unnamed user,
    // not a signed-out session. user_type also comes as a plain string here, not as a list.
    void aTokenWithoutAUserIsSignedInWithIdZero() {
        authtest::Rig rig;
        const auto error = rig.run(auth(rig).completeLogin(response(R"({"data":{"token":"t","user_type":"Seller"}})")));
        QVERIFY(error && !*error);
        const Session s = rig.container().read(sessionProvider);
        QVERIFY(s.isLoggedIn);
        QCOMPARE(s.id, 0);
        QVERIFY(!s.isSeller());  // letter case counts
    }

    void a401ToTheActiveTokenSignsOut() {
        authtest::Rig rig;
        QVERIFY(rig.run(auth(rig).signIn(demoPhone, demoPassword)));
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(401, Json{{"message", "Unauthenticated."}}));
        ApiClient& api = rig.container().read(apiClientProvider);
        const auto r = rig.run(authenticatedGet(api, u"api/mobile/shops/user-shops"_s));
        QVERIFY(r && r->isFailure());
        // The failed call does not promise that the sign-out has finished, so the test waits for
        // the session to change.
        rig.tc->runUntil([&] { return !rig.container().read(sessionProvider).isLoggedIn; });
        // Comparing with an empty Session also catches an id, name or phone left behind.
        QCOMPARE(rig.container().read(sessionProvider), Session{});
        QVERIFY(rig.store().token().isEmpty());
    }

    // Several 401 answers at once start one sign-out: the store is erased once and what the
    // logout rule keeps is still there.
    void simultaneous401sSignOutOnce() {
        authtest::Rig rig;
        // The language, the lock's hash and the language-selected flag are written before sign-in;
        // they are the values that must outlive the erase.
        QVERIFY(rig.run(rig.store().setLang(u"ru"_s)));
        QVERIFY(rig.run(rig.store().write(u"app_lock.hash"_s, u"h"_s)));
        DevicePrefs& prefs = rig.container().read(devicePrefsProvider);
        QVERIFY(rig.run(prefs.writeBool(QString::fromLatin1(DevicePrefs::languageSelectedKey), true)));
        QVERIFY(rig.run(auth(rig).signIn(demoPhone, demoPassword)));
        auto heard = rig.tc->record(sessionProvider);
        // Read after the sign-in, so the difference below holds the sign-out's writes and none of
        // the sign-in's.
        const quint64 before = rig.store().container().revision();

        rig.service.reply("GET", u"api/mobile/a"_s, Reply::json(401, Json::object()));
        ApiClient& api = rig.container().read(apiClientProvider);
        std::vector<QCoro::Task<ApiResult<Unit>>> calls;
        // Each call starts as it is created, so all four are under way before the first is
        // awaited.
        for (int i = 0; i < 4; ++i) calls.push_back(authenticatedGet(api, u"api/mobile/a"_s));
        QVERIFY(rig.run(all(std::move(calls))));
        // Gives a second sign-out, had one been started, the chance to show up in the counts
        // below.
        rig.tc->settle();
        // Shows that all four requests reached the service, so the single sign-out is not owed to
        // fewer 401 answers.
        QCOMPARE(rig.service.count("GET", u"api/mobile/a"_s), 4);

        QCOMPARE(heard->count(), 1);
        QVERIFY(!heard->last().isLoggedIn);
        QCOMPARE(rig.store().container().revision(), before + 1);  // one erase
        QCOMPARE(rig.store().getLang(), u"ru"_s);
        QCOMPARE(rig.store().read<QString>(u"app_lock.hash"_s), std::optional<QString>(u"h"_s));
        QCOMPARE(prefs.readBool(QString::fromLatin1(DevicePrefs::languageSelectedKey)), std::optional<bool>(true));
    }

    // Calls of logout made together all complete, and a later sign-out runs anew.
    void logoutsMadeTogetherAllComplete() {
        authtest::Rig rig;
        QVERIFY(rig.run(auth(rig).signIn(demoPhone, demoPassword)));
        std::vector<QCoro::Task<void>> outs;
        // The three tasks overlap, as each starts before the one before it is awaited.
        for (int i = 0; i < 3; ++i) outs.push_back(controller(rig).logout());
        // The helper all() takes tasks with an ApiResult, so these void ones need their own. The
        // lambda captures nothing and owns the vector, so its coroutine depends on no outside
        // object.
        const auto waitAll = [](std::vector<QCoro::Task<void>> ts) -> QCoro::Task<void> {
            for (auto& t : ts) co_await std::move(t);
        };
        QVERIFY(rig.run(waitAll(std::move(outs))));
        QVERIFY(!rig.container().read(sessionProvider).isLoggedIn);
        // A second round of sign-in and logout fails if the finished logout left a state behind
        // that turns later ones into no-ops.
        QVERIFY(rig.run(auth(rig).signIn(demoPhone, demoPassword)));
        QVERIFY(rig.container().read(sessionProvider).isLoggedIn);
        QVERIFY(rig.run(controller(rig).logout()));
        QVERIFY(!rig.container().read(sessionProvider).isLoggedIn);
    }

    void a401WhileSignedOutDoesNothing() {
        authtest::Rig rig;
        rig.service.reply("GET", u"api/mobile/a"_s, Reply::json(401, Json::object()));
        auto heard = rig.tc->record(sessionProvider);
        const quint64 before = rig.store().container().revision();
        ApiClient& api = rig.container().read(apiClientProvider);
        QVERIFY(rig.run(authenticatedGet(api, u"api/mobile/a"_s)));
        // Lets any sign-out started by mistake run before the store and the recorder are checked.
        rig.tc->settle();
        QCOMPARE(heard->count(), 0);
        QCOMPARE(rig.store().container().revision(), before);
    }
};

// The demo service's account flows, end to end through the repository and the controller.
class DemoAuthFlowsTest : public QObject {
    Q_OBJECT
private slots:
    // The same number is written three ways along this flow: "93 111 22 33", "931112233" and "+998
    // 93 111 22 33". They must all lead to one account, stored in the session as +998931112233.
    void signUpWithACodeThenAcceptTerms() {
        authtest::Rig rig;
        AuthRepository& repo = rig.container().read(authRepositoryProvider);
        const auto reg = rig.run(repo.registerUser(u"Vali"_s, u"93 111 22 33"_s, u"secret1"_s, 1, {}));
        QVERIFY(reg && reg->isSuccess());
        QVERIFY(reg->data().otpRequired);
        // A wrong code must be refused as validation, and must not use up the sign-up: the right
        // code still works next.
        const auto wrong = rig.run(repo.otpLogin(u"931112233"_s, u"000000"_s));
        QVERIFY(wrong && wrong->isFailure());
        QCOMPARE(wrong->failure().kind, ApiFailureKind::validation);
        const auto signedUp = rig.run(repo.otpLogin(u"931112233"_s, QString::fromLatin1(DemoAuth::demoOtp)));
        QVERIFY(signedUp && signedUp->isSuccess());

        AuthRepository* r = &repo;
        // Accepts the terms as the completeLogin hook, so the request goes out with the new token
        // before the session changes. The pointer is captured by value and the repository outlives
        // the call.
        AuthController::BeforeActivate acceptTerms = [r](std::optional<AuthUser> user) -> QCoro::Task<void> {
            const qint64 id = user && user->id ? *user->id : 0;
            co_await r->acceptTerms(id);
        };
        const auto error = rig.run(auth(rig).completeLogin(signedUp->data(), acceptTerms));
        QVERIFY(error && !*error);
        QCOMPARE(rig.container().read(sessionProvider).phone, u"+998931112233"_s);
        // The route is matched by its pattern, so the test need not know the new user's id.
        const auto terms = rig.service.lastRequest("PUT", u"api/mobile/users/update-terms/{id}"_s);
        QVERIFY(terms);
        QCOMPARE(rig.service.count("PUT", u"api/mobile/users/update-terms/{id}"_s), 1);

        // The new account signs in with its password; the number is taken.
        QVERIFY(rig.run(controller(rig).logout()));
        // Signed out first, so this success comes from the password chosen at registration and not
        // from the session the code opened.
        const auto again = rig.run(auth(rig).signIn(u"+998 93 111 22 33"_s, u"secret1"_s));
        QVERIFY(again && !*again);
        const auto taken = rig.run(repo.registerUser(u"X"_s, u"931112233"_s, u"secret1"_s, {}, {}));
        QVERIFY(taken && taken->isFailure());
    }

    void passwordReset() {
        authtest::Rig rig;
        AuthRepository& repo = rig.container().read(authRepositoryProvider);
        // A number without an account is refused, which sets it apart from the successful call for
        // demoPhone below.
        const auto unknown = rig.run(repo.forgotPassword(u"991234567"_s));
        QVERIFY(unknown && unknown->isFailure());
        const auto sent = rig.run(repo.forgotPassword(demoPhone));
        QVERIFY(sent && sent->isSuccess() && sent->data());
        // The reset itself answers with a token, so a page can pass it to completeLogin without
        // asking for the new password again.
        const auto changed =
            rig.run(repo.changePassword(demoPhone, QString::fromLatin1(DemoAuth::demoOtp), u"newpass1"_s));
        QVERIFY(changed && changed->isSuccess());
        QVERIFY(changed->data().token && !changed->data().token->isEmpty());
        // Here the inner optional holds a text, so the old password is refused; for the new one
        // below it is empty, so that one signs in.
        const auto old = rig.run(auth(rig).signIn(demoPhone, demoPassword));
        QVERIFY(old && *old);
        const auto fresh = rig.run(auth(rig).signIn(demoPhone, u"newpass1"_s));
        QVERIFY(fresh && !*fresh);
    }

    void referralAndCountries() {
        authtest::Rig rig;
        AuthRepository& repo = rig.container().read(authRepositoryProvider);
        const auto ref = rig.run(repo.checkReferral(QString::fromLatin1(DemoAuth::demoReferralCode)));
        QVERIFY(ref && ref->isSuccess());
        QCOMPARE(ref->data().code, std::optional<QString>(u"DEMO"_s));
        // countriesProvider turns a failed load into a list with the default country, so hasValue
        // holds in both cases; the list is never empty, which makes first() valid.
        const auto countries = rig.tc->waitForSettled(countriesProvider);
        QVERIFY(countries.hasValue());
        QCOMPARE(countries.value().first().iso2, u"UZ"_s);
    }
};

// The .moc include below is needed because the Q_OBJECT classes are defined in this .cpp and not
// in a header.
BEXLORA_TEST(SessionTest)
BEXLORA_TEST(DemoAuthFlowsTest)
#include "auth_controller_test.moc"
