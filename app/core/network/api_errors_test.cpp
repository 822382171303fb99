/*
 * Table-driven Qt tests that pin three jobs: picking the text shown to the user from an error
 * body, reading page counters, and parsing dates. Qt Test runs each _data slot before the slot of
 * the same name, then calls that slot once per row. A row holds JSON as bytes, which is parsed and
 * handed to the function under test. The interface language is state shared by the whole process,
 * so the expected Uzbek texts hold only while it is uz.
 */
#include "core/network/api_client.h"
#include "core/network/paginator.h"
#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Written out as a literal instead of taken from ApiFailure::genericMessage(), so a change to the
// real wording makes the rows fail.
const QString genericText = u"Kechirasiz, noma'lum xatolik yuz berdi"_s;

// In the rows, the outer quotes of R"("text")" belong to C++ and the inner ones to JSON, so this
// yields a JSON string.
Json parsed(const QByteArray& text) { return Json::parse(text.toStdString()); }
}  // namespace

class ErrorMessageTest : public QObject {
    Q_OBJECT
private slots:
    // body: JSON text of the decoded body (a text body is a JSON string).
    void messageOfBody_data() {
        // Column names and types must match the QFETCH calls in messageOfBody, and each row
        // streams its values in this order.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The two leading spaces are expected back: usable text is not trimmed.
        QTest::newRow("plain text as sent")
            << QByteArray(R"("  Xizmat vaqtincha ishlamaydi")") << u"  Xizmat vaqtincha ishlamaydi"_s;
        // Inside a raw literal \n reaches the JSON parser as an escape, so the body starts with
        // two spaces and a line break. The markup has to be recognised behind that whitespace.
        QTest::newRow("html page") << QByteArray(R"("  \n<!DOCTYPE html><html></html>")") << genericText;
        QTest::newRow("blank text") << QByteArray(R"("   ")") << genericText;
        QTest::newRow("null") << QByteArray("null") << genericText;
        QTest::newRow("list") << QByteArray(R"(["a"])") << genericText;
        QTest::newRow("data message first")
            << QByteArray(R"({"message":"top","data":{"message":"inner"}})") << u"inner"_s;
        // An empty text counts as absent, so the search moves on to the next source.
        QTest::newRow("empty data message, then error")
            << QByteArray(R"({"data":{"message":""},"error":"Token yaroqsiz"})") << u"Token yaroqsiz"_s;
        QTest::newRow("errors list before message")
            << QByteArray(
                   R"({"message":"The given data was invalid.","errors":{"phone":["Telefon band","x"],"name":["y"]}})")
            << u"Telefon band"_s;
        // This relies on Json keeping keys in the order received; with sorted keys alpha would
        // come first and the result would be "second".
        QTest::newRow("errors first value in sent order")
            << QByteArray(R"({"errors":{"zeta":["first"],"alpha":["second"]}})") << u"first"_s;
        QTest::newRow("errors text value")
            << QByteArray(R"({"errors":{"amount":"Noto'g'ri summa"}})") << u"Noto'g'ri summa"_s;
        // A number inside errors is turned into text, whereas a numeric message is passed over in
        // a row further down.
        QTest::newRow("errors number element") << QByteArray(R"({"errors":{"code":[12.5]}})") << u"12.5"_s;
        // An object is not a usable value here, so errors yields nothing and message is taken.
        QTest::newRow("errors other value goes on")
            << QByteArray(R"({"errors":{"a":{"x":1}},"message":"m"})") << u"m"_s;
        QTest::newRow("errors empty list goes on") << QByteArray(R"({"errors":{"a":[]},"error":"e"})") << u"e"_s;
        QTest::newRow("errors empty text goes on") << QByteArray(R"({"errors":{"a":[""]},"name":"n"})") << u"n"_s;
        QTest::newRow("message before error and name")
            << QByteArray(R"({"name":"n","error":"e","message":"m"})") << u"m"_s;
        QTest::newRow("non-text message skipped") << QByteArray(R"({"message":5,"name":"Xato"})") << u"Xato"_s;
        QTest::newRow("nothing usable") << QByteArray(R"({"message":"","success":false})") << genericText;
    }
    void messageOfBody() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(ApiClient::errorMessage(parsed(body)), expected);
    }

    // The fixed texts are made in the language of the interface (a parse failure included), and
    // one kept across a change of language is shown in the new one.
    void fixedTextsFollowTheLanguage() {
        // Built while the language is still uz, to be translated after the switch.
        const ApiFailure uzTimeout = ApiFailure::timeoutFailure();
        l10n::setLanguage(u"ru");
        const ApiFailure ruTimeout = ApiFailure::timeoutFailure();
        QCOMPARE(ruTimeout.message, u"Сервер не ответил. Проверьте интернет"_s);
        QCOMPARE(ApiFailure::networkFailure().message, u"Не удалось подключиться к интернету"_s);
        // Must precede the call that logs; Qt Test also fails the test if the announced message
        // never arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        QCOMPARE(apidetail::parseFailure("bad").message, u"Извините, произошла неизвестная ошибка"_s);
        QCOMPARE(localizedMessage(uzTimeout), ruTimeout.message);
        l10n::setLanguage(u"uz");
        QCOMPARE(localizedMessage(ruTimeout), u"Server javob bermadi. Internetni tekshiring"_s);
        QCOMPARE(ApiFailure::genericMessage(), u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }
    // Qt Test runs this after every test function and row, even when a failed QCOMPARE has
    // returned early, so ru cannot leak into later tests.
    void cleanup() { l10n::setLanguage(u"uz"); }
};

