#pragma once
// What the fuzz targets of the readers share: a broken promise stops the run (libFuzzer keeps
// the input), a reading may fail only with ParseError, and every value of an answer is fed in.
#include "core/network/parse_error.h"
#include "shared/models/json.h"
#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

#include <QtCore/QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace fuzzkit {

inline void expect(bool ok) {
    if (!ok) std::abort();
}

// A reading that may fail as a whole; any other exception escapes and is a finding.
template <class F>
void tolerated(F read) {
    try {
        read();
    } catch (const ParseError&) {}
}

inline bool finiteNumber(double v) { return std::isfinite(v); }
inline bool finiteNumber(const std::optional<double>& v) { return !v || std::isfinite(*v); }

// Calls read on the answer and on every value inside it, down to depth levels.
template <class F>
void eachValue(const Json& v, F& read, int depth = 8) {
    read(v);
    if (depth == 0 || !(v.is_object() || v.is_array())) return;
    for (const Json& e : v) eachValue(e, read, depth - 1);
}

// The usual entry: the input parsed as an answer is, then every value of it read.
template <class F>
int run(const std::uint8_t* data, std::size_t size, F read) {
    const std::optional<Json> parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    eachValue(*parsed, read);
    return 0;
}

}  // namespace fuzzkit
