/*
 * Feeds literal JSON to the readers of the auth answers and compares what comes out. Most tests
 * are table-driven: a _data function fills rows, and the function of the same name runs once per
 * row, fetching the columns by name. Rows cover the usual answer along with nulls, missing keys
 * and values of a neighbouring kind, because the readers treat absent and wrong differently. Wrong
 * kinds have a table of their own, where the expected result is an exception.
 */
#include "features/auth/data/auth_models.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// Malformed text throws here, before a reader is reached, so rows must hold valid JSON.
Json parsed(const QByteArray& text) { return Json::parse(text.toStdString()); }

// Catches only what derives from std::exception; anything else would escape into the test run.
template <class F>
bool throws(F f) {
    try {
        f();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}
}  // namespace

class AuthModelsTest : public QObject {
    Q_OBJECT
private slots:
    // Optional values are flattened for the table: a null QString stands for no token and -1 for
    // no id.
    void signInResponse_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token");  // null: absent
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<qint64>("userId");  // -1: absent
        QTest::addColumn<QStringList>("types");
        QTest::newRow("full")
            << QByteArray(
                   R"({"data":{"token":"t","user":{"id":7,"name":"A","phone_number":"+99890"},"user_type":["OWNER","seller"]}})")
            << u"t"_s << true << 7LL << QStringList{u"OWNER"_s, u"seller"_s};
        // "data" has no types of its own, so the reader falls back to the top level and wraps the
        // single text in a list.
        QTest::newRow("types at the top level") << QByteArray(R"({"data":{"token":"t"},"user_type":"seller"})")
                                                << u"t"_s << false << -1LL << QStringList{u"seller"_s};
        // An empty text gives no types at all, not a list with one empty entry.
        QTest::newRow("empty type text") << QByteArray(R"({"data":{"token":"t","user_type":""}})") << u"t"_s << false
                                         << -1LL << QStringList{};
        // The number 1 is turned into the text "1"; the missing token shows that an answer without
        // one still reads.
        QTest::newRow("number and text in the list") << QByteArray(R"({"data":{"user_type":[1,"seller"]}})")
                                                     << QString() << false << -1LL << QStringList{u"1"_s, u"seller"_s};
        // A token outside "data" is not looked at, so everything stays absent.
        QTest::newRow("no data") << QByteArray(R"({"token":"t"})") << QString() << false << -1LL << QStringList{};
        QTest::newRow("null user, user without id")
            << QByteArray(R"({"data":{"token":"t","user":null}})") << u"t"_s << false << -1LL << QStringList{};
        // The user object exists although its id does not, and a fractional balance passes because
        // that key may be any number.
        QTest::newRow("user without id") << QByteArray(R"({"data":{"user":{"name":"A","balance":1.5}}})") << QString()
                                         << true << -1LL << QStringList{};
    }
    void signInResponse() {
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(bool, hasUser);
        QFETCH(qint64, userId);
        QFETCH(QStringList, types);
        const SignInResponse r = SignInResponse::fromJson(parsed(body));
        // Presence is compared before the value, so the optional is not dereferenced when it is
        // empty; isNull() rather than isEmpty() tells an absent token from an empty one.
        QCOMPARE(r.token.has_value(), !token.isNull());
        if (r.token) QCOMPARE(*r.token, token);
        QCOMPARE(r.user.has_value(), hasUser);
        // An absent id becomes -1 to match the column.
        if (r.user) QCOMPARE(r.user->id.value_or(-1), userId);
        QCOMPARE(r.userTypes, types);
    }

    // A key the reader checks that holds another kind fails the whole answer.
    void wrongKindsFail_data() {
        // Each body is valid JSON with one key of the wrong kind, so the throw can come only from
        // that key. Several of these keys, such as balance and is_active, are checked but not
        // kept.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("reader");  // 0 sign-in, 1 register, 2 referral, 3 document, 4 countries
        QTest::newRow("token as a number") << QByteArray(R"({"data":{"token":5}})") << 0;
        QTest::newRow("user as a list") << QByteArray(R"({"data":{"user":[]}})") << 0;
        QTest::newRow("balance as text") << QByteArray(R"({"data":{"user":{"balance":"1"}}})") << 0;
        QTest::newRow("language as a number") << QByteArray(R"({"data":{"user":{"preferred_language":1}}})") << 0;
        QTest::newRow("register message as a number") << QByteArray(R"({"data":{"message":1}})") << 1;
        // "data" is missing here, so the reader checks the message at the top level instead.
        QTest::newRow("top-level message as a list") << QByteArray(R"({"message":[]})") << 1;
        QTest::newRow("referral owner as text") << QByteArray(R"({"data":{"owner_id":"3"}})") << 2;
        // 1 is no boolean for the reader, even though it is often used as one.
        QTest::newRow("referral active as a number") << QByteArray(R"({"data":{"is_active":1}})") << 2;
        QTest::newRow("document id as text") << QByteArray(R"({"data":{"id":"1"}})") << 3;
        // The list itself is well formed; one bad entry is enough to fail all countries.
        QTest::newRow("localized names as a list")
            << QByteArray(R"({"data":[{"iso2":"UZ","localized_names":[]}]})") << 4;
        QTest::newRow("calling codes as text") << QByteArray(R"({"data":[{"iso2":"UZ","calling_codes":"998"}]})") << 4;
    }
    void wrongKindsFail() {
        QFETCH(QByteArray, body);
        QFETCH(int, reader);
        const Json j = parsed(body);
        // Parsing is done outside the lambda, so a broken row cannot pass as the expected throw.
        // The results are dropped because only the exception matters.
        QVERIFY(throws([&] {
            switch (reader) {
            case 0: SignInResponse::fromJson(j); break;
            case 1: RegisterResult::fromJson(j); break;
            case 2: ReferralInfo::fromJson(j); break;
            case 3: LegalDocument::fromJson(j); break;
            default: countriesFromJson(j);
            }
        }));
    }

    void registerResult_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("otpRequired");
        QTest::addColumn<QString>("token");
        // Null counts as absent, so the code step stays required.
        QTest::newRow("null otp") << QByteArray(R"({"data":{"otp_required":null}})") << true << QString();
        // The one row that turns the step off, with the token that completeRegistration() takes.
        QTest::newRow("false with token")
            << QByteArray(R"({"data":{"otp_required":false,"registration_token":"r"}})") << false << u"r"_s;
        QTest::newRow("0 is not false") << QByteArray(R"({"data":{"otp_required":0}})") << true << QString();
        // A body that is a list reads as an empty object and gives the defaults instead of
        // throwing.
        QTest::newRow("not an object") << QByteArray(R"([1])") << true << QString();
        // "data" as a text is treated as empty, and the check then moves to the top-level message,
        // which is a text and passes.
        QTest::newRow("data not an object") << QByteArray(R"({"data":"x","message":"ok"})") << true << QString();
    }
    void registerResult() {
        QFETCH(QByteArray, body);
        QFETCH(bool, otpRequired);
        QFETCH(QString, token);
        const RegisterResult r = RegisterResult::fromJson(parsed(body));
        QCOMPARE(r.otpRequired, otpRequired);
        QCOMPARE(r.registrationToken.value_or(QString()), token);
    }

    void forgotPassword_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        // The only accepted form; the rows below each differ from it in one respect, such as the
        // kind of the value or its place.
        QTest::newRow("true") << QByteArray(R"({"data":{"success":true}})") << true;
        QTest::newRow("text true") << QByteArray(R"({"data":{"success":"true"}})") << false;
        QTest::newRow("1") << QByteArray(R"({"data":{"success":1}})") << false;
        QTest::newRow("top-level success") << QByteArray(R"({"success":true})") << false;
        QTest::newRow("a list") << QByteArray(R"([])") << false;
    }
    void forgotPassword() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QCOMPARE(forgotPasswordSucceeded(parsed(body)), ok);
    }

    void countriesAreOrderedUzKgKzTjThenByName_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("order");
        // UZ ranks 0 and TJ 3; AF and RU share rank 4 and are ordered by name, Afgoniston before
        // Rossiya.
        QTest::newRow("object with countries")
            << QByteArray(
                   R"({"data":{"countries":[{"iso2":"RU","name":"Rossiya"},{"iso2":"UZ","name":"Uzb"},{"iso2":"AF","name":"Afgoniston"},{"iso2":"TJ","name":"Toj"}]}})")
            << QStringList{u"UZ"_s, u"TJ"_s, u"AF"_s, u"RU"_s};
        // 7 and "x" are dropped. KG ranks 1 and KZ 2, while "kz" falls to rank 4 and comes last
        // although its name "A" would sort first.
        QTest::newRow("a list, non-objects skipped, lower case is not ranked")
            << QByteArray(
                   R"({"data":[{"iso2":"kz","name":"A"},7,{"iso2":"KG","name":"Z"},"x",{"iso2":"KZ","name":"Q"}]})")
            << QStringList{u"KG"_s, u"KZ"_s, u"kz"_s};
        // Null or a number in place of the list gives an empty result, not an exception.
        QTest::newRow("null countries") << QByteArray(R"({"data":{"countries":null}})") << QStringList{};
        QTest::newRow("data of another kind") << QByteArray(R"({"data":3})") << QStringList{};
    }
    void countriesAreOrderedUzKgKzTjThenByName() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, order);
        QStringList got;
        // Only the codes are compared, which is enough to show both the order and what was
        // skipped.
        for (const BusinessCountry& c : countriesFromJson(parsed(body))) got.append(c.iso2);
        QCOMPARE(got, order);
    }

    void countryReader() {
        // Mixes the loose inputs the country reader accepts: a fractional id, a code with a
        // trailing blank and a calling code given as a number.
        const BusinessCountry c = BusinessCountry::fromJson(parsed(
            R"({"id":4.9,"iso2":"uz ","name":"Ozbekiston","localized_names":{"ru":"Узбекистан"},"calling_codes":[998,"+998"]})"));
        // 4.9 loses its fraction.
        QCOMPARE(c.id, 4);
        QCOMPARE(c.callingCodes, (QStringList{u"998"_s, u"+998"_s}));
        QCOMPARE(c.label(u"ru"_s), u"Узбекистан"_s);
        // There is no "uz" entry in the localized names, so the label falls back to the plain
        // name.
        QCOMPARE(c.label(u"uz"_s), u"Ozbekiston"_s);
        QCOMPARE(c.dialCode(), u"+998"_s);
        QVERIFY(!c.isUzbekistan());  // "uz " with the blank is another code
        // An id past 64 bits reads as a missing one, whichever way it is written.
        for (const char* id : {"1e20", "-1e20", "18446744073709551615"})
            QCOMPARE(BusinessCountry::fromJson(parsed(QByteArray(R"({"iso2":"UZ","id":)") + id + '}')).id, 0);
        // An empty object is a valid country: every field keeps its empty default, and the derived
        // texts still have defined results.
        const BusinessCountry none = BusinessCountry::fromJson(Json::object());
        QCOMPARE(none.dialCode(), u"+"_s);
        QCOMPARE(none.flagEmoji(), QString());
        const BusinessCountry def = BusinessCountry::defaultCountry();
        QCOMPARE(def.dialCode(), u"+998"_s);
        QVERIFY(def.isUzbekistan());
        QCOMPARE(def.name, u"O\u2018zbekiston"_s);
    }

    void flags_data() {
        QTest::addColumn<QString>("iso2");
        QTest::addColumn<QString>("flag");
        // The expected flag is two symbols, U+1F1FA for U and U+1F1FF for Z.
        QTest::newRow("UZ") << u"UZ"_s << u"\U0001F1FA\U0001F1FF"_s;
        QTest::newRow("lower case and a trailing blank") << u"uz "_s << u"\U0001F1FA\U0001F1FF"_s;
        QTest::newRow("a digit") << u"U2"_s << QString();
        QTest::newRow("three letters") << u"UZB"_s << QString();
        // Upper-casing leaves Ä a letter, but it lies outside A to Z and is refused.
        QTest::newRow("a non-latin letter") << u"UÄ"_s << QString();
    }
    void flags() {
        QFETCH(QString, iso2);
        QFETCH(QString, flag);
        BusinessCountry c;
        // flagEmoji() depends on the code alone, so the other fields can stay empty.
        c.iso2 = iso2;
        QCOMPARE(c.flagEmoji(), flag);
    }
};

BEXLORA_TEST(AuthModelsTest)
#include "auth_models_test.moc"
