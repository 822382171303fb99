/*
 * Expands the list of rights once per operation to set, read and write the fields, so the three
 * cover the same rights.
 */
#include "core/permissions/seller_permissions.h"

#include "shared/models/json_io.h"

#include <optional>

namespace {
// An empty result means the key gives no usable answer, as for null or text such as "1"; it is not
// the same as false.
std::optional<bool> answer(const Json& map, const char* key) {
    if (!key || !map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    return std::nullopt;
}

bool read(const Json& map, const char* key, const char* fallback) {
    // Tests whether an answer exists, not its value: an explicit false on the fine key wins over a
    // true fallback.
    if (const auto own = answer(map, key)) return *own;
    return answer(map, fallback).value_or(false);
}
}  // namespace

SellerPermissions SellerPermissions::all(bool value) {
    SellerPermissions p;
#define BEXLORA_PERMISSION_SET(field, key, fallback) p.field = value;
    BEXLORA_SELLER_PERMISSIONS(BEXLORA_PERMISSION_SET)
#undef BEXLORA_PERMISSION_SET
    return p;
}

SellerPermissions SellerPermissions::fromJson(const Json& map) {
    SellerPermissions p;
#define BEXLORA_PERMISSION_READ(field, key, fallback) p.field = read(map, key, fallback);
    BEXLORA_SELLER_PERMISSIONS(BEXLORA_PERMISSION_READ)
#undef BEXLORA_PERMISSION_READ
    return p;
}

Json SellerPermissions::toJson() const {
    Json out = Json::object();
#define BEXLORA_PERMISSION_WRITE(field, key, fallback) out[key] = field;
    BEXLORA_SELLER_PERMISSIONS(BEXLORA_PERMISSION_WRITE)
#undef BEXLORA_PERMISSION_WRITE
    return out;
}
