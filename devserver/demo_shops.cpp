/*
 * Serves two made-up shops, one where the demo user is the owner and one where they are a seller,
 * with their currencies, units and permissions. A request passes through the sign-in check, then
 * for shop routes through the lookup by shopId, and then reaches a handler that reads or changes
 * the State. That State is shared by the handlers and the DemoShops object, so a change made from
 * code, such as setSellerPermissions, shows in the next answer. DemoShops is a child of the server
 * and is found again through its object name.
 */
#include "devserver/demo_shops.h"

#include "devserver/demo_auth.h"
#include "devserver/fake_server.h"
#include "devserver/realtime_server.h"

#include <QtCore/QMap>

#include "shared/models/json_io.h"

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct CatalogueEntry {
    qint64 id;
    const char* name;
    const char* code;
    int minorUnit;
    const char* country;
    const char* sign;
};

// The order of the rows is also the order of the lists sent out, and the ids are those used by
// mainCurrency, enabled and suggested.
const CatalogueEntry catalogue[] = {
    {1, "O'zbek so'mi", "UZS", 0, "UZ", "so'm"},   {2, "US Dollar", "USD", 2, "US", "$"},
    {3, "Euro", "EUR", 2, "EU", "€"},             {4, "Russian ruble", "RUB", 2, "RU", "₽"},
    {5, "Kazakh tenge", "KZT", 2, "KZ", "₸"},     {6, "Kyrgyz som", "KGS", 2, "KG", "с"},
    {7, "Tajik somoni", "TJS", 2, "TJ", "SM"},    {8, "Chinese yuan", "CNY", 2, "CN", "¥"},
};

// Returns a pointer into the static table, or nullptr for an unknown id, which the currency PUT
// also uses as a validity test.
const CatalogueEntry* currency(qint64 id) {
    for (const CatalogueEntry& c : catalogue)
        if (c.id == id) return &c;
    return nullptr;
}

Json currencyJson(const CatalogueEntry& c, int sort) {
    return Json{{"id", c.id},           {"name", c.name},         {"code", c.code},
                {"minor_unit", c.minorUnit}, {"country_code", c.country}, {"flag", c.country},
                {"currency_sign", c.sign},  {"sort", sort}};
}

struct Unit {
    qint64 id = 0;
    QString name;
    QString shortName;  // empty: none
    // System units are refused by the PUT and DELETE routes with 403.
    bool system = false;
};

struct Shop {
    qint64 id = 0;
    QString name;
    QString address;
    QString phone;
    QString role;  // the demo user's role here
    qint64 mainCurrency = 1;
    QList<qint64> enabled;
    std::optional<qint64> suggested;
    // The ids are the currencies shown for that client or supplier; a party without an entry has
    // had no choice sent yet.
    QMap<QString, QList<qint64>> partyCurrencies;  // "client:7" -> ids
    QList<Unit> units;
    Json permissions = Json::object();
};

std::string s(const QString& v) { return v.toStdString(); }

Reply unauthenticated() { return Reply::json(401, Json{{"message", "Unauthenticated."}}); }
Reply notFound() { return Reply::json(404, Json{{"message", "Do'kon topilmadi"}}); }
Reply invalid(const char* message, const char* field) {
    return Reply::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

// A length above 7 means that something follows "Bearer ". The shops are the same for each
// signed-in account, so no user id is taken from it.
bool signedIn(const Request& r) {
    const QByteArray header = r.header("Authorization");
    return header.startsWith("Bearer ") && header.size() > 7;
}

}  // namespace

// The list of shops is filled once in the constructor and does not grow afterwards, which keeps
// the pointers from byId valid during a handler.
struct DemoShops::State {
    QList<Shop> shops;
    // Shared by both shops and above the seeded ids 1 to 5, 50 and 51, so a new unit does not
    // clash with an old one.
    qint64 nextUnitId = 100;

    Shop* shop(const Request& r) {
        bool ok = false;
        const qint64 id = r.params.value(u"shopId"_s).toLongLong(&ok);
        // toLongLong gives 0 for text that is not a number; ok keeps that apart from a real id,
        // and the caller answers 404.
        return ok ? byId(id) : nullptr;
    }
    Shop* byId(qint64 id) {
        for (Shop& shop : shops)
            if (shop.id == id) return &shop;
        return nullptr;
    }

