/*
 * Reads the four page counters of a JSON object through one checked lookup per field. Page numbers
 * fall back to 1 and counts to 0, so an empty object gives a default Paginator, which has no more
 * pages.
 */
#include "core/network/paginator.h"

#include "core/network/parse_error.h"

#include "shared/models/json_io.h"

#include <limits>
#include <string>

namespace {
int intField(const Json& page, const char* key, int fallback) {
    const auto it = page.find(key);
    if (it == page.end() || it->is_null()) return fallback;
    // Unsigned is tested first because is_number_integer() is true for unsigned values too;
    // 3000000000 fits no int, so it leaves this branch and reaches the throw.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
    } else if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    }
    throw ParseError(std::string("paginator: \"") + key + "\" is not an integer: " + it->dump());
}
}  // namespace

Paginator Paginator::fromJson(const Json& page) {
    if (page.is_null()) return {};
    if (!page.is_object()) throw ParseError("paginator: not an object: " + std::string(page.type_name()));
    return Paginator{intField(page, "current_page", 1), intField(page, "last_page", 1), intField(page, "per_page", 0),
                     intField(page, "total", 0)};
}
