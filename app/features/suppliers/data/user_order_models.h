#pragma once
// Orders between shops (and from guests of a shop's public catalog), as the service sends them,
// and the shop's settings of how its catalog takes orders. Readers are tolerant: a field of
// another type reads as absent, an unreadable date as none, and a list that is not a list as
// empty.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct UserOrderShopRef {
    std::optional<qint64> id;
    QString name;

    bool operator==(const UserOrderShopRef&) const = default;
};

struct UserOrderUserRef {
    std::optional<qint64> id;
    QString name;
    std::optional<QString> phone;

    bool operator==(const UserOrderUserRef&) const = default;
};

struct UserOrderTotal {
    QString currencyCode;
    double total = 0;

    bool operator==(const UserOrderTotal&) const = default;
};

struct UserOrderItem {
    std::optional<QString> name;
    double quantity = 0;
    std::optional<QString> unitName;
    std::optional<double> price;
    std::optional<double> lineTotal;
    std::optional<QString> currencyCode;
    bool isWholesale = false;  // the boolean true only

    static UserOrderItem fromJson(const Json& o);
    bool operator==(const UserOrderItem&) const = default;
};

struct UserOrder {
    std::optional<qint64> id;
    QString status;
    std::optional<QString> note;
    std::optional<QString> deliveryAt;
    std::optional<QString> buyerPhone;
    std::optional<double> total;
    std::optional<QString> currencyCode;
    QList<UserOrderTotal> totals;
    QString source = QStringLiteral("shop");
    std::optional<QString> guestName;
    std::optional<UserOrderShopRef> buyerShop;
    std::optional<UserOrderShopRef> sellerShop;
    std::optional<QDateTime> createdAt;
    QList<UserOrderItem> items;
    std::optional<QDateTime> receivedAt;
    std::optional<UserOrderUserRef> createdBy;
    std::optional<qint64> clientId;
    std::optional<qint64> debtId;

    // The order object itself; anything but an object gives an order without id or status.
    static UserOrder fromJson(const Json& o);

    // The "totals" list, else the one total in "currency_code".
    QList<UserOrderTotal> currencyTotals() const;
    // Fulfilled and not yet received into the warehouse.
    bool canReceive() const { return status == u"fulfilled" && !receivedAt; }
    // Each currency's total through formatMoney, joined by " · ": the "totals" list, else the
    // one total in "currency_code".
    QString totalText() const;
    bool isGuest() const { return source == u"guest"; }
    // Who placed it, for a shop's order only, when it names someone else than the buyer shop.
    std::optional<QString> orderedByName() const;

    bool operator==(const UserOrder&) const = default;
};

// How the shop's public catalog treats goods that are out of stock.
struct CatalogOrderSettings {
    bool requireStock = true;
    QString outOfStockDisplay = QStringLiteral("hide");  // or "unavailable"

    // The answer body: reads its "data".
    static CatalogOrderSettings fromJson(const Json& body);
    CatalogOrderSettings copyWith(std::optional<QString> newOutOfStockDisplay,
                                  std::optional<bool> newRequireStock) const;
    bool operator==(const CatalogOrderSettings&) const = default;
};
