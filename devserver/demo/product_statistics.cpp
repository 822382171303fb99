// The demo service's products tab: stock and sales statistics worked out from the warehouse and
// the ledger's sales (a sale line counts for the product of its name), goods-receipt statistics
// from the posted receipts, and the filters' options. A product's supplier is the one it was last
// received from; a product never received belongs to no supplier.
#include "devserver/demo/statistics.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The demo's running-low line, in base units.
constexpr int productStatsThreshold = 5;

// A stock item as the statistics see it, in a single currency. The optional fields keep "not
// known" apart from zero, and the sums below treat the two differently.
struct PsProduct {
    qint64 id = 0;
    QString name;
    QString unit;
    // Empty when the stock has no figure for it; such a product is not reported as out of stock.
    std::optional<double> quantity;
    std::optional<double> cost;
    double price = 0;
    // Empty, with an empty name, when the last receipt named no supplier or the book no longer has
    // that supplier for this shop.
    std::optional<qint64> supplierId;
    QString supplierName;
};

// Running totals for one sale-line name over a span of days.
struct PsSold {
    double qty = 0;
    double revenue = 0;
    double cost = 0;
    // Starts true and turns false for good at the first line without a cost. From then on the cost
    // is only a partial sum and must not be used for a profit.
    bool costKnown = true;
    qint64 lastAt = 0;
};

// A missing or malformed date gives an invalid QDate, as does an impossible one such as
// 2026-02-30. Callers test isValid() and fall back to a default of their own.
QDate psDay(const Request& r, const QString& key) { return QDate::fromString(r.queryValue(key), u"yyyy-MM-dd"_s); }

// Each report is in one currency, the shop's main one unless the query names another. Amounts in
// different currencies are never added together.
qint64 psCurrency(const Request& r, const DemoShop& shop) {
    return demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
}

// Both ends are included, and the day is the one in the server's local time zone. If the last day
// is before the first, nothing matches.
bool psWithin(qint64 at, QDate first, QDate last) {
    const QDate day = QDateTime::fromSecsSinceEpoch(at).date();
    return day >= first && day <= last;
}

// An id that belongs to another shop's supplier is treated like an unknown one. The pointer leads
// into the book, so it must not be kept past a change to the book.
const DemoSupplier* psSupplier(const DemoSupplierBook& book, qint64 shopId, qint64 id) {
    const auto it = book.suppliers.find(id);
    return it != book.suppliers.end() && it->second.shopId == shopId ? &it->second : nullptr;
}

// The shop's products in one currency, each with the supplier of its last live receipt that the
// book still holds.
QList<PsProduct> psProducts(const DemoWorld& w, const DemoWarehouse& warehouse, const DemoSupplierBook& book,
                            const QList<DemoKirimReceipt>& receipts, qint64 shopId, qint64 currency) {
    // A stock item that isn't among the sale products has no entry here and gets a price of 0.
    QHash<qint64, double> prices;
    for (const DemoSaleProduct& p : demoSaleProducts(warehouse, shopId)) prices.insert(p.id, p.price.toDouble());
    // A later receipt overwrites an earlier one for the same product, so the receipts must come
    // oldest first for this to hold the last one. The pointers lead into the caller's list, which
    // outlives this function's use of them.
    QHash<qint64, const DemoKirimReceipt*> lastReceipt;
    for (const DemoKirimReceipt& k : receipts)
        if (!k.cancelled)
            for (const DemoKirimReceiptLine& line : k.lines)
                if (line.productId) lastReceipt.insert(line.productId, &k);
    QList<PsProduct> out;
    for (const DemoStockItem& s : demoStockItems(w, warehouse, shopId)) {
        // An item in another currency is left out entirely, so it is also unknown to the sales
        // lookup by name.
        if (s.currencyId != currency) continue;
        PsProduct p{s.id, s.name, s.unitName, s.quantity, s.cost, prices.value(s.id), std::nullopt, QString()};
        // Only the last receipt is asked. If it has no supplier, or one the book lacks, the
        // product gets none, even if an earlier receipt had a supplier.
        if (const DemoKirimReceipt* k = lastReceipt.value(s.id); k && k->supplierId)
            if (const DemoSupplier* supplier = psSupplier(book, shopId, *k->supplierId)) {
                p.supplierId = supplier->id;
                p.supplierName = supplier->name;
            }
        out << p;
    }
    return out;
}

