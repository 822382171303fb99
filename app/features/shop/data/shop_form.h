#pragma once
// What the shop form sends to create a shop, and how the answer names the shop it made.
#include "core/shop/shop_models.h"
#include "shared/models/json.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

struct ShopDraft {
    QString name;     // trimmed, not empty
    QString address;  // trimmed; empty: not told
    std::optional<qint64> currencyId;
    bool operator==(const ShopDraft&) const = default;

    // {"name", "address", "currency_id"}: address and currency only when given.
    Json toJson() const;
};
Q_DECLARE_METATYPE(ShopDraft)

// The created shop from the answer's "data" object (or the answer itself when it holds the id);
// none when the answer names no shop id. The other fields are read tolerantly: the shop exists
// whatever else the answer got wrong.
std::optional<UserShop> createdShopFromJson(const Json& body);
