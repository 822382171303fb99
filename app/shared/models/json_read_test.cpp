/*
 * Runs the tolerant JSON readers over literal values and compares what they give with expected
 * text. The first two tests are tables: a _data method fills rows, and the method of the same name
 * parses the row's literal and passes it through the readers. shown() turns an optional of any
 * kind into one string, so that "nothing" and a value fit the same column. The remaining tests
 * read fields by key from one mixed object, write whole numbers and pick the objects out of a
 * list.
 */
#include "shared/models/json_read.h"

#include "shared/format/number_text.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace jsonread;

namespace {
// Text gets brackets so that an empty string, "[]", cannot be confused with nothing, "-". The
// branches are if constexpr because QString::number would not compile for a QString.
template <class T>
QString shown(const std::optional<T>& v) {
    if (!v) return u"-"_s;
    if constexpr (std::is_same_v<T, bool>)
        return *v ? u"true"_s : u"false"_s;
    else if constexpr (std::is_same_v<T, QString>)
        return u'[' + *v + u']';
    else if constexpr (std::is_same_v<T, double>)
        return format::doubleText(*v);
    else
        return QString::number(*v);
}
}  // namespace

// A class with Q_OBJECT in a .cpp needs the .moc include at the end of the file; without it the
// slots have no meta-object code and the program does not link.
class JsonReadTest : public QObject {
    Q_OBJECT
private slots:
    // One value through every reader: int, double, bool, flag, text ("-": nothing).
    void eachReaderTakesWhatFits_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("asInt");
        QTest::addColumn<QString>("asDouble");
        QTest::addColumn<QString>("asBool");
        QTest::addColumn<QString>("asFlag");
        QTest::addColumn<QString>("asText");
        // The literal doubles as the row's name, so a failure report shows the JSON that caused
        // it. The texts go through fromUtf8 because one row holds digits outside ASCII.
        auto row = [](const char* json, const char* i, const char* d, const char* b, const char* f, const char* t) {
            QTest::newRow(json) << QByteArray(json) << QString::fromUtf8(i) << QString::fromUtf8(d)
                                << QString::fromUtf8(b) << QString::fromUtf8(f) << QString::fromUtf8(t);
        };
        row("12", "12", "12.0", "true", "true", "[12]");
        row("12.0", "12", "12.0", "true", "true", "[12.0]");
        row("2500.0", "2500", "2500.0", "true", "true", "[2500.0]");
        row("12.7", "12", "12.7", "true", "true", "[12.7]");
        row("-3.9", "-3", "-3.9", "true", "true", "[-3.9]");
        row("0", "0", "0.0", "false", "false", "[0]");
        row("0.0", "0", "0.0", "false", "false", "[0.0]");
        // 2^53 + 1 is the first whole number a double cannot hold: the integer and the text keep
        // the last 3, the double rounds to ...992.
        row("9007199254740993", "9007199254740993", "9007199254740992.0", "true", "true", "[9007199254740993]");
        // 2^64 - 1 fits an unsigned 64-bit integer but not qint64, so toInt gives nothing, while
        // toText still has all the digits. The double is 2^64, shown by its shortest digits.
        row("18446744073709551615", "-", "18446744073709552000.0", "true", "true", "[18446744073709551615]");
        row("1e300", "-", "1e+300", "true", "true", "[1e+300]");
        row(R"("12")", "12", "12.0", "-", "-", "[12]");
        // Blanks are ignored when the text is read as a number, but toText keeps them.
        row(R"(" 12 ")", "12", "12.0", "-", "-", "[ 12 ]");
        row(R"("+7")", "7", "7.0", "-", "-", "[+7]");
        row(R"("12.5")", "12", "12.5", "-", "-", "[12.5]");
        row(R"("1e3")", "1000", "1000.0", "-", "-", "[1e3]");
        // As text, "1" and "0" are flags for toBool, while "12" above is not. toFlag refuses them
        // all, since it goes by kind.
        row(R"("1")", "1", "1.0", "true", "-", "[1]");
        row(R"("0")", "0", "0.0", "false", "-", "[0]");
        row(R"("true")", "-", "-", "true", "-", "[true]");
        row(R"("FALSE")", "-", "-", "false", "-", "[FALSE]");
        row(R"("12,5")", "-", "-", "-", "-", "[12,5]");
        row(R"("")", "-", "-", "-", "-", "[]");
        // Arabic-Indic digits do not count as a number, though they stay readable as text.
        row(R"("١٢")", "-", "-", "-", "-", "[١٢]");
        row("true", "-", "-", "true", "true", "[true]");
        row("false", "-", "-", "false", "false", "[false]");
        row("null", "-", "-", "-", "-", "-");
        row("[1]", "-", "-", "-", "-", "-");
        row("{}", "-", "-", "-", "-", "-");
    }
    void eachReaderTakesWhatFits() {
        QFETCH(QByteArray, json);
        const Json v = Json::parse(json.toStdString());
        QTEST(shown(toInt(v)), "asInt");
        QTEST(shown(toDouble(v)), "asDouble");
        QTEST(shown(toBool(v)), "asBool");
        QTEST(shown(toFlag(v)), "asFlag");
        QTEST(shown(toText(v)), "asText");
        // For numbers the text column already fixes the expected form; anything else has to give
        // an empty string.
        if (!v.is_number()) QCOMPARE(numberText(v), QString());
    }

    // Values at and past the 64-bit edges: each integer reader gives its fallback, never a
    // wrapped or undefined number.
    void integersOutOfRange_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("asInt");
        QTest::addColumn<QString>("asNumber");
        QTest::addColumn<QString>("asWhole");
        QTest::addColumn<QString>("asInt32");
        auto row = [](const char* json, const char* i, const char* n, const char* w, const char* i32) {
            QTest::newRow(json) << QByteArray(json) << QString::fromUtf8(i) << QString::fromUtf8(n)
                                << QString::fromUtf8(w) << QString::fromUtf8(i32);
        };
        // The 64-bit limit is about 9.22e18, so 1e20 is too large both as a number and as text.
        row("1e20", "-", "-", "-", "-");
        row("-1e20", "-", "-", "-", "-");
        row(R"("1e20")", "-", "-", "-", "-");
        row(R"("99999999999999999999")", "-", "-", "-", "-");
        // The largest qint64 passes the three 64-bit readers and fails the narrowing to int.
        row("9223372036854775807", "9223372036854775807", "9223372036854775807", "9223372036854775807", "-");
        row("9223372036854775808", "-", "-", "-", "-");
        row("-9223372036854775808", "-9223372036854775808", "-9223372036854775808", "-9223372036854775808", "-");
        row("9223372036854775807.0", "-", "-", "-", "-");  // the double is 2^63
        // Unlike the upper edge, -2^63 is exact as a double and still inside the range, so it is
        // read.
        row("-9223372036854775808.0", "-9223372036854775808", "-9223372036854775808", "-9223372036854775808", "-");
        row("2147483647", "2147483647", "2147483647", "2147483647", "2147483647");
        row("2147483648", "2147483648", "2147483648", "2147483648", "-");
        // Truncation comes before the range check for int: -2147483648.9 becomes -2147483648, the
        // least int, and fits. toWholeInt refuses it because of the fraction.
        row("-2147483648.9", "-2147483648", "-2147483648", "-", "-2147483648");
        row("12.5", "12", "12", "-", "12");
        row("12.0", "12", "12", "12", "12");
        // Text is read by toInt alone; numberToInt and toWholeInt want a JSON number.
        row(R"("12")", "12", "-", "-", "12");
        row(R"("+-5")", "-", "-", "-", "-");
    }
    void integersOutOfRange() {
        QFETCH(QByteArray, json);
        const Json v = Json::parse(json.toStdString());
        QTEST(shown(toInt(v)), "asInt");
        QTEST(shown(numberToInt(v)), "asNumber");
        QTEST(shown(toWholeInt(v)), "asWhole");
        QTEST(shown(fitting<int>(toInt(v))), "asInt32");
        // The same value as a field: readInt has to agree with toInt and give the fallback, 77,
        // exactly where toInt gives nothing.
        const Json o{{"id", v}};
        QCOMPARE(readInt(o, "id", 77), toInt(v).value_or(77));
    }

    // The object mixes kinds on purpose: a null id, numbers as text, and text where a list or a
    // number is asked for.
    void fieldsTakeTheFirstPresentKey() {
        const Json o = Json::parse(R"({
            "id": null, "user_id": "41", "shop_id": 7, "name": "Anvar", "count": "x", "total": 3,
            "items": [1, 2], "meta": {"a": 1}, "tags": "a,b", "active": 1, "archived": "1", "price": "12500.50"
        })");
        QCOMPARE(readInt(o, {"id", "user_id", "shop_id"}), 41);  // null is skipped
        QCOMPARE(readInt(o, {"shop_id", "user_id"}), 7);         // order decides
        QCOMPARE(readInt(o, {"count", "total"}, -1), -1);        // present but unreadable: no fall-through
        QCOMPARE(readInt(o, "missing", 5), 5);
        QCOMPARE(readOptInt(o, "missing"), std::nullopt);
        QCOMPARE(readDouble(o, "price"), 12500.5);
        QCOMPARE(readText(o, {"title", "name"}), u"Anvar"_s);
        QCOMPARE(readText(o, "shop_id"), u"7"_s);
        QCOMPARE(readOptText(o, "id"), std::nullopt);
        // A key that holds null counts as absent, so the fallback is used.
        QCOMPARE(readText(o, "id", u"none"_s), u"none"_s);
        QCOMPARE(readBool(o, "active"), true);
        QCOMPARE(readBool(o, "archived"), true);
        QCOMPARE(readFlag(o, "archived", false), false);  // text is no flag
        QCOMPARE(readFlag(o, "active"), true);
        // "Anvar" is none of the flag texts, so the fallback decides; it is true here to differ
        // from the default of false.
        QCOMPARE(readBool(o, "name", true), true);
        QCOMPARE(readList(o, "items").size(), 2u);
        QVERIFY(readList(o, "missing").is_array() && readList(o, "missing").empty());
        // Text under the key is not split into a list: "a,b" reads as an empty one.
        QVERIFY(readList(o, "tags").is_array() && readList(o, "tags").empty());
        QCOMPARE(readObject(o, "meta").size(), 1u);
        QVERIFY(readObject(o, "items").is_object() && readObject(o, "items").empty());

        // A root that is not an object behaves like an object without the key.
        for (const char* notAnObject : {"null", "[1]", "\"id\"", "3"}) {
            const Json v = Json::parse(notAnObject);
            QCOMPARE(readInt(v, "id", 9), 9);
            QVERIFY(readList(v, "items").empty());
            QVERIFY(!field(v, "id"));
        }
    }

    void wholeNumbersAreWrittenAsIntegers() {
        // The argument is a double, so a plain dump would give "2.0"; the whole value has to come
        // out as an integer.
        QCOMPARE(QString::fromStdString(jsonread::wholeOrFractionJson(2).dump()), u"2"_s);
        QCOMPARE(QString::fromStdString(jsonread::wholeOrFractionJson(-3).dump()), u"-3"_s);
        QCOMPARE(QString::fromStdString(jsonread::wholeOrFractionJson(0.5).dump()), u"0.5"_s);
        QVERIFY(jsonread::wholeOrFractionJson(1e20).is_number_float());  // beyond what an integer holds exactly
    }

    void objectElementsSkipWhatIsNoObject() {
        // Kept in a named variable because the result holds pointers to its elements, which are
        // read below.
        const Json list = Json::parse(R"([{"a": 1}, "x", 3, null, [], {"b": 2}])");
        const QList<const Json*> objects = objectElements(list);
        QCOMPARE(objects.size(), 2);
        QCOMPARE(objects[0]->at("a").get<int>(), 1);
        QCOMPARE(objects[1]->at("b").get<int>(), 2);
        // An object is not a list, even though its own value could be taken for an element.
        QVERIFY(objectElements(Json::parse(R"({"a": 1})")).isEmpty());
    }
};

BEXLORA_TEST(JsonReadTest)
#include "json_read_test.moc"
