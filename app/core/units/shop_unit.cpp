/*
 * Turns the service's JSON into units of measure and gives their display texts, name matching and
 * order. A unit lacking an id or a name is passed over, while JSON of the wrong shape throws
 * ParseError. Lists come out sorted; a single answer must hold a usable unit.
 */
#include "core/units/shop_unit.h"

#include "core/network/parse_error.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <algorithm>

namespace {
// Null gives no text. A value that toText cannot convert is shown as its JSON source instead of
// being dropped.
std::optional<QString> textForm(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (const auto t = jsonread::toText(v)) return t;
    return QString::fromStdString(v.dump());
}
}  // namespace

std::optional<ShopUnit> ShopUnit::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = value.find("id");
    if (id == value.end() || id->is_null()) return std::nullopt;
    // Unlike a missing id, one of the wrong type throws, which also fails the whole list being
    // read.
    if (!id->is_number()) throw ParseError("unit \"id\" must be a number");
    const auto name = value.find("name");
    if (name == value.end()) return std::nullopt;
    const std::optional<QString> nameText = textForm(*name);
    if (!nameText || nameText->isEmpty()) return std::nullopt;
    ShopUnit u;
    u.id = jsonread::toInt(*id).value_or(0);
    u.name = *nameText;
    if (const auto s = value.find("short_name"); s != value.end()) u.shortName = textForm(*s);
    const auto system = value.find("is_system");
    // Only a JSON true counts; a missing flag or one of another type means false.
    u.isSystem = system != value.end() && system->is_boolean() && system->get<bool>();
    return u;
}

QString ShopUnit::label() const {
    const QString s = shortName.value_or(QString()).trimmed();
    return s.isEmpty() ? name : s;
}

QString ShopUnit::fullLabel() const {
    const QString s = shortName.value_or(QString()).trimmed();
    // A short name that merely repeats the name, ignoring case, is left out: "Kilogram" with "kg"
    // gives "Kilogram (kg)", but "Box" with "box" gives "Box".
    if (s.isEmpty() || s.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return name;
    return name + QStringLiteral(" (") + s + u')';
}

bool ShopUnit::matchesName(const QString& text) const {
    const QString t = text.trimmed().toLower();
    // Without this, blank text would match every unit that has no short name, since that is
    // compared as an empty string.
    if (t.isEmpty()) return false;
    return t == name.trimmed().toLower() || t == shortName.value_or(QString()).trimmed().toLower();
}

// System units come first, by id; the others follow by lowercased name, and equal names keep their
// incoming order.
void sortShopUnits(QList<ShopUnit>& units) {
    std::stable_sort(units.begin(), units.end(), [](const ShopUnit& a, const ShopUnit& b) {
        if (a.isSystem != b.isSystem) return a.isSystem;
        if (a.isSystem) return a.id < b.id;
        // Code unit by code unit, as the lists of the service are sorted.
        return QStringView(a.name.toLower()).compare(b.name.toLower(), Qt::CaseSensitive) < 0;
    });
}

QList<ShopUnit> shopUnitsFromJson(const Json& body) {
    const Json* list = &body;
    if (body.is_object()) {
        const auto it = body.find("data");
        // An object without "data", like a null list below, means no units rather than an error.
        if (it == body.end()) return {};
        list = &*it;
    }
    if (list->is_null()) return {};
    if (!list->is_array()) throw ParseError("the unit list must be a list");
    QList<ShopUnit> units;
    for (const Json& item : *list)
        if (const std::optional<ShopUnit> u = ShopUnit::fromJson(item)) units.push_back(*u);
    sortShopUnits(units);
    return units;
}

// Stricter than the list: a missing "data", or a unit that would be skipped there, throws here
// because the caller needs exactly one unit.
ShopUnit shopUnitFromAnswer(const Json& body) {
    const Json* data = body.is_object() && body.contains("data") ? &body["data"] : nullptr;
    const std::optional<ShopUnit> u = data ? ShopUnit::fromJson(*data) : std::nullopt;
    if (!u) throw ParseError("unit");
    return *u;
}
