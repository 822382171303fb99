/*
 * Installs the HTTP routes of the demo shopping lists and holds the data behind them. One SlBook
 * carries lists, shares and quotes; it is seeded once, handed to the demo world and then captured
 * by the handlers, which change it in place. A request is resolved from path ids to a record the
 * calling shop may see, checked, applied and answered through the sl...Json builders. The main
 * path starts with an owner sharing a list, goes on with another shop or a link visitor pricing
 * the shared items, and ends with the owner accepting or rejecting that quote. Lookups return
 * pointers into the book's lists, so each request looks its records up afresh.
 */
#include "devserver/demo/shopping_list.h"

#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// slSeed fills this struct by position, as it does the other structs here, so a field put in the
// middle shifts the seeded values. An item has no stored order: its place in SlList::items is its
// order.
struct SlItem {
    qint64 id = 0;
    QString name;
    double quantity = 1;
    // A unit id from the shop that owns the list, empty when the item has no unit. slUnitOf
    // resolves it against that shop's units, also when another shop is reading the list.
    std::optional<qint64> unitId;
    bool purchased = false;
    QString notes;
};
// The macro knows just the names given to it, so a field added to the struct has to be named here
// as well.
DEMO_KEPT_FIELDS(SlItem, id, name, quantity, unitId, purchased, notes)

struct SlList {
    qint64 id = 0;
    qint64 shopId = 0;
    QString uuid;
    QString name;
    QString color = u"6938EF"_s;
    QString notes;
    // A new list starts as a draft, and its first share turns it into "active". Sharing leaves any
    // other status as it is, so a completed list stays completed.
    QString status = u"draft"_s;
    qint64 createdAt = 0;  // seconds since the epoch
    QList<SlItem> items;
};
DEMO_KEPT_FIELDS(SlList, id, shopId, uuid, name, color, notes, status, createdAt, items)

struct SlShare {
    qint64 id = 0;
    qint64 listId = 0;
    QString uuid;
    QString type;  // "link" or "bexlora"
    // Set for a direct share and empty for a link share. An empty optional is unequal to every
    // shop id, so the comparisons with a shop's id pass over link shares without testing the type.
    std::optional<qint64> targetShopId;
    // The item ids chosen when the share was made. An item added to the list later is not part of
    // the share, and a quote may price only ids found here.
    QList<qint64> itemIds;
    QString status = u"active"_s;  // "rejected" once the recipient turned it down
    qint64 createdAt = 0;
};
DEMO_KEPT_FIELDS(SlShare, id, listId, uuid, type, targetShopId, itemIds, status, createdAt)

struct SlQuoteLine {
    qint64 id = 0;
    // Holds the SlItem id of the priced item; slQuoteJson matches it against the items of the
    // shared list.
    qint64 shareItemId = 0;
    // The price of one unit of the item. The line's total is worked out when answering, from the
    // quantity in the list.
    double price = 0;
};
DEMO_KEPT_FIELDS(SlQuoteLine, id, shareItemId, price)

struct SlQuote {
    qint64 id = 0;
    qint64 shareId = 0;
    qint64 fromShopId = 0;  // 0: sent through the public link
    QString supplierName;
    QString supplierPhone;
    QString status = u"pending"_s;
    QString note;
    QList<SlQuoteLine> lines;
    qint64 createdAt = 0;
    // Equals createdAt at first, then moves when the shop sends its prices again or the owner
    // accepts or rejects.
    qint64 updatedAt = 0;
};
DEMO_KEPT_FIELDS(SlQuote, id, shareId, fromShopId, supplierName, supplierPhone, status, note, lines, createdAt,
                 updatedAt)

// The lists, their shares and the quotes for them, kept with the world.
struct SlBook {
    // The lookups below return pointers into these lists. Adding or removing an element can move
    // the others, so a pointer must not be used after its own list has changed size.
    QList<SlList> lists;
    QList<SlShare> shares;
    QList<SlQuote> quotes;
    // The counters start past the seeded ids and only go up, so the id of a deleted record is not
    // given out again. That matters for quotes, which outlive their share when a list is deleted.
    qint64 nextList = 300;
    qint64 nextItem = 2000;  // past the seeded items
    qint64 nextShare = 500;
    qint64 nextQuote = 600;
    qint64 nextLine = 1;

    SlList* list(qint64 id) {
        for (SlList& l : lists)
            if (l.id == id) return &l;
        return nullptr;
    }
    SlList* listOf(qint64 shopId, qint64 id) {
        // A list of another shop gives null just like a missing one, so callers answer both cases
        // the same way and do not reveal that the id exists.
        SlList* l = list(id);
        return l && l->shopId == shopId ? l : nullptr;
    }
    SlShare* share(qint64 id) {
        for (SlShare& s : shares)
            if (s.id == id) return &s;
        return nullptr;
    }
    SlShare* shareByUuid(const QString& uuid) {
        for (SlShare& s : shares)
            if (s.uuid == uuid) return &s;
        return nullptr;
    }
    SlQuote* quote(qint64 id) {
        for (SlQuote& q : quotes)
            if (q.id == id) return &q;
        return nullptr;
    }
    // The recipient shop's own quote for a share.
    SlQuote* quoteFrom(qint64 shareId, qint64 shopId) {
        // Quotes sent through the public link have fromShopId 0, so a search by a real shop's id
        // passes over them.
        for (SlQuote& q : quotes)
            if (q.shareId == shareId && q.fromShopId == shopId) return &q;
        return nullptr;
    }
};
DEMO_KEPT_FIELDS(SlBook, lists, shares, quotes, nextList, nextItem, nextShare, nextQuote, nextLine)

std::string slU8(const QString& s) { return s.toStdString(); }