    Json shopListEntry(const Shop& shop) const {
        const CatalogueEntry* c = currency(shop.mainCurrency);
        return Json{{"id", shop.id},
                    {"name", s(shop.name)},
                    {"address", s(shop.address)},
                    {"image", nullptr},
                    {"currency", c ? Json{{"id", c->id}, {"name", c->name}, {"code", c->code}} : Json()},
                    {"businessCategory", {{"name", "Oziq-ovqat"}}},
                    {"user_type", s(shop.role)}};
    }

    Json info(const Shop& shop) const {
        Json enabled = Json::array();
        for (qint64 id : shop.enabled) enabled.push_back(id);
        const CatalogueEntry* main = currency(shop.mainCurrency);
        const CatalogueEntry* suggested = shop.suggested ? currency(*shop.suggested) : nullptr;
        return Json{{"data",
                     {{"id", shop.id},
                      {"name", s(shop.name)},
                      {"address", s(shop.address)},
                      {"phone_number", s(shop.phone)},
                      {"image", nullptr},
                      {"currency_id", shop.mainCurrency},
                      {"currency", main ? Json{{"id", main->id}, {"code", main->code}} : Json()},
                      {"default_supplier_currency_id", shop.mainCurrency},
                      {"enabled_currency_ids", enabled},
                      {"suggested_currency",
                       suggested ? Json{{"id", suggested->id}, {"code", suggested->code}} : Json()},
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
                      {"low_stock_threshold", 5}}},
                    {"user_type", s(shop.role)}};
    }

    // Walks the catalogue and not shop.enabled, so the ids come out in catalogue order and an id
    // stored twice appears once. The main currency counts as enabled even if the list lacks it.
    // For the owned shop as seeded, UZS and USD are on and enabled is [1, 2].
    Json settings(const Shop& shop) const {
        Json list = Json::array();
        Json enabled = Json::array();
        for (const CatalogueEntry& c : catalogue) {
            const bool on = c.id == shop.mainCurrency || shop.enabled.contains(c.id);
            list.push_back(Json{{"id", c.id},
                                {"code", c.code},
                                {"name", c.name},
                                {"enabled", on},
                                {"is_main", c.id == shop.mainCurrency},
                                {"country_code", c.country},
                                {"minor_unit", c.minorUnit}});
            if (on) enabled.push_back(c.id);
        }
        Json parties = Json::object();
        for (auto it = shop.partyCurrencies.begin(); it != shop.partyCurrencies.end(); ++it) {
            Json ids = Json::array();
            for (qint64 id : *it) ids.push_back(id);
            parties[s(it.key())] = ids;
        }
        return Json{{"data", {{"currencies", list}, {"enabled_currency_ids", enabled}, {"party_currency_ids", parties}}}};
    }

    static Json unitJson(const Unit& u) {
        return Json{{"id", u.id},
                    {"name", s(u.name)},
                    {"short_name", u.shortName.isEmpty() ? Json() : Json(s(u.shortName))},
                    {"is_system", u.system}};
    }
};

