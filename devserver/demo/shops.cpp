/*
 * Answers the demo's shop routes: the currency catalogue, the user's shops and new ones, a shop's
 * details, seller rights, currency settings and units. Handlers work directly on the DemoShop
 * records of the shared DemoWorld, and small functions turn those records into JSON. Routes with a
 * shop id go through onShop, which finds the shop or answers 404 before the handler runs.
 * DemoShops lives as a named child of the server, so other code can find it, replace a shop's
 * seller rights and have the change announced over the realtime server. Routes are installed in a
 * set order, because a later one wins over an earlier pattern that also matches.
 */
#include "devserver/demo/shops.h"

#include "devserver/demo/auth.h"
#include "devserver/demo/cash_register.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"

#include "shared/models/json_io.h"

#include <algorithm>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// The text fields point at string literals, so entries can be handed around by pointer without
// copying. country also serves as the flag in the currency list, and sign is sent in that list
// alone.
struct CatalogueEntry {
    qint64 id;
    const char* ru;
    const char* uz;
    const char* code;
    int minorUnit;
    const char* country;
    const char* sign;
};

// The order here is the order clients see, and "sort" is numbered from it. Ids must stay unique,
// as the lookup stops at the first match; a new row's id must differ from the four named constants
// as well as from 5 to 8.
const CatalogueEntry currencyCatalogue[] = {
    {demoSumId, "Узбекский сум", "O'zbek so'mi", "UZS", 0, "UZ", "so'm"},
    {demoDollarId, "Доллар США", "AQSH dollari", "USD", 2, "US", "$"},
    {demoEuroId, "Евро", "Yevro", "EUR", 2, "EU", "€"},
    {demoRubleId, "Российский рубль", "Rossiya rubli", "RUB", 2, "RU", "₽"},
    {5, "Казахстанский тенге", "Qozog'iston tengesi", "KZT", 2, "KZ", "₸"},
    {6, "Кыргызский сом", "Qirg'iz somi", "KGS", 2, "KG", "с"},
    {7, "Таджикский сомони", "Tojik somoniysi", "TJS", 2, "TJ", "SM"},
    {8, "Китайский юань", "Xitoy yuani", "CNY", 2, "CN", "¥"},
};

// The result points into the static table and stays valid for the whole run. Null means an unknown
// id, and the handlers use that as their check of currency ids from a request.
const CatalogueEntry* catalogueEntry(qint64 id) {
    for (const CatalogueEntry& c : currencyCatalogue)
        if (c.id == id) return &c;
    return nullptr;
}

// toStdString() yields UTF-8, which the JSON library requires of its strings; Cyrillic names would
// fail to serialise in another encoding.
std::string u8(const QString& v) { return v.toStdString(); }

Reply noSuchShop(const Request& r) { return demoMessage(r, 404, "Магазин не найден", "Do'kon topilmadi"); }
Reply noSuchUnit(const Request& r) { return demoMessage(r, 404, "Единица не найдена", "Birlik topilmadi"); }

// Both the shop list and the answer to creating a shop use this, so a client can add the new shop
// to its list as it is. A currency missing from the catalogue goes out as null.
Json shopListEntry(const Request& r, const DemoShop& shop) {
    const CatalogueEntry* c = catalogueEntry(shop.mainCurrency);
    return Json{{"id", shop.id},
                {"name", u8(shop.name)},
                {"address", u8(shop.address)},
                {"image", nullptr},
                {"currency", c ? Json{{"id", c->id}, {"name", demoText(r, c->ru, c->uz)}, {"code", c->code}} : Json()},
                {"businessCategory", {{"name", demoText(r, "Продукты питания", "Oziq-ovqat")}}},
                {"user_type", u8(shop.role)}};
}