qint64 slSecs(int y, int m, int d, int h = 10) {
    // Reads the date and hour as local time at a fixed offset of five hours east of UTC. For
    // example, slSecs(2026, 3, 2) is 10:00 there, 05:00 UTC, which gives 1772427600.
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone(5 * 3600)).toSecsSinceEpoch();
}

// A whole quantity goes as an integer, as the service stores it.
Json slNumber(double v) {
    // The cast drops the fraction, so only a whole value survives the comparison: 5.0 becomes 5
    // and is sent as an integer, while 2.5 becomes 2, differs, and is sent as 2.5.
    if (v == double(qint64(v))) return Json(qint64(v));
    return Json(v);
}

const DemoUnit* slUnitOf(const DemoShop* shop, std::optional<qint64> id) {
    // A missing shop, an empty id and an id the shop does not have all end in null. Callers use
    // that both to write a null unit and to refuse a unit that is not the shop's.
    if (!shop || !id) return nullptr;
    for (const DemoUnit& u : shop->units)
        if (u.id == *id) return &u;
    return nullptr;
}

Json slItemJson(const DemoShop* shop, const SlItem& i, qint64 order) {
    Json j{{"id", i.id},
           {"uuid", slU8(u"item-"_s + QString::number(i.id))},
           {"name", slU8(i.name)},
           {"quantity", slNumber(i.quantity)}};
    const DemoUnit* unit = slUnitOf(shop, i.unitId);
    // Written from the unit that was found, not from the stored id, so "unit_id" and "unit" are
    // either both filled or both null.
    j["unit_id"] = unit ? Json(unit->id) : Json();
    j["unit"] = unit ? Json{{"id", unit->id},
                            {"name", slU8(unit->name)},
                            {"short_name", unit->shortName.isEmpty() ? Json() : Json(slU8(unit->shortName))}}
                     : Json();
    j["is_purchased"] = i.purchased;
    j["notes"] = i.notes.isEmpty() ? Json() : Json(slU8(i.notes));
    j["order"] = order;
    return j;
}

Json slListJson(DemoWorld& w, const SlList& l, bool withItems, bool owner = true, const QList<qint64>* only = nullptr) {
    const DemoShop* shop = w.shop(l.shopId);
    Json j{{"id", l.id},
           {"uuid", slU8(l.uuid)},
           {"name", slU8(l.name)},
           {"color", slU8(l.color)},
           {"status", slU8(l.status)},
           {"created_at", demoTime(l.createdAt)}};
    j["notes"] = l.notes.isEmpty() ? Json() : Json(slU8(l.notes));
    // The counts are taken in the same loop as the items, after the filter, so they describe what
    // the reader may see. With only = {1001, 1003, 1004} on the seeded weekly list, the count is 3
    // and the completed count 0, as the purchased item 1002 is skipped. The loop also runs when
    // withItems is false, because the counts are sent either way.
    qint64 count = 0, done = 0;
    Json items = Json::array();
    for (qsizetype at = 0; at < l.items.size(); ++at) {
        const SlItem& i = l.items[at];
        if (only && !only->contains(i.id)) continue;
        ++count;
        if (i.purchased) ++done;
        // The order comes from the place in the full list, not in the filtered one. Items 1001,
        // 1003 and 1004 of the weekly list therefore go out with orders 1, 3 and 4.
        items.push_back(slItemJson(shop, i, at + 1));
    }
    j["items_count"] = count;
    j["completed_items_count"] = done;
    if (withItems) j["items"] = std::move(items);
    j["is_owner"] = owner;
    return j;
}

// The "s/" part has to match the page route in slInstallPublicLink. The two are joined without
// adding a slash, so the base address must end in one.
QString slShareUrl(const FakeServer& server, const SlShare& s) { return server.baseUrl() + u"s/"_s + s.uuid; }

Json slShareJson(const FakeServer& server, const SlShare& s) {
    return Json{{"id", s.id},           {"uuid", slU8(s.uuid)},     {"shopping_list_id", s.listId},
                {"type", slU8(s.type)}, {"status", slU8(s.status)}, {"url", slU8(slShareUrl(server, s))}};
}

// A quote stores only item ids and prices; names and quantities are joined in here through its
// share and list on each call. A change of quantity in the list therefore changes the quote's
// total. For the seeded quote, 2 * 4500 + 1 * 380000 + 3 * 21000 gives "452000.00".
Json slQuoteJson(SlBook& book, const DemoShop* owner, const SlQuote& q) {
    const SlShare* share = book.share(q.shareId);
    const SlList* list = share ? book.list(share->listId) : nullptr;
    Json lines = Json::array();
    double total = 0;
    for (const SlQuoteLine& line : q.lines) {
        const SlItem* item = nullptr;
        if (list)
            for (const SlItem& i : list->items)
                if (i.id == line.shareItemId) item = &i;
        // A line whose item is no longer in the list stays in the answer with an empty name and
        // quantity 0, and adds nothing to the total.
        const double quantity = item ? item->quantity : 0;
        total += quantity * line.price;
        lines.push_back(Json{{"id", line.id},
                             {"share_item_id", line.shareItemId},
                             {"item_name", item ? slU8(item->name) : std::string()},
                             {"original_quantity", slNumber(quantity)},
                             {"price", slNumber(line.price)},
                             {"total", slNumber(quantity * line.price)}});
    }
    // The overall total goes out as text with two decimals, while the price and total of a line
    // are numbers. The currency is that of the list's owner, so callers pass the owner's shop even
    // when the quoting shop is asking.
    Json j{{"id", q.id},
           {"share_id", q.shareId},
           {"supplier_name", slU8(q.supplierName)},
           {"supplier_phone", q.supplierPhone.isEmpty() ? Json() : Json(slU8(q.supplierPhone))},
           {"total_amount", QString::number(total, 'f', 2).toStdString()},
           {"currency", owner ? Json{{"code", demoCurrencyCode(owner->mainCurrency)}} : Json()},
           {"status", slU8(q.status)},
           {"note", q.note.isEmpty() ? Json() : Json(slU8(q.note))},
           {"items", std::move(lines)},
           {"created_at", demoTime(q.createdAt)}};
    return j;
}

