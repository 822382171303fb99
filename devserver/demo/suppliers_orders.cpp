// Orders this shop places with a supplier shop of the service, and their receiving.
#include "devserver/demo/suppliers.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers_parts.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Builds the order as the buyer's endpoints answer it, from the copy it is handed. The caller must
// already have put the seller's current status into that copy, because nothing here looks at the
// ledger.
Json suppliersOrderJson(const DemoSupplierBook& book, const DemoSupplierOrder& o) {
    Json items = Json::array();
    QMap<qint64, double> totals;
    for (const DemoSupplierOrderLine& l : o.lines) {
        // Lines may be in different currencies, so sums are kept per currency. Two at 10 in
        // currency 1 and one at 5 in currency 2 give 20 and 5, never 25.
        totals[l.currencyId] += l.price * l.quantity;
        items.push_back(Json{{"product_id", l.productId},
                             {"name", suppliersU8(l.name)},
                             {"price", suppliersDecimal(l.price)},
                             {"quantity", l.quantity},
                             {"unit_name", suppliersU8(l.unit)},
                             {"line_total", suppliersDecimal(l.price * l.quantity)},
                             {"is_wholesale", l.wholesale},
                             {"currency_code", demoCurrencyCode(l.currencyId)}});
    }
    Json totalsJson = Json::array();
    for (auto it = totals.begin(); it != totals.end(); ++it)
        totalsJson.push_back(
            Json{{"currency_code", demoCurrencyCode(it.key())}, {"total", suppliersDecimal(it.value())}});
    // The single total is that of the lowest currency id, as QMap keeps its keys sorted. An order
    // without lines falls back to demoSumId, and value() then gives 0.
    const qint64 first = totals.isEmpty() ? demoSumId : totals.firstKey();
    // Looked up by id alone; when the supplier is no longer in the book, seller_shop is answered
    // as null.
    const auto s = book.suppliers.find(o.supplierId);
    // Local time in the same pattern that placing an order parses, so a delivery time comes back
    // as it was sent. 0 means no delivery time was set.
    const QString delivery =
        o.deliveryAt ? QDateTime::fromSecsSinceEpoch(o.deliveryAt).toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
    return Json{{"id", o.id},
                {"status", suppliersU8(o.status)},
                {"note", suppliersTextOrNull(o.note)},
                {"delivery_at", suppliersTextOrNull(delivery)},
                {"buyer_phone", nullptr},
                {"total", suppliersDecimal(totals.value(first))},
                {"currency_code", demoCurrencyCode(first)},
                {"totals", totalsJson},
                {"buyer_shop", Json{{"id", o.shopId}, {"name", suppliersU8(o.buyerShop)}}},
                {"seller_shop", s != book.suppliers.end()
                                    ? Json{{"id", s->second.linkedShopId}, {"name", suppliersU8(s->second.name)}}
                                    : Json()},
                {"supplier_id", o.supplierId},
                {"source", "shop"},
                {"guest_name", nullptr},
                {"created_at", demoTime(o.at)},
                {"received_at", demoTime(o.receivedAt)},
                {"created_by", Json{{"name", suppliersU8(o.createdBy)}}},
                {"items", items}};
}

// An order lives once: in the supplier shop's incoming orders, where its seller accepts,
// fulfils or rejects it. The book keeps, under the same id, only the buyer's side of it: the
// buyer shop and supplier record, the catalog lines with their currencies, and when it was
// received into the buyer's warehouse.
DemoSupplierOrder suppliersSellerCopy(DemoWorld& w, DemoSupplierOrder o, qint64 sellerShopId) {
    // The order is written into the ledger's orders, which is what the seller works on and what
    // buyerView reads later.
    DemoLedgerData& d = w.ledger.change();
    DemoOrder seller;
    // The id comes from the ledger's counter, shared with its other orders. The book's own
    // nextOrder is not used here, since both sides must meet under one id.
    seller.id = d.nextOrderId++;
    seller.shopId = sellerShopId;
    seller.status = o.status;
    seller.note = o.note;
    seller.deliveryAt = o.deliveryAt;
    seller.at = o.at;
    seller.source = u"shop"_s;
    seller.buyerShop = o.buyerShop;
    seller.orderedBy = o.createdBy;
    // The phone is stored without its plus sign. When the world does not know the buyer shop, the
    // field keeps its default.
    if (const DemoShop* buyer = w.shop(o.shopId)) seller.buyerPhone = QString(buyer->phone).remove(u'+');
    // The seller's order carries one currency, taken from the first line; each line's own currency
    // stays in the returned copy.
    seller.currencyId = o.lines.isEmpty() ? demoSumId : o.lines.first().currencyId;
    // Prices turn into whole cents by rounding, not truncation: 0.29 * 100 is slightly below 29 in
    // a double, and a plain cast would store 28.
    for (const DemoSupplierOrderLine& l : o.lines)
        seller.items.push_back({l.name, l.quantity, l.unit, DemoCents(std::llround(l.price * 100)), 0});
    d.orders[seller.id] = seller;
    // The returned copy takes the seller's id. Callers must file it in the book under that id, or
    // the buyer's view cannot find its other half.
    o.id = seller.id;
    return o;
}

}  // namespace

