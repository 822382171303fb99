#pragma once
// The units a shop measures its goods in: the service's system units and the shop's own.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct ShopUnit {
    qint64 id = 0;
    QString name;
    std::optional<QString> shortName;
    bool isSystem = false;

    // Nothing for a value that is not an object, has no id or no name; throws (an unreadable
    // answer) for an id that is not a number.
    static std::optional<ShopUnit> fromJson(const Json& value);

    // The short name when it is not blank, else the name.
    QString label() const;
    // "name (short)" when the short name says something the name does not.
    QString fullLabel() const;
    // Whether text names this unit (its name or short name, ignoring case and outer spaces).
    bool matchesName(const QString& text) const;

    // Two units are the same unit when their ids are.
    bool operator==(const ShopUnit& o) const { return id == o.id; }
};

// The list answer: "data" of an object, or the answer itself; null is empty. System units
// first by id, then the shop's own by lower-cased name.
QList<ShopUnit> shopUnitsFromJson(const Json& body);
void sortShopUnits(QList<ShopUnit>& units);
// The unit under "data" of a create or update answer; throws when there is none.
ShopUnit shopUnitFromAnswer(const Json& body);
