/*
 * Turns the service's JSON answers into shops, currencies and shop settings. The list readers go
 * item by item, and one item of the wrong type fails the whole list. ShopInfo::fromJson checks the
 * types of keys it does not keep as well, reads flags with a fallback, and stores a copy of the
 * "data" object so that raw() can give the rest. A key holding null counts as missing throughout.
 */
#include "core/shop/shop_models.h"

#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One static object, because callers keep a reference to it; a temporary would be gone by then.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// integer reading of shop info: a number (a fraction truncated) or nothing; another type fails.
std::optional<qint64> intField(const Json& o, const char* key) { return strictjson::truncated(o, key); }

// The fallback covers both a missing key and a value that cannot be read as a flag. So the text
// "0" with a fallback of true gives true, while the number 0 gives false.
bool flagField(const Json& o, const char* key, bool fallback) {
    const Json* v = strictjson::find(o, key);
    if (!v) return fallback;
    return jsonread::toFlag(*v).value_or(fallback);
}

}  // namespace

Currency Currency::fromJson(const Json& object) {
    strictjson::requireObject(object, "currency");
    Currency c;
    c.id = strictjson::requiredId(object);
    c.name = strictjson::text(object, "name");
    c.code = strictjson::text(object, "code");
    return c;
}

UserShop UserShop::fromJson(const Json& object) {
    strictjson::requireObject(object, "shop");
    UserShop s;
    s.id = strictjson::requiredId(object);
    s.name = strictjson::text(object, "name");
    s.address = strictjson::text(object, "address");
    s.image = strictjson::text(object, "image");
    if (const Json* currency = strictjson::object(object, "currency")) s.currency = Currency::fromJson(*currency);
    // Called only for its type check: a category name that is a number makes the shop unreadable,
    // though the name is not kept.
    if (const Json* category = strictjson::object(object, "businessCategory")) strictjson::text(*category, "name");
    // Softer than the fields above: a role that is not a text, such as 1, is left empty instead of
    // failing the list.
    if (const Json* role = strictjson::find(object, "user_type"); role && role->is_string())
        s.userType = QString::fromStdString(role->get<std::string>());
    return s;
}

UserShops UserShops::fromJson(const Json& body) {
    strictjson::requireObject(body, "answer");
    // The result is dropped; a top-level role of another type still fails the answer.
    strictjson::text(body, "user_type");
    UserShops shops;
    const Json* list = strictjson::find(body, "data");
    // A missing or null list means no shops, while a value of another type, an object for example,
    // throws.
    if (!list) return shops;
    if (!list->is_array()) throw ParseError("\"data\" must be a list");
    for (const Json& item : *list) shops.data.push_back(UserShop::fromJson(item));
    return shops;
}

QList<Currency> currenciesFromJson(const Json& body) {
    // Starts at the body itself, which is the bare form; an object is unwrapped to its "data",
    // where a missing or null list gives an empty result.
    const Json* list = &body;
    if (body.is_object()) {
        list = strictjson::find(body, "data");
        if (!list) return {};
    }
    if (!list->is_array()) throw ParseError("the currency list must be a list");
    QList<Currency> out;
    for (const Json& item : *list) out.push_back(Currency::fromJson(item));
    return out;
}

// No role at all is not an owner. Upper-casing first makes "owner" and "Owner" match too.
bool isOwnerRole(const std::optional<QString>& role) { return role && role->toUpper() == u"OWNER"_s; }

bool ShopInfo::isOwner() const { return isOwnerRole(userType); }

// The reference points into the shared data or the static empty object. It stays good while this
// ShopInfo, or a copy sharing the data, is alive.
const Json& ShopInfo::raw() const { return data ? *data : emptyObject(); }