class PaginatorTest : public QObject {
    Q_OBJECT
private slots:
    void fromJson_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("fails");
        // Left empty in rows that must throw, where it is never compared.
        QTest::addColumn<QList<int>>("expected");  // current, last, per page, total
        QTest::newRow("absent") << QByteArray("null") << false << QList<int>{1, 1, 0, 0};
        QTest::newRow("empty object") << QByteArray("{}") << false << QList<int>{1, 1, 0, 0};
        QTest::newRow("full") << QByteArray(R"({"current_page":2,"last_page":5,"per_page":20,"total":93})") << false
                              << QList<int>{2, 5, 20, 93};
        // A null field is treated like a missing one: the current page falls back to 1 while total
        // is still read as 7.
        QTest::newRow("null field defaults")
            << QByteArray(R"({"current_page":null,"total":7})") << false << QList<int>{1, 1, 0, 7};
        QTest::newRow("number as text") << QByteArray(R"({"current_page":"2"})") << true << QList<int>{};
        // 3.0 is whole in value but a floating-point number in JSON, and only integers are
        // accepted.
        QTest::newRow("fraction") << QByteArray(R"({"total":3.0})") << true << QList<int>{};
        QTest::newRow("bool") << QByteArray(R"({"last_page":true})") << true << QList<int>{};
        // 3000000000 exceeds the 32-bit int maximum of 2147483647, so it must throw instead of
        // wrapping.
        QTest::newRow("beyond int") << QByteArray(R"({"total":3000000000})") << true << QList<int>{};
        QTest::newRow("not an object") << QByteArray("[1]") << true << QList<int>{};
    }
    void fromJson() {
        QFETCH(QByteArray, page);
        QFETCH(bool, fails);
        QFETCH(QList<int>, expected);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ParseError, Paginator::fromJson(parsed(page)));
            return;
        }
        const Paginator p = Paginator::fromJson(parsed(page));
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        QCOMPARE((QList<int>{p.currentPage, p.lastPage, p.perPage, p.total}), expected);
    }
};

