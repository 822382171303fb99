#pragma once
// The clients directory's rows and the query of its page.
#include "core/network/paginator.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <optional>

struct ShopClient {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> balance;  // as sent; negative: the client owes

    // Throws ParseError when "id" is not an integer or "shop_id" is there and not one.
    static ShopClient fromJson(const Json& object);
    bool operator==(const ShopClient&) const = default;
};

struct ClientsQuery {
    int page = 1;
    QString search;  // trimmed; empty: no search

    bool operator==(const ClientsQuery&) const = default;
};

// A client as the check and create calls give it back.
struct ClientCheckData {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phone;

    // A client when "data" is an object with an integer "id"; nothing for any other body.
    static std::optional<ClientCheckData> fromResponse(const Json& body);
    bool operator==(const ClientCheckData&) const = default;
};

// The list answer: an object whose "data" is a list of objects (or null, or absent) and whose
// "paginator" holds integers; anything else fails the call as a whole.
Paged<ShopClient> shopClientPageFromJson(const Json& body);
