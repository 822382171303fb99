#pragma once
// Reading and writing a feature's kept records: strict, so that a part saved wrong throws (and
// the world then keeps that part as seeded) instead of reading back half.
#include <QtCore/QString>

#include <optional>
#include <string>

#include "shared/models/json_io.h"

namespace devserver {

inline QString keptText(const Json& j, const char* key) { return QString::fromStdString(j.at(key).get<std::string>()); }
inline std::string keptText(const QString& s) { return s.toStdString(); }
inline std::optional<qint64> keptOptionalId(const Json& j, const char* key) {
    const Json& v = j.at(key);
    return v.is_null() ? std::nullopt : std::optional<qint64>(v.get<qint64>());
}
inline Json keptOptionalId(const std::optional<qint64>& v) { return v ? Json(*v) : Json(); }
inline std::optional<double> keptOptionalNumber(const Json& j, const char* key) {
    const Json& v = j.at(key);
    return v.is_null() ? std::nullopt : std::optional<double>(v.get<double>());
}
inline Json keptOptionalNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(); }

}  // namespace devserver
