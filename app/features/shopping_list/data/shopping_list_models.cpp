#include "features/shopping_list/data/shopping_list_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace shoppinglist {
namespace {

// The value under key; null when absent.
const Json& at(const Json& o, const char* key) {
    static const Json none;
    if (!o.is_object()) return none;
    const auto it = o.find(key);
    return it == o.end() ? none : *it;
}

// The value's text form: a text as it is, a number as sent, a flag as "true"/"false", a map or a
// list as JSON; nothing for null.
std::optional<QString> textForm(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (v.is_string() || v.is_number() || v.is_boolean()) return jsonread::toText(v);
    return QString::fromStdString(v.dump());
}

// whole: an integer as it is, another number truncated toward zero, a text parsed as a decimal
// integer; 0 otherwise.
qint64 whole(const Json& o, const char* key) {
    const Json& v = at(o, key);
    if (v.is_number()) return jsonread::numberToInt(v).value_or(0);
    if (v.is_string()) return jsonread::integerTextToInt(QString::fromStdString(v.get<std::string>())).value_or(0);
    return 0;
}

// real(f): a number as a double, a text parsed as a decimal number; f when absent or unreadable.
double real(const Json& o, const char* key, double fallback = 0) {
    const Json& v = at(o, key);
    if (v.is_number()) return v.get<double>();
    const std::optional<QString> text = textForm(v);
    if (!text) return fallback;
    bool ok = false;
    const double d = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : fallback;
}

// text: a JSON text, or nothing for null and absence; any other type fails the record.
std::optional<QString> text(const Json& o, const char* key) {
    const Json& v = at(o, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw ParseError(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(v.get<std::string>());
}

// as text: nothing for null and absence, else the value's text form.
std::optional<QString> asText(const Json& o, const char* key) { return textForm(at(o, key)); }

// integer only: a JSON integer, nothing for anything else.
std::optional<qint64> integerOnly(const Json& o, const char* key) {
    const Json& v = at(o, key);
    if (!v.is_number_integer()) return std::nullopt;
    return jsonread::numberToInt(v);
}

// A JSON integer or null; any other type fails the record.
std::optional<qint64> strictInteger(const Json& v, const char* key) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_number_integer()) throw ParseError(std::string("\"") + key + "\" must be an integer");
    const std::optional<qint64> n = jsonread::numberToInt(v);
    if (!n) throw ParseError(std::string("\"") + key + "\" is out of range");
    return n;
}

// date: the value's text form as an ISO-8601 date; with a zone in UTC, else local time.
std::optional<QDateTime> date(const Json& o, const char* key) {
    const std::optional<QString> t = textForm(at(o, key));
    if (!t) return std::nullopt;
    return parseDate(QStringView(*t));
}

// A date only when the value is a JSON text.
std::optional<QDateTime> textDate(const Json& o, const char* key) {
    if (!at(o, key).is_string()) return std::nullopt;
    return date(o, key);
}

// object: the JSON object under key, or nothing.
const Json* object(const Json& o, const char* key) {
    const Json& v = at(o, key);
    return v.is_object() ? &v : nullptr;
}

// list: the object elements of an array, each read by read; anything else gives none.
template <class T, class Read>
QList<T> list(const Json& o, const char* key, Read read) {
    QList<T> out;
    const Json& v = at(o, key);
    if (!v.is_array()) return out;
    for (const Json& e : v)
        if (e.is_object()) out.push_back(read(e));
    return out;
}

bool isNumber(const Json& v, double n) { return v.is_number() && v.get<double>() == n; }

}  // namespace

QString shareTypeWire(ShareType type) { return type == ShareType::link ? u"link"_s : u"bexlora"_s; }

ShoppingListItem ShoppingListItem::fromJson(const Json& j) {
    ShoppingListItem item;
    item.id = whole(j, "id");
    item.uuid = asText(j, "uuid").value_or(QString::number(item.id));
    item.name = asText(j, "name").value_or(u"No Name"_s);
    item.quantity = real(j, "quantity", 1);
    if (const Json* unit = object(j, "unit")) {
        item.unit = asText(*unit, "short_name");
        if (!item.unit) item.unit = asText(*unit, "name");
    } else {
        item.unit = asText(j, "unit");
    }
    item.unitId = integerOnly(j, "unit_id");
    const Json& purchased = at(j, "is_purchased");
    item.isPurchased = purchased.is_boolean()
                           ? purchased.get<bool>()
                           : isNumber(purchased, 1) || (purchased.is_string() && purchased == "true");
    item.notes = asText(j, "notes");
    if (!item.notes) item.notes = asText(j, "note");
    item.order = whole(j, "order");
    return item;
}

ShoppingListItem ShoppingListItem::withPurchased(bool purchased) const {
    ShoppingListItem copy = *this;
    copy.isPurchased = purchased;
    return copy;
}