// It takes no request, so there is no language to choose and the currencies carry just an id and a
// code. Optional values that are not set go out as null rather than being left out.
Json shopInfo(const DemoShop& shop) {
    // Starting from Json::object() makes a shop without capabilities send {} instead of null.
    Json capabilities = Json::object();
    for (const auto& [key, on] : shop.kirimCapabilities) capabilities[u8(key)] = on;
    Json enabled = Json::array();
    for (qint64 id : shop.enabled) enabled.push_back(id);
    const CatalogueEntry* main = catalogueEntry(shop.mainCurrency);
    const CatalogueEntry* suggested = shop.suggested ? catalogueEntry(*shop.suggested) : nullptr;
    // user_type sits beside "data", not inside it. default_unit_id is the first unit in the shop's
    // list, so the order of units matters: if the first one is deleted, the next becomes the
    // default.
    return Json{{"data",
                 {{"id", shop.id},
                  {"name", u8(shop.name)},
                  {"address", u8(shop.address)},
                  {"phone_number", u8(shop.phone)},
                  {"latitude", shop.latitude ? Json(*shop.latitude) : Json()},
                  {"longitude", shop.longitude ? Json(*shop.longitude) : Json()},
                  {"image", nullptr},
                  {"currency_id", shop.mainCurrency},
                  {"currency", main ? Json{{"id", main->id}, {"code", main->code}} : Json()},
                  {"default_supplier_currency_id", shop.mainCurrency},
                  {"enabled_currency_ids", enabled},
                  {"suggested_currency", suggested ? Json{{"id", suggested->id}, {"code", suggested->code}} : Json()},
                  {"debt_image_limit", 5},
                  {"a4_receipt_copies", 2},
                  {"default_unit_id", shop.units.isEmpty() ? Json() : Json(shop.units.first().id)},
                  {"show_multi_balance_in_list", 1},
                  {"seller_can_set_selling_price", true},
                  {"seller_can_edit_product_price", true},
                  {"seller_can_edit_kirim_price", false},
                  {"allow_negative_stock", false},
                  {"wholesale_pricing_enabled", true},
                  {"credit_price_enabled", false},
                  {"default_paper_size", "80mm"},
                  {"low_stock_threshold", 5},
                  {"capabilities", capabilities},
                  {"kassa_sync_settings", demoKassaSyncSettings(shop)}}},
                {"user_type", u8(shop.role)}};
}

// Lists the whole catalogue with a flag on each currency, so a client can offer the disabled ones
// too. The enabled ids come out in catalogue order, whatever order the shop stores them in.
Json currencySettings(const Request& r, const DemoShop& shop) {
    Json list = Json::array();
    Json enabled = Json::array();
    for (const CatalogueEntry& c : currencyCatalogue) {
        // The main currency counts as enabled even when the stored list lacks it: with demoSumId
        // as main and just 5 stored, both are reported as on.
        const bool on = c.id == shop.mainCurrency || shop.enabled.contains(c.id);
        list.push_back(Json{{"id", c.id},
                            {"code", c.code},
                            {"name", demoText(r, c.ru, c.uz)},
                            {"enabled", on},
                            {"is_main", c.id == shop.mainCurrency},
                            {"country_code", c.country},
                            {"minor_unit", c.minorUnit}});
        if (on) enabled.push_back(c.id);
    }
    // Keys have the form written by the party-currencies route, such as "client:17", each with the
    // ids visible for that party. With no parties the answer is {} and not null.
    Json parties = Json::object();
    for (auto it = shop.partyCurrencies.begin(); it != shop.partyCurrencies.end(); ++it) {
        Json ids = Json::array();
        for (qint64 id : *it) ids.push_back(id);
        parties[u8(it.key())] = ids;
    }
    return Json{{"data", {{"currencies", list}, {"enabled_currency_ids", enabled}, {"party_currency_ids", parties}}}};
}

// The rights are stored as a list of pairs, so if a key occurs twice the later pair decides.
Json rightsJson(const DemoShop& shop) {
    Json rights = Json::object();
    for (const auto& [key, on] : shop.permissions) rights[u8(key)] = on;
    return rights;
}

// An empty short name is sent as null, so clients can tell that there is none.
Json unitJson(const DemoUnit& u) {
    return Json{{"id", u.id},
                {"name", u8(u.name)},
                {"short_name", u.shortName.isEmpty() ? Json() : Json(u8(u.shortName))},
                {"is_system", u.system}};
}

// The unit's fields from the body; an error answer when the name is missing.
std::optional<Reply> readUnitFields(const Request& r, QString& name, QString& shortName) {
    const Json body = r.json();
    // Trimming comes before the check, so a name made of spaces counts as missing. Both outputs
    // are written even when an error is returned; a caller must not pass fields of a stored unit.
    name = demoField(body, "name").trimmed();
    shortName = demoField(body, "short_name").trimmed();
    if (name.isEmpty()) return demoInvalid(r, "name", "Название единицы обязательно", "Birlik nomi kiritilishi shart");
    return std::nullopt;
}