namespace {

QList<Unit> systemUnits() {
    return {{1, u"dona"_s, u"dona"_s, true}, {2, u"kilogramm"_s, u"kg"_s, true}, {3, u"litr"_s, u"l"_s, true},
            {4, u"metr"_s, u"m"_s, true},    {5, u"quti"_s, QString(), true}};
}

Json sellerSet() {
    return Json{{"view-statistics", true}, {"add-debt", true},      {"add-repayment", true},
                {"edit-client", true},     {"view-inventory", true}, {"sell-from-stock", true},
                {"scan-to-sell", true},    {"manage-cash-income", true}, {"use-chats", false}};
}

QString text(const Json& body, const char* key) {
    if (!body.is_object()) return {};
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

// The server becomes the QObject parent and deletes this object. The route handlers hold the State
// through their own shared_ptr, so it stays valid for them independently.
DemoShops::DemoShops(FakeServer& server) : QObject(&server), d(std::make_shared<State>()) {
    setObjectName(u"demoShops"_s);
    Shop owned;
    owned.id = ownedShopId;
    owned.name = u"Demo Do'kon"_s;
    owned.address = u"Toshkent, Chilonzor 9"_s;
    owned.phone = u"+998901234567"_s;
    owned.role = u"OWNER"_s;
    owned.mainCurrency = 1;
    owned.enabled = {1, 2};
    // RUB is not in enabled, so accepting the suggestion also has to add it there.
    owned.suggested = 4;
    owned.units = systemUnits();
    owned.units.push_back({50, u"qop"_s, QString(), false});
    owned.units.push_back({51, u"Blok"_s, u"blk"_s, false});
    Shop served;
    served.id = servedShopId;
    served.name = u"Ulgurji Savdo"_s;
    served.address = u"Samarqand, Registon 4"_s;
    served.phone = u"+998907654321"_s;
    // SELLER makes the currency PUT answer 403 for this shop.
    served.role = u"SELLER"_s;
    served.mainCurrency = 2;
    served.enabled = {1, 2, 3};
    served.units = systemUnits();
    served.permissions = sellerSet();
    d->shops = {owned, served};
}

DemoShops::~DemoShops() = default;

DemoShops* DemoShops::of(FakeServer& server) {
    return server.findChild<DemoShops*>(u"demoShops"_s, Qt::FindDirectChildrenOnly);
}

void DemoShops::attachRealtime(RealtimeServer* realtime) { realtime_ = realtime; }

Json DemoShops::sellerPermissions(qint64 shopId) const {
    const Shop* shop = d->byId(shopId);
    return shop ? shop->permissions : Json::object();
}

// Replaces the whole set, without merging. The new set is stored before the message goes out, so a
// client that fetches the permissions on receiving it gets the new ones. An unknown shop or a
// value that is not an object changes nothing and sends nothing.
void DemoShops::setSellerPermissions(qint64 shopId, const Json& permissions) {
    Shop* shop = d->byId(shopId);
    if (!shop || !permissions.is_object()) return;
    shop->permissions = permissions;
    notifyPermissionsChanged(shopId);
}

void DemoShops::notifyPermissionsChanged(qint64 shopId) {
    if (!realtime_) return;
    // The channel belongs to the demo user and comes out as private-user-notifications.1; the
    // message names the shop but does not carry the permissions.
    const QString channel = u"private-user-notifications."_s + QString::number(DemoAuth::demoUserId);
    realtime_->push(channel, u"notification.created"_s,
                    Json{{"type", "shop_permissions_updated"}, {"shop_id", shopId}, {"title", "Ruxsatlar yangilandi"}});
}

DemoShops* installDemoShops(FakeServer& server) {
    // A second call returns the first object, so routes are not added twice and changed shops are
    // not reset.
    if (DemoShops* existing = DemoShops::of(server)) return existing;
    auto* demo = new DemoShops(server);
    std::shared_ptr<DemoShops::State> st = demo->d;
    // Every handler answers signed-in callers only, and 404 for a shop that does not exist.
    const auto on = [&server, st](QByteArray method, QString path, auto handler) {
        server.handle(std::move(method), path, [st, handler](const Request& r) -> Reply {
            // Checked before the shop lookup, so a caller without a token gets 401 even for a shop
            // that does not exist.
            if (!signedIn(r)) return unauthenticated();
            return handler(*st, r);
        });
    };
    const auto onShop = [&on](QByteArray method, QString path, auto handler) {
        on(std::move(method), std::move(path), [handler](DemoShops::State& state, const Request& r) -> Reply {
            // Looked up anew per request and passed on as a reference, so the handlers need no
            // null check and keep no pointer between requests.
            Shop* shop = state.shop(r);
            if (!shop) return notFound();
            return handler(state, *shop, r);
        });
    };

    on("GET", u"api/mobile/currencies"_s, [](DemoShops::State&, const Request&) {
        Json list = Json::array();
        int sort = 1;
        for (const CatalogueEntry& c : catalogue) list.push_back(currencyJson(c, sort++));
        return Reply::json(200, Json{{"data", list}});
    });
    onShop("GET", u"api/mobile/shops/{shopId}"_s,
           [](DemoShops::State& state, Shop& shop, const Request&) { return Reply::json(200, state.info(shop)); });
    // After "shops/{shopId}": the route added last wins, and "user-shops" is no shop id.
    on("GET", u"api/mobile/shops/user-shops"_s, [](DemoShops::State& state, const Request&) {
        Json list = Json::array();
        for (const Shop& shop : state.shops) list.push_back(state.shopListEntry(shop));
        return Reply::json(200, Json{{"data", list}, {"user_type", "OWNER"}});
    });
    onShop("GET", u"api/mobile/shops/{shopId}/permissions"_s, [](DemoShops::State&, Shop& shop, const Request&) {
        return Reply::json(200, Json{{"data", {{"permissions", shop.permissions}}}});
    });

    onShop("GET", u"api/mobile/shops/{shopId}/currencies"_s,
           [](DemoShops::State& state, Shop& shop, const Request&) { return Reply::json(200, state.settings(shop)); });
    onShop("PUT", u"api/mobile/shops/{shopId}/currencies"_s, [](DemoShops::State& state, Shop& shop, const Request& r) {
        if (shop.role.toUpper() != u"OWNER"_s)
            return Reply::json(403, Json{{"message", "Faqat do'kon egasi valyutalarni o'zgartira oladi"}});
        const Json body = r.json();
        // body is const, so a missing key must be ruled out with contains before it is read.
        if (!body.is_object() || !body.contains("currency_ids") || !body["currency_ids"].is_array())
            return invalid("Valyutalar tanlanmagan", "currency_ids");
        QList<qint64> ids;
        // Values that are not integers or not in the catalogue are dropped without an error, and
        // the main currency is put back if it was left out. For the owned shop as seeded, [3, 99]
        // is stored as {3, 1}; the answer lists it as [1, 3].
        for (const Json& v : body["currency_ids"])
            if (v.is_number_integer() && currency(v.get<qint64>())) ids.push_back(v.get<qint64>());
        if (!ids.contains(shop.mainCurrency)) ids.push_back(shop.mainCurrency);
        shop.enabled = ids;
        return Reply::json(200, state.settings(shop));
    });
    onShop("POST", u"api/mobile/shops/{shopId}/currency-suggestion"_s,
           [](DemoShops::State&, Shop& shop, const Request& r) {
               const Json body = r.json();
               if (!body.is_object() || !body.contains("accept") || !body["accept"].is_boolean())
                   return invalid("Javob berilmagan", "accept");
               // Accepting in the owned shop as seeded moves mainCurrency from 1 to 4 and enabled
               // from {1, 2} to {1, 2, 4}; the old main currency stays enabled. With no suggestion
               // left, accept changes nothing.
               if (body["accept"].get<bool>() && shop.suggested) {
                   shop.mainCurrency = *shop.suggested;
                   if (!shop.enabled.contains(shop.mainCurrency)) shop.enabled.push_back(shop.mainCurrency);
               }
               // Cleared on refusal as well, so the question is not put again.
               shop.suggested.reset();
               return Reply::json(200, Json{{"data", {{"success", true}}}});
           });
    onShop("PATCH", u"api/mobile/shops/{shopId}/party-currencies"_s,
           [](DemoShops::State&, Shop& shop, const Request& r) {
               const Json body = r.json();
               const QString type = text(body, "party_type");
               // Also stops a body that is not an object, because text then returns an empty
               // string; the contains calls below rely on that.
               if (type != u"client"_s && type != u"supplier"_s) return invalid("Kontragent turi noto'g'ri", "party_type");
               if (!body.contains("party_id") || !body["party_id"].is_number_integer() || !body.contains("currency_id") ||
                   !body["currency_id"].is_number_integer() || !body.contains("visible") || !body["visible"].is_boolean())
                   return invalid("Ma'lumotlar to'liq emas", "currency_id");
               const qint64 currencyId = body["currency_id"].get<qint64>();
               if (currencyId != shop.mainCurrency && !shop.enabled.contains(currencyId))
                   return invalid("Bu valyuta do'konda yoqilmagan", "currency_id");
               const QString key = type + u':' + QString::number(body["party_id"].get<qint64>());
               // Creates an empty list at the first request for this party, also when it hides a
               // currency; settings then shows the key with [].
               QList<qint64>& ids = shop.partyCurrencies[key];
               // Removing first keeps an id from being stored twice when visible is sent again.
               ids.removeAll(currencyId);
               if (body["visible"].get<bool>()) ids.push_back(currencyId);
               Json on = Json::array();
               Json hidden = Json::array();
               // Splits the shop's enabled currencies by the party's choices: with {1, 2} enabled
               // and 2 made visible as the first choice for client:7, the answer is enabled [2]
               // and hidden [1].
               for (qint64 id : shop.enabled) (ids.contains(id) ? on : hidden).push_back(id);
               return Reply::json(200, Json{{"data", {{"enabled_currency_ids", on}, {"hidden_currency_ids", hidden}}}});
           });

    onShop("GET", u"api/mobile/shops/{shopId}/units"_s, [](DemoShops::State&, Shop& shop, const Request&) {
        Json list = Json::array();
        for (const Unit& u : shop.units) list.push_back(DemoShops::State::unitJson(u));
        return Reply::json(200, Json{{"data", list}});
    });
    // Fills name and shortName, trimmed, even when it returns an error; nullopt means the name is
    // usable. An empty short name is accepted.
    const auto unitFields = [](const Request& r, QString& name, QString& shortName) -> std::optional<Reply> {
        const Json body = r.json();
        name = text(body, "name").trimmed();
        shortName = text(body, "short_name").trimmed();
        if (name.isEmpty()) return invalid("Birlik nomi kiritilishi shart", "name");
        return std::nullopt;
    };
    onShop("POST", u"api/mobile/shops/{shopId}/units"_s,
           [unitFields](DemoShops::State& state, Shop& shop, const Request& r) {
               Unit u;
               if (auto error = unitFields(r, u.name, u.shortName)) return *error;
               // System units count too, and case is ignored: "Dona" is refused because of the
               // system unit dona.
               for (const Unit& existing : shop.units)
                   if (existing.name.compare(u.name, Qt::CaseInsensitive) == 0)
                       return invalid("Bu nomdagi birlik allaqachon bor", "name");
               // Taken after the checks, so a refused unit uses up no number.
               u.id = state.nextUnitId++;
               shop.units.push_back(u);
               return Reply::json(201, Json{{"data", DemoShops::State::unitJson(u)}});
           });
    onShop("PUT", u"api/mobile/shops/{shopId}/units/{unitId}"_s,
           [unitFields](DemoShops::State&, Shop& shop, const Request& r) {
               const qint64 id = r.params.value(u"unitId"_s).toLongLong();
               for (Unit& u : shop.units) {
                   if (u.id != id) continue;
                   if (u.system) return Reply::json(403, Json{{"message", "Tizim birligini o'zgartirib bo'lmaydi"}});
                   // Read into locals, because unitFields writes before it reports an error and
                   // the stored unit must stay as it was.
                   QString name, shortName;
                   if (auto error = unitFields(r, name, shortName)) return *error;
                   u.name = name;
                   u.shortName = shortName;
                   return Reply::json(200, Json{{"data", DemoShops::State::unitJson(u)}});
               }
               return Reply::json(404, Json{{"message", "Birlik topilmadi"}});
           });
    onShop("DELETE", u"api/mobile/shops/{shopId}/units/{unitId}"_s, [](DemoShops::State&, Shop& shop, const Request& r) {
        const qint64 id = r.params.value(u"unitId"_s).toLongLong();
        for (qsizetype i = 0; i < shop.units.size(); ++i) {
            if (shop.units[i].id != id) continue;
            if (shop.units[i].system) return Reply::json(403, Json{{"message", "Tizim birligini o'chirib bo'lmaydi"}});
            // The units after i shift down, which does not upset the loop because the handler
            // returns at once. The id is not given out again, as nextUnitId only grows.
            shop.units.removeAt(i);
            return Reply::json(200, Json{{"message", "O'chirildi"}});
        }
        return Reply::json(404, Json{{"message", "Birlik topilmadi"}});
    });
    return demo;
}

}  // namespace devserver
