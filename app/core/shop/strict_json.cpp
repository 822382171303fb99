#include "core/shop/strict_json.h"

#include "shared/models/json_io.h"

#include <cmath>
#include <limits>
#include <string>

namespace strictjson {
namespace {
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
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) fail(key, "an integer in range");
        return qint64(u);
    }
    if (v->is_number_integer()) return v->get<qint64>();
    fail(key, "an integer");
}

std::optional<qint64> truncated(const Json& o, const char* key) {
    const Json* v = find(o, key);
    if (!v) return std::nullopt;
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18) fail(key, "a number in range");
        return qint64(d);
    }
    if (!v->is_number()) fail(key, "a number");
    return integer(o, key);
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
    if (!id) fail(key, "present");
    return *id;
}

}  // namespace strictjson