ShoppingList ShoppingList::fromJson(const Json& j, const QDateTime& readAt) {
    ShoppingList l;
    l.id = whole(j, "id");
    l.uuid = asText(j, "uuid").value_or(QString::number(l.id));
    // The uuid names the list to the service; an empty one would name nothing.
    if (l.uuid.isEmpty()) throw ParseError("\"uuid\" must not be empty");
    l.name = asText(j, "name").value_or(u"Bozorlik"_s);
    l.description = asText(j, "description");
    l.notes = asText(j, "notes");
    l.status = asText(j, "status");
    // The colour goes back to the service with every edit of the list: anything but six hex
    // digits (the empty colour a list is created with, too) reads as the default.
    l.color = asText(j, "color").value_or(QString());
    static const QRegularExpression sixHexDigits(u"^[0-9A-Fa-f]{6}$"_s);
    if (!sixHexDigits.match(l.color).hasMatch()) l.color = u"6938EF"_s;
    l.createdAt = date(j, "created_at").value_or(readAt.toLocalTime());
    l.items = list<ShoppingListItem>(j, "items", &ShoppingListItem::fromJson);
    l.itemsCount = whole(j, "items_count");
    l.completedItemsCount = whole(j, "completed_items_count");
    const Json& owner = at(j, "is_owner");
    l.isOwner = owner.is_boolean() ? owner.get<bool>() : true;
    return l;
}

Unit Unit::fromJson(const Json& j) {
    Unit u;
    u.id = whole(j, "id");
    u.name = asText(j, "name").value_or(QString());
    u.shortName = text(j, "short_name");
    const Json& isDefault = at(j, "is_default");
    u.isDefault = (isDefault.is_boolean() && isDefault.get<bool>()) || isNumber(isDefault, 1);
    const Json& isSystem = at(j, "is_system");
    u.isSystem = !((isSystem.is_boolean() && !isSystem.get<bool>()) || isNumber(isSystem, 0));
    return u;
}

Share Share::fromJson(const Json& j) {
    Share s;
    s.id = whole(j, "id");
    s.uuid = text(j, "uuid").value_or(QString());
    s.shoppingListId = whole(j, "shopping_list_id");
    s.status = text(j, "status").value_or(u"active"_s);
    s.url = text(j, "url").value_or(QString());
    s.smsText = text(j, "sms_text");
    (void)text(j, "type");  // not kept, but held to the text rule all the same
    return s;
}

QuoteItem QuoteItem::fromJson(const Json& j) {
    QuoteItem q;
    q.id = whole(j, "id");
    q.shareItemId = whole(j, "share_item_id");
    q.itemName = text(j, "item_name").value_or(QString());
    q.originalQuantity = real(j, "original_quantity");
    q.price = real(j, "price");
    q.total = real(j, "total");
    return q;
}

Quote Quote::fromJson(const Json& j) {
    Quote q;
    q.id = whole(j, "id");
    q.shareId = whole(j, "share_id");
    q.supplierName = text(j, "supplier_name").value_or(QString());
    q.supplierPhone = text(j, "supplier_phone");
    q.totalAmount = real(j, "total_amount");
    if (const Json* currency = object(j, "currency")) q.currencyCode = text(*currency, "code");
    q.status = text(j, "status").value_or(u"pending"_s);
    q.note = text(j, "note");
    q.items = list<QuoteItem>(j, "items", &QuoteItem::fromJson);
    q.createdAt = textDate(j, "created_at");
    return q;
}

Supplier Supplier::fromJson(const Json& j) {
    Supplier s;
    s.id = whole(j, "id");
    s.shopId = whole(j, "shop_id");
    s.name = text(j, "name").value_or(QString());
    s.phoneNumber = text(j, "phone_number");
    (void)text(j, "address");  // not kept, but held to the text rule all the same
    return s;
}

LookupShop LookupShop::fromJson(const Json& j) {
    LookupShop s;
    s.id = whole(j, "id");
    s.name = text(j, "name").value_or(QString());
    s.phoneNumber = text(j, "phone_number");
    s.address = text(j, "address");
    s.supplierId = integerOnly(j, "supplier_id");
    return s;
}

SupplierPendingShareItem SupplierPendingShareItem::fromJson(const Json& j) {
    SupplierPendingShareItem i;
    i.id = whole(j, "id");
    i.itemName = text(j, "item_name").value_or(QString());
    i.quantity = real(j, "quantity");
    i.unitName = text(j, "unit_name");
    return i;
}

SupplierPendingShare SupplierPendingShare::fromJson(const Json& j, const QDateTime& readAt) {
    SupplierPendingShare s;
    s.id = whole(j, "id");
    s.uuid = text(j, "uuid").value_or(QString());
    if (const Json* list = object(j, "shopping_list")) {
        s.shoppingListId = whole(*list, "id");
        s.name = text(*list, "name").value_or(QString());
    }
    s.shopName = text(j, "shop_name").value_or(QString());
    s.itemsCount = whole(j, "items_count");
    s.createdBy = text(j, "created_by").value_or(QString());
    s.status = text(j, "status").value_or(u"active"_s);
    s.createdAt = date(j, "created_at").value_or(readAt.toLocalTime());
    // The first quote reference the service gave; the later keys are read only when the earlier
    // ones are missing.
    for (const char* key : {"quote_id", "active_quote_id", "supplier_quote_id"}) {
        s.quoteId = strictInteger(at(j, key), key);
        if (s.quoteId) break;
    }
    if (!s.quoteId) {
        const Json& quote = at(j, "quote");
        if (quote.is_number_integer())
            s.quoteId = jsonread::numberToInt(quote);
        else if (quote.is_object())
            s.quoteId = strictInteger(at(quote, "id"), "quote.id");
    }
    s.quoteStatus = text(j, "quote_status");
    s.quoteUpdatedAt = textDate(j, "quote_updated_at");
    s.items = list<SupplierPendingShareItem>(j, "items", &SupplierPendingShareItem::fromJson);
    (void)text(j, "share_url");  // not kept, but held to the text rule all the same
    return s;
}

}  // namespace shoppinglist
