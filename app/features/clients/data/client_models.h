#pragma once
// The clients directory's rows and the query of its page.
#include "core/network/paginator.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One currency of a client's balance, as the list sends it when asked for every currency.
struct ShopClientBalance {
    std::optional<qint64> currencyId;
    std::optional<QString> currencyCode;
    std::optional<QString> balance;  // as sent; negative: the client owes

    bool operator==(const ShopClientBalance&) const = default;
};

struct ShopClient {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> balance;  // as sent, in the shop's currency; negative: the client owes
    // Every currency's balance; empty when the answer had no list (then only balance counts).
    QList<ShopClientBalance> balances;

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
