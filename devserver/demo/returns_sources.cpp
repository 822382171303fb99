// What can be returned: the shops' sales and goods receipts, with what is left of each line.
#include "shared/models/json_io.h"

#include "devserver/demo/returns_parts.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver::returns {
namespace {

// The warehouse product a sale line names, counted in the same unit: the same name, else the
// one whose name starts the line's (a till writes "Shakar oq" for the warehouse's "Shakar"), else
// the one the line's name starts.
const ReturnsProductInfo* returnsMatch(const QList<ReturnsProductInfo>& products, const QString& label,
                                       const QString& unit) {
    // A sale line without a unit may match a product of any unit; otherwise the unit names must be
    // equal.
    const auto sameUnit = [&](const ReturnsProductInfo& p) { return unit.isEmpty() || p.unitName == unit; };
    for (const ReturnsProductInfo& p : products)
        if (sameUnit(p) && p.name.compare(label, Qt::CaseInsensitive) == 0) return &p;
    // The longest product name wins, as it is the most specific. For the label "Shakar oq 1kg", a
    // product "Shakar oq" beats "Shakar" whatever their order in the list. The added space demands
    // a whole word, so "Shakar" does not match "Shakarqand". The result points into products,
    // which must outlive it.
    const ReturnsProductInfo* best = nullptr;
    for (const ReturnsProductInfo& p : products)
        if (sameUnit(p) && label.startsWith(p.name + u' ', Qt::CaseInsensitive) &&
            (!best || p.name.size() > best->name.size()))
            best = &p;
    if (best) return best;
    // In this last pass there is no contest of lengths: the first product in list order that
    // continues the label is taken.
    for (const ReturnsProductInfo& p : products)
        if (sameUnit(p) && p.name.startsWith(label + u' ', Qt::CaseInsensitive)) return &p;
    return nullptr;
}

// The shop of the service another business is, by the phone it signs in with.
qint64 returnsShopOfPhone(const DemoWorld& w, qint64 exceptShop, const QString& phone) {
    // Without this test an empty phone would match any shop that has none. Zero means that no shop
    // was found, and callers treat it as no link.
    if (phone.isEmpty()) return 0;
    for (const DemoShop& s : w.shops)
        if (s.id != exceptShop && s.phone == phone) return s.id;
    return 0;
}

// What posted documents took back of a source line already, in base units.
double returnsReturned(const ReturnsBook& book, qint64 shopId, const QString& kind, qint64 sourceId, qint64 lineId,
                       qint64 exceptDoc = 0) {
    double sum = 0;
    for (const auto& [id, d] : book.docs) {
        // The kind is compared along with the source id because a sale and a goods receipt can
        // carry the same number. A cancelled document is skipped, which gives its quantities back
        // to the source.
        if (d.id == exceptDoc || d.shopId != shopId || d.kind != kind || d.sourceId != sourceId ||
            d.status == u"cancelled")
            continue;
        // Several documents may take from one line, so their quantities add up: returns of 3 and 2
        // from the same line give 5.
        for (const ReturnsLine& l : d.lines)
            if (l.sourceItemId == lineId) sum += l.baseQuantity;
    }
    return sum;
}

}  // namespace

std::optional<ReturnsProductInfo> returnsProduct(ReturnsContext& c, qint64 shopId, qint64 productId) {
    return demoStockItem(c.world, c.warehouse, shopId, productId);
}

QList<ReturnsProductInfo> returnsProducts(ReturnsContext& c, qint64 shopId) {
    return demoStockItems(c.world, c.warehouse, shopId);
}

