#pragma once
// How a feature writes its records into the part the world keeps (DemoWorld::keepPart) and
// reads them back, strictly: a part saved wrong throws, and the world then keeps it as seeded. A record type lists its fields once:
//
//     struct DemoThing { qint64 id = 0; QString name; QList<DemoPart> parts; };
//     DEMO_KEPT_FIELDS(DemoThing, id, name, parts)
//
// and is then written with `Json(thing)` and read with `j.get<DemoThing>()`. The key of a field
// is its member's name. Texts are UTF-8, bytes base64 and moments ISO text in UTC; lists (QList,
// QSet, std::vector) are arrays, a std::map is an array of [key, value] pairs and an empty
// std::optional is null. QHash and QMap are not read: keep such a field in a std::map. Reading
// is strict: a missing or mistyped field throws, and the world then keeps the part as seeded.
// The macro defines functions of the file: use it in a .cpp file after its includes (json_io.h
// among them), in the namespace of the type (the file's unnamed one for its own types).
#include "devserver/demo/world.h"
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

template <>
struct nlohmann::adl_serializer<QString> {
    template <class J>
    static void to_json(J& j, const QString& s) {
        j = s.toStdString();
    }
    template <class J>
    static void from_json(const J& j, QString& s) {
        s = QString::fromStdString(j.template get<std::string>());
    }
};

// Bytes (an uploaded picture) as base64 text.
template <>
struct nlohmann::adl_serializer<QByteArray> {
    template <class J>
    static void to_json(J& j, const QByteArray& b) {
        j = b.toBase64().toStdString();
    }
    template <class J>
    static void from_json(const J& j, QByteArray& b) {
        b = QByteArray::fromBase64(QByteArray::fromStdString(j.template get<std::string>()));
    }
};

// A moment as ISO text in UTC, to the millisecond; a text that is no moment does not read.
template <>
struct nlohmann::adl_serializer<QDateTime> {
    template <class J>
    static void to_json(J& j, const QDateTime& at) {
        j = at.toUTC().toString(Qt::ISODateWithMs).toStdString();
    }
    template <class J>
    static void from_json(const J& j, QDateTime& at) {
        at = QDateTime::fromString(QString::fromStdString(j.template get<std::string>()), Qt::ISODateWithMs);
        if (!at.isValid()) throw std::invalid_argument("not a moment: " + j.template get<std::string>());
    }
};

// An absent value is null.
template <class T>
struct nlohmann::adl_serializer<std::optional<T>> {
    template <class J>
    static void to_json(J& j, const std::optional<T>& v) {
        if (v)
            j = *v;
        else
            j = nullptr;
    }
    template <class J>
    static void from_json(const J& j, std::optional<T>& v) {
        if (j.is_null())
            v.reset();
        else
            v = j.template get<T>();
    }
};

// The names nlohmann's field macros expect.
#define DEMO_KEPT_FIELDS(Type, ...)                                                              \
    [[maybe_unused]] static void to_json(Json& nlohmann_json_j, const Type& nlohmann_json_t) {   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                 \
    }                                                                                            \
    [[maybe_unused]] static void from_json(const Json& nlohmann_json_j, Type& nlohmann_json_t) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__))               \
    }

namespace devserver {

// A kept text or id read strictly (a missing or mistyped field throws), and written.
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

// What a std::map holds for a key, or the fallback (QHash::value for the maps kept).
template <class Map>
typename Map::mapped_type demoValueOf(const Map& map, const typename Map::key_type& key,
                                      typename Map::mapped_type fallback = {}) {
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

// Keeps a feature's whole book with the world under `name`: written as it stands, read back
// whole (a book read in full replaces the old one, so a bad part changes nothing).
template <class Book>
void demoKeepBook(DemoWorld& world, const QString& name, std::shared_ptr<Book> book) {
    world.keepPart(
        name, [book] { return Json(*book); }, [book](const auto& j) { *book = j.template get<Book>(); });
}

}  // namespace devserver