// The client filter doesn't count here: it narrows the sales, not the products, so lines of
// unknown products may still be included with it.
bool psUnfiltered(const Request& r) {
    return !demoId(r.queryValue(u"supplier_id"_s)) && !demoId(r.queryValue(u"product_id"_s));
}

// The products the query's supplier and product filters leave.
QList<PsProduct> psFiltered(QList<PsProduct> products, const Request& r) {
    const std::optional<qint64> supplierId = demoId(r.queryValue(u"supplier_id"_s));
    const std::optional<qint64> productId = demoId(r.queryValue(u"product_id"_s));
    // Both filters must hold when both are given. A product without a supplier differs from any
    // supplier asked for, so it is removed as well.
    products.removeIf([&](const PsProduct& p) {
        return (supplierId && p.supplierId != supplierId) || (productId && p.id != *productId);
    });
    return products;
}

// What each product sold between the days, by name, for one client when the query names one.
// Without a supplier or product filter a line of no known product counts too, its cost unknown:
// the sales are what the tills wrote, whatever became of the product.
QHash<QString, PsSold> psSales(const DemoWorld& w, qint64 shopId, qint64 currency, QDate first, QDate last,
                               std::optional<qint64> clientId, const QHash<QString, const PsProduct*>& byName,
                               bool unmatched = false) {
    // A name appears here only once a matching line has been found, so the callers can read a
    // missing key as "not sold in these days".
    QHash<QString, PsSold> out;
    for (const auto& [id, sale] : w.ledger.data().sales) {
        if (sale.shopId != shopId || sale.currencyId != currency || !psWithin(sale.at, first, last)) continue;
        // With a client filter, sales made to others are skipped before their lines are looked at.
        if (clientId && sale.clientId != *clientId) continue;
        for (const DemoSaleLine& line : sale.lines) {
            // Sale lines are tied to products by name alone, so a product renamed since the sale
            // is no longer found under its old name.
            const PsProduct* p = byName.value(line.label);
            if (!p && !unmatched) continue;
            PsSold& sold = out[line.label];
            sold.qty += line.quantity;
            // Line amounts are in hundredths and the statistics in whole units: 1250000 becomes
            // 12500.
            sold.revenue += double(line.amount()) / 100;
            // The cost is the stock item's present one, not one recorded with the sale: 3 units at
            // a cost of 4000 add 12000. A changed cost therefore changes the profit of past days
            // too.
            if (p && p->cost)
                sold.cost += line.quantity * *p->cost;
            else
                sold.costKnown = false;
            sold.lastAt = std::max(sold.lastAt, sale.at);
        }
    }
    return out;
}

// The map points into the given list, which must outlive it and stay unchanged. If two products
// share a name the later one wins, and the sales under that name take its cost.
QHash<QString, const PsProduct*> psByName(const QList<PsProduct>& products) {
    QHash<QString, const PsProduct*> out;
    for (const PsProduct& p : products) out.insert(p.name, &p);
    return out;
}

// Unknown quantity and cost are shown as 0 here, so the lists must be chosen from the product
// itself before it is turned into JSON.
Json psItem(const PsProduct& p) {
    return Json{{"name", p.name.toStdString()},       {"code", ""},
                {"quantity", p.quantity.value_or(0)}, {"price", p.price},
                {"cost", p.cost.value_or(0)},         {"threshold", productStatsThreshold}};
}

// The count comes from the list, but the amount is the caller's, which passes 0 where a block has
// no worth to report.
Json psBlock(const QList<Json>& items, double amount) {
    Json list = Json::array();
    for (const Json& i : items) list.push_back(i);
    return Json{{"count", items.size()}, {"amount", amount}, {"items", list}};
}