Json slPendingJson(DemoWorld& w, SlBook& book, const SlShare& s, qint64 recipient, bool withItems) {
    const SlList* list = book.list(s.listId);
    const DemoShop* owner = list ? w.shop(list->shopId) : nullptr;
    Json j{{"id", s.id},
           {"uuid", slU8(s.uuid)},
           {"shopping_list", {{"id", s.listId}, {"name", list ? slU8(list->name) : std::string()}}},
           {"shop_name", owner ? slU8(owner->name) : std::string()},
           {"items_count", s.itemIds.size()},
           {"created_by", owner ? slU8(owner->name) : std::string()},
           {"status", slU8(s.status)},
           {"created_at", demoTime(s.createdAt)}};
    // The quote fields describe the recipient's own quote and stay null until that shop has sent
    // one. Quotes of link visitors for the same list do not show up here.
    const SlQuote* q = book.quoteFrom(s.id, recipient);
    j["quote_id"] = q ? Json(q->id) : Json();
    j["quote_status"] = q ? Json(slU8(q->status)) : Json();
    j["quote_updated_at"] = q ? demoTime(q->updatedAt) : Json();
    if (withItems && list) {
        const DemoShop* shop = w.shop(list->shopId);
        Json items = Json::array();
        for (const SlItem& i : list->items) {
            // Walks the list and not the share's ids, so the items keep the list's order and their
            // current names and quantities.
            if (!s.itemIds.contains(i.id)) continue;
            const DemoUnit* unit = slUnitOf(shop, i.unitId);
            items.push_back(Json{
                {"id", i.id},
                {"item_name", slU8(i.name)},
                {"quantity", slNumber(i.quantity)},
                {"unit_name", unit ? Json(slU8(unit->shortName.isEmpty() ? unit->name : unit->shortName)) : Json()}});
        }
        j["items"] = std::move(items);
    }
    return j;
}

// A quantity or price of a body: a JSON number, or a numeric text.
std::optional<double> slBodyNumber(const Json& body, const char* key) {
    if (!body.is_object() || !body.contains(key)) return std::nullopt;
    const Json& v = body[key];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).toDouble(&ok);
        if (ok) return d;
    }
    return std::nullopt;
}

// The other seeded shop: each demo shop is the other's supplier on the service.
std::optional<qint64> slOtherShop(qint64 shopId) {
    // The pairing works both ways. A shop outside the pair gets an empty result, and so an empty
    // supplier list.
    if (shopId == demoOwnedShopId) return demoServedShopId;
    if (shopId == demoServedShopId) return demoOwnedShopId;
    return std::nullopt;
}
// This shop's supplier record of the other demo shop.
qint64 slSupplierRecordOf(qint64 otherShopId) { return 900 + otherShopId; }

// The one answer for a missing list, item, share or quote. Handlers also give it for a record that
// exists but belongs to another shop.
Reply slNotFound(const Request& r) { return demoMessage(r, 404, "Список не найден", "Ro'yxat topilmadi"); }

void slSeed(SlBook& book) {
    // The values below are positional and follow the field order of SlList.
    SlList weekly{demoWeeklyListId,     demoOwnedShopId,
                  u"5b1c0a2e-weekly"_s, u"Haftalik bozorlik"_s,
                  u"6938EF"_s,          u"Juma kuni olib kelinsin"_s,
                  u"active"_s,          slSecs(2026, 3, 2)};
    // The items cover the cases the answers differ in: a note or none, purchased or not, and
    // several units. Item 1002 is already purchased and is left out of the direct share below.
    weekly.items = {{1001, u"Tuz"_s, 2, demoKilogramUnitId, false, u"Yodli"_s},
                    {1002, u"Non"_s, 5, demoPieceUnitId, true, {}},
                    {1003, u"Guruch"_s, 1, demoSackUnitId, false, {}},
                    {1004, u"Kungaboqar yog'i"_s, 3, demoLitreUnitId, false, {}}};
    SlList holiday{202, demoOwnedShopId, u"5b1c0a2e-holiday"_s, u"Hayit uchun"_s, u"F79009"_s,
                   {},  u"draft"_s,      slSecs(2026, 3, 4)};
    holiday.items = {{1005, u"Shakar"_s, 10, demoKilogramUnitId, false, {}}};
    SlList last{203, demoOwnedShopId, u"5b1c0a2e-last"_s, u"O'tgan oy"_s, u"12B76A"_s,
                {},  u"completed"_s,  slSecs(2026, 2, 1)};
    last.items = {{1006, u"Sovun"_s, 12, demoPieceUnitId, true, {}}, {1007, u"Un"_s, 2, demoSackUnitId, true, {}}};
    SlList served{demoServedListId, demoServedShopId,  u"5b1c0a2e-served"_s, u"Ombor to'ldirish"_s, u"2E90FA"_s, {},
                  u"active"_s,      slSecs(2026, 3, 3)};
    served.items = {{1008, u"Choy"_s, 20, demoBoxUnitId, false, {}},
                    {1009, u"Qand"_s, 5, demoKilogramUnitId, false, {}}};
    book.lists = {weekly, holiday, last, served};

    // The weekly list went to the served shop, which priced it; the served shop's own list
    // waits at the owned shop; the weekly list also has a public link.
    book.shares = {{demoSharedToServedId,
                    demoWeeklyListId,
                    u"c2d7e4f1-0001"_s,
                    u"bexlora"_s,
                    demoServedShopId,
                    {1001, 1003, 1004},
                    u"active"_s,
                    slSecs(2026, 3, 2, 12)},
                   {302,
                    demoWeeklyListId,
                    u"c2d7e4f1-0002"_s,
                    u"link"_s,
                    std::nullopt,
                    {1001, 1002, 1003, 1004},
                    u"active"_s,
                    slSecs(2026, 3, 2, 13)},
                   {303,
                    demoServedListId,
                    u"c2d7e4f1-0003"_s,
                    u"bexlora"_s,
                    demoOwnedShopId,
                    {1008, 1009},
                    u"active"_s,
                    slSecs(2026, 3, 3, 12)}};
    // The quote prices exactly the three items of the direct share, and its line ids 1 to 3 are
    // written out by hand.
    book.quotes = {{demoServedQuoteId,
                    demoSharedToServedId,
                    demoServedShopId,
                    u"Ulgurji Savdo"_s,
                    u"+998907654321"_s,
                    u"pending"_s,
                    u"Ertaga yetkazamiz"_s,
                    {{1, 1001, 4500}, {2, 1003, 380000}, {3, 1004, 21000}},
                    slSecs(2026, 3, 2, 15),
                    slSecs(2026, 3, 2, 15)}};
    // Line ids 1 to 3 are taken by the seeded quote. The other counters already start past the
    // seeded ids, but nextLine starts at 1 and has to be moved.
    book.nextLine = 4;
}

