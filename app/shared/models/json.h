#pragma once
// Service JSON is nlohmann::ordered_json: it keeps the order of object keys and tells 12 from
// 12.0. Headers use this forward declaration; .cpp files include <nlohmann/json.hpp>.
#include <nlohmann/json_fwd.hpp>

using Json = nlohmann::ordered_json;