// Names the chosen filters for display. An id that can't be found leaves its key out, and with no
// filter the result is an empty object. A product is named only if it also belongs to the chosen
// supplier.
Json psSelection(const DemoSupplierBook& book, const QList<PsProduct>& all, qint64 shopId, const Request& r) {
    Json selection = Json::object();
    const std::optional<qint64> supplierId = demoId(r.queryValue(u"supplier_id"_s));
    if (supplierId)
        if (const DemoSupplier* s = psSupplier(book, shopId, *supplierId))
            selection["supplier"] = {{"id", s->id}, {"name", s->name.toStdString()}};
    if (const std::optional<qint64> productId = demoId(r.queryValue(u"product_id"_s)))
        for (const PsProduct& p : all)
            if (p.id == *productId && (!supplierId || p.supplierId == supplierId))
                selection["product"] = {{"id", p.id}, {"name", p.name.toStdString()}};
    return selection;
}

// Loads the products once, gathers sales over three spans of days, then sorts each product into
// the lists in a single pass. A product can be in several of them, for example both low and dead.
Json psStatistics(const DemoWorld& w, const DemoWarehouse& warehouse, const DemoSupplierBook& book,
                  const QList<DemoKirimReceipt>& receipts, const DemoShop& shop, const Request& r) {
    const qint64 currency = psCurrency(r, shop);
    const QDate today = w.ledger.today();
    // Without dates the period is today; with a start alone it is that one day, because the end
    // falls back to the start.
    const QDate first = psDay(r, u"start_date"_s).isValid() ? psDay(r, u"start_date"_s) : today;
    const QDate last = psDay(r, u"end_date"_s).isValid() ? psDay(r, u"end_date"_s) : first;
    const int deadDays = int(demoId(r.queryValue(u"dead_days"_s)).value_or(30));
    const std::optional<qint64> clientId = demoId(r.queryValue(u"client_id"_s));
    // The unfiltered list is kept because the selection looks the product up in it, while the
    // figures use the filtered one. The map of names points into products, so that list must stay
    // alive and unchanged until the end.
    const QList<PsProduct> all = psProducts(w, warehouse, book, receipts, shop.id, currency);
    const QList<PsProduct> products = psFiltered(all, r);
    const QHash<QString, const PsProduct*> byName = psByName(products);
    // Only the period follows the query's dates and client. The other two spans judge the stock as
    // it stands today, so they count sales to everyone and skip lines without a known product.
    const QHash<QString, PsSold> period = psSales(w, shop.id, currency, first, last, clientId, byName, psUnfiltered(r));
    // From 29 days ago to today is 30 days with both ends included. The division for the daily
    // average and the window_days in the reply use the same 30 and must change with it.
    const QHash<QString, PsSold> window = psSales(w, shop.id, currency, today.addDays(-29), today, {}, byName);
    // The same counting for the dead days: with 7 the span starts 6 days ago.
    const QHash<QString, PsSold> recent =
        psSales(w, shop.id, currency, today.addDays(-(deadDays - 1)), today, {}, byName);

    double selling = 0, cost = 0, deadAmount = 0, lossAmount = 0;
    int withoutCost = 0;
    QList<Json> out, low, dead, negative;
    Json coverage = Json::array();
    QList<std::pair<double, Json>> coverageRows;
    // Keyed by the supplier's id as text, with an empty key for products without one. That group
    // sorts first, and ids sort as text, so "10" comes before "2".
    QMap<QString, std::tuple<std::optional<qint64>, QString, int, double>> groups;
    for (const PsProduct& p : products) {
        const double qty = p.quantity.value_or(0);
        // Only stock on hand has worth, so a negative quantity takes nothing off the totals. A
        // product without a cost adds to the selling worth but not to the cost, and is counted so
        // that the reader can judge the margin.
        if (qty > 0) {
            selling += qty * p.price;
            if (p.cost)
                cost += qty * *p.cost;
            else
                ++withoutCost;
        }
        // The quantity itself is tested because qty is 0 for an unknown one too. A negative
        // quantity counts as out of stock.
        if (p.quantity && qty <= 0) out << psItem(p);
        // The threshold is included: 5 is low, 6 is not, and 0 belongs to the list above.
        if (qty > 0 && qty <= productStatsThreshold) low << psItem(p);
        // Dead stock is on hand and has no sale in the last dead days, looked up by name.
        if (qty > 0 && !recent.contains(p.name)) {
            // At cost, as the stock's worth is: a product without one counts for nothing there either.
            Json item = psItem(p);
            item["value"] = qty * p.cost.value_or(0);
            deadAmount += qty * p.cost.value_or(0);
            dead << item;
        }
        // A product sold below cost is listed even when none is left, with a value of 0. Cost
        // 12000, price 10000 and 4 in stock give a loss of 2000 per unit and a value of 8000.
        if (p.cost && *p.cost > p.price) {
            Json item = psItem(p);
            item["loss_per_unit"] = *p.cost - p.price;
            item["value"] = (*p.cost - p.price) * std::max(qty, 0.0);
            lossAmount += (*p.cost - p.price) * std::max(qty, 0.0);
            negative << item;
        }
        // Needs both sales and stock; the test on the sold quantity also prevents a division by
        // zero. With 60 sold in the window the average is 2 a day, so 10 in stock last 5 days.
        // Days without a sale count in the average.
        if (const auto sold = window.constFind(p.name); sold != window.constEnd() && sold->qty > 0 && qty > 0) {
            const double daily = sold->qty / 30;
            coverageRows.append(std::make_pair(
                qty / daily,
                Json{{"name", p.name.toStdString()}, {"daily_average", daily}, {"estimated_days", qty / daily}}));
        }
        const QString key = p.supplierId ? QString::number(*p.supplierId) : QString();
        // The first product of a supplier creates the group with zero totals. The id and name are
        // written again for each product, which is harmless as they are the same within a group.
        auto& [groupId, groupName, count, value] = groups[key];
        groupId = p.supplierId;
        groupName = p.supplierName;
        ++count;
        value += std::max(qty, 0.0) * p.cost.value_or(0);
    }
    // What runs out soonest comes first. Only the number of days is compared, and the stable sort
    // keeps products with equal days in stock order.
    std::stable_sort(coverageRows.begin(), coverageRows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [days, row] : coverageRows) coverage.push_back(row);

    // A QHash has no fixed order, so equal revenues are ordered by name to keep the reply and its
    // cut to ten the same from run to run.
    QList<std::pair<QString, PsSold>> top(period.keyValueBegin(), period.keyValueEnd());
    std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
        return a.second.revenue != b.second.revenue ? a.second.revenue > b.second.revenue : a.first < b.first;
    });
    Json topSelling = Json::array();
    for (const auto& [name, sold] : top.mid(0, 10)) {
        Json item{{"name", name.toStdString()}, {"units_sold", sold.qty}, {"revenue", sold.revenue}};
        // Null and not a number when a line had no known cost, since revenue less a partial cost
        // would look like a larger profit.
        item["profit"] = sold.costKnown ? Json(sold.revenue - sold.cost) : Json();
        topSelling.push_back(item);
    }
    Json bySupplier = Json::array();
    for (const auto& [groupId, groupName, count, value] : groups) {
        Json g{{"products", count}, {"value", value}};
        g["supplier_id"] = groupId ? Json(*groupId) : Json();
        g["supplier_name"] = groupId ? Json(groupName.toStdString()) : Json();
        bySupplier.push_back(g);
    }
    Json stockValue{
        {"selling", selling}, {"cost", cost}, {"margin", selling - cost}, {"products_without_cost", withoutCost}};
    // Null when there is nothing to sell, which avoids dividing by zero. Selling 100000 at a cost
    // of 70000 gives 30 percent.
    stockValue["margin_percent"] = selling > 0 ? Json((selling - cost) / selling * 100) : Json();
    return Json{{"data",
                 {{"stock_coverage", {{"window_days", 30}, {"items", coverage}}},
                  {"dead_days", deadDays},
                  {"stock_value", stockValue},
                  {"negative_margin", psBlock(negative, lossAmount)},
                  {"dead_stock", psBlock(dead, deadAmount)},
                  {"out_of_stock", psBlock(out, 0)},
                  {"low_stock", psBlock(low, 0)},
                  {"top_selling", topSelling},
                  {"by_supplier", bySupplier},
                  {"filter_selection", psSelection(book, all, shop.id, r)}}}};
}

