/*
 * Translates both ways between the shop form and the service's JSON: the draft becomes a request
 * body, and the answer becomes a UserShop if it holds a usable id.
 */
#include "features/shop/data/shop_form.h"

#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

Json ShopDraft::toJson() const {
    Json body = Json::object();
    body["name"] = name.toStdString();
    if (!address.isEmpty()) body["address"] = address.toStdString();
    if (currencyId) body["currency_id"] = *currencyId;
    return body;
}

std::optional<UserShop> createdShopFromJson(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const Json& data = jsonread::readObject(body, "data");
    // {"data": {"id": 5}} is read from the inner object, {"id": 5} from the answer itself.
    const Json& shop = data.contains("id") ? data : body;
    const std::optional<qint64> id = jsonread::readOptInt(shop, "id");
    // An id of zero or below counts as no shop.
    if (!id || *id <= 0) return std::nullopt;
    UserShop s;
    s.id = *id;
    s.name = jsonread::readOptText(shop, {"name"});
    s.address = jsonread::readOptText(shop, {"address"});
    s.image = jsonread::readOptText(shop, {"image"});
    const Json& currency = jsonread::readObject(shop, "currency");
    // Without a currency id the whole currency stays unset, even if a name or code came.
    if (const std::optional<qint64> currencyId = jsonread::readOptInt(currency, "id"))
        s.currency =
            Currency{*currencyId, jsonread::readOptText(currency, {"name"}), jsonread::readOptText(currency, {"code"})};
    if (const Json* role = jsonread::field(shop, "user_type"); role && role->is_string())
        s.userType = QString::fromStdString(role->get<std::string>());
    return s;
}
