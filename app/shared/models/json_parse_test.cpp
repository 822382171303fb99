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
        QTest::addColumn<QString>("why");  // empty: parses
        const auto row = [](const char* name, const std::string& text, const QString& why) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << why;
        };
        const QString deep = u"nested deeper than 256 levels"_s;
        row("an object", R"({"a":[1,{"b":null}]})", {});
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
        QString got;
        const std::optional<Json> value = parseJson(std::string_view(text.constData(), text.size()), &got);
        QCOMPARE(value.has_value(), why.isEmpty());
        QCOMPARE(got, why);
        if (value) QCOMPARE(QByteArray::fromStdString(value->dump()), text);
    }
};

BEXLORA_TEST(JsonParseTest)
#include "json_parse_test.moc"
