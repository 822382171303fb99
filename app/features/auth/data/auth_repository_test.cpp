/*
 * Runs the repository against a scripted service and checks what goes out and what comes back.
 * Each test builds its own Rig, scripts a reply for a method and path, makes the call, then looks
 * at the recorded request, the result or the session. The request table reaches the repository
 * through a dispatcher keyed by operation name, so a new row needs a branch there as well.
 * Fallbacks for countries and legal documents are tested through their providers, because there a
 * failed call becomes a usable value.
 */
#include "features/auth/data/auth_repository.h"

#include "core/network/api_client_provider.h"
#include "core/session/session.h"
#include "features/auth/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
// Runs one operation of the repository by name; its outcome as success or failure.
bool call(authtest::Rig& rig, const QString& op) {
    // Taken from the rig's container rather than built here, so the calls run with whatever the
    // rig has wired in.
    AuthRepository& repo = rig.container().read(authRepositoryProvider);
    // The outcome of run() is tested before it is dereferenced, so a run that gives nothing counts
    // as a failure, just like a result that is no success.
    const auto ok = [](const auto& r) { return r && r->isSuccess(); };
    // The phone numbers of these calls are spelled differently on purpose: "90 123 45 67",
    // "901234567", "998901234567" and "+998901234567" must all leave as "+998901234567".
    if (op == u"login") return ok(rig.run(repo.login(u"90 123 45 67"_s, u"pw"_s)));
    if (op == u"otpLogin") return ok(rig.run(repo.otpLogin(u"+998901234567"_s, u"1234"_s)));
    // A foreign number behind "00": only the prefix becomes "+", giving "+77011234567" with no
    // "+998" in front.
    if (op == u"generateOtp") return ok(rig.run(repo.generateOtp(u"0077011234567"_s)));
    if (op == u"register") return ok(rig.run(repo.registerUser(u"Ali"_s, u"901234567"_s, u"pw"_s, 5, u"R1"_s)));
    // A country that is given but not greater than 0 has to be dropped just like a missing one.
    if (op == u"register, country 0") return ok(rig.run(repo.registerUser(u"Ali"_s, u"901234567"_s, u"pw"_s, 0, {})));
    if (op == u"register, no country") return ok(rig.run(repo.registerUser(u"Ali"_s, u"901234567"_s, u"pw"_s, {}, {})));
    if (op == u"completeRegistration") return ok(rig.run(repo.completeRegistration(u"reg"_s)));
    if (op == u"checkReferral") return ok(rig.run(repo.checkReferral(u"R1"_s)));
    if (op == u"forgotPassword") return ok(rig.run(repo.forgotPassword(u"998901234567"_s)));
    if (op == u"forgotPasswordEmail") return ok(rig.run(repo.forgotPasswordEmail(u"a@b.uz"_s)));
    if (op == u"changePassword") return ok(rig.run(repo.changePassword(u"901234567"_s, u"1234"_s, u"new"_s)));
    if (op == u"changePasswordEmail") return ok(rig.run(repo.changePasswordEmail(u"a@b.uz"_s, u"1234"_s, u"new"_s)));
    if (op == u"acceptTerms") return ok(rig.run(repo.acceptTerms(42)));
    if (op == u"countries") return ok(rig.run(repo.countries()));
    if (op == u"getOferta") return ok(rig.run(repo.getOferta()));
    if (op == u"getPolicy") return ok(rig.run(repo.getPolicy()));
    // Ends the process instead of returning false, since false is exactly what the 401 test
    // expects and a mistyped name would pass there.
    qFatal("unknown operation");
}