ShopInfo ShopInfo::fromJson(const Json& body) {
    strictjson::requireObject(body, "answer");
    const Json* dataField = strictjson::find(body, "data");
    // Anything but an object, a list for instance, is read as an empty object, so the settings
    // take their defaults instead of failing.
    const Json& d = dataField && dataField->is_object() ? *dataField : emptyObject();

    // Keys that are not kept still have to have their types.
    for (const char* key : {"address", "image", "default_paper_size", "qr_token"}) strictjson::text(d, key);
    for (const char* key : {"low_stock_threshold", "credit_price_markup_percent"}) strictjson::number(d, key);
    strictjson::object(d, "capabilities");

    ShopInfo s;
    s.userType = strictjson::text(body, "user_type");
    // A missing id becomes 0 here, unlike the shop list, where the id is required.
    s.id = intField(d, "id").value_or(0);
    s.name = strictjson::text(d, "name");
    // A phone number sent as a number is turned into text; a value with no text reading is kept as
    // its JSON source.
    if (const Json* phone = strictjson::find(d, "phone_number"))
        s.phoneNumber = jsonread::toText(*phone).value_or(QString::fromStdString(phone->dump()));

    s.currencyId = intField(d, "currency_id");
    if (const Json* currency = strictjson::object(d, "currency")) {
        strictjson::text(*currency, "code");
        // Read even when "currency_id" is present, so that its type is checked. It is used only as
        // a substitute: a null "currency_id" with {"id": 5} gives 5.
        const std::optional<qint64> nestedId = intField(*currency, "id");
        if (!s.currencyId) s.currencyId = nestedId;
    }
    s.defaultSupplierCurrencyId = intField(d, "default_supplier_currency_id");
    // A value that is no list leaves the field unset, which differs from an empty list.
    if (const Json* ids = strictjson::find(d, "enabled_currency_ids"); ids && ids->is_array()) {
        QList<qint64> list;
        // Elements that are not numbers are skipped without failing: [1, "2", 3.0] gives 1 and 3.
        for (const Json& v : *ids)
            if (v.is_number())
                if (const std::optional<qint64> id = jsonread::toInt(v)) list.push_back(*id);
        s.enabledCurrencyIds = list;
    }
    if (const Json* suggested = strictjson::object(d, "suggested_currency")) {
        strictjson::number(*suggested, "id");
        s.suggestedCurrencyCode = strictjson::text(*suggested, "code");
    }
    s.debtImageLimit = intField(d, "debt_image_limit");
    // Only 1 gives a single copy; 0, 5, null and a missing key all give 2.
    s.a4ReceiptCopies = intField(d, "a4_receipt_copies") == 1 ? 1 : 2;
    s.defaultUnitId = intField(d, "default_unit_id");
    // Narrower than flagField: just true, the number 1 and the text "1" switch it on, so 2 or
    // "true" leaves it off.
    if (const Json* multi = strictjson::find(d, "show_multi_balance_in_list"))
        s.showMultiBalanceInList = (multi->is_boolean() && multi->get<bool>()) ||
                                   (multi->is_number() && multi->get<double>() == 1.0) ||
                                   (multi->is_string() && multi->get<std::string>() == "1");
    s.sellerCanSetSellingPrice = flagField(d, "seller_can_set_selling_price", true);
    s.sellerCanEditProductPrice = flagField(d, "seller_can_edit_product_price", true);
    s.sellerCanEditKirimPrice = flagField(d, "seller_can_edit_kirim_price", true);
    s.allowNegativeStock = flagField(d, "allow_negative_stock", true);
    s.wholesalePricingEnabled = flagField(d, "wholesale_pricing_enabled", true);
    s.creditPriceEnabled = flagField(d, "credit_price_enabled", false);
    // A copy, since d may refer into the caller's body. It is const and shared, so copies of the
    // ShopInfo do not duplicate the JSON.
    s.data = std::make_shared<const Json>(d);
    return s;
}

// Written out because a defaulted comparison would compare the shared pointers by address.
// Comparing raw() goes by content, so a change in a key without a field, such as the address,
// makes two infos unequal, and null data equals an empty object. A new field has to be added here
// too.
bool ShopInfo::operator==(const ShopInfo& o) const {
    return id == o.id && userType == o.userType && name == o.name && phoneNumber == o.phoneNumber &&
           currencyId == o.currencyId && defaultSupplierCurrencyId == o.defaultSupplierCurrencyId &&
           enabledCurrencyIds == o.enabledCurrencyIds && suggestedCurrencyCode == o.suggestedCurrencyCode &&
           debtImageLimit == o.debtImageLimit && a4ReceiptCopies == o.a4ReceiptCopies &&
           defaultUnitId == o.defaultUnitId && showMultiBalanceInList == o.showMultiBalanceInList &&
           sellerCanSetSellingPrice == o.sellerCanSetSellingPrice &&
           sellerCanEditProductPrice == o.sellerCanEditProductPrice &&
           sellerCanEditKirimPrice == o.sellerCanEditKirimPrice && allowNegativeStock == o.allowNegativeStock &&
           wholesalePricingEnabled == o.wholesalePricingEnabled && creditPriceEnabled == o.creditPriceEnabled &&
           raw() == o.raw();
}