// What the routes of every area share: the book, the service's clock and the paths of a list.
struct SlRoutes {
    std::shared_ptr<SlBook> book;
    // Not owned. Handlers keep this pointer or its clock, so the server has to outlive the routes.
    FakeServer* server = nullptr;
    QString base = u"api/mobile/shops/{shopId}/shopping-lists"_s;
    // Built from base, and members are initialised in the order they are declared, so base has to
    // stay above this line.
    QString one = base + u"/{listId}"_s;

    std::function<qint64()> clockNow() const {
        // Takes the clock itself and not this object, because the SlRoutes is a local of the
        // installer and is gone when requests arrive. The time is read on each call, and the
        // division drops the milliseconds: 1999 gives 1.
        Clock* clock = &server->clock();
        return [clock] { return clock->nowMs() / 1000; };
    }
    // The shop's list the path names.
    std::function<SlList*(DemoShop&, const Request&)> listParam() const {
        // The shared pointer is copied into the lambda, as the SlRoutes does not live until the
        // first request. A path id that is not usable gives null, the same as a list the shop does
        // not have.
        return [book = book](DemoShop& shop, const Request& r) {
            const std::optional<qint64> id = demoId(r.params.value(u"listId"_s));
            return id ? book->listOf(shop.id, *id) : nullptr;
        };
    }
};

