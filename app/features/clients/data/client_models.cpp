/*
 * Turns the answers of the client calls into typed values, with two levels of strictness. The list
 * page is strict about its shape: a wrong type there throws and the page is lost as a whole, while
 * a client's texts and balances are read leniently. The check and create answer never throws over
 * a missing or mistyped client; it gives an empty optional instead.
 */
#include "features/clients/data/client_models.h"

#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

ShopClient ShopClient::fromJson(const Json& object) {
    strictjson::requireObject(object, "client");
    ShopClient c;
    c.id = strictjson::requiredId(object);
    // The value isn't stored; the call is here to throw when "shop_id" is present with a wrong
    // type, such as "3".
    strictjson::integer(object, "shop_id");
    c.name = jsonread::readOptText(object, "name");
    c.phoneNumber = jsonread::readOptText(object, "phone_number");
    c.balance = jsonread::readOptText(object, "balance");
    // Tolerant: a "balances" that is not a list, or elements that are not objects, add nothing.
    if (const Json* list = strictjson::find(object, "balances"); list && list->is_array()) {
        for (const Json& item : *list) {
            if (!item.is_object()) continue;
            c.balances.push_back({jsonread::readOptInt(item, "currency_id"),
                                  jsonread::readOptText(item, "currency_code"),
                                  jsonread::readOptText(item, "balance")});
        }
    }
    return c;
}

Paged<ShopClient> shopClientPageFromJson(const Json& body) {
    strictjson::requireObject(body, "answer");
    Paged<ShopClient> page;
    if (const Json* data = strictjson::find(body, "data")) {
        if (!data->is_array()) throw ParseError("\"data\" must be a list");
        // One bad row throws out of the loop, so a page is never returned with rows silently
        // missing.
        for (const Json& item : *data) page.data.push_back(ShopClient::fromJson(item));
    }
    const Json* paginator = strictjson::find(body, "paginator");
    // An absent paginator is passed on as a null value, which leaves the defaults to
    // Paginator::fromJson.
    page.paginator = Paginator::fromJson(paginator ? *paginator : Json());
    return page;
}

std::optional<ClientCheckData> ClientCheckData::fromResponse(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object()) return std::nullopt;
    const auto id = data->find("id");
    // Both "9" and 9.0 fail this test, as neither is stored as a JSON integer; the answer then
    // counts as holding no client.
    if (id == data->end() || !id->is_number_integer()) return std::nullopt;
    ClientCheckData c;
    c.id = id->get<qint64>();
    c.name = jsonread::readOptText(*data, "name");
    c.phone = jsonread::readOptText(*data, "phone");
    return c;
}