// Builds a return source from each of the shop's sales. It first gathers the sheets' item lists
// and the cancelled sales, then walks the sales once, tying each line to a warehouse product by
// the id in the receipt or, failing that, by name through returnsMatch.
QList<ReturnsSource> returnsSales(ReturnsContext& c, qint64 shopId) {
    QList<ReturnsSource> out;
    const QList<ReturnsProductInfo> products = returnsProducts(c, shopId);
    // A sale from a sales sheet keeps what was sold in its receipt: the products and their base
    // quantities, line by line of each currency.
    QHash<qint64, Json> sheetItems;
    // Sales from one sheet share its id as the key, so a later receipt's item list replaces an
    // earlier one. The lists are split by currency further down.
    for (const auto& [id, sale] : c.world.ledger.data().sales)
        if (sale.shopId == shopId && sale.sheetId && !sale.receipt.isEmpty()) {
            const Json receipt = Json::parse(sale.receipt.begin(), sale.receipt.end(), nullptr, false);
            if (receipt.is_object() && receipt.value("sales_calc_list", Json()).is_object())
                sheetItems.insert(sale.sheetId, receipt["sales_calc_list"].value("items", Json::array()));
        }
    // A sale whose debt was cancelled is undone: nothing of it comes back.
    QSet<qint64> cancelled;
    for (const auto& [eid, e] : c.world.ledger.data().entries)
        if (e.debt && e.saleId && e.cancelled && e.shopId == shopId) cancelled.insert(e.saleId);
    for (const auto& [id, sale] : c.world.ledger.data().sales) {
        if (sale.shopId != shopId) continue;
        Json sold = Json::array();
        // Keeping only the items in this sale's currency lines them up with the sale's own lines
        // by position. A sale without a sheet finds no list and leaves sold empty.
        for (const Json& item : sheetItems.value(sale.sheetId, Json::array()))
            if (item.is_object() &&
                demoField(item, "currency_code") == QLatin1StringView(demoCurrencyCode(sale.currencyId)))
                sold.push_back(item);
        // Position is the only tie between items and lines, so a difference in count makes the
        // pairing unreliable. With 3 lines and 2 items the list is dropped and every line falls
        // back to matching by name.
        if (sold.size() != size_t(sale.lines.size())) sold = Json::array();
        ReturnsSource s;
        s.kind = u"customer_return"_s;
        s.id = sale.id;
        s.at = sale.at;
        s.currencyId = sale.currencyId;
        s.partyType = u"client"_s;
        s.partyId = sale.clientId;
        // A sale with no client, or with one the ledger does not find, is shown under the general
        // customer's name.
        const DemoClient* client = sale.clientId ? c.world.ledger.client(shopId, sale.clientId) : nullptr;
        s.partyName = client ? client->name : u"Umumiy mijoz"_s;
        // The phone is tried only for a client tied to a user of the service. If that gives no
        // shop, the book's own record of linked sales is asked, which yields 0 when it has none.
        if (client && client->linkedUserId) s.linkedShopId = returnsShopOfPhone(c.world, shopId, client->phone);
        if (!s.linkedShopId) s.linkedShopId = c.book.linkedSales.value(sale.id);
        s.cancelled = cancelled.contains(sale.id);
        for (qsizetype i = 0; i < sale.lines.size(); ++i) {
            const DemoSaleLine& l = sale.lines[i];
            ReturnsSourceLine line;
            // The id is made from the sale and the line's position: the second line of sale 12
            // gets 12002. Return documents keep it as sourceItemId, so reordering a sale's lines
            // would attach past returns to the wrong goods. Ids stay distinct up to 1000 lines per
            // sale.
            line.id = sale.id * 1000 + i + 1;
            line.productName = l.label;
            line.unitName = l.unitName;
            line.baseUnitName = l.unitName;
            line.quantity = l.quantity;
            // The sold quantity stands in for the base quantity until the receipt offers a better
            // one below.
            line.baseQuantity = l.quantity;
            const ReturnsProductInfo* p = nullptr;
            if (!sold.empty()) {
                const Json& item = sold[size_t(i)];
                const qint64 productId = demoIdField(item, "product_id").value_or(0);
                for (const ReturnsProductInfo& x : products)
                    if (x.id == productId) p = &x;
                bool ok = false;
                // A line sold without a base quantity (a till sale's) has none to read.
                const Json given = item.value("base_quantity", Json(0));
                // The quantity may arrive as a JSON string or number. A string is taken out
                // directly, since dump() would leave quotes around it and the conversion would
                // fail.
                const double base =
                    QString::fromStdString(given.is_string() ? given.get<std::string>() : given.dump()).toDouble(&ok);
                // The receipt's figure is used only for a known product, a positive number and an
                // item that names its unit. A line of quantity 2 with base_quantity "24" then
                // counts as 24 base units; without product_unit_id it stays at 2.
                if (p && ok && base > 0 && l.quantity > 0 && item.contains("product_unit_id")) line.baseQuantity = base;
            } else {
                p = returnsMatch(products, l.label, l.unitName);
            }
            if (p) {
                line.productId = p->id;
                if (!p->unitName.isEmpty()) line.baseUnitName = p->unitName;
                if (line.unitName.isEmpty()) line.unitName = line.baseUnitName;
            }
            line.unitPrice = l.unitPrice;
            line.discount = l.discountPercent;
            s.lines << line;
        }
        out << s;
    }
    return out;
}

QList<ReturnsSource> returnsReceipts(ReturnsContext& c, qint64 shopId) {
    QList<ReturnsSource> out;
    // The receipts source is a callable that may be unset, and calling it then would fail, so the
    // shop simply has nothing to return to suppliers.
    if (!c.receipts) return out;
    for (const DemoKirimReceipt& rec : c.receipts(shopId)) {
        ReturnsSource s;
        s.kind = u"supplier_return"_s;
        s.id = rec.id;
        s.at = rec.at;
        s.currencyId = rec.currencyId;
        s.partyType = u"supplier"_s;
        s.partyId = rec.supplierId.value_or(0);
        s.partyName = rec.supplierName;
        s.cancelled = rec.cancelled;
        if (rec.supplierId)
            if (const DemoSupplier* sup = c.suppliers.find(shopId, *rec.supplierId)) s.linkedShopId = sup->linkedShopId;
        for (const DemoKirimReceiptLine& l : rec.lines) {
            ReturnsSourceLine line;
            line.id = l.id;
            line.productId = l.productId;
            line.productName = l.name;
            line.unitName = l.unitName;
            line.baseUnitName = l.unitName;
            // The warehouse's unit name is preferred; a product it no longer knows keeps the unit
            // written on the receipt.
            if (const std::optional<ReturnsProductInfo> p = returnsProduct(c, shopId, l.productId))
                if (!p->unitName.isEmpty()) line.baseUnitName = p->unitName;
            line.quantity = l.quantity;
            line.baseQuantity = l.baseQuantity;
            // Prices become whole hundredths, as in sales. Rounding matters: 19.99 * 100 falls
            // just under 1999 in binary and plain truncation would lose a unit.
            line.unitPrice = std::llround(l.price * 100);
            line.discount = l.discount.toDouble();
            s.lines << line;
        }
        out << s;
    }
    return out;
}

