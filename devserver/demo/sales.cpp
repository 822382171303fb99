#include "devserver/demo/sales.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/world.h"

#include <QtCore/QHash>

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct DemoSalesSheet {
    qint64 id = 0;
    qint64 shopId = 0;
    std::optional<qint64> clientId;
    Json items = Json::array();
};

struct DemoSalesBook {
    QHash<qint64, DemoSalesSheet> sheets;
    qint64 nextSheetId = 1;
    qint64 nextItemId = 1;
};

Json salesSheetJson(const DemoSalesSheet& s) {
    return Json{{"id", s.id},
                {"name", nullptr},
                {"client_id", s.clientId ? Json(*s.clientId) : Json()},
                {"items_count", s.items.size()}};
}

Reply salesNoSheet(const Request& r) { return demoMessage(r, 404, "Лист не найден", "Varaq topilmadi"); }

// The sheet of the path, only in its own shop.
DemoSalesSheet* salesSheetOf(DemoSalesBook& book, const DemoShop& shop, const Request& r) {
    const std::optional<qint64> id = demoId(r.params.value(u"listId"_s));
    auto it = id ? book.sheets.find(*id) : book.sheets.end();
    if (it == book.sheets.end() || it->shopId != shop.id) return nullptr;
    return &*it;
}

// The stored line: what was sent, with the server's id and, on a unit line, its base fields.
Json salesStoredItem(DemoSalesBook& book, const Json& sent) {
    Json item = sent;
    item["id"] = book.nextItemId++;
    if (sent.contains("product_unit_id")) {
        const Json quantity = sent.value("quantity", Json());
        item["entered_quantity"] = quantity;
        item["base_quantity"] = quantity;
        item["base_unit_id"] = sent.value("product_unit_id", Json());
    }
    return item;
}

}  // namespace

void installDemoSales(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse) {
    auto book = std::make_shared<DemoSalesBook>();
    const QString lists = u"api/mobile/shops/{shopId}/sales-calc-lists"_s;
    kit.inShop("POST", lists, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "add-debt")) return *denied;
        DemoSalesSheet sheet;
        sheet.id = book->nextSheetId++;
        sheet.shopId = shop.id;
        book->sheets.insert(sheet.id, sheet);
        return Reply::json(201, Json{{"data", salesSheetJson(sheet)}});
    });
    kit.inShop("PUT", lists + u"/{listId}/items/batch"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
        if (!sheet) return salesNoSheet(r);
        const Json body = r.json();
        const auto items = body.find("items");
        if (items == body.end() || !items->is_array())
            return demoInvalid(r, "items", "Строки не переданы", "Qatorlar yuborilmadi");
        Json stored = Json::array();
        for (const Json& sent : *items) {
            if (!sent.is_object() || !sent.contains("expression"))
                return demoInvalid(r, "items", "Неверная строка", "Qator noto'g'ri");
            stored.push_back(salesStoredItem(*book, sent));
        }
        sheet->items = std::move(stored);
        return Reply::json(200, Json{{"data", salesSheetJson(*sheet)}});
    });
    kit.inShop("GET", lists + u"/{listId}/items"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
        if (!sheet) return salesNoSheet(r);
        return Reply::json(200, Json{{"data", sheet->items}});
    });
    kit.inShop("POST", lists + u"/{listId}/clone"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
        if (!sheet) return salesNoSheet(r);
        DemoSalesSheet copy = *sheet;
        copy.id = book->nextSheetId++;
        book->sheets.insert(copy.id, copy);
        return Reply::json(201, Json{{"data", salesSheetJson(copy)}});
    });
    kit.inShop("PUT", lists + u"/{listId}"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
        if (!sheet) return salesNoSheet(r);
        sheet->clientId = demoIdField(r.json(), "client_id");
        return Reply::json(200, Json{{"data", salesSheetJson(*sheet)}});
    });
    // What a client buys: a fixed pick of the shop's products per client, most bought first.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/clients/{clientId}/product-stats"_s,
               [warehouse](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> clientId = demoId(r.params.value(u"clientId"_s));
                   if (!clientId || !w.ledger.client(shop.id, *clientId))
                       return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi");
                   const int limit = std::clamp(r.queryValue(u"limit"_s).toInt(), 1, 50);
                   const QList<DemoSaleProduct> products = demoSaleProducts(*warehouse, shop.id);
                   Json data = Json::array();
                   const int picks = std::min<int>(std::min(limit, 6), int(products.size()));
                   for (int i = 0; i < picks; ++i) {
                       const DemoSaleProduct& p = products.at(int((*clientId * 7 + i * 11) % products.size()));
                       data.push_back(Json{{"product_id", p.id},
                                           {"times_bought", 12 - 2 * i},
                                           {"total_quantity", 20 - 3 * i},
                                           {"last_unit_price", p.price.toStdString()},
                                           {"last_currency_id", p.currencyId},
                                           {"last_product_unit_id", p.unitRowId},
                                           {"last_sold_at", nullptr}});
                   }
                   return Reply::json(200, Json{{"data", data}});
               });
}

}  // namespace devserver