// A shop of the user's own: the service's units, its main currency enabled.
DemoShop createdShop(const DemoWorld& w, qint64 user, const QString& name, const QString& address, qint64 currency) {
    DemoShop shop;
    qint64 id = 0;
    // The new id is one above the highest in the world, seeded shops included: with shops 7 and 12
    // it is 13. The first shop in an empty world gets 1.
    for (const DemoShop& s : w.shops) id = std::max(id, s.id);
    shop.id = id + 1;
    shop.name = name;
    shop.address = address;
    // Without an account for this user the phone simply stays empty; constFind looks it up without
    // adding an entry.
    if (const auto account = w.users.constFind(user); account != w.users.constEnd()) shop.phone = account->phone;
    shop.role = u"OWNER"_s;
    shop.createdBy = user;
    shop.mainCurrency = currency;
    shop.enabled = {currency};
    // System units are copied with their ids, while units that the seeded shop added itself stay
    // behind. If the seeded shop is gone, the new shop starts with no units and its
    // default_unit_id is null.
    if (const DemoShop* seeded = w.shop(demoOwnedShopId))
        for (const DemoUnit& u : seeded->units)
            if (u.system) shop.units.push_back(u);
    return shop;
}

using ShopHandler = std::function<Reply(DemoWorld&, DemoShop&, const Request&)>;

// A route under "shops/{shopId}" for a signed-in user: 404 for a shop that does not exist.
void onShop(DemoKit& kit, QByteArray method, const QString& pattern, ShopHandler handler) {
    // The pattern must contain {shopId} under exactly that name. Without it the value is empty,
    // the conversion fails and each request ends in the 404.
    kit.signedIn(std::move(method), pattern, [handler = std::move(handler)](DemoWorld& w, const Request& r, qint64) {
        bool ok = false;
        const qint64 id = r.params.value(u"shopId"_s).toLongLong(&ok);
        DemoShop* shop = ok ? w.shop(id) : nullptr;
        if (!shop) return noSuchShop(r);
        // The handler gets the world's own record and changes it in place; nothing is written back
        // afterwards.
        return handler(w, *shop, r);
    });
}

}  // namespace

// Whether the user's shop list holds the shop: a created shop is its creator's alone; the seeded
// ones are the demo account's, and every id the world has no account for (the tests sign in
// with ids of their own); a seated seller's the seat's shop. The second demo account keeps its
// own shop only, and someone who signed up here starts with no shop.
bool demoListsShopFor(const DemoWorld& w, const DemoShop& shop, qint64 user) {
    // The order of these checks matters. Having left a shop comes first, so it hides even a shop
    // the user created.
    if (w.leftShops.contains({user, shop.id})) return false;
    // createdBy is 0 for a seeded shop, so everything below this line deals with seeded shops.
    if (shop.createdBy != 0) return shop.createdBy == user;
    // A seated seller works in that one shop.
    if (const DemoSeat* seat = demoSeatOf(user)) return seat->shopId == shop.id;
    // An id without an account sees the seeded shops, so the end test must come first: it also
    // keeps the iterator from being read when nothing was found.
    const auto account = w.users.constFind(user);
    return account == w.users.constEnd() || account->id == demoUserId;
}

// An unknown id gives an empty string and not a null pointer, so callers can build text from the
// result without a check.
const char* demoCurrencyCode(qint64 currencyId) {
    const CatalogueEntry* c = catalogueEntry(currencyId);
    return c ? c->code : "";
}

// Making the server the parent ties this object's life to it: the server deletes it, and nobody
// else should. The object name set here is the one of() searches for, so the two must change
// together.
DemoShops::DemoShops(FakeServer& server, std::shared_ptr<DemoWorld> world)
    : QObject(&server), world_(std::move(world)) {
    setObjectName(u"demoShops"_s);
}

DemoShops::~DemoShops() = default;

// Returns null until installDemoShops has run for this server. Only direct children are searched,
// so an object of the same name deeper down is not picked up.
DemoShops* DemoShops::of(FakeServer& server) {
    return server.findChild<DemoShops*>(u"demoShops"_s, Qt::FindDirectChildrenOnly);
}

void DemoShops::attachRealtime(RealtimeServer* realtime) { realtime_ = realtime; }

RealtimeServer* DemoShops::realtime() const { return realtime_; }

// An unknown shop gives an empty object, the same answer as a shop with no rights stored.
Json DemoShops::sellerPermissions(qint64 shopId) const {
    const DemoShop* shop = world_->shop(shopId);
    return shop ? rightsJson(*shop) : Json::object();
}