// Lists everything sold on a day, or through end_date if given, with totals added up from those
// same rows. Unlike the top ten, the list isn't cut.
Json psDaily(const DemoWorld& w, const DemoWarehouse& warehouse, const DemoSupplierBook& book,
             const QList<DemoKirimReceipt>& receipts, const DemoShop& shop, const Request& r) {
    const qint64 currency = psCurrency(r, shop);
    const QDate date = psDay(r, u"date"_s).isValid() ? psDay(r, u"date"_s) : w.ledger.today();
    const QDate last = psDay(r, u"end_date"_s).isValid() ? psDay(r, u"end_date"_s) : date;
    const QList<PsProduct> products = psFiltered(psProducts(w, warehouse, book, receipts, shop.id, currency), r);
    // The map of names is a temporary and lasts for this call; its pointers lead into products,
    // and the result keeps none of them.
    const QHash<QString, PsSold> sold = psSales(w, shop.id, currency, date, last, demoId(r.queryValue(u"client_id"_s)),
                                                psByName(products), psUnfiltered(r));
    QList<std::pair<QString, PsSold>> rows(sold.keyValueBegin(), sold.keyValueEnd());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second.revenue != b.second.revenue ? a.second.revenue > b.second.revenue : a.first < b.first;
    });
    Json items = Json::array();
    double qty = 0, revenue = 0, cost = 0;
    // Starts false when nothing was sold, so an empty day has a null cost and profit, not zero.
    // One row of unknown cost also makes both totals null, while the other rows keep their own
    // profit.
    bool costKnown = !rows.isEmpty();
    for (const auto& [name, s] : rows) {
        Json item{{"name", name.toStdString()}, {"code", ""}, {"qty", s.qty}, {"revenue", s.revenue}};
        item["profit"] = s.costKnown ? Json(s.revenue - s.cost) : Json();
        items.push_back(item);
        qty += s.qty;
        revenue += s.revenue;
        cost += s.cost;
        costKnown = costKnown && s.costKnown;
    }
    Json totals{{"products", rows.size()}, {"qty", qty}, {"revenue", revenue}};
    totals["profit"] = costKnown ? Json(revenue - cost) : Json();
    totals["cost"] = costKnown ? Json(cost) : Json();
    return Json{{"data", {{"items", items}, {"totals", totals}}}};
}