// The owner's lists and their items.
void slInstallLists(DemoKit& kit, const SlRoutes& routes) {
    // A lambda that captures this reference by value copies the shared pointer itself. The
    // handlers therefore share ownership of the book and do not refer back to the installer's
    // locals.
    const std::shared_ptr<SlBook>& book = routes.book;
    const QString& base = routes.base;
    const QString& one = routes.one;
    const QString item = one + u"/items/{itemId}"_s;
    const auto now = routes.clockNow();
    const auto listParam = routes.listParam();

    kit.inShop("GET", base, [book](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
        Json data = Json::array();
        for (const SlList& l : book->lists)
            if (l.shopId == shop.id) data.push_back(slListJson(w, l, false));
        return Reply::json(200, Json{{"data", data}});
    });
    kit.inShop("POST", base, [book, now](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const Json body = r.json();
        const QString name = demoField(body, "name").trimmed();
        // Checked before anything is taken from the book, so a refused request uses up no list id.
        // The name is trimmed first, so one made of spaces is refused too.
        if (name.isEmpty()) return demoInvalid(r, "name", "Введите название списка", "Ro'yxat nomini kiriting");
        SlList l;
        l.id = book->nextList++;
        l.shopId = shop.id;
        l.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        l.name = name;
        const QString color = demoField(body, "color");
        if (!color.isEmpty()) l.color = color;
        l.createdAt = now();
        // The book gets a copy; the local list is still complete and serves for the answer.
        book->lists.push_back(l);
        return Reply::json(201, Json{{"data", slListJson(w, l, true)}});
    });
    kit.inShop("GET", one, [listParam](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        SlList* l = listParam(shop, r);
        return l ? Reply::json(200, Json{{"data", slListJson(w, *l, true)}}) : slNotFound(r);
    });
    kit.inShop("PUT", one, [listParam](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        SlList* l = listParam(shop, r);
        if (!l) return slNotFound(r);
        const Json body = r.json();
        const QString name = demoField(body, "name").trimmed();
        if (name.isEmpty()) return demoInvalid(r, "name", "Введите название списка", "Ro'yxat nomini kiriting");
        l->name = name;
        // An empty colour keeps the old one, whereas the notes on the next line are replaced each
        // time, so a client can clear them.
        if (const QString color = demoField(body, "color"); !color.isEmpty()) l->color = color;
        l->notes = demoField(body, "notes");
        return Reply::json(200, Json{{"data", slListJson(w, *l, true)}});
    });
    kit.inShop("DELETE", one, [book, listParam](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        SlList* l = listParam(shop, r);
        if (!l) return slNotFound(r);
        // The id is copied out first because l points into the very list that removeIf changes,
        // and must not be read afterwards.
        const qint64 id = l->id;
        book->lists.removeIf([id](const SlList& x) { return x.id == id; });
        // The shares go with the list, but its quotes stay in the book. They are out of reach from
        // then on, since the routes that read a quote first find its share.
        book->shares.removeIf([id](const SlShare& s) { return s.listId == id; });
        return demoMessage(r, 200, "Список удалён", "Ro'yxat o'chirildi");
    });

    // Body {"shopping_list_id", "name", "quantity", "unit_id", "comment"}; the unit must be the shop's.
    kit.inShop("POST", one + u"/items"_s, [book, listParam](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        SlList* l = listParam(shop, r);
        if (!l) return slNotFound(r);
        const Json body = r.json();
        SlItem i;
        i.name = demoField(body, "name").trimmed();
        if (i.name.isEmpty()) return demoInvalid(r, "name", "Введите название", "Nomini kiriting");
        // A missing or unreadable quantity becomes 0, so the single test below refuses it together
        // with zero and negative values.
        i.quantity = slBodyNumber(body, "quantity").value_or(0);
        if (i.quantity <= 0) return demoInvalid(r, "quantity", "Укажите количество", "Miqdorini kiriting");
        i.unitId = demoIdField(body, "unit_id");
        // The unit may be left out, but one that is given has to be among this shop's units.
        if (i.unitId && !slUnitOf(&shop, i.unitId))
            return demoInvalid(r, "unit_id", "Нет такой единицы", "Bunday o'lchov birligi yo'q");
        i.notes = demoField(body, "comment");
        i.id = book->nextItem++;
        l->items.push_back(i);
        // The item was added at the end, so the size after the push is its order, counted from 1.
        return Reply::json(201, Json{{"data", slItemJson(w.shop(l->shopId), i, l->items.size())}});
    });
    // Finds an item within a list of the calling shop. It returns the list and an index, not the
    // item, because deletion needs the index and the answers derive the order from it. A miss
    // gives a null list and -1, so callers test the list before they use the index.
    const auto itemParam = [listParam](DemoShop& shop, const Request& r) -> std::pair<SlList*, qsizetype> {
        SlList* l = listParam(shop, r);
        const std::optional<qint64> id = demoId(r.params.value(u"itemId"_s));
        if (!l || !id) return {nullptr, -1};
        for (qsizetype at = 0; at < l->items.size(); ++at)
            if (l->items[at].id == *id) return {l, at};
        return {nullptr, -1};
    };
    kit.inShop("PUT", item, [itemParam](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        auto [l, at] = itemParam(shop, r);
        if (!l) return slNotFound(r);
        SlItem& i = l->items[at];
        const Json body = r.json();
        // A partial update: each field changes only when the body brings a usable value. A blank
        // name, a quantity of 0 or a unit the shop does not have leaves the old value, and the
        // answer is still 200.
        if (const QString name = demoField(body, "name").trimmed(); !name.isEmpty()) i.name = name;
        if (const auto q = slBodyNumber(body, "quantity"); q && *q > 0) i.quantity = *q;
        if (const auto unit = demoIdField(body, "unit_id"); unit && slUnitOf(&shop, unit)) i.unitId = unit;
        // Decided by the presence of the key and not by the value, so an empty text clears the
        // notes while a body without the key keeps them.
        if (body.is_object() && body.contains("notes")) i.notes = demoField(body, "notes");
        return Reply::json(200, Json{{"data", slItemJson(&shop, i, at + 1)}});
    });
    kit.inShop("PATCH", item + u"/purchased"_s, [itemParam](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        auto [l, at] = itemParam(shop, r);
        if (!l) return slNotFound(r);
        const Json body = r.json();
        // Only a real JSON boolean is taken; 1 or "true" is refused. The presence test has to come
        // before the subscript, since body is const and cannot create a missing key.
        if (!body.is_object() || !body.contains("is_purchased") || !body["is_purchased"].is_boolean())
            return demoInvalid(r, "is_purchased", "Укажите отметку", "Belgini ko'rsating");
        l->items[at].purchased = body["is_purchased"].get<bool>();
        return Reply::json(200, Json{{"data", slItemJson(&shop, l->items[at], at + 1)}});
    });
    kit.inShop("DELETE", item, [itemParam](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        auto [l, at] = itemParam(shop, r);
        if (!l) return slNotFound(r);
        // The items behind the removed one move up, so their order in later answers drops by one.
        l->items.removeAt(at);
        return demoMessage(r, 200, "Удалено", "O'chirildi");
    });
}

