#pragma once
// Reading and writing a feature's kept records: strict, so that a part saved wrong throws (and
// the world then keeps that part as seeded) instead of reading back half.
#include "shared/models/json.h"

#include <QtCore/QString>

#include <map>
#include <optional>
#include <string>
#include <type_traits>

namespace devserver {

QString keptText(const Json& j, const char* key);
std::string keptText(const QString& s);
std::optional<qint64> keptOptionalId(const Json& j, const char* key);
Json keptOptionalId(const std::optional<qint64>& v);

// Records by id as a list, and back.
template <typename T, typename Store>
auto keptList(const std::map<qint64, T>& items, Store store) {
    using List = std::invoke_result_t<Store, const T&>;
    List out = List::array();
    for (const auto& [id, item] : items) out.push_back(store(item));
    return out;
}
template <typename T, typename List, typename Read>
std::map<qint64, T> keptMap(const List& list, Read read) {
    std::map<qint64, T> out;
    for (const auto& j : list) {
        T item = read(j);
        out[item.id] = std::move(item);
    }
    return out;
}

}  // namespace devserver
