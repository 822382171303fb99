#pragma once
// The user's shops, the service's currency list and one shop's settings. The shop list and the
// currency list are read strictly (a key of another type makes the answer unreadable); shop
// info reads its flags tolerantly and checks the types of the rest.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

struct Currency {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> code;

    static Currency fromJson(const Json& object);
    bool operator==(const Currency&) const = default;
};

struct UserShop {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> image;
    std::optional<Currency> currency;
    std::optional<QString> userType;  // the user's role here, as sent

    static UserShop fromJson(const Json& object);
    bool operator==(const UserShop&) const = default;
};

struct UserShops {
    QList<UserShop> data;

    static UserShops fromJson(const Json& body);
    bool operator==(const UserShops&) const = default;
};

// The currency list: {"data": [...]} or a bare list.
QList<Currency> currenciesFromJson(const Json& body);

struct ShopInfo {
    qint64 id = 0;
    std::optional<QString> userType;  // from the top level of the answer
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<qint64> currencyId;
    std::optional<qint64> defaultSupplierCurrencyId;
    std::optional<QList<qint64>> enabledCurrencyIds;
    std::optional<QString> suggestedCurrencyCode;
    std::optional<qint64> debtImageLimit;
    int a4ReceiptCopies = 2;
    std::optional<qint64> defaultUnitId;
    bool showMultiBalanceInList = false;
    bool sellerCanSetSellingPrice = true;
    bool sellerCanEditProductPrice = true;
    bool sellerCanEditKirimPrice = true;
    bool allowNegativeStock = true;
    bool wholesalePricingEnabled = true;
    bool creditPriceEnabled = false;
    // The whole "data" object as received (an empty object when it was not one).
    std::shared_ptr<const Json> data;

    bool isOwner() const;
    const Json& raw() const;

    // The whole answer of the shop request; throws on a value of another type.
    static ShopInfo fromJson(const Json& body);
    bool operator==(const ShopInfo& other) const;
};

// "OWNER" in any letter case.
bool isOwnerRole(const std::optional<QString>& role);