// Shares, suppliers and quotes of the owner.
void slInstallOwnerShares(DemoKit& kit, const SlRoutes& routes) {
    const std::shared_ptr<SlBook>& book = routes.book;
    FakeServer* server = routes.server;
    const QString& base = routes.base;
    const QString& one = routes.one;
    const QString quote = one + u"/quotes/{quoteId}"_s;
    const auto now = routes.clockNow();
    const auto listParam = routes.listParam();

    // Body {"type", "item_ids", "target_shop_id", "supplier_id"?}; a direct share goes to
    // another shop of the service, a link share to whoever opens it.
    kit.inShop("POST", one + u"/shares"_s,
               [book, server, listParam, now](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   SlList* l = listParam(shop, r);
                   if (!l) return slNotFound(r);
                   const Json body = r.json();
                   SlShare s;
                   s.type = demoField(body, "type");
                   if (s.type != u"link"_s && s.type != u"bexlora"_s)
                       return demoInvalid(r, "type", "Неизвестный вид отправки", "Noma'lum yuborish turi");
                   if (body.is_object() && body.contains("item_ids") && body["item_ids"].is_array())
                       for (const Json& id : body["item_ids"])
                           if (id.is_number_integer()) s.itemIds.push_back(id.get<qint64>());
                   // With no usable id in the body, the share takes every item the list has now.
                   // The ids are copied, so later additions to the list do not join the share.
                   if (s.itemIds.isEmpty())
                       for (const SlItem& i : l->items) s.itemIds.push_back(i.id);
                   if (s.type == u"bexlora"_s) {
                       const std::optional<qint64> target = demoIdField(body, "target_shop_id");
                       // The recipient must be named, must exist and must be another shop. A link
                       // share skips this block and keeps an empty target.
                       if (!target || *target == shop.id || !w.shop(*target))
                           return demoInvalid(r, "target_shop_id", "Выберите магазин получателя",
                                              "Qabul qiluvchi do'konni tanlang");
                       s.targetShopId = target;
                   }
                   // The share id is taken after all the checks, so a refused request leaves the
                   // book and its counters unchanged.
                   s.id = book->nextShare++;
                   s.listId = l->id;
                   s.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                   s.createdAt = now();
                   book->shares.push_back(s);
                   // Pushing to shares does not touch the lists, so l is still valid here.
                   if (l->status == u"draft"_s) l->status = u"active"_s;
                   Json answer{{"data", slShareJson(*server, s)}};
                   if (s.type == u"link"_s)
                       answer["sms_text"] =
                           demoText(r, "Список покупок: ", "Bozorlik ro'yxati: ") + slU8(slShareUrl(*server, s));
                   return Reply::json(201, answer);
               });
    kit.inShop("GET", one + u"/quotes"_s, [book, listParam](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        SlList* l = listParam(shop, r);
        if (!l) return slNotFound(r);
        Json data = Json::array();
        // Quotes are appended as they come, so the owner sees them in the order they were first
        // sent, direct and link quotes together.
        for (const SlQuote& q : book->quotes)
            if (const SlShare* s = book->share(q.shareId); s && s->listId == l->id)
                data.push_back(slQuoteJson(*book, &shop, q));
        return Reply::json(200, Json{{"data", data}});
    });
    // Checks the whole chain: the list is the shop's, the quote exists, and its share is of that
    // same list. A quote of another list gives null even when both lists are the shop's. When s is
    // set, q and l were set too, which makes l->listId's comparison partner valid to read.
    const auto quoteParam = [book, listParam](DemoShop& shop, const Request& r) -> SlQuote* {
        SlList* l = listParam(shop, r);
        const std::optional<qint64> id = demoId(r.params.value(u"quoteId"_s));
        SlQuote* q = l && id ? book->quote(*id) : nullptr;
        const SlShare* s = q ? book->share(q->shareId) : nullptr;
        return s && s->listId == l->id ? q : nullptr;
    };
    kit.inShop("GET", quote, [book, quoteParam](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        SlQuote* q = quoteParam(shop, r);
        return q ? Reply::json(200, Json{{"data", slQuoteJson(*book, &shop, *q)}}) : slNotFound(r);
    });
    // Registers two routes that differ only in the last path part and the status they store. Each
    // handler captures its own copy of the status, since the pairs are gone after the loop.
    for (const auto& [action, status] :
         {std::pair{u"accept"_s, u"accepted"_s}, std::pair{u"reject"_s, u"rejected"_s}}) {
        kit.inShop("POST", quote + u"/"_s + action,
                   [book, quoteParam, now, status](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                       SlQuote* q = quoteParam(shop, r);
                       if (!q) return slNotFound(r);
                       // The current status is not consulted, so the last call wins, and other
                       // quotes for the same list are left as they are. The recipient sees the
                       // result as "quote_status" of its pending share.
                       q->status = status;
                       q->updatedAt = now();
                       return Reply::json(200, Json{{"data", slQuoteJson(*book, &shop, *q)}});
                   });
    }
    kit.inShop("GET", base + u"/bexlora-suppliers"_s, [](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
        Json data = Json::array();
        // A shop outside the seeded pair, or one whose partner is not in the world, gets an empty
        // array with 200, not a 404.
        if (const auto other = slOtherShop(shop.id); other && w.shop(*other)) {
            const DemoShop* s = w.shop(*other);
            data.push_back(Json{{"id", slSupplierRecordOf(s->id)},
                                {"shop_id", s->id},
                                {"name", slU8(s->name)},
                                {"phone_number", slU8(s->phone)},
                                {"address", slU8(s->address)}});
        }
        return Reply::json(200, Json{{"data", data}});
    });
    // ?phone=: a shop of the service with that phone, other than this one; 404 when none.
    kit.inShop("GET", base + u"/bexlora-supplier-lookup"_s, [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const QString phone = demoPhone(r.queryValue(u"phone"_s));
        Json data = Json::array();
        for (const DemoShop& s : w.shops) {
            // Both numbers go through demoPhone, so they are compared in the same form. The empty
            // test keeps a lookup without a phone from matching shops that have none.
            if (phone.isEmpty() || s.id == shop.id || demoPhone(s.phone) != phone) continue;
            Json found{
                {"id", s.id}, {"name", slU8(s.name)}, {"phone_number", slU8(s.phone)}, {"address", slU8(s.address)}};
            // Filled only when the found shop is this shop's paired supplier. Any other shop is
            // still returned, with a null "supplier_id".
            found["supplier_id"] = slOtherShop(shop.id) == s.id ? Json(slSupplierRecordOf(s.id)) : Json();
            data.push_back(found);
        }
        if (data.empty())
            return demoMessage(r, 404, "Магазин с таким номером не найден", "Bu raqamli do'kon topilmadi");
        return Reply::json(200, Json{{"data", data}});
    });
}