// Rebuilds the whole list of that kind and returns a copy of the match. Cancelled sources are
// found too, so the caller must look at the cancelled flag itself.
std::optional<ReturnsSource> returnsSource(ReturnsContext& c, qint64 shopId, const QString& kind, qint64 id) {
    const QList<ReturnsSource> all = kind == u"customer_return" ? returnsSales(c, shopId) : returnsReceipts(c, shopId);
    for (const ReturnsSource& s : all)
        if (s.id == id) return s;
    return std::nullopt;
}

double returnsRemaining(const ReturnsBook& book, qint64 shopId, const ReturnsSource& s, const ReturnsSourceLine& l) {
    // With a base quantity of 10 and 4 already returned, 6 remain. The floor at zero keeps an
    // excess of returns from showing as a negative remainder.
    return std::max(0.0, l.baseQuantity - returnsReturned(book, shopId, s.kind, s.id, l.id));
}

Json returnsSourceJson(const ReturnsBook& book, const DemoWorld& w, qint64 shopId, const ReturnsSource& s,
                       const Request& r) {
    Json items = Json::array();
    double left = 0;
    for (const ReturnsSourceLine& l : s.lines) {
        const double remaining = returnsRemaining(book, shopId, s, l);
        left += remaining;
        // A line with no matched product carries null as its product_id, while its name and
        // quantities are still shown.
        items.push_back(Json{{"id", l.id},
                             {"product_id", l.productId ? Json(l.productId) : Json()},
                             {"product_name", returnsU8(l.productName)},
                             {"quantity", returnsQty(l.quantity)},
                             {"base_quantity", returnsQty(l.baseQuantity)},
                             {"remaining_base_quantity", returnsQty(remaining)},
                             {"unit_name", returnsU8(l.unitName)},
                             {"base_unit_name", returnsU8(l.baseUnitName)},
                             {"unit_price", demoMoney(l.unitPrice)},
                             {"currency_id", s.currencyId},
                             {"currency_code", demoCurrencyCode(s.currencyId)},
                             {"discount_percent", returnsQty(l.discount)}});
    }
    const bool customer = s.kind == u"customer_return";
    Json j{{"id", s.id},
           {"number", std::to_string(s.id)},
           {"kind", returnsU8(s.kind)},
           {"date", demoTime(s.at)},
           {"counterparty",
            {{"type", returnsU8(s.partyType)},
             {"id", s.partyId ? Json(s.partyId) : Json()},
             {"name", returnsU8(s.partyName)}}},
           {"currency_id", s.currencyId},
           {"currency_code", demoCurrencyCode(s.currencyId)},
           {"linked_business", s.linkedShopId != 0},
           {"linked_sources", Json::array()},
           {"items", items}};
    // Cancellation is reported ahead of used-up goods. The sum of remainders is compared with a
    // tiny tolerance, because fractional quantities can leave a trace above zero after
    // subtraction.
    std::string reason;
    if (s.cancelled)
        reason = customer ? demoText(r, "Продажа отменена", "Sotuv bekor qilingan")
                          : demoText(r, "Приход отменён", "Kirim bekor qilingan");
    else if (left <= 1e-9)
        reason = demoText(r, "Все товары уже возвращены", "Barcha mahsulotlar qaytarilgan");
    if (!reason.empty()) {
        j["available"] = false;
        j["linked_available"] = false;
        j["unsupported_reason"] = reason;
    } else if (s.linkedShopId) {
        // Goods of another business of the service go back only with its consent.
        const DemoShop* other = w.shop(s.linkedShopId);
        // Direct return is closed for these goods and the linked route is offered instead, with
        // the other shop as its destination. If that shop cannot be found, its name is left empty.
        j["available"] = false;
        j["linked_available"] = true;
        j["linked_sources"] = Json::array({Json{{"invoice_id", s.id},
                                                {"destination_shop_id", s.linkedShopId},
                                                {"destination_shop_name", other ? returnsU8(other->name) : ""}}});
    } else {
        j["available"] = true;
    }
    return j;
}

}  // namespace devserver::returns