// A fragment without braces that the login and otpLogin rows splice into their bodies. The host
// name differs from machine to machine, so $HOST is filled in when the test runs.
const char* device = R"("device_name":"$HOST","device_type":"desktop","platform":"windows")";
}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the table for the slot
// of the same name before it.
class AuthRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // body: the JSON sent, "" for none; $HOST is the computer's name.
    void requestShapes_data() {
        // Names and types of the columns must agree with the QFETCH lines of requestShapes(),
        // which look them up at run time.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("authenticated");
        const QByteArray dev(device);
        QTest::newRow("login") << u"login"_s << QByteArray("POST") << u"api/mobile/login"_s
                               << R"({"phone_number":"+998901234567","password":"pw","fcm_token":"",)" + dev + "}"
                               << false;
        QTest::newRow("otpLogin") << u"otpLogin"_s << QByteArray("POST") << u"api/mobile/otp/login"_s
                                  << R"({"phone_number":"+998901234567","otp":"1234","fcm_token":"",)" + dev + "}"
                                  << false;
        QTest::newRow("generateOtp") << u"generateOtp"_s << QByteArray("POST") << u"api/mobile/otp/generate"_s
                                     << QByteArray(R"({"phone_number":"+77011234567"})") << false;
        // The caller gives the password once and it is sent twice, the second time as
        // password_confirmation. The wire spelling is "referal_code", which differs from the C++
        // name referralCode.
        QTest::newRow("register")
            << u"register"_s << QByteArray("POST") << u"api/mobile/register"_s
            << QByteArray(
                   R"({"name":"Ali","country_id":5,"phone_number":"+998901234567","password":"pw","password_confirmation":"pw","referal_code":"R1"})")
            << false;
        // Without a usable country the key is left out altogether, not sent as 0 or null, while a
        // missing referral code still goes out as an empty string.
        QTest::newRow("register, country 0")
            << u"register, country 0"_s << QByteArray("POST") << u"api/mobile/register"_s
            << QByteArray(
                   R"({"name":"Ali","phone_number":"+998901234567","password":"pw","password_confirmation":"pw","referal_code":""})")
            << false;
        QTest::newRow("register, no country")
            << u"register, no country"_s << QByteArray("POST") << u"api/mobile/register"_s
            << QByteArray(
                   R"({"name":"Ali","phone_number":"+998901234567","password":"pw","password_confirmation":"pw","referal_code":""})")
            << false;
        QTest::newRow("completeRegistration")
            << u"completeRegistration"_s << QByteArray("POST") << u"api/mobile/register/complete"_s
            << QByteArray(R"({"registration_token":"reg"})") << false;
        QTest::newRow("checkReferral") << u"checkReferral"_s << QByteArray("POST") << u"api/mobile/check-referal"_s
                                       << QByteArray(R"({"code":"R1"})") << false;
        QTest::newRow("forgotPassword") << u"forgotPassword"_s << QByteArray("POST")
                                        << u"api/mobile/users/forgot-password"_s
                                        << QByteArray(R"({"phone_number":"+998901234567"})") << false;
        QTest::newRow("forgotPasswordEmail")
            << u"forgotPasswordEmail"_s << QByteArray("POST") << u"api/mobile/users/forgot-password-email"_s
            << QByteArray(R"({"email":"a@b.uz"})") << false;
        // The phone variant carries an empty fcm_token but no device fields; the e-mail variant
        // below carries neither.
        QTest::newRow("changePassword")
            << u"changePassword"_s << QByteArray("POST") << u"api/mobile/users/change-password"_s
            << QByteArray(R"({"phone_number":"+998901234567","otp":"1234","new_password":"new","fcm_token":""})")
            << false;
        QTest::newRow("changePasswordEmail")
            << u"changePasswordEmail"_s << QByteArray("POST") << u"api/mobile/users/change-password-email"_s
            << QByteArray(R"({"email":"a@b.uz","otp":"1234","new_password":"new"})") << false;
        // The one row that expects the token. The user id goes into the path, so 42 gives
        // "update-terms/42", and the body holds only the two flags.
        QTest::newRow("acceptTerms") << u"acceptTerms"_s << QByteArray("PUT") << u"api/mobile/users/update-terms/42"_s
                                     << QByteArray(R"({"accepted_policy":true,"accepted_terms":true})") << true;
        QTest::newRow("countries") << u"countries"_s << QByteArray("GET") << u"api/mobile/countries"_s << QByteArray()
                                   << false;
        QTest::newRow("getOferta") << u"getOferta"_s << QByteArray("GET") << u"api/mobile/get-oferta"_s << QByteArray()
                                   << false;
        QTest::newRow("getPolicy") << u"getPolicy"_s << QByteArray("GET") << u"api/mobile/get-policy"_s << QByteArray()
                                   << false;
    }
    void requestShapes() {
        QFETCH(QString, op);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, authenticated);
        authtest::Rig rig(false);
        // A token is stored for every row, so that public calls have one they could send; without
        // it the check for an empty Authorization header would prove nothing.
        rig.run(rig.store().setToken(u"session-token"_s));
        // The same bare answer serves every row, so a row passes only if its operation accepts an
        // empty "data" object.
        rig.service.reply(method, path, Reply::json(200, Json{{"data", Json::object()}}));

        QVERIFY(call(rig, op));
        // Looked up by method and path, so a request sent to another address gives no value and
        // fails the next check.
        const std::optional<testkit::Request> sent = rig.service.lastRequest(method, path);
        QVERIFY(sent);
        QCOMPARE(sent->path, path);
        // Dumping the name as JSON escapes it the way it is escaped inside a body. The outer
        // quotes are cut off because the fragment has its own: PC-1 is dumped with quotes as six
        // characters, and the middle four are kept.
        const QByteArray host = QByteArray::fromStdString(Json(AuthRepository::deviceName().toStdString()).dump());
        body.replace("$HOST", host.mid(1, host.size() - 2));
        if (body.contains("$HOST")) QFAIL("placeholder left");
        // Both sides are parsed and dumped again, so blanks in the expected text do not matter.
        // Rows without a body compare two empty arrays, as an empty text cannot be parsed as JSON.
        QCOMPARE(body.isEmpty() ? QByteArray() : QByteArray::fromStdString(sent->json().dump()),
                 body.isEmpty() ? QByteArray() : QByteArray::fromStdString(Json::parse(body.toStdString()).dump()));
        QCOMPARE(sent->header("Authorization"), authenticated ? QByteArray("Bearer session-token") : QByteArray());
    }

    // Public calls never sign out: a 401 to them leaves the session alone.
    void a401ToAPublicCallKeepsTheSession() {
        authtest::Rig rig(false);
        rig.run(rig.store().setToken(u"session-token"_s));
        // Shows that the stored token has signed the rig in before the 401 arrives; the same check
        // at the end then tells what the call did to it.
        QVERIFY(rig.container().read(sessionProvider).isLoggedIn);
        rig.service.reply("POST", u"api/mobile/otp/login"_s, Reply::json(401, Json{{"message", "bad code"}}));
        QVERIFY(!call(rig, u"otpLogin"_s));
        // Work still pending after the call is given the chance to finish, so that a sign-out
        // started in the background would show up in the checks below.
        rig.tc->settle();
        QVERIFY(rig.container().read(sessionProvider).isLoggedIn);
        QCOMPARE(rig.store().token(), u"session-token"_s);
    }

    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("countries");
        QTest::newRow("404 gives Uzbekistan")
            << 404 << QByteArray(R"({"message":"no"})") << true << QStringList{u"UZ"_s};
        QTest::newRow("500 fails") << 500 << QByteArray(R"({"message":"x"})") << false << QStringList{};
        // One entry with an id that is no number fails the whole list; it is not skipped.
        QTest::newRow("a bad entry fails the list")
            << 200 << QByteArray(R"({"data":[{"iso2":"UZ","id":"x"}]})") << false << QStringList{};
        // Russia arrives first and Uzbekistan must come out first, so this row fails if the
        // service's order is passed on as it is.
        QTest::newRow("ordered") << 200 << QByteArray(R"({"data":[{"iso2":"RU","name":"R"},{"iso2":"UZ","name":"U"}]})")
                                 << true << QStringList{u"UZ"_s, u"RU"_s};
    }
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QStringList, countries);
        authtest::Rig rig(false);
        rig.service.reply("GET", u"api/mobile/countries"_s, Reply::json(status, Json::parse(body.toStdString())));
        AuthRepository& repo = rig.container().read(authRepositoryProvider);
        const auto r = rig.run(repo.countries());
        QVERIFY(r);
        QCOMPARE(r->isSuccess(), success);
        if (!success) {
            // With status 200 the failure comes from reading the body, not from the service, and
            // is reported as unknown. The kind is not compared for the 500 row.
            if (status == 200) QCOMPARE(r->failure().kind, ApiFailureKind::unknown);
            return;
        }
        QStringList got;
        for (const BusinessCountry& c : r->data()) got.append(c.iso2);
        QCOMPARE(got, countries);
    }

    void countriesProviderFallsBackAndDropsEntriesWithoutCodes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("countries");
        // The status that is a failure in answers() becomes a value here: the provider puts the
        // default country in its place.
        QTest::newRow("failure") << 500 << QByteArray(R"({})") << QStringList{u"UZ"_s};
        // XX has no calling codes and is dropped, leaving KZ alone.
        QTest::newRow("entries without codes dropped")
            << 200 << QByteArray(R"({"data":[{"iso2":"KZ","calling_codes":["7"]},{"iso2":"XX"}]})")
            << QStringList{u"KZ"_s};
    }
    void countriesProviderFallsBackAndDropsEntriesWithoutCodes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, countries);
        authtest::Rig rig(false);
        rig.service.reply("GET", u"api/mobile/countries"_s, Reply::json(status, Json::parse(body.toStdString())));
        const AsyncValue<BusinessCountries> v = rig.tc->waitForSettled(countriesProvider);
        // Holds for the 500 row too, so whoever reads the provider gets a list and no error.
        QVERIFY(v.hasValue());
        QStringList got;
        for (const BusinessCountry& c : v.value()) got.append(c.iso2);
        QCOMPARE(got, countries);
    }

    void legalDocuments() {
        authtest::Rig rig;  // the demo serves both
        const auto offer = rig.tc->waitForSettled(publicOfferProvider);
        // Two separate checks: the provider has settled with a value, and that value really holds
        // a document.
        QVERIFY(offer.hasValue() && offer.value());
        QVERIFY(offer.value()->filePath.value_or(QString()).endsWith(u"oferta.pdf"_s));
        // Replaces the answer before privacyPolicyProvider is waited for. The failed load must
        // settle as a value that holds no document, not as an error, hence hasValue() true and
        // value() empty.
        rig.service.reply("GET", u"api/mobile/get-policy"_s, Reply::json(500, Json::object()));
        const auto policy = rig.tc->waitForSettled(privacyPolicyProvider);
        QVERIFY(policy.hasValue());
        QVERIFY(!policy.value());
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is declared in a .cpp file, and
// its generated code must be compiled where the class is visible.
BEXLORA_TEST(AuthRepositoryTest)
#include "auth_repository_test.moc"