// The recipient's side: lists shared to this shop, and its quotes for them.
void slInstallRecipient(DemoKit& kit, const SlRoutes& routes) {
    const std::shared_ptr<SlBook>& book = routes.book;
    const QString& base = routes.base;
    const QString& one = routes.one;
    const QString pending = base + u"/pending-shares/{shareId}"_s;
    const auto now = routes.clockNow();

    // Used by both the list and the count, so the two agree. The pointers it returns lead into the
    // book's shares and are good only until those change, which the handlers using them do not do.
    const auto pendingOf = [book](qint64 shopId) {
        QList<const SlShare*> out;
        for (const SlShare& s : book->shares)
            if (s.targetShopId == shopId && s.status == u"active"_s && book->list(s.listId)) out.push_back(&s);
        return out;
    };
    kit.inShop("GET", base + u"/pending-shares"_s,
               [book, pendingOf](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
                   Json data = Json::array();
                   for (const SlShare* s : pendingOf(shop.id))
                       data.push_back(slPendingJson(w, *book, *s, shop.id, false));
                   return Reply::json(200, Json{{"data", data}});
               });
    // Unlike pendingOf, this does not look at the status, so a rejected share can still be opened
    // by its id though it has left the list and the count.
    const auto pendingParam = [book](DemoShop& shop, const Request& r) -> SlShare* {
        const std::optional<qint64> id = demoId(r.params.value(u"shareId"_s));
        SlShare* s = id ? book->share(*id) : nullptr;
        return s && s->targetShopId == shop.id && book->list(s->listId) ? s : nullptr;
    };
    kit.inShop("GET", pending, [book, pendingParam](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        SlShare* s = pendingParam(shop, r);
        return s ? Reply::json(200, Json{{"data", slPendingJson(w, *book, *s, shop.id, true)}}) : slNotFound(r);
    });
    // After the one-share route: the later route wins, and "count" is not a share.
    kit.inShop("GET", base + u"/pending-shares/count"_s,
               [pendingOf](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                   return Reply::json(200, Json{{"count", pendingOf(shop.id).size()}});
               });
    kit.inShop("POST", pending + u"/reject"_s, [pendingParam](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        SlShare* s = pendingParam(shop, r);
        if (!s) return slNotFound(r);
        // The share is kept and only marked, which takes it out of pendingOf.
        s->status = u"rejected"_s;
        return demoMessage(r, 200, "Запрос отклонён", "So'rov rad etildi");
    });
    // The recipient's quote: under its own shop's prefix, with the owner's list and the share.
    const auto sharedParam = [book](DemoShop& shop, const Request& r) -> SlShare* {
        // Accepts the shop the share was sent to as well as the list's owner, so both can read a
        // quote through it. The list id in the path has to be the share's own, or the share counts
        // as not found.
        const std::optional<qint64> listId = demoId(r.params.value(u"listId"_s));
        const std::optional<qint64> shareId = demoId(r.params.value(u"shareId"_s));
        SlShare* s = shareId ? book->share(*shareId) : nullptr;
        if (!s || !listId || s->listId != *listId) return nullptr;
        const SlList* l = book->list(s->listId);
        return l && (s->targetShopId == shop.id || l->shopId == shop.id) ? s : nullptr;
    };
    kit.inShop("POST", one + u"/shares/{shareId}/quotes"_s,
               [book, sharedParam, now](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   SlShare* s = sharedParam(shop, r);
                   // Reading is open to both sides, but only the recipient may send prices, so the
                   // owner gets a 404 here.
                   if (!s || s->targetShopId != shop.id) return slNotFound(r);
                   const Json body = r.json();
                   QList<SlQuoteLine> lines;
                   if (body.is_object() && body.contains("items") && body["items"].is_array())
                       for (const Json& line : body["items"]) {
                           const std::optional<qint64> id = demoIdField(line, "share_item_id");
                           const std::optional<double> price = slBodyNumber(line, "price");
                           // One bad line refuses the whole body before any quote is created or
                           // changed. A price of 0 passes, while a negative one or an item outside
                           // the share does not.
                           if (!id || !price || *price < 0 || !s->itemIds.contains(*id))
                               return demoInvalid(r, "items", "Проверьте цены", "Narxlarni tekshiring");
                           // Line ids are taken while reading, so a body refused at a later line
                           // leaves a gap in the numbering.
                           lines.push_back({book->nextLine++, *id, *price});
                       }
                   // A shop has one quote per share. Sending again replaces the lines, note and
                   // contact data but keeps the quote's id and createdAt.
                   SlQuote* q = book->quoteFrom(s->id, shop.id);
                   if (!q) {
                       SlQuote fresh;
                       fresh.id = book->nextQuote++;
                       fresh.shareId = s->id;
                       fresh.fromShopId = shop.id;
                       fresh.createdAt = now();
                       book->quotes.push_back(fresh);
                       // Taken after the push, so that the writes below reach the stored quote and
                       // not the local copy.
                       q = &book->quotes.back();
                   }
                   q->lines = lines;
                   q->note = demoField(body, "note");
                   q->supplierName = demoField(body, "supplier_name");
                   if (q->supplierName.isEmpty()) q->supplierName = shop.name;
                   q->supplierPhone = demoField(body, "supplier_phone");
                   // New prices put an accepted or rejected quote back to pending, so the owner
                   // has to decide again.
                   q->status = u"pending"_s;
                   q->updatedAt = now();
                   const SlList* l = book->list(s->listId);
                   return Reply::json(201, Json{{"data", slQuoteJson(*book, l ? w.shop(l->shopId) : nullptr, *q)}});
               });
    kit.inShop("GET", one + u"/shares/{shareId}/quotes/{quoteId}"_s,
               [book, sharedParam](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   SlShare* s = sharedParam(shop, r);
                   const std::optional<qint64> id = demoId(r.params.value(u"quoteId"_s));
                   SlQuote* q = s && id ? book->quote(*id) : nullptr;
                   // q is set only when s is, so s can be read here. The comparison refuses a
                   // quote that exists but belongs to another share.
                   if (!q || q->shareId != s->id) return slNotFound(r);
                   const SlList* l = book->list(s->listId);
                   return Reply::json(200, Json{{"data", slQuoteJson(*book, l ? w.shop(l->shopId) : nullptr, *q)}});
               });
}