// The given set replaces the old one, it is not merged: a key left out is gone. Values that are
// not booleans are dropped, so {"a": true, "b": 1} leaves just a. For an unknown shop, or when
// permissions is not an object, nothing is changed or announced.
void DemoShops::setSellerPermissions(qint64 shopId, const Json& permissions) {
    DemoShop* shop = world_->shop(shopId);
    if (!shop || !permissions.is_object()) return;
    shop->permissions.clear();
    for (const auto& [key, on] : permissions.items())
        if (on.is_boolean()) shop->permissions.push_back({QString::fromStdString(key), on.get<bool>()});
    // The commit comes before the push, so the event does not announce rights that are not
    // committed yet.
    world_->commit();
    notifyPermissionsChanged(shopId);
}

// Does nothing while no realtime server is attached. The event names the shop but does not carry
// the rights, so a receiver has to fetch them from the permissions route. It goes to the demo
// account's channel whichever shop changed.
void DemoShops::notifyPermissionsChanged(qint64 shopId) {
    if (!realtime_) return;
    const qint64 user = DemoAuth::demoUserId;
    const QString channel = u"private-user-notifications."_s + QString::number(user);
    // There is no request here to take a language from, so the one stored for the user picks the
    // title's text.
    const QString language = world_->languages.value(user);
    realtime_->push(channel, u"notification.created"_s,
                    Json{{"type", "shop_permissions_updated"},
                         {"shop_id", shopId},
                         {"title", demoText(language, "Права обновлены", "Ruxsatlar yangilandi")}});
}