// Gives every usable seeded order a place in the ledger and files the buyer's side under the id it
// received there. Whatever id the seed had is replaced.
void suppliersPlaceSeededOrders(DemoWorld& w, DemoSupplierBook& book) {
    for (const DemoSupplierOrder& o : book.seededOrders) {
        const DemoSupplier* s = book.find(o.shopId, o.supplierId);
        // An order needs a seller shop to go to. One whose supplier is unknown or is not a shop of
        // the service is skipped here and then dropped by the clear below.
        if (!s || !s->linkedShopId) continue;
        const DemoSupplierOrder placed = suppliersSellerCopy(w, o, s->linkedShopId);
        book.orders[placed.id] = placed;
    }
    // Emptying the list makes a second call do nothing; otherwise the same orders would be placed
    // again under new ids.
    book.seededOrders.clear();
}

// Registers placing an order, listing the placed ones and receiving one. The handlers hold the
// shared pointer by value, so the book lives as long as they do.
void installSuppliersOrders(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book) {
    const QString base = u"api/mobile/shops/{shopId}"_s;
    // The buyer's view of an order: its state as the seller left it; none once the seller's
    // order is gone.
    const auto buyerView = [book](const DemoWorld& w, const DemoSupplierOrder& o) -> std::optional<DemoSupplierOrder> {
        // The ids match by construction, but the ledger holds other orders too, so the source and,
        // below, the seller shop are checked before the two halves count as one order.
        const auto it = w.ledger.data().orders.find(o.id);
        if (it == w.ledger.data().orders.end() || it->second.source != u"shop") return std::nullopt;
        const DemoSupplier* s = book->find(o.shopId, o.supplierId);
        if (!s || it->second.shopId != s->linkedShopId) return std::nullopt;
        // A copy, so looking at an order does not change the book. The status is the seller's;
        // receivedAt and the lines remain the book's.
        DemoSupplierOrder view = o;
        view.status = it->second.status;
        return view;
    };
    // All checks come before the first write, so a refused request leaves neither a seller's order
    // nor a book entry behind. One bad line refuses the whole basket.
    kit.inShop("POST", base + u"/user-orders"_s, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
        const Json body = r.json();
        const std::optional<qint64> id = demoIdField(body, "supplier_id");
        DemoSupplier* s = id ? book->find(shop.id, *id) : nullptr;
        if (!s || s->linkedShopId != demoServedShopId)
            return demoInvalid(r, "supplier_id", "У поставщика нет каталога", "Ta'minotchining katalogi yo'q");
        const Json items = body.is_object() ? body.value("items", Json()) : Json();
        if (!items.is_array() || items.empty()) return demoInvalid(r, "items", "Корзина пуста", "Savat bo'sh");
        DemoSupplierOrder o;
        for (const Json& item : items) {
            const std::optional<qint64> productId = demoIdField(item, "product_id");
            const std::optional<double> quantity = suppliersNumber(item, "quantity");
            // A missing product_id is an empty optional, which equals no product's id, so it ends
            // up in the same answer as an unknown product.
            const auto p = std::find_if(book->catalog.begin(), book->catalog.end(),
                                        [&](const DemoCatalogProduct& c) { return c.id == productId; });
            // Written as a negated comparison so that NaN is refused together with zero and
            // negative quantities.
            if (!quantity || !(*quantity > 0))
                return demoInvalid(r, "items", "Неверное количество", "Miqdor noto'g'ri");
            // The end() test must stay first, as the rest dereferences p. With a stock of 5, a
            // quantity of 5 passes and 6 is refused; a product without a stock figure has no
            // limit.
            if (p == book->catalog.end() || !p->available || (p->stock && *p->stock > 0 && *quantity > *p->stock)) {
                Json error{{"code", "out_of_stock"}};
                // The id is named only when the request held one.
                if (productId) error["product_id"] = *productId;
                return Reply::json(
                    422,
                    Json{{"message", demoText(r, "Товара нет в нужном количестве", "Mahsulot yetarli miqdorda yo'q")},
                         {"error", error}});
            }
            // Both the wholesale price and its minimum must be set, and the minimum itself
            // qualifies: with a minimum of 10, a quantity of 9 pays the normal price and 10 the
            // wholesale one.
            const bool wholesale = p->wholesalePrice && p->wholesaleMin && *quantity >= *p->wholesaleMin;
            // Name, unit and price are copied into the line, so later catalog changes do not alter
            // an order already placed. The price comes from the catalog, not from the request.
            o.lines << DemoSupplierOrderLine{p->id,        p->name, wholesale ? *p->wholesalePrice : p->price,
                                             *quantity,    p->unit, wholesale,
                                             p->currencyId};
        }
        o.shopId = shop.id;
        o.supplierId = s->id;
        o.note = demoField(body, "note").trimmed();
        const QString delivery = demoField(body, "delivery_at");
        // No delivery time leaves deliveryAt at 0. A text that does not fit the pattern is refused
        // rather than ignored.
        if (!delivery.isEmpty()) {
            const QDateTime at = QDateTime::fromString(delivery, u"yyyy-MM-dd HH:mm:ss"_s);
            if (!at.isValid())
                return demoInvalid(r, "delivery_at", "Неверное время доставки", "Yetkazish vaqti noto'g'ri");
            o.deliveryAt = at.toSecsSinceEpoch();
        }
        o.at = w.ledger.nowSecs();
        o.createdBy = suppliersUserName(w, user);
        o.buyerShop = shop.name;
        // Must follow the last field set above, since the seller's order is filled from this one.
        // The assignment brings back the id that the next line files it under.
        o = suppliersSellerCopy(w, o, s->linkedShopId);
        book->orders[o.id] = o;
        return Reply::json(201, Json{{"message", demoText(r, "Заказ отправлен", "Buyurtma yuborildi")},
                                     {"data", suppliersOrderJson(*book, o)}});
    });
    kit.inShop(
        "GET", base + u"/user-orders/outgoing"_s,
        [book, buyerView](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            // Without a supplier id the list covers all of the shop's suppliers.
            const std::optional<qint64> supplier = demoId(r.queryValue(u"supplier_id"_s));
            QList<DemoSupplierOrder> mine;
            // Walks the ids from the highest down, so the latest placed come first. Orders without
            // a buyer's view are left out before paging, which keeps the count in meta equal to
            // what can be listed.
            for (auto it = book->orders.rbegin(); it != book->orders.rend(); ++it)
                if (it->second.shopId == shop.id && (!supplier || it->second.supplierId == *supplier))
                    if (std::optional<DemoSupplierOrder> view = buyerView(w, it->second)) mine << *view;
            const DemoPage page = demoPage(r, 50, 100);
            return Reply::json(
                200, Json{{"data",
                           page.items(mine.size(), [&](qsizetype at) { return suppliersOrderJson(*book, mine[at]); })},
                          {"meta", page.meta(mine.size())}});
        });
    kit.inShop("POST", base + u"/user-orders/{orderId}/kirim"_s,
               [book, buyerView](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"orderId"_s));
                   // An id that cannot be read, an unknown one, another shop's order and one the
                   // seller no longer has all end in the same 404.
                   const auto it = id ? book->orders.find(*id) : book->orders.end();
                   const std::optional<DemoSupplierOrder> view =
                       it != book->orders.end() && it->second.shopId == shop.id ? buyerView(w, it->second)
                                                                                : std::nullopt;
                   if (!view) return demoMessage(r, 404, "Заказ не найден", "Buyurtma topilmadi");
                   // Tested before the status, so an order already received gets 409 whatever the
                   // seller has done with it since.
                   if (view->receivedAt)
                       return demoMessage(r, 409, "Заказ уже оприходован", "Buyurtma allaqachon kirim qilingan");
                   if (view->status != u"fulfilled")
                       return demoMessage(r, 422, "Заказ ещё не выполнен", "Buyurtma hali bajarilmagan");
                   // Written through the iterator because view is only a copy. This mark is what
                   // makes a second receiving fail.
                   it->second.receivedAt = w.ledger.nowSecs();
                   // The waybill behind the token reads the order's state, which is the seller's.
                   it->second.status = view->status;
                   // The token is made from the order's id. Goods receipt hands it back to the
                   // book's orderOfToken() to get the lines.
                   return Reply::json(200, Json{{"data", {{"token", suppliersU8(DemoSupplierBook::orderToken(*id))}}}});
               });
}

}  // namespace devserver
