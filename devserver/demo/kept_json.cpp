/*
 * Reads and writes single texts and optional ids of kept records; reading uses at() and get(), so
 * a missing key or wrong type throws.
 */
#include "devserver/demo/kept_json.h"

#include "shared/models/json_io.h"

namespace devserver {

QString keptText(const Json& j, const char* key) { return QString::fromStdString(j.at(key).get<std::string>()); }

std::string keptText(const QString& s) { return s.toStdString(); }

std::optional<qint64> keptOptionalId(const Json& j, const char* key) {
    const Json& v = j.at(key);
    return v.is_null() ? std::nullopt : std::optional<qint64>(v.get<qint64>());
}

// Json() is null, which the reader above turns back into nullopt.
Json keptOptionalId(const std::optional<qint64>& v) { return v ? Json(*v) : Json(); }

}  // namespace devserver