// Works from the receipts alone, without the stock, so goods are grouped by the name on the
// receipt line and still appear if the product has gone since.
Json psKirims(const DemoSupplierBook& book, const QList<DemoKirimReceipt>& receipts, const DemoShop& shop,
              const Request& r, QDate today) {
    const qint64 currency = psCurrency(r, shop);
    const QDate first = psDay(r, u"start_date"_s).isValid() ? psDay(r, u"start_date"_s) : today;
    const QDate last = psDay(r, u"end_date"_s).isValid() ? psDay(r, u"end_date"_s) : first;
    const std::optional<qint64> supplierId = demoId(r.queryValue(u"supplier_id"_s));
    const std::optional<qint64> productId = demoId(r.queryValue(u"product_id"_s));
    const int historyLimit = int(demoId(r.queryValue(u"history_limit"_s)).value_or(5));
    struct Row {
        QString unit;
        double qty = 0;
        double amount = 0;
    };
    // QMap keeps the items in name order and the suppliers in id order, which is the order the
    // reply and the stable sort below start from.
    QMap<QString, Row> items;
    QMap<qint64, std::tuple<QString, double, int>> suppliers;
    QList<Json> history;
    double amount = 0, qty = 0;
    int count = 0;
    for (const DemoKirimReceipt& k : receipts) {
        if (k.cancelled || k.currencyId != currency || !psWithin(k.at, first, last)) continue;
        // A receipt without a supplier never equals the one asked for, so it drops out under this
        // filter.
        if (supplierId && k.supplierId != supplierId) continue;
        double receiptAmount = 0;
        int lines = 0;
        for (const DemoKirimReceiptLine& line : k.lines) {
            // With a product filter only that product's lines count, so the receipt's amount and
            // number of items below are that product's share and not the whole receipt.
            if (productId && line.productId != *productId) continue;
            // What was paid for the line: its discount off.
            const double lineAmount = line.quantity * line.price * (1 - line.discount.toDouble() / 100);
            // 10 units at 5000 with a discount of 10 percent add 45000. The unit shown for a name
            // is the one on its latest line in the list.
            Row& row = items[line.name];
            row.unit = line.unitName;
            row.qty += line.quantity;
            row.amount += lineAmount;
            receiptAmount += lineAmount;
            qty += line.quantity;
            ++lines;
        }
        // A receipt with no line left after the filter must not count as a delivery, nor show up
        // under its supplier or in the history.
        if (lines == 0) continue;
        ++count;
        amount += receiptAmount;
        if (k.supplierId) {
            auto& [name, total, n] = suppliers[*k.supplierId];
            // The book's present name is preferred, and the name written on the receipt serves
            // when the supplier is no longer there. The history entry below keeps the receipt's
            // own name.
            const DemoSupplier* s = psSupplier(book, shop.id, *k.supplierId);
            name = s ? s->name : k.supplierName;
            total += receiptAmount;
            ++n;
        }
        // The date is written in UTC, while the filter above goes by the local day. At UTC+5 a
        // receipt taken at 02:00 on the 10th shows 21:00 on the 9th.
        Json entry{{"invoice_id", k.id},
                   {"date", QDateTime::fromSecsSinceEpoch(k.at).toUTC().toString(Qt::ISODate).toStdString()},
                   {"items_count", lines},
                   {"amount", receiptAmount}};
        entry["delivery_group_id"] = Json();
        entry["supplier"] = k.supplierId ? Json{{"id", *k.supplierId}, {"name", k.supplierName.toStdString()}} : Json();
        history.prepend(entry);  // newest first
    }
    Json itemList = Json::array();
    // The average cost is weighted by quantity and after discount: 45000 paid for 10 units gives
    // 4500. It is 0 when the quantity is not above zero, which avoids a division by zero.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        itemList.push_back({{"name", it.key().toStdString()},
                            {"code", ""},
                            {"qty", it->qty},
                            {"amount", it->amount},
                            {"avg_cost", it->qty > 0 ? it->amount / it->qty : 0},
                            {"unit", it->unit.toStdString()}});
    // Suppliers with equal amounts stay in id order, because the map yields them that way and the
    // sort is stable.
    QList<std::pair<qint64, std::tuple<QString, double, int>>> top(suppliers.keyValueBegin(), suppliers.keyValueEnd());
    std::stable_sort(top.begin(), top.end(),
                     [](const auto& a, const auto& b) { return std::get<1>(a.second) > std::get<1>(b.second); });
    Json topList = Json::array();
    for (const auto& [id, row] : top.mid(0, 5))
        topList.push_back({{"supplier_id", id},
                           {"name", std::get<0>(row).toStdString()},
                           {"amount", std::get<1>(row)},
                           {"kirims", std::get<2>(row)}});
    Json historyList = Json::array();
    // QList::mid takes a negative length to mean everything, so a limit below zero is raised to 0
    // and gives an empty history.
    for (const Json& e : history.mid(0, std::max(historyLimit, 0))) historyList.push_back(e);
    return Json{{"data",
                 {{"totals", {{"amount", amount}, {"kirims", count}, {"products", items.size()}, {"qty", qty}}},
                  {"items", itemList},
                  {"top_suppliers", topList},
                  {"history", historyList}}}};
}

