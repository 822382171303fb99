#pragma once
// The shopping lists' values: a shop's restock lists and their items, its units, a share of a
// list, a supplier's price quote, the recipients a list can go to, and the lists other shops
// shared to this one. Read from the service's JSON only; a text field of another JSON type makes
// the whole record fail (ParseError), everything else falls back to its default.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace shoppinglist {

struct ShoppingListItem {
    qint64 id = 0;
    QString uuid;
    QString name;
    double quantity = 1;
    std::optional<QString> unit;  // what the item shows: the unit's short name, else its name
    std::optional<qint64> unitId;
    bool isPurchased = false;
    std::optional<QString> notes;
    qint64 order = 0;

    static ShoppingListItem fromJson(const Json& j);
    // The same item with another tick.
    ShoppingListItem withPurchased(bool purchased) const;
    bool operator==(const ShoppingListItem&) const = default;
};

struct ShoppingList {
    qint64 id = 0;
    QString uuid;
    QString name;
    std::optional<QString> description;
    std::optional<QString> notes;
    std::optional<QString> status;  // "draft", "active", "completed"
    QString color;                  // six hex digits, no "#"
    QDateTime createdAt;
    QList<ShoppingListItem> items;
    qint64 itemsCount = 0;
    qint64 completedItemsCount = 0;
    bool isOwner = true;

    // readAt stands in for a missing or unreadable "created_at".
    static ShoppingList fromJson(const Json& j, const QDateTime& readAt);
    bool operator==(const ShoppingList&) const = default;
};

struct Unit {
    qint64 id = 0;
    QString name;
    std::optional<QString> shortName;
    bool isDefault = false;
    bool isSystem = true;

    static Unit fromJson(const Json& j);
    bool operator==(const Unit&) const = default;
};

struct Share {
    qint64 id = 0;
    QString uuid;
    qint64 shoppingListId = 0;
    QString status;
    QString url;
    std::optional<QString> smsText;

    static Share fromJson(const Json& j);
    // Compared by id, uuid, list and status.
    bool operator==(const Share& o) const {
        return id == o.id && uuid == o.uuid && shoppingListId == o.shoppingListId && status == o.status;
    }
};

enum class ShareType { link, bexlora };
// "link" or "bexlora", as the service names them.
QString shareTypeWire(ShareType type);

struct QuoteItem {
    qint64 id = 0;
    qint64 shareItemId = 0;
    QString itemName;
    double originalQuantity = 0;
    double price = 0;
    double total = 0;

    static QuoteItem fromJson(const Json& j);
    bool operator==(const QuoteItem&) const = default;
};

struct Quote {
    qint64 id = 0;
    qint64 shareId = 0;
    QString supplierName;
    std::optional<QString> supplierPhone;
    double totalAmount = 0;
    std::optional<QString> currencyCode;
    QString status;  // "pending", "accepted", "rejected"
    std::optional<QString> note;
    QList<QuoteItem> items;
    std::optional<QDateTime> createdAt;

    static Quote fromJson(const Json& j);
    bool isPending() const { return status == QStringLiteral("pending"); }
    // Compared by id, share, supplier, total and status.
    bool operator==(const Quote& o) const {
        return id == o.id && shareId == o.shareId && supplierName == o.supplierName && totalAmount == o.totalAmount &&
               status == o.status;
    }
};

struct Supplier {
    qint64 id = 0;      // this shop's supplier record
    qint64 shopId = 0;  // the supplier's own shop
    QString name;
    std::optional<QString> phoneNumber;

    static Supplier fromJson(const Json& j);
    bool operator==(const Supplier&) const = default;
};

struct LookupShop {
    qint64 id = 0;
    QString name;
    std::optional<QString> phoneNumber;
    std::optional<QString> address;
    std::optional<qint64> supplierId;  // this shop's supplier record of the found shop

    static LookupShop fromJson(const Json& j);
    // The address is not compared.
    bool operator==(const LookupShop& o) const {
        return id == o.id && name == o.name && phoneNumber == o.phoneNumber && supplierId == o.supplierId;
    }
};

struct SupplierPendingShareItem {
    qint64 id = 0;  // the shared item, the key a price is sent for
    QString itemName;
    double quantity = 0;
    std::optional<QString> unitName;

    static SupplierPendingShareItem fromJson(const Json& j);
    bool operator==(const SupplierPendingShareItem&) const = default;
};

struct SupplierPendingShare {
    qint64 id = 0;
    QString uuid;
    qint64 shoppingListId = 0;
    QString name;
    QString shopName;
    qint64 itemsCount = 0;
    QString createdBy;
    QString status;
    QDateTime createdAt;
    std::optional<qint64> quoteId;  // this shop's quote, once sent
    std::optional<QString> quoteStatus;
    std::optional<QDateTime> quoteUpdatedAt;
    QList<SupplierPendingShareItem> items;

    static SupplierPendingShare fromJson(const Json& j, const QDateTime& readAt);
    // Names, counts and dates of the share itself are not compared.
    bool operator==(const SupplierPendingShare& o) const {
        return id == o.id && uuid == o.uuid && shoppingListId == o.shoppingListId && status == o.status &&
               quoteId == o.quoteId && quoteStatus == o.quoteStatus && quoteUpdatedAt == o.quoteUpdatedAt &&
               items == o.items;
    }
};

}  // namespace shoppinglist
