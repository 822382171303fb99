/*
 * Reads single typed members out of a JSON object. The member readers go through find, which makes
 * absent and null the same; a value of the wrong kind ends in fail, whose exception names the key
 * and abandons the whole answer.
 */
#include "core/shop/strict_json.h"

#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <string>

namespace strictjson {
namespace {
// noreturn lets integer and truncated end on this call without a return statement.
[[noreturn]] void fail(const char* key, const char* expected) {
    throw ParseError(std::string("\"") + key + "\" must be " + expected);
}
}  // namespace

const Json* find(const Json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<QString> text(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "a text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> integer(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) fail(key, "an integer");
    // Unsigned values count as integers too, so 9223372036854775808 passes the type check yet fits
    // no qint64; an empty conversion leads to the range error.
    if (const std::optional<qint64> n = jsonread::toInt(*v)) return n;
    fail(key, "an integer in range");
}

std::optional<qint64> truncated(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(key, "a number");
    if (const std::optional<qint64> n = jsonread::numberToInt(*v)) return n;
    fail(key, "a number in range");
}

void number(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (v && !v->is_number()) fail(key, "a number");
}

const Json* object(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (v && !v->is_object()) fail(key, "an object");
    return v;
}

const Json& requireObject(const Json& v, const char* what) {
    if (!v.is_object()) fail(what, "an object");
    return v;
}

qint64 requiredId(const Json& o, const char* key) {
    const std::optional<qint64> id = integer(o, key);
    // Absent and null both arrive here as nothing; a wrong type has already thrown inside integer.
    if (!id) fail(key, "present");
    return *id;
}

}  // namespace strictjson