class ParseDateTest : public QObject {
    Q_OBJECT
private slots:
    // expected: the instant in UTC as ISO text with milliseconds; empty when nothing.
    void parse_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        // True when the result must carry Qt::UTC, as for input with Z or an offset; false for
        // local times and, unread, for rows without a result.
        QTest::addColumn<bool>("utc");
        // The tests run with TZ=Asia/Tashkent (UTC+5, no daylight saving).
        QTest::newRow("date only, local") << QByteArray(R"("2024-01-15")") << u"2024-01-14T19:00:00.000Z"_s << false;
        // No zone means local time: 10:20:30 less five hours is 05:20:30 UTC.
        QTest::newRow("local date-time") << QByteArray(R"("2024-01-15T10:20:30")") << u"2024-01-15T05:20:30.000Z"_s
                                         << false;
        QTest::newRow("space separator") << QByteArray(R"("2024-01-15 10:20:30")") << u"2024-01-15T05:20:30.000Z"_s
                                         << false;
        QTest::newRow("service form, microseconds Z")
            << QByteArray(R"("2024-01-15T10:20:30.123456Z")") << u"2024-01-15T10:20:30.123Z"_s << true;
        QTest::newRow("offset") << QByteArray(R"("2024-01-15T10:20:30+05:00")") << u"2024-01-15T05:20:30.000Z"_s
                                << true;
        // A negative offset is added to reach UTC: 10:20 plus 1:30 gives 11:50. The seconds may be
        // left out.
        QTest::newRow("negative compact offset")
            << QByteArray(R"("2024-01-15T10:20-0130")") << u"2024-01-15T11:50:00.000Z"_s << true;
        QTest::newRow("basic form") << QByteArray(R"("20240115T102030Z")") << u"2024-01-15T10:20:30.000Z"_s << true;
        // The digit is a decimal fraction, so .5 means 500 milliseconds, not 5.
        QTest::newRow("one fraction digit")
            << QByteArray(R"("2024-01-15T10:20:30.5Z")") << u"2024-01-15T10:20:30.500Z"_s << true;
        QTest::newRow("24:00 is the next day")
            << QByteArray(R"("2024-02-29T24:00:00Z")") << u"2024-03-01T00:00:00.000Z"_s << true;
        QTest::newRow("no such day") << QByteArray(R"("2023-02-29")") << QString() << false;
        // An impossible day is refused, not rolled over to 1 March.
        QTest::newRow("no such day, service form")
            << QByteArray(R"("2024-02-30T10:00:00.000000Z")") << QString() << false;
        QTest::newRow("local with a fraction")
            << QByteArray(R"("2024-01-15 10:20:30.250")") << u"2024-01-15T05:20:30.250Z"_s << false;
        QTest::newRow("a point without digits") << QByteArray(R"("2024-01-15T10:20:30.Z")") << QString() << false;
        QTest::newRow("a letter among the digits") << QByteArray(R"("2024-01-1xT10:20:30Z")") << QString() << false;
        QTest::newRow("hour 25") << QByteArray(R"("2024-01-15T25:00:00")") << QString() << false;
        QTest::newRow("text") << QByteArray(R"("yesterday")") << QString() << false;
        QTest::newRow("empty") << QByteArray(R"("")") << QString() << false;
        QTest::newRow("trailing garbage") << QByteArray(R"("2024-01-15T10:20:30Zx")") << QString() << false;
        // A number is not read as seconds since the epoch; only text can give a date.
        QTest::newRow("number") << QByteArray("1705314030") << QString() << false;
        QTest::newRow("null") << QByteArray("null") << QString() << false;
    }
    void parse() {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QFETCH(bool, utc);
        const std::optional<QDateTime> got = parseDate(parsed(value));
        if (expected.isEmpty()) {
            // The conditional avoids reading an empty optional while still printing an unexpected
            // date.
            QVERIFY2(!got, qPrintable(got ? got->toString(Qt::ISODateWithMs) : QString()));
            return;
        }
        QVERIFY(got);
        QCOMPARE(got->toUTC().toString(Qt::ISODateWithMs), expected);
        // Checked separately because toUTC() above erases the difference between local and UTC
        // results.
        QCOMPARE(got->timeSpec() == Qt::UTC, utc);
    }
};

// The moc include below has to follow the classes, since the generated code for their Q_OBJECT
// macros needs the full definitions.
BEXLORA_TEST(ErrorMessageTest)
BEXLORA_TEST(PaginatorTest)
BEXLORA_TEST(ParseDateTest)
#include "api_errors_test.moc"
