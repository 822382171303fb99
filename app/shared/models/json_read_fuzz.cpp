// Feeds service JSON of any shape to every tolerant reader, parsed as answers are (and checked
// against the library's own parse). Beyond "no crash, no undefined
// behaviour" it checks what the readers promise: an integer read from a number is that number
// truncated toward zero, a whole number keeps its value, and an integer that has to fit a
// smaller type does fit it.
#include "shared/models/json_parse.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void expect(bool ok) {
    if (!ok) std::abort();
}

void readOne(const Json& v) {
    const std::optional<qint64> asInt = jsonread::toInt(v);
    const std::optional<qint64> asNumber = jsonread::numberToInt(v);
    const std::optional<qint64> asWhole = jsonread::toWholeInt(v);
    if (v.is_number_float()) {
        const double x = v.get<double>();
        const double cut = std::trunc(x);
        const bool inRange = std::isfinite(x) && cut >= -9223372036854775808.0 && cut < 9223372036854775808.0;
        expect(asNumber.has_value() == inRange);
        if (asNumber) expect(double(*asNumber) == cut);
        expect(asWhole.has_value() == (inRange && cut == x));
    } else if (v.is_number()) {
        expect(asNumber == asWhole);
    } else {
        expect(!asNumber && !asWhole);
    }
    if (v.is_number()) expect(asInt == asNumber);
    // A text read as an integer literal reads the same through the lenient reader.
    const std::optional<qint64> asLiteral = jsonread::toIntLiteralText(v);
    if (v.is_number()) expect(asLiteral == asNumber);
    if (asLiteral && v.is_string()) expect(asInt == asLiteral);
    if (!v.is_number() && !v.is_string()) expect(!asLiteral);
    if (const std::optional<int> narrow = jsonread::fitting<int>(asInt)) expect(qint64(*narrow) == *asInt);

    (void)jsonread::toDouble(v);
    (void)jsonread::toBool(v);
    (void)jsonread::toFlag(v);
    const std::optional<QString> text = jsonread::toText(v);
    expect(text.has_value() == (v.is_string() || v.is_number() || v.is_boolean()));
    expect(jsonread::numberText(v).isEmpty() != v.is_number());
}

// Every value of the tree through the one-value readers, and every object through the field
// readers with its own keys and alternatives of them.
void walk(const Json& v, int depth) {
    readOne(v);
    if (depth > 32) return;
    if (v.is_object()) {
        std::string_view previous = "missing";
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string_view key = it.key();
            // Keys live for one call, so the alternatives are written out in each.
            (void)jsonread::readInt(v, {previous, key}, 7);
            (void)jsonread::readOptInt(v, key);
            (void)jsonread::readDouble(v, {previous, key});
            (void)jsonread::readBool(v, key, true);
            (void)jsonread::readFlag(v, {previous, key});
            (void)jsonread::readText(v, key);
            expect(jsonread::readList(v, key).is_array());
            expect(jsonread::readObject(v, {previous, key}).is_object());
            walk(it.value(), depth + 1);
            previous = key;
        }
    } else if (v.is_array()) {
        for (const Json& e : v) walk(e, depth + 1);
    }
}

// The same value, of the same kinds (an integer is not a fraction, a signed integer not an
// unsigned one), members in the same order.
bool same(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto x = a.items().begin(), y = b.items().begin(); x != a.items().end(); ++x, ++y)
            if (x.key() != y.key() || !same(x.value(), y.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i])) return false;
        return true;
    }
    // Fractions bit for bit: -0.0 is not 0.0.
    if (a.is_number_float())
        return std::memcmp(&a.get_ref<const double&>(), &b.get_ref<const double&>(), sizeof(double)) == 0;
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parsed as every answer is: a value nested too deep is refused, not built.
    QString why;
    const std::optional<Json> parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data), size), &why);
    // What the library's own parse makes of it: the same value, or a refusal; only a value
    // nested too deep is ours alone to refuse.
    const Json library = Json::parse(data, data + size, nullptr, false);
    if (parsed)
        expect(same(*parsed, library));
    else if (!why.startsWith(u"nested"))
        expect(library.is_discarded());
    if (!parsed) {
        // Not JSON: the bytes as the text of a field, as a service may send any text.
        walk(Json(std::string(reinterpret_cast<const char*>(data), size)), 0);
        return 0;
    }
    walk(*parsed, 0);
    return 0;
}
