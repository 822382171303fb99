/*
 * Turns the service's JSON into orders and catalog settings, and derives the few values shown from
 * an order. Field lookups go through userOrderAt, which answers with a shared null for whatever is
 * missing, so the readers can chain lookups without checking each level. The derived texts work on
 * the filled struct alone and never go back to the JSON.
 */
#include "features/suppliers/data/user_order_models.h"

#include "core/network/parse_date.h"
#include "shared/format/money_format.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// A static, so that references to it stay valid after the call returns.
const Json& userOrderNull() {
    static const Json null;
    return null;
}

// The result refers into o or to the shared null and is never a copy, so o must outlive it.
// Checking for an object first lets a lookup on null or a list end in null too.
const Json& userOrderAt(const Json& o, const char* key) {
    if (!o.is_object()) return userOrderNull();
    const auto it = o.find(key);
    return it == o.end() ? userOrderNull() : *it;
}

std::optional<QString> userOrderText(const Json& o, const char* key) { return jsonread::toText(userOrderAt(o, key)); }

// An object without id or name still gives a shop, with no id and an empty name; anything but an
// object gives none.
std::optional<UserOrderShopRef> userOrderShop(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    return UserOrderShopRef{jsonread::toIntLiteralText(userOrderAt(v, "id")),
                            userOrderText(v, "name").value_or(QString())};
}

}  // namespace

UserOrderItem UserOrderItem::fromJson(const Json& o) {
    UserOrderItem item;
    item.name = jsonread::readOptText(o, {"name", "product_name"});
    item.quantity = format::parseAmount(userOrderAt(o, "quantity"));
    item.unitName = userOrderText(o, "unit_name");
    item.price = jsonread::readOptDouble(o, "price");
    item.lineTotal = jsonread::readOptDouble(o, {"line_total", "total"});
    item.currencyCode = userOrderText(o, "currency_code");
    // The type is checked before get<bool>, which throws on other types. A 1 or the text "true"
    // therefore reads as false.
    const Json& wholesale = userOrderAt(o, "is_wholesale");
    item.isWholesale = wholesale.is_boolean() && wholesale.get<bool>();
    return item;
}

UserOrder UserOrder::fromJson(const Json& o) {
    UserOrder order;
    order.id = jsonread::toIntLiteralText(userOrderAt(o, "id"));
    order.status = userOrderText(o, "status").value_or(QString());
    order.note = userOrderText(o, "note");
    order.deliveryAt = userOrderText(o, "delivery_at");
    order.buyerPhone = userOrderText(o, "buyer_phone");
    order.total = jsonread::toDouble(userOrderAt(o, "total"));
    order.currencyCode = userOrderText(o, "currency_code");
    for (const Json* t : jsonread::objectElements(userOrderAt(o, "totals")))
        order.totals.push_back(
            {userOrderText(*t, "currency_code").value_or(QString()), format::parseAmount(userOrderAt(*t, "total"))});
    // A missing or empty source keeps the default "shop", so such an order doesn't count as a
    // guest's.
    if (const std::optional<QString> source = userOrderText(o, "source"); source && !source->isEmpty())
        order.source = *source;
    order.guestName = userOrderText(o, "guest_name");
    order.buyerShop = userOrderShop(userOrderAt(o, "buyer_shop"));
    order.sellerShop = userOrderShop(userOrderAt(o, "seller_shop"));
    order.createdAt = parseDate(userOrderAt(o, "created_at"));
    for (const Json* item : jsonread::objectElements(userOrderAt(o, "items")))
        order.items.push_back(UserOrderItem::fromJson(*item));
    order.receivedAt = parseDate(userOrderAt(o, "received_at"));
    if (const Json& by = userOrderAt(o, "created_by"); by.is_object())
        order.createdBy = UserOrderUserRef{jsonread::toIntLiteralText(userOrderAt(by, "id")),
                                           userOrderText(by, "name").value_or(QString()), userOrderText(by, "phone")};
    order.clientId = jsonread::toIntLiteralText(userOrderAt(o, "client_id"));
    order.debtId = jsonread::toIntLiteralText(userOrderAt(o, "debt_id"));
    return order;
}

// Never empty: without a list it gives one entry, even if the total is missing, as 0 with an empty
// code. totalText relies on this for at least one part.
QList<UserOrderTotal> UserOrder::currencyTotals() const {
    if (!totals.isEmpty()) return totals;
    return {{currencyCode.value_or(QString()), total.value_or(0)}};
}

QString UserOrder::totalText() const {
    QStringList parts;
    for (const UserOrderTotal& t : currencyTotals()) parts << format::formatMoney(t.total, t.currencyCode);
    return parts.join(u" · "_s);
}

// Both names are trimmed before comparing, so " Ali " at the shop "Ali" gives nothing.
std::optional<QString> UserOrder::orderedByName() const {
    if (isGuest() || !createdBy) return std::nullopt;
    const QString name = createdBy->name.trimmed();
    const QString shop = buyerShop ? buyerShop->name.trimmed() : QString();
    if (name.isEmpty() || name == shop) return std::nullopt;
    return name;
}

CatalogOrderSettings CatalogOrderSettings::fromJson(const Json& body) {
    const Json& data = userOrderAt(body, "data");
    const Json& require = userOrderAt(data, "require_stock");
    CatalogOrderSettings s;
    // Stock stays required unless the answer holds an explicit false; a missing field, null or 0
    // leaves it on.
    s.requireStock = !(require.is_boolean() && !require.get<bool>());
    // Any value except "unavailable", a missing one included, falls back to "hide".
    s.outOfStockDisplay =
        userOrderText(data, "out_of_stock_display") == u"unavailable"_s ? u"unavailable"_s : u"hide"_s;
    return s;
}

// nullopt keeps the current value, so false for newRequireStock is a real change.
CatalogOrderSettings CatalogOrderSettings::copyWith(std::optional<QString> newOutOfStockDisplay,
                                                    std::optional<bool> newRequireStock) const {
    CatalogOrderSettings s = *this;
    if (newOutOfStockDisplay) s.outOfStockDisplay = *newOutOfStockDisplay;
    if (newRequireStock) s.requireStock = *newRequireStock;
    return s;
}