// The public link: its list, its quote, and the plain page its address opens.
void slInstallPublicLink(DemoKit& kit, const SlRoutes& routes) {
    const std::shared_ptr<SlBook>& book = routes.book;
    const auto now = routes.clockNow();

    // Resolves a uuid to an active share whose list still exists. The handlers below rely on the
    // second part, as they dereference the result of book->list without testing it.
    const auto linked = [book](const Request& r) -> SlShare* {
        SlShare* s = book->shareByUuid(r.params.value(u"uuid"_s));
        return s && s->status == u"active"_s && book->list(s->listId) ? s : nullptr;
    };
    kit.open("GET", u"api/mobile/shares/{uuid}"_s, [book, linked](DemoWorld& w, const Request& r) {
        SlShare* s = linked(r);
        if (!s) return slNotFound(r);
        // The visitor is marked as not the owner and gets only the shared items, with counts to
        // match.
        return Reply::json(200, Json{{"data", slListJson(w, *book->list(s->listId), true, false, &s->itemIds)}});
    });
    kit.open("POST", u"api/mobile/shares/{uuid}/submit-quote"_s,
             [book, linked, now](DemoWorld& world, const Request& r) {
                 DemoWorld* w = &world;
                 SlShare* s = linked(r);
                 if (!s) return slNotFound(r);
                 const Json body = r.json();
                 SlQuote q;
                 if (body.is_object() && body.contains("items") && body["items"].is_array())
                     for (const Json& line : body["items"]) {
                         // The key here is "item_id", while the recipient's route reads
                         // "share_item_id"; both carry the id of an item in the list.
                         const std::optional<qint64> id = demoIdField(line, "item_id");
                         const std::optional<double> price = slBodyNumber(line, "price");
                         if (!id || !price || *price < 0 || !s->itemIds.contains(*id))
                             return demoInvalid(r, "items", "Проверьте цены", "Narxlarni tekshiring");
                         q.lines.push_back({book->nextLine++, *id, *price});
                     }
                 const std::optional<qint64> user = DemoKit::userOf(*w, r);
                 // The end iterator stands both for a visitor who is not signed in and for a user
                 // id without an account. Either way the quote gets the guest name and no phone.
                 const auto account = user ? w->users.constFind(*user) : w->users.constEnd();
                 q.id = book->nextQuote++;
                 q.shareId = s->id;
                 q.supplierName = account != w->users.constEnd() ? account->name : u"Mehmon"_s;
                 q.supplierPhone = account != w->users.constEnd() ? account->phone : QString();
                 q.note = demoField(body, "note");
                 q.createdAt = q.updatedAt = now();
                 // fromShopId keeps its 0, so quoteFrom cannot find this quote for a shop. Each
                 // submission is stored as a new quote and does not replace an earlier one.
                 book->quotes.push_back(q);
                 return demoMessage(r, 201, "Предложение отправлено", "Taklif yuborildi");
             });
    kit.open("GET", u"s/{uuid}"_s, [book, linked](DemoWorld& world, const Request& r) {
        DemoWorld* w = &world;
        SlShare* s = linked(r);
        if (!s) return Reply::text(404, "Not found");
        const SlList& l = *book->list(s->listId);
        const DemoShop* shop = w->shop(l.shopId);
        // List, item and unit names are typed in by users, so they are escaped; otherwise a "<" in
        // a name would be read as markup.
        QString page = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>"_s + l.name.toHtmlEscaped() +
                       u"</title></head><body><h1>"_s + l.name.toHtmlEscaped() + u"</h1><ul>"_s;
        for (const SlItem& i : l.items) {
            if (!s->itemIds.contains(i.id)) continue;
            const DemoUnit* unit = slUnitOf(shop, i.unitId);
            // QString::number prints without trailing zeros, so 5 shows as "5" and 2.5 as "2.5".
            // The short unit name is preferred, then the full one, and an item without a unit
            // shows the bare quantity.
            page += u"<li>"_s + i.name.toHtmlEscaped() + u" — "_s + QString::number(i.quantity) +
                    (unit ? u" "_s + (unit->shortName.isEmpty() ? unit->name : unit->shortName).toHtmlEscaped()
                          : QString()) +
                    u"</li>"_s;
        }
        page += u"</ul></body></html>"_s;
        return Reply::text(200, page.toUtf8(), "text/html; charset=utf-8");
    });
}

}  // namespace

void installDemoShoppingList(DemoKit& kit) {
    // The handlers hold copies of this pointer, which keeps the book alive after the function
    // returns.
    auto book = std::make_shared<SlBook>();
    // Seeding comes before demoKeepBook, so the book handed over already has its starting content.
    slSeed(*book);
    demoKeepBook(kit.world(), u"shopping_lists"_s, book);
    // Only the first two members are given; base and one come from their default initialisers.
    const SlRoutes routes{book, &kit.server()};
    slInstallLists(kit, routes);
    slInstallOwnerShares(kit, routes);
    slInstallRecipient(kit, routes);
    slInstallPublicLink(kit, routes);
}

}  // namespace devserver