// Fills the choices of one filter, picked by type. An unknown type gives an empty list, not an
// error.
Json psOptions(const DemoWorld& w, const DemoWarehouse& warehouse, const DemoSupplierBook& book,
               const QList<DemoKirimReceipt>& receipts, const DemoShop& shop, const Request& r) {
    const QString type = r.queryValue(u"type"_s);
    const QString search = r.queryValue(u"search"_s).trimmed();
    // A limit of 500 becomes 100 and one of 0 becomes 1. The clamp works on the 64-bit value,
    // before it is narrowed to int.
    const int limit = int(std::clamp<qint64>(demoId(r.queryValue(u"limit"_s)).value_or(20), 1, 100));
    // With this source only suppliers and products found on a live receipt are offered. Clients
    // are not narrowed by it.
    const bool kirim = r.queryValue(u"source"_s) == u"kirim";
    QSet<qint64> receivedSuppliers, receivedProducts;
    for (const DemoKirimReceipt& k : receipts) {
        if (k.cancelled) continue;
        if (k.supplierId) receivedSuppliers.insert(*k.supplierId);
        for (const DemoKirimReceiptLine& line : k.lines) receivedProducts.insert(line.productId);
    }
    QList<std::pair<qint64, QString>> found;
    // Matches any part of the name whatever its case, and an empty search lets every name through.
    const auto offer = [&](qint64 id, const QString& name) {
        if (search.isEmpty() || name.contains(search, Qt::CaseInsensitive)) found.append(std::make_pair(id, name));
    };
    if (type == u"supplier") {
        for (const auto& [id, s] : book.suppliers)
            if (s.shopId == shop.id && (!kirim || receivedSuppliers.contains(id))) offer(id, s.name);
    } else if (type == u"product") {
        // Products are offered in the query's currency only, as the statistics would leave the
        // others out too.
        QList<PsProduct> products = psProducts(w, warehouse, book, receipts, shop.id, psCurrency(r, shop));
        const std::optional<qint64> supplierId = demoId(r.queryValue(u"supplier_id"_s));
        for (const PsProduct& p : products)
            if ((!supplierId || p.supplierId == supplierId) && (!kirim || receivedProducts.contains(p.id)))
                offer(p.id, p.name);
    } else if (type == u"client") {
        for (const auto& [id, c] : w.ledger.data().clients)
            if (c.shopId == shop.id) offer(id, c.name);
    }
    // The limit is applied after the search, so it cuts the matches and not the names searched.
    Json data = Json::array();
    for (const auto& [id, name] : found.mid(0, limit)) data.push_back({{"id", id}, {"name", name.toStdString()}});
    return Json{{"data", data}};
}

}  // namespace

