#include "shared/models/json_parse.h"

#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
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
        const auto row = [](const char* name, const std::string& text, const QString& why, const char* tree = "") {
            QTest::newRow(name) << QByteArray::fromStdString(text) << why << QByteArray(tree);
        };
        const QString deep = u"nested deeper than 256 levels"_s;
        row("an object", R"({"a":[1,{"b":null}]})", {});
        row("members in their order, every kind",
            R"({"z":[],"a":{},"m":[1,-2,2.5,"s",true,false,null],"b":[[{"c":[]}]]})", {});
        // A repeated key keeps its first place and its last value, as the library's own parse.
        row("a repeated key", R"({"a":1,"b":{"x":[1]},"a":{"y":2},"c":3,"b":4})", {}, R"({"a":{"y":2},"b":4,"c":3})");
        row(
            "a repeated key among many members",
            [] {
                std::string s = "{";
                for (int i = 0; i < 40; ++i) s += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
                return s + R"("k3":"last","k39":[]})";
            }(),
            {},
            [] {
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
};

BEXLORA_TEST(JsonParseTest)
#include "json_parse_test.moc"