// A second call for the same server reuses the DemoShops already there, which keeps any realtime
// server attached to it. The routes are added on each call. The returned pointer still belongs to
// the server.
DemoShops* installDemoShops(DemoKit& kit) {
    DemoShops* demo = DemoShops::of(kit.server());
    if (!demo) demo = new DemoShops(kit.server(), kit.shared());

    kit.signedIn("GET", u"api/mobile/currencies"_s, [](DemoWorld&, const Request& r, qint64) {
        Json list = Json::array();
        int sort = 1;
        for (const CatalogueEntry& c : currencyCatalogue)
            list.push_back(Json{{"id", c.id},
                                {"name", demoText(r, c.ru, c.uz)},
                                {"code", c.code},
                                {"minor_unit", c.minorUnit},
                                {"country_code", c.country},
                                {"flag", c.country},
                                {"currency_sign", c.sign},
                                {"sort", sort++}});
        return Reply::json(200, Json{{"data", list}});
    });
    onShop(kit, "GET", u"api/mobile/shops/{shopId}"_s,
           [](DemoWorld&, DemoShop& shop, const Request&) { return Reply::json(200, shopInfo(shop)); });
    // After "shops/{shopId}": the route added last wins, and "user-shops" is no shop id.
    kit.signedIn("GET", u"api/mobile/shops/user-shops"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        Json list = Json::array();
        for (const DemoShop& shop : w.shops)
            if (demoListsShopFor(w, shop, user)) list.push_back(shopListEntry(r, shop));
        // The outer user_type is a fixed value; the role that applies to a shop is in that shop's
        // own entry.
        return Reply::json(200, Json{{"data", list}, {"user_type", "OWNER"}});
    });
    // Body {"name", "address", "currency_id"}; the answer's "data" is the shop as the list gives it.
    kit.signedIn("POST", u"api/mobile/shops"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        const Json body = r.json();
        const QString name = demoField(body, "name").trimmed();
        if (name.isEmpty())
            return demoInvalid(r, "name", "Название магазина обязательно", "Do'kon nomi kiritilishi shart");
        // The length is taken after trimming and in UTF-16 units: 120 passes, 121 is refused.
        if (name.size() > 120)
            return demoInvalid(r, "name", "Название магазина слишком длинное", "Do'kon nomi juda uzun");
        // A missing or null currency_id means the sum. Anything else must be an integer id from
        // the catalogue, so the text "5" is refused although 5 exists.
        qint64 currency = demoSumId;
        if (body.is_object() && body.contains("currency_id") && !body["currency_id"].is_null()) {
            const Json& id = body["currency_id"];
            if (!id.is_number_integer() || !catalogueEntry(id.get<qint64>()))
                return demoInvalid(r, "currency_id", "Валюта не найдена", "Valyuta topilmadi");
            currency = id.get<qint64>();
        }
        // Names are compared with the user's own created shops alone and without regard to case:
        // "Bozor" clashes with "bozor", but another user may hold the same name.
        for (const DemoShop& shop : w.shops)
            if (shop.createdBy == user && shop.name.compare(name, Qt::CaseInsensitive) == 0)
                return demoInvalid(r, "name", "У вас уже есть магазин с таким названием",
                                   "Sizda bu nomdagi do'kon allaqachon bor");
        // createdShop works out the id from the shops already there, so it has to run before the
        // append. Afterwards last() is the new shop, which the answer is built from.
        w.shops.push_back(createdShop(w, user, name, demoField(body, "address").trimmed(), currency));
        return Reply::json(201, Json{{"data", shopListEntry(r, w.shops.last())},
                                     {"message", demoText(r, "Магазин создан", "Do'kon yaratildi")}});
    });
    onShop(kit, "GET", u"api/mobile/shops/{shopId}/permissions"_s, [](DemoWorld&, DemoShop& shop, const Request&) {
        return Reply::json(200, Json{{"data", {{"permissions", rightsJson(shop)}}}});
    });

    onShop(kit, "GET", u"api/mobile/shops/{shopId}/currencies"_s,
           [](DemoWorld&, DemoShop& shop, const Request& r) { return Reply::json(200, currencySettings(r, shop)); });
    onShop(kit, "PUT", u"api/mobile/shops/{shopId}/currencies"_s, [](DemoWorld&, DemoShop& shop, const Request& r) {
        // The role is upper-cased first, so "owner" passes as well as "OWNER".
        if (shop.role.toUpper() != u"OWNER"_s)
            return demoMessage(r, 403, "Только владелец магазина может менять валюты",
                               "Faqat do'kon egasi valyutalarni o'zgartira oladi");
        const Json body = r.json();
        if (!body.is_object() || !body.contains("currency_ids") || !body["currency_ids"].is_array())
            return demoInvalid(r, "currency_ids", "Валюты не выбраны", "Valyutalar tanlanmagan");
        // Entries that are not integers or not in the catalogue are skipped without an error. With
        // demoSumId as main, [5, "x"] is stored as 5 and demoSumId.
        QList<qint64> ids;
        for (const Json& v : body["currency_ids"])
            if (v.is_number_integer() && catalogueEntry(v.get<qint64>())) ids.push_back(v.get<qint64>());
        // The main currency cannot be switched off here: a list without it gets it appended, and
        // an empty list leaves it as the only one.
        if (!ids.contains(shop.mainCurrency)) ids.push_back(shop.mainCurrency);
        shop.enabled = ids;
        return Reply::json(200, currencySettings(r, shop));
    });
    onShop(kit, "POST", u"api/mobile/shops/{shopId}/currency-suggestion"_s,
           [](DemoWorld&, DemoShop& shop, const Request& r) {
               const Json body = r.json();
               if (!body.is_object() || !body.contains("accept") || !body["accept"].is_boolean())
                   return demoInvalid(r, "accept", "Ответ не указан", "Javob berilmagan");
               // Accepting when nothing is suggested changes nothing and still answers with
               // success.
               if (body["accept"].get<bool>() && shop.suggested) {
                   shop.mainCurrency = *shop.suggested;
                   // The new main currency has to be in the enabled list too. The former one is
                   // not removed, so the shop can keep using it.
                   if (!shop.enabled.contains(shop.mainCurrency)) shop.enabled.push_back(shop.mainCurrency);
               }
               // The suggestion is cleared on yes and no alike, so it is not shown again. This
               // must stay after the block above, which still reads it.
               shop.suggested.reset();
               return Reply::json(200, Json{{"data", {{"success", true}}}});
           });
    onShop(kit, "PATCH", u"api/mobile/shops/{shopId}/party-currencies"_s,
           [](DemoWorld&, DemoShop& shop, const Request& r) {
               const Json body = r.json();
               const QString type = demoField(body, "party_type");
               if (type != u"client"_s && type != u"supplier"_s && type != u"employee"_s)
                   return demoInvalid(r, "party_type", "Неверный тип контрагента", "Kontragent turi noto'g'ri");
               // Each contains() must stand before the matching [], because the body is const and
               // the library's const [] does not handle a missing key.
               if (!body.contains("party_id") || !body["party_id"].is_number_integer() ||
                   !body.contains("currency_id") || !body["currency_id"].is_number_integer() ||
                   !body.contains("visible") || !body["visible"].is_boolean())
                   return demoInvalid(r, "currency_id", "Данные неполные", "Ma'lumotlar to'liq emas");
               const qint64 currencyId = body["currency_id"].get<qint64>();
               // The main currency is accepted even if it is missing from the enabled list.
               if (currencyId != shop.mainCurrency && !shop.enabled.contains(currencyId))
                   return demoInvalid(r, "currency_id", "Эта валюта не включена в магазине",
                                      "Bu valyuta do'konda yoqilmagan");
               // The type is part of the key because ids of different kinds can coincide: client 5
               // and supplier 5 become "client:5" and "supplier:5".
               const QString key = type + u':' + QString::number(body["party_id"].get<qint64>());
               // The [] creates an empty list for a party seen for the first time, so hiding a
               // currency there still leaves an entry for that party.
               QList<qint64>& ids = shop.partyCurrencies[key];
               // Removing before adding keeps the id from being stored twice when the same request
               // is repeated.
               ids.removeAll(currencyId);
               if (body["visible"].get<bool>()) ids.push_back(currencyId);
               Json on = Json::array();
               Json hidden = Json::array();
               // Splits the shop's enabled currencies by the party's list: with 5 and 6 enabled
               // and just 6 visible, on is [6] and hidden is [5]. An id in the party's list that
               // the shop no longer enables appears in neither.
               for (qint64 id : shop.enabled) (ids.contains(id) ? on : hidden).push_back(id);
               return Reply::json(200, Json{{"data", {{"enabled_currency_ids", on}, {"hidden_currency_ids", hidden}}}});
           });

    onShop(kit, "GET", u"api/mobile/shops/{shopId}/units"_s, [](DemoWorld&, DemoShop& shop, const Request&) {
        Json list = Json::array();
        for (const DemoUnit& u : shop.units) list.push_back(unitJson(u));
        return Reply::json(200, Json{{"data", list}});
    });
    onShop(kit, "POST", u"api/mobile/shops/{shopId}/units"_s, [](DemoWorld& w, DemoShop& shop, const Request& r) {
        DemoUnit u;
        if (auto error = readUnitFields(r, u.name, u.shortName)) return *error;
        // System units take part in this comparison, so a shop cannot add its own unit under a
        // system unit's name, in whatever case.
        for (const DemoUnit& existing : shop.units)
            if (existing.name.compare(u.name, Qt::CaseInsensitive) == 0)
                return demoInvalid(r, "name", "Единица с таким названием уже есть", "Bu nomdagi birlik allaqachon bor");
        // The counter belongs to the world and not to the shop, so two shops' new units get
        // different ids. It moves on after the checks, so a refused request uses up no id.
        u.id = w.nextUnitId++;
        shop.units.push_back(u);
        return Reply::json(201, Json{{"data", unitJson(u)}});
    });
    onShop(kit, "PUT", u"api/mobile/shops/{shopId}/units/{unitId}"_s, [](DemoWorld&, DemoShop& shop, const Request& r) {
        const qint64 id = r.params.value(u"unitId"_s).toLongLong();
        for (DemoUnit& u : shop.units) {
            if (u.id != id) continue;
            // This is checked before the body is read, so a system unit answers 403 whatever was
            // sent. Created shops hold copies of these units under the same ids, and a change here
            // would make the copies differ.
            if (u.system)
                return demoMessage(r, 403, "Системную единицу нельзя изменить",
                                   "Tizim birligini o'zgartirib bo'lmaydi");
            // The fields are read into locals so that a refused body leaves the stored unit as it
            // was.
            QString name, shortName;
            if (auto error = readUnitFields(r, name, shortName)) return *error;
            u.name = name;
            u.shortName = shortName;
            return Reply::json(200, Json{{"data", unitJson(u)}});
        }
        return noSuchUnit(r);
    });
    onShop(kit, "DELETE", u"api/mobile/shops/{shopId}/units/{unitId}"_s,
           [](DemoWorld&, DemoShop& shop, const Request& r) {
               const qint64 id = r.params.value(u"unitId"_s).toLongLong();
               // An index is used because removeAt needs one. The handler returns straight after
               // the removal, so the loop does not go on over the shifted list.
               for (qsizetype i = 0; i < shop.units.size(); ++i) {
                   if (shop.units[i].id != id) continue;
                   if (shop.units[i].system)
                       return demoMessage(r, 403, "Системную единицу нельзя удалить",
                                          "Tizim birligini o'chirib bo'lmaydi");
                   shop.units.removeAt(i);
                   return Reply::json(200, Json{{"message", demoText(r, "Удалено", "O'chirildi")}});
               }
               return noSuchUnit(r);
           });
    // The caller gets the object so that it can attach a realtime server; until then, changes of
    // rights are stored without an event.
    return demo;
}

}  // namespace devserver
