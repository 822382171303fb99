/*
 * Holds parseJson to its promises in two table-driven slots. In the first, a row gives a text with
 * either the reason for its refusal or the tree it prints back as; in the second, the same bytes
 * also go through the library's own parser, and both must agree on validity and printed value.
 * QtTest runs a slot once per row of the table its _data twin fills, so a new case is a new row.
 */
#include "shared/models/json_parse.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// nested(2, '[', ']') gives [[]]: depth containers, the innermost empty. It fits arrays only,
// since an object inside an object needs a key.
std::string nested(int depth, char open, char close) {
    return std::string(std::size_t(depth), open) + std::string(std::size_t(depth), close);
}
}  // namespace

class JsonParseTest : public QObject {
    Q_OBJECT
private slots:
    // Depth counts open containers; one past the limit is refused as a whole, however deep it
    // goes (a value that deep overflows the stack when it is copied or printed).
    void parses_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");      // empty: parses
        QTest::addColumn<QByteArray>("tree");  // as printed back; empty: the text itself
        // The texts are copied into the row, so temporaries may be passed. A row without tree must
        // be written as dump() prints it, with no spaces between tokens, or the comparison fails.
        const auto row = [](const char* name, const std::string& text, const QString& why, const char* tree = "") {
            QTest::newRow(name) << QByteArray::fromStdString(text) << why << QByteArray(tree);
        };
        // Spelled out, while the rows below use maxJsonDepth: a new limit needs this text changed
        // too.
        const QString deep = u"nested deeper than 256 levels"_s;
        row("an object", R"({"a":[1,{"b":null}]})", {});
        row("members in their order, every kind",
            R"({"z":[],"a":{},"m":[1,-2,2.5,"s",true,false,null],"b":[[{"c":[]}]]})", {});
        // A repeated key keeps its first place and its last value, as the library's own parse.
        row("a repeated key", R"({"a":1,"b":{"x":[1]},"a":{"y":2},"c":3,"b":4})", {}, R"({"a":{"y":2},"b":4,"c":3})");
        // The 40 keys and two repeats make 42 members, over the builder's threshold of 32, so this
        // row reaches the lookup by hash; the row above stays with the walk.
        row(
            "a repeated key among many members",
            [] {
                std::string s = "{";
                for (int i = 0; i < 40; ++i) s += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
                return s + R"("k3":"last","k39":[]})";
            }(),
            {},
            [] {
                // Static, because the row takes a plain pointer and reads it after this lambda has
                // returned.
                static std::string s;
                s = "{";
                for (int i = 0; i < 40; ++i)
                    s += "\"k" + std::to_string(i) + "\":" +
                         (i == 3    ? std::string("\"last\"")
                          : i == 39 ? std::string("[]")
                                    : std::to_string(i)) +
                         (i < 39 ? "," : "}");
                return s.c_str();
            }());
        row("a scalar alone", "\"text\"", {});
        // The builder compares before it opens: the 256th bracket finds 255 open and passes, the
        // 257th finds 256 and is refused.
        row("arrays at the limit", nested(maxJsonDepth, '[', ']'), {});
        row("arrays one past it", nested(maxJsonDepth + 1, '[', ']'), deep);
        row("100000 arrays", nested(100'000, '[', ']'), deep);
        row(
            "objects past it",
            [] {
                std::string s;
                for (int i = 0; i <= maxJsonDepth; ++i) s += R"({"k":)";
                s += "1" + std::string(maxJsonDepth + 1, '}');
                return s;
            }(),
            deep);
        // The reader stops at the 257th bracket, before it reaches the end of the text, and
        // parseJson looks at the depth first, so the reason given is the depth.
        row("deep but unclosed", std::string(100'000, '['), deep);
        row("not JSON", "{\"a\":", u"not valid JSON"_s);
        row("empty", "", u"not valid JSON"_s);
    }
    void parses() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        QFETCH(QByteArray, tree);
        QString got;
        const std::optional<Json> value = parseJson(std::string_view(text.constData(), text.size()), &got);
        QCOMPARE(value.has_value(), why.isEmpty());
        QCOMPARE(got, why);
        if (!value) return;
        QCOMPARE(QByteArray::fromStdString(value->dump()), tree.isEmpty() ? text : tree);
        QVERIFY(*value == Json::parse(text.constData(), text.constData() + text.size()));
    }

    // Answers are read by our own reader: it takes what the library takes, as the library
    // reads it, and refuses what the library refuses.
    void readsAsTheLibrary_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        const auto row = [](const char* name, QByteArray text, bool valid) { QTest::newRow(name) << text << valid; };
        row("every escape", "\"a\\\"b\\\\c\\/d\\be\\ff\\ng\\rh\\ti\"", true);
        // The pair is joined as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An escaped NUL is
        // allowed, though a raw one in a string is refused below.
        row("unicode escapes, a pair among them", R"(["\u0041\u00e9\u20AC\ud83d\ude00", "\u0000"])", true);
        row("UTF-8 of two, three and four bytes, and DEL", "\"\xd0\x8e\xe2\x80\x98\xf0\x9f\x98\x80\x7f\"", true);
        row("a byte order mark and space all round", "\xef\xbb\xbf \r\n\t{ \"a\" : [ 1 , { } ] }\n", true);
        row("integers at their ends", "[18446744073709551615,-9223372036854775808,-0,0]", true);
        row("integers past them", "[18446744073709551616,-9223372036854775809]", true);
        // -1e-400 is too small for a double but rounds to zero and stays valid, unlike 1e400 in
        // the next row, which rounds to infinity.
        row("fractions", "[-0.0,0e0,1E+2,1e-2,0.1000000000000000055511151231257827,4.9e-324,-1e-400]", true);
        row("a fraction too large", "[1e400]", false);
        row("an integer too large for a fraction", "-1" + QByteArray(400, '0'), false);
        row("scalars alone", "[12,\"x\",true,false,null,[],{},[[]],{\"\":{}}]", true);
        row("an overlong form", "\"\xc0\xaf\"", false);
        row("a surrogate in UTF-8", "\"\xed\xa0\x80\"", false);
        row("past U+10FFFF", "\"\xf4\x90\x80\x80\"", false);
        row("a lone continuation byte", "\"\x80\"", false);
        // Three bytes are left, counting the quote, so the length check passes; it is the quote in
        // third place that fails as a continuation byte.
        row("a cut sequence", "\"\xe2\x82\"", false);
        row("a lone high surrogate", R"("\ud800")", false);
        row("a lone low surrogate", R"("\udc00")", false);
        row("a high surrogate before a letter", R"("\ud800\u0041")", false);
        row("a bad hex digit", R"("\u12G4")", false);
        row("a short escape", R"("\u12")", false);
        row("an unknown escape", R"("\x")", false);
        row("a raw control character", "\"a\tb\"", false);
        row("an unclosed string", "\"abc", false);
        row("a leading zero", "01", false);
        row("a negative leading zero", "-01", false);
        row("a bare point", "1.", false);
        row("no integer part", ".5", false);
        row("a bare minus", "-", false);
        row("a plus", "+1", false);
        row("an empty exponent", "1e+", false);
        row("a cut word", "tru", false);
        row("a capital word", "True", false);
        row("NaN", "NaN", false);
        row("a trailing comma in a list", "[1,]", false);
        row("a trailing comma in an object", R"({"a":1,})", false);
        row("a key without a value", R"({"a"})", false);
        row("an unquoted key", "{a:1}", false);
        row("no comma", "[1 2]", false);
        row("no colon", R"({"a" 1})", false);
        row("a broken byte order mark", "\xef\xbb{}", false);
        row("something after the value", "{} x", false);
        row("two values", "1 2", false);
        // The size is given because QByteArray would otherwise end at the NUL and the x would not
        // reach the parser.
        row("anything after a NUL byte", QByteArray("[1] \0x", 6), true);
        row("a NUL byte in a string", QByteArray("\"a\0\"", 4), false);
        row("a comment", "/*c*/1", false);
        row("only space", " \n", false);
    }
    void readsAsTheLibrary() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        // With false as the last argument the library returns a discarded value for bad text
        // instead of throwing, so refusals can be compared too.
        const Json library = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        QCOMPARE(!library.is_discarded(), valid);
        const std::optional<Json> value = parseJson(std::string_view(text.constData(), text.size()));
        QCOMPARE(value.has_value(), valid);
        // Printed back, an integer and a fraction, and -0.0 and 0.0, differ.
        if (value) QCOMPARE(value->dump(), library.dump());
    }
};

BEXLORA_TEST(JsonParseTest)
#include "json_parse_test.moc"