// The handlers copy the shared pointers and the receipts callable. The receipts are asked for on
// each request, so a reply follows what has been posted or cancelled since.
void installDemoProductStatistics(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse,
                                  std::shared_ptr<DemoSupplierBook> suppliers, DemoKirimReceipts receipts) {
    // One switch for all shops, on at first. It is held in memory and is not registered as a part
    // of the world's save here.
    auto kirimsOffered = std::make_shared<bool>(true);
    const QString base = u"api/mobile/monitoring/{shopId}/product-statistics"_s;
    kit.inShop("GET", base, [=](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        // The permission is checked before any figures are worked out, and a refusal is returned
        // as the reply.
        if (auto denied = demoDenied(r, shop, "view-product-statistics")) return *denied;
        return Reply::json(200, psStatistics(w, *warehouse, *suppliers, receipts(shop.id), shop, r));
    });
    kit.inShop("GET", base + u"/daily"_s, [=](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-product-statistics")) return *denied;
        return Reply::json(200, psDaily(w, *warehouse, *suppliers, receipts(shop.id), shop, r));
    });
    kit.inShop("GET", base + u"/kirims"_s, [=](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        // The switch comes before the permission, so when it is off everyone gets the same 404, as
        // if the route did not exist.
        if (!*kirimsOffered) return demoMessage(r, 404, "Не найдено", "Topilmadi");
        if (auto denied = demoDenied(r, shop, "view-product-statistics")) return *denied;
        return Reply::json(200, psKirims(*suppliers, receipts(shop.id), shop, r, w.ledger.today()));
    });
    kit.inShop("GET", base + u"/filter-options"_s, [=](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-product-statistics")) return *denied;
        return Reply::json(200, psOptions(w, *warehouse, *suppliers, receipts(shop.id), shop, r));
    });
    // Only a boolean "kirims" changes the switch. Any other JSON body, such as {}, leaves it
    // alone, and the reply tells the state it is in.
    kit.signedIn("POST", demoProductStatisticsSwitchRoute, [kirimsOffered](DemoWorld&, const Request& r, qint64) {
        const Json body = r.json();
        if (body.is_object() && body.contains("kirims") && body["kirims"].is_boolean())
            *kirimsOffered = body["kirims"].get<bool>();
        return Reply::json(200, Json{{"kirims", *kirimsOffered}});
    });
}

}  // namespace devserver
