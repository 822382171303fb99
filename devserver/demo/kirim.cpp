/*
 * Serves the goods-receipt part of the demo shop API from one in-memory KirimBook that the route
 * handlers share. A posting goes through kirimPost, which checks every line, splits the lines by
 * currency into receipts under one delivery group, puts the goods into the warehouse and books the
 * unpaid part with the supplier; kirimCancelGroup undoes the same two effects. Drafts, dollar
 * rates, scans and waybills sit beside the receipts and change neither stock nor debt.
 * installDemoKirim ties it together: it seeds the book, hands the world functions to save and
 * reload it, reports receipt lines as stock movements and then adds the routes, receipts before
 * drafts.
 */
#include "devserver/demo/kirim.h"

#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QUuid>

#include <algorithm>
#include <cmath>
#include <map>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

std::string kirimU8(const QString& s) { return s.toStdString(); }
// The time comes from the world's ledger, so receipts, drafts, edits and cancellations are all
// stamped by one clock.
qint64 kirimNow(const DemoWorld& w) { return w.ledger.nowSecs(); }
// Two decimals with a point whatever the locale, so 9500 becomes "9500.00".
std::string kirimDecimal(double v) { return QString::number(v, 'f', 2).toStdString(); }
// A number sent as a number or as text; NaN for anything else.
double kirimNumber(const Json& v) {
    // Text is trimmed and read with a decimal point: " 12.5 " gives 12.5, while "12,5" gives NaN.
    // Callers rely on NaN failing every comparison, so a test such as !(x > 0) refuses unreadable
    // input along with zero and negatives.
    if (v.is_number()) return v.get<double>();
    bool ok = false;
    const double d = v.is_string() ? QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok) : 0;
    return ok ? d : std::nan("");
}
// A text sent as text or as a number; empty for anything else.
QString kirimText(const Json& v) {
    // A number is turned into text as JSON writes it, so 9500 becomes "9500" with no decimals
    // added.
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return v.is_number() ? QString::fromStdString(v.dump()) : QString();
}
// Only a JSON true counts: the text "true", the number 1, a missing key and a body that is not an
// object all give false.
bool kirimTrue(const Json& body, const char* key) {
    const Json v = body.is_object() ? body.value(key, Json()) : Json();
    return v.is_boolean() && v.get<bool>();
}

// The unit a receipt line shows: the product's short unit name, else its full one.
QString kirimUnitNameOf(const Json& product) {
    // An empty or non-text short name falls through to the full one. The result is empty when the
    // product has no unit object or neither name can be used.
    const Json unit = product.is_object() ? product.value("unit", Json()) : Json();
    if (!unit.is_object()) return {};
    for (const char* key : {"short_name", "name"})
        if (const auto it = unit.find(key); it != unit.end() && it->is_string() && !it->get<std::string>().empty())
            return QString::fromStdString(it->get<std::string>());
    return {};
}

// One product line of a receipt. The quantity and price are in the unit the form used, while
// baseQuantity and sold are in the product's base units; stock is moved by the base figures and
// money is counted from the entered ones.
struct KirimLineRec {
    // Taken from KirimBook::nextLine, which runs over all receipts, so it is unique in the whole
    // book; the line's stock movement id is built from it.
    qint64 id = 0;
    // 0 when the line names no product of the shop and carries only a typed name.
    qint64 productId = 0;
    QString name;
    qint64 unitId = 0;
    QString unitName;
    double quantity = 0;
    double price = 0;
    // The sale unit the line was counted in, such as a pack; without it the quantity is already in
    // base units.
    std::optional<qint64> productUnitId;
    // The version of that unit the form worked with; kirimPost refuses the line when the product
    // has moved on to another one.
    std::optional<qint64> unitVersion;
    double baseQuantity = 0;  // what went into stock
    // Kept as the text that was sent; empty when none came, and then it is left out of the answer.
    QString salePrice;
    // A percentage as text, so that it goes back exactly as it came; amount() counts text that is
    // not a number as 0.
    QString discount = u"0"_s;
    // How much of the line has been sold already. A cancellation leaves this part out when it
    // takes the goods back from stock.
    double sold = 0;
    // When set, a change of price needs an explicit confirmation in the PATCH route.
    bool costLocked = false;
    Json edits = Json::array();  // its later changes: field, old and new value, when
    // What the line costs after its discount, not rounded: 3 at 100 with a discount of 10 gives 3
    // * 100 * 0.9 = 270.
    double amount() const { return quantity * price * (1 - discount.toDouble() / 100); }
};

// One receipt: goods from at most one supplier in exactly one currency. A delivery paid in two
// currencies becomes two of these under one group.
struct KirimInvoiceRec {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 groupId = 0;
    qint64 currencyId = demoSumId;
    std::optional<qint64> supplierId;
    // A copy of the name taken when the receipt was made; kirimGroupJson prefers the supplier
    // book's present name.
    QString supplierName;
    QList<KirimLineRec> items;
    // Paid at the time of posting, in the receipt's currency. The total less this is what was
    // booked as debt, so the two must change together with the supplier book.
    double paid = 0;
    bool cancelled = false;
    qint64 at = 0;
    // Rounded once, on the sum and not line by line, so that small fractions do not pile up: 3 at
    // 3.333 is 9.999 and becomes 10.00. It is computed afresh from the lines at each call and
    // therefore follows their edits.
    double total() const {
        double t = 0;
        for (const KirimLineRec& l : items) t += l.amount();
        return std::round(t * 100) / 100;
    }
};

// What one structured posting made: its receipts, one for each currency, and what they have in
// common. Cancelling and revising work on the whole group.
struct KirimGroupRec {
    qint64 id = 0;
    qint64 shopId = 0;
    // Ids and not pointers, so the group can be written to JSON as it is; the receipts themselves
    // live in KirimBook::invoices.
    QList<qint64> invoices;
    // As the form posted it, for instance "naqd"; kirimPaymentType translates it for the answer.
    // Empty when none was given.
    QString paymentMethod;
    bool cancelled = false;
    bool openingStock = false;
    qint64 at = 0;
};

// An unfinished receipt kept as the form's own JSON. It is filled by position in several places,
// so the order of the fields matters.
struct KirimDraftRec {
    qint64 id = 0;
    qint64 shopId = 0;
    QString source = u"manual"_s;
    // Must stay a JSON object, as the summary reads its keys with value(), which throws on other
    // types.
    Json payload = Json::object();
    qint64 updatedAt = 0;
    // 0 while the draft is open. Once it is set, the PUT route refuses further changes.
    qint64 confirmedAt = 0;
};

// The state behind all routes of this demo. Handlers share one instance and kirimReadBook replaces
// its contents in place, so they see a reloaded book without being installed again.
struct KirimBook {
    std::shared_ptr<DemoSupplierBook> suppliers;  // shared with the suppliers demo
    std::map<qint64, KirimInvoiceRec> invoices;
    std::map<qint64, KirimGroupRec> groups;
    std::map<qint64, KirimDraftRec> drafts;
    QMap<qint64, double> usdRates;   // by shop; none: the service's default rate
    QHash<QString, Reply> answered;  // "shop:idempotency key" -> the first answer
    // The next free ids. Each must stay above the ids already in its map, because a new record is
    // stored with [] and would overwrite one with the same id.
    qint64 nextInvoice = 1, nextGroup = 1, nextDraft = 1, nextLine = 1;
};

// Sums for one dollar, given to a shop that has not posted a rate of its own.
constexpr double kirimDefaultUsdRate = 12650;
// A receipt line's movement id: apart from the other demos' movements of the same product.
constexpr qint64 demoKirimMovementIds = 2'000'000'000;

// One answer for a receipt or group that does not exist and for one of another shop, so the reply
// does not tell the two apart.
Reply kirimNotFound(const Request& r) { return demoMessage(r, 404, "Приход не найден", "Kirim topilmadi"); }

Json kirimCurrencyJson(qint64 id) { return Json{{"id", id}, {"code", demoCurrencyCode(id)}}; }

// The receipt as the API sends it. Money goes out twice, as a number and as text with two
// decimals, and quantities likewise with three, so 2.5 is also "2.500".
Json kirimInvoiceJson(const KirimInvoiceRec& inv) {
    Json items = Json::array();
    for (const KirimLineRec& l : inv.items) {
        Json j{{"id", l.id},
               {"product_id", l.productId},
               {"product", {{"id", l.productId}, {"name", kirimU8(l.name)}}},
               {"unit_id", l.unitId},
               {"unit_name_snapshot", kirimU8(l.unitName)},
               {"quantity", l.quantity},
               {"quantity_decimal", QString::number(l.quantity, 'f', 3).toStdString()},
               {"price", l.price},
               {"price_decimal", kirimDecimal(l.price)},
               {"currency_id", inv.currencyId},
               {"discount_percent", kirimU8(l.discount)},
               {"sold_quantity", QString::number(l.sold, 'f', 3).toStdString()},
               {"cost_locked", l.costLocked}};
        // These three keys are left out when there is no value, not sent as null.
        if (l.productUnitId) j["product_unit_id"] = *l.productUnitId;
        if (l.unitVersion) j["unit_version"] = *l.unitVersion;
        if (!l.salePrice.isEmpty()) j["sale_price"] = kirimU8(l.salePrice);
        items.push_back(j);
    }
    const double total = inv.total();
    // Nothing is owed on a cancelled receipt, whatever was paid. Otherwise 100 with 40 paid leaves
    // 60, and an overpaid receipt shows 0 and not a negative rest.
    const double remaining = inv.cancelled ? 0 : std::max(0.0, total - inv.paid);
    return Json{
        {"id", inv.id},
        {"currency_id", inv.currencyId},
        {"currency", kirimCurrencyJson(inv.currencyId)},
        {"total_amount", total},
        {"total_amount_decimal", kirimDecimal(total)},
        {"paid_amount", inv.paid},
        {"paid_amount_decimal", kirimDecimal(inv.paid)},
        {"remaining_amount", remaining},
        {"remaining_amount_decimal", kirimDecimal(remaining)},
        {"is_cancelled", inv.cancelled},
        {"supplier", inv.supplierId ? Json{{"id", *inv.supplierId}, {"name", kirimU8(inv.supplierName)}} : Json()},
        {"delivery_group_id", inv.groupId},
        {"kirim_at", demoTime(inv.at)},
        {"created_at", demoTime(inv.at)},
        {"items", items}};
}

// The service's payment type of a receipt, from the method the form posted.
Json kirimPaymentType(const QString& method) {
    // An empty or unknown method gives null, so the client sees that no type is known.
    if (method == u"naqd") return "cash";
    if (method == u"nasiya") return "debt";
    if (method == u"karta") return "card";
    if (method == u"bank_hisob") return "transfer";
    return Json();
}

Json kirimGroupJson(const KirimBook& book, const KirimGroupRec& g) {
    Json invoices = Json::array();
    // Sums by currency id, as amounts in different currencies cannot be added. The map is sorted,
    // so the totals come out in the order of the currency ids.
    QMap<qint64, double> totals;
    for (qint64 id : g.invoices) {
        auto it = book.invoices.find(id);
        // A receipt id with no record is skipped, so one gap does not spoil the whole answer.
        if (it == book.invoices.end()) continue;
        const KirimInvoiceRec& inv = it->second;
        // In a group the receipt also says what a revision starts from.
        Json j = kirimInvoiceJson(inv);
        j["supplier_id"] = inv.supplierId ? Json(*inv.supplierId) : Json();
        j["payment_type"] = kirimPaymentType(g.paymentMethod);
        // Replaces the short supplier object from kirimInvoiceJson. It is there even without a
        // supplier, since the opening-stock flag travels in it; id, name and phone are added only
        // when the supplier is found in the book.
        Json supplier{{"is_opening_stock", g.openingStock}};
        if (inv.supplierId)
            if (auto s = book.suppliers->suppliers.find(*inv.supplierId); s != book.suppliers->suppliers.end()) {
                supplier["id"] = s->second.id;
                supplier["name"] = kirimU8(s->second.name);
                supplier["phone_number"] = s->second.phone.isEmpty() ? Json() : Json(kirimU8(s->second.phone));
            }
        j["supplier"] = supplier;
        invoices.push_back(j);
        totals[inv.currencyId] += inv.total();
    }
    Json totalList = Json::array();
    for (auto it = totals.begin(); it != totals.end(); ++it)
        totalList.push_back(Json{{"currency_id", it.key()}, {"amount", kirimDecimal(it.value())}});
    return Json{{"id", g.id},
                {"is_cancelled", g.cancelled},
                {"opening_stock", g.openingStock},
                {"payment_method", g.paymentMethod.isEmpty() ? Json() : Json(kirimU8(g.paymentMethod))},
                {"kirim_at", demoTime(g.at)},
                {"totals", totalList},
                {"invoices", invoices}};
}

// The sum of quantity times price before discounts. A draft may be half filled, so lines that are
// not objects or lack a readable number are passed over: 24 at 9500 plus 12 at 8000 gives 324000,
// and a third line without a price changes nothing.
double kirimLinesTotal(const Json& lines) {
    double total = 0;
    if (lines.is_array())
        for (const Json& l : lines) {
            if (!l.is_object()) continue;
            const double q = kirimNumber(l.value("quantity", Json()));
            // Drafts and structured postings say "unit_price", the older form "price"; the first
            // wins when both are there.
            const double p = kirimNumber(l.value(l.contains("unit_price") ? "unit_price" : "price", Json()));
            if (std::isfinite(q) && std::isfinite(p)) total += q * p;
        }
    return total;
}

// A draft as the form sends it has its header at the top and its lines under "payload"; it is
// kept as one object, the header beside the lines, as the seeded drafts are.
Json kirimDraftPayloadOf(const Json& body) {
    // The body must be an object, which both callers check first. When its "payload" is an object
    // that one is the base, otherwise the body itself is.
    const auto inner = body.find("payload");
    Json payload = inner != body.end() && inner->is_object() ? *inner : body;
    // Drops a "payload" key that is left in the base, so a stored draft does not nest one inside
    // the other.
    payload.erase("payload");
    // The header fields are copied in only where the payload has none, so a value inside the
    // payload wins over the one at the top.
    for (const char* key : {"source", "supplier_id", "supplier_name", "supplier_phone", "delivery_date"})
        if (const auto it = body.find(key); it != body.end() && !payload.contains(key)) payload[key] = *it;
    return payload;
}

// The short form used by the list and by the answers of the create and update routes. The total
// and the line count are worked out from the payload each time, and both are 0 when "products" is
// not an array.
Json kirimDraftSummary(const KirimDraftRec& d) {
    const Json lines = d.payload.value("products", Json::array());
    return Json{{"id", d.id},
                {"source", kirimU8(d.source)},
                {"supplier_name", d.payload.value("supplier_name", Json())},
                {"total_amount", kirimDecimal(kirimLinesTotal(lines))},
                {"line_count", lines.is_array() ? lines.size() : 0},
                {"updated_at", demoTime(d.updatedAt)},
                {"confirmed_at", demoTime(d.confirmedAt)},
                {"created_by", {{"id", demoUserId}, {"name", "Demo"}}}};
}

// Stock in and out: a line's quantity in the product's base units, when the product is the shop's.
double kirimBaseQuantity(const DemoWarehouse& warehouse, qint64 shopId, qint64 productId,
                         std::optional<qint64> productUnitId, double quantity) {
    // Three packs whose unit is 6/1 give 3 * 6 / 1 = 18 base units. Without a unit, with one that
    // is not found or with a zero denominator the quantity is taken as base units already.
    if (!productUnitId) return quantity;
    const std::optional<DemoSaleUnit> unit = demoSaleUnit(warehouse, shopId, productId, *productUnitId);
    if (!unit) return quantity;
    const double num = unit->numerator.toDouble();
    const double den = unit->denominator.toDouble();
    return den > 0 ? quantity * num / den : quantity;
}

// The seeded book of one shop: three suppliers, ten receipts, three drafts.
void kirimSeed(KirimBook& book, DemoWorld& world, DemoWarehouse& warehouse, qint64 shopId) {
    // Other shops start with an empty book.
    if (shopId != demoOwnedShopId) return;
    const qint64 now = kirimNow(world);
    const QList<DemoSaleProduct> products = demoSaleProducts(warehouse, shopId);
    // Receipts 1 to 10, one a day: number 1 is ten days old and number 10 one day old. Receipts 10
    // in dollars, the sold, the owing and the cancelled one differ from the rest so that each
    // state can be tried.
    for (qint64 i = 1; i <= 10; ++i) {
        KirimInvoiceRec inv;
        inv.id = i;
        inv.shopId = shopId;
        // Each receipt has a group of its own number, apart from receipt 2, which is put under
        // demoKirimSharedGroup.
        inv.groupId = i == 2 ? demoKirimSharedGroup : i;
        inv.supplierId = (i % 3) + 1;
        // Suppliers 1 to 3 must be in the supplier book by now: [] on a map would add a blank
        // supplier instead of failing. Receipt 1 gets supplier 2, receipt 2 supplier 3 and receipt
        // 3 supplier 1.
        inv.supplierName = book.suppliers->suppliers[*inv.supplierId].name;
        inv.currencyId = i == 10 ? demoDollarId : demoSumId;
        inv.at = now - (11 - i) * 86400;
        // Two neighbouring products for each receipt, wrapping round at the end of the list. A
        // shop without products gets receipts without lines, whose total is 0.
        for (qsizetype k = 0; k < 2 && !products.isEmpty(); ++k) {
            const DemoSaleProduct& p = products[(i * 2 + k) % products.size()];
            const Json record = demoProductRecord(world, warehouse, p.id);
            KirimLineRec l;
            l.id = book.nextLine++;
            l.productId = p.id;
            l.name = kirimText(record.value("name", Json()));
            l.unitId = demoIdField(record, "unit_id").value_or(demoPieceUnitId);
            l.unitName = kirimUnitNameOf(record);
            l.productUnitId = p.unitRowId;
            l.unitVersion = p.unitVersion;
            l.quantity = double(i + k + 1);
            // The seed counts its quantities in base units, so nothing is converted here.
            l.baseQuantity = l.quantity;
            // Bought at 70% of the sale price, a dollar price taken at about the day's rate.
            const double saleInSum = p.price.toDouble() * (p.currencyId == demoDollarId ? 12700.0 : 1.0);
            // A product sold at 10000 sums was bought at 7000. The dollar receipt uses a flat 2.5
            // and does not convert.
            l.price = inv.currencyId == demoDollarId ? 2.5 : std::round(saleInSum * 0.7);
            // What the shop sells it for, so that a revision starts from a complete line.
            if (p.currencyId == inv.currencyId) l.salePrice = p.price;
            inv.items << l;
        }
        // What a receipt brought is in the stock, unless it was cancelled since.
        if (i != demoKirimCancelledInvoice && demoSeededStock(world))
            for (const KirimLineRec& l : inv.items) demoTakeFromStock(warehouse, shopId, l.productId, -l.baseQuantity);
        // Gives the first line some sales and a locked cost, which the PATCH route then asks to
        // have confirmed before the price changes.
        if (i == demoKirimSoldInvoice && !inv.items.isEmpty()) {
            inv.items[0].sold = 2;
            inv.items[0].costLocked = true;
        }
        // The owing receipt is half paid, rounded to a whole amount; the others are paid in full.
        // This needs the lines to be in place, as total() is computed from them.
        inv.paid = i == demoKirimOwingInvoice ? std::round(inv.total() / 2) : inv.total();
        inv.cancelled = i == demoKirimCancelledInvoice;
        book.invoices[i] = inv;
        // Finds the group or makes it, so receipts with the same group id gather in one record.
        // The shared fields are those of the last receipt added to it.
        KirimGroupRec& g = book.groups[inv.groupId];
        g.id = inv.groupId;
        g.shopId = shopId;
        g.invoices << i;
        g.paymentMethod = u"naqd"_s;
        g.cancelled = inv.cancelled;
        g.at = inv.at;
    }
    // Both counters go on after the ten seeded numbers.
    book.nextInvoice = book.nextGroup = 11;
    // Quantities and prices are text here, which kirimNumber reads as well as numbers. The line
    // keys are random, so they differ each time the book is seeded.
    const auto line = [](const char* name, const char* qty, const char* price) {
        return Json{{"line_key", kirimU8(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                    {"name", name},
                    {"quantity", qty},
                    {"unit_price", price},
                    {"discount_percent", "0"}};
    };
    // The three drafts show an open scan from ten minutes ago, an open manual one from yesterday
    // without a supplier, and one that was accepted a day ago and can no longer be changed.
    book.drafts[1] = {1,
                      shopId,
                      u"ai_scan"_s,
                      Json{{"source", "ai_scan"},
                           {"supplier_name", "Baraka Savdo"},
                           {"supplier_phone", "+998901112233"},
                           {"products", {line("Coca-Cola 1.5L", "24", "9500"), line("Fanta 1L", "12", "8000")}}},
                      now - 600,
                      0};
    book.drafts[2] = {2,           shopId,
                      u"manual"_s, Json{{"source", "manual"}, {"products", {line("Un 50kg", "3", "310000")}}},
                      now - 86400, 0};
    book.drafts[3] = {
        3,
        shopId,
        u"manual"_s,
        Json{{"source", "manual"}, {"supplier_name", "Oqtepa Non"}, {"products", {line("Non", "40", "3000")}}},
        now - 2 * 86400,
        now - 86400};
    book.nextDraft = 4;
}

// What a posting works on, passed as one bundle. It holds references, so it must not outlive the
// call, and the routes fill it by position, so the order of the members matters.
struct KirimPostContext {
    KirimBook& book;
    DemoWorld& world;
    DemoWarehouse& warehouse;
    DemoShop& shop;
    QString by;  // who posts it
};

// One posting, structured (a delivery group) or older (one currency), recorded whole or not at
// all; a repeat of its idempotency key gets the first answer.
Reply kirimPost(KirimPostContext c, const Request& r, bool structured, std::optional<qint64> revising) {
    // The order is fixed: the known answer first, then all checks, and only then the supplier, the
    // receipts and the group. For a revision this function checks only that the old group exists;
    // its caller cancels that group once the new posting is in.
    const Json body = r.json();
    const QString key = demoField(body, "idempotency_key");
    if (key.isEmpty())
        return demoInvalid(r, "idempotency_key", "Нужен ключ идемпотентности", "Idempotentlik kaliti kerak");
    // The shop's id is part of the key, so two shops may use the same key without getting each
    // other's answer.
    const QString stored = QString::number(c.shop.id) + u':' + key;
    // This comes before the other checks, so the body of a repeat is not looked at again and no
    // goods are received twice.
    if (auto it = c.book.answered.constFind(stored); it != c.book.answered.constEnd()) return *it;

    const Json lines = body.value(structured ? "items" : "products", Json());
    if (!lines.is_array() || lines.empty())
        return demoInvalid(r, structured ? "items" : "products", "Добавьте товары", "Mahsulot qo'shing");
    // Opening stock has no supplier: an id that was sent is ignored and none is asked for.
    const bool openingStock = kirimTrue(body, "opening_stock");
    std::optional<qint64> supplierId = openingStock ? std::nullopt : demoIdField(body, "supplier_id");
    if (supplierId) {
        // Looked up within this shop, so another shop's supplier counts as not found.
        if (!c.book.suppliers->find(c.shop.id, *supplierId))
            return demoInvalid(r, "supplier_id", "Поставщик не найден", "Ta'minotchi topilmadi");
    }
    const QString supplierName = demoField(body, "supplier_name").trimmed();
    if (!openingStock && !supplierId && supplierName.isEmpty())
        return demoInvalid(r, "supplier_name", "Укажите поставщика", "Ta'minotchini kiriting");

    // Every line is checked before anything is recorded.
    const QList<DemoSaleProduct> products = demoSaleProducts(c.warehouse, c.shop.id);
    // Lines gathered by currency, each of which becomes a receipt. Being sorted, the map also
    // settles the order in which the receipts get their ids.
    QMap<qint64, QList<KirimLineRec>> byCurrency;
    // A structured posting may set the currency line by line and falls back to the shop's own. The
    // older form has one currency for the whole receipt.
    const qint64 defaultCurrency =
        structured ? c.shop.mainCurrency : demoIdField(body, "currency_id").value_or(c.shop.mainCurrency);
    for (const Json& item : lines) {
        if (!item.is_object()) return demoInvalid(r, "items", "Неверная строка", "Qator noto'g'ri");
        KirimLineRec l;
        l.productId = demoIdField(item, "product_id").value_or(0);
        l.name = demoField(item, "name");
        l.productUnitId = demoIdField(item, "product_unit_id");
        l.unitVersion = demoIdField(item, "unit_version");
        const double quantity = kirimNumber(item.value("quantity", Json()));
        const double price = kirimNumber(item.value(item.contains("unit_price") ? "unit_price" : "price", Json()));
        // Written with "not" so that NaN, which kirimNumber gives for unreadable input, is refused
        // too. A price of 0 passes, for goods that cost nothing, while a quantity of 0 does not.
        if (!(quantity > 0) || !(price >= 0))
            return demoInvalid(r, "items", "Неверное количество или цена", "Miqdor yoki narx noto'g'ri");
        l.quantity = quantity;
        l.price = price;
        l.discount = demoField(item, "discount_percent");
        if (l.discount.isEmpty()) l.discount = u"0"_s;
        l.salePrice = kirimText(item.value("sale_price", Json()));
        // A line sent with unit version 1 while the product is at version 2 was filled in from old
        // data, and its quantity might mean something else by now. A line that sends no version is
        // not compared.
        for (const DemoSaleProduct& p : products)
            if (p.id == l.productId && l.productUnitId == p.unitRowId && l.unitVersion &&
                *l.unitVersion != p.unitVersion)
                return demoMessage(r, 409, "Единица товара изменилась, обновите страницу",
                                   "Mahsulot birligi o'zgargan, sahifani yangilang");
        // Lines without a product id skip this and live on the name alone. For the others the
        // record must exist, and its unit is copied so that the receipt keeps showing the unit it
        // was made with.
        if (l.productId) {
            const Json record = demoProductRecord(c.world, c.warehouse, l.productId);
            if (!record.is_object() || record.empty())
                return demoInvalid(r, "items", "Товар не найден", "Mahsulot topilmadi");
            if (l.name.isEmpty()) l.name = kirimText(record.value("name", Json()));
            l.unitId = demoIdField(record, "unit_id").value_or(0);
            l.unitName = kirimUnitNameOf(record);
        }
        // Fixed now, with the unit as it stands today; a later cancellation takes back this same
        // figure even if the unit has changed since.
        l.baseQuantity = kirimBaseQuantity(c.warehouse, c.shop.id, l.productId, l.productUnitId, l.quantity);
        byCurrency[structured ? demoIdField(item, "currency_id").value_or(defaultCurrency) : defaultCurrency] << l;
    }

    if (revising) {
        // A revision replaces the group: the old receipts give their stock and debt back.
        auto g = c.book.groups.find(*revising);
        if (g == c.book.groups.end() || g->second.shopId != c.shop.id) return kirimNotFound(r);
    }

    // A supplier given by name is added only after all checks, so that a refused posting does not
    // leave a new one behind.
    if (!openingStock && !supplierId) {
        supplierId = c.book.suppliers->add(c.shop.id, supplierName, demoPhone(demoField(body, "supplier_phone"))).id;
    }
    const QString paymentMethod = demoField(body, "payment_method");
    // Entries for the same currency add up: 30 and 20 in one currency count as 50. Amounts that
    // are zero, negative or unreadable are passed over.
    QMap<qint64, double> paidPer;
    if (const Json paid = body.value("paid_amounts", Json()); paid.is_array())
        for (const Json& p : paid)
            if (const std::optional<qint64> cur = demoIdField(p, "currency_id"))
                if (const double amount = kirimNumber(p.value("amount", Json())); amount > 0) paidPer[*cur] += amount;
    // A method other than "nasiya" with no amounts listed means the whole receipt was paid. As
    // soon as "paid_amounts" is sent, even empty, only the listed sums count.
    const bool paysAll = !paymentMethod.isEmpty() && paymentMethod != u"nasiya" && !body.contains("paid_amounts");

    KirimGroupRec group;
    group.id = c.book.nextGroup++;
    group.shopId = c.shop.id;
    group.paymentMethod = paymentMethod;
    group.openingStock = openingStock;
    // Read once, so that all receipts of the group carry the same time.
    group.at = kirimNow(c.world);
    for (auto it = byCurrency.begin(); it != byCurrency.end(); ++it) {
        KirimInvoiceRec inv;
        inv.id = c.book.nextInvoice++;
        inv.shopId = c.shop.id;
        inv.groupId = group.id;
        inv.currencyId = it.key();
        inv.supplierId = supplierId;
        if (supplierId) inv.supplierName = c.book.suppliers->suppliers[*supplierId].name;
        inv.at = group.at;
        inv.items = it.value();
        for (KirimLineRec& l : inv.items) {
            l.id = c.book.nextLine++;
            // The minus sign puts the goods in. The base quantity is used because stock is counted
            // in base units.
            demoTakeFromStock(c.warehouse, c.shop.id, l.productId, -l.baseQuantity);
            demoReceiveCost(c.warehouse, c.shop.id, l.productId, l.productUnitId, inv.currencyId, l.price, c.by,
                            inv.at);
        }
        // A payment is capped at the total, so 150 paid on 100 counts as 100, and a currency for
        // which nothing was listed counts as unpaid.
        inv.paid = paysAll ? inv.total() : std::min(inv.total(), paidPer.value(inv.currencyId));
        // Debt goes to the supplier book as a negative amount: a total of 100 with 40 paid posts
        // -60, and cancelling the receipt posts 60 back.
        if (supplierId) c.book.suppliers->post(*supplierId, inv.currencyId, -(inv.total() - inv.paid), inv.id, inv.at);
        c.book.invoices[inv.id] = inv;
        group.invoices << inv.id;
    }
    c.book.groups[group.id] = group;
    // The draft the receipt was filled from is kept and marked as accepted, which closes it for
    // editing. An id that is not known is passed over, as the receipt itself is already recorded.
    if (const std::optional<qint64> draftId = demoIdField(body, "draft_id"))
        if (auto d = c.book.drafts.find(*draftId); d != c.book.drafts.end()) d->second.confirmedAt = kirimNow(c.world);

    // Built after the receipts are in the book, because kirimGroupJson looks them up there. The
    // older form has a single currency and so a single receipt, which is why the first one is the
    // whole answer.
    const Reply answer =
        structured ? Reply::json(201, Json{{"data", kirimGroupJson(c.book, group)}})
                   : Reply::json(201, Json{{"message", demoText(r, "Приход сохранён", "Kirim saqlandi")},
                                           {"data", kirimInvoiceJson(c.book.invoices[group.invoices.first()])}});
    // Only a successful answer is remembered. A refused posting may be corrected and sent again
    // with the same key.
    c.book.answered.insert(stored, answer);
    return answer;
}

// A fulfilled order with a supplier shop, as the waybill goods receipt is filled from.
Json kirimOrderWaybill(const DemoSupplierBook& suppliers, const DemoSupplierOrder& order, const QString& token) {
    // The supplier may be gone from the book; name and phone are then sent as empty text and the
    // goods are still listed.
    const auto s = suppliers.suppliers.find(order.supplierId);
    Json products = Json::array();
    double total = 0;
    for (const DemoSupplierOrderLine& l : order.lines) {
        total += l.price * l.quantity;
        products.push_back(Json{{"name", kirimU8(l.name)},
                                {"quantity", l.quantity},
                                {"unit_price", kirimDecimal(l.price)},
                                {"unit_name_snapshot", kirimU8(l.unit)},
                                {"currency_code", demoCurrencyCode(l.currencyId)},
                                {"discount_percent", "0"}});
    }
    return Json{{"data",
                 {{"supplier_name", s != suppliers.suppliers.end() ? kirimU8(s->second.name) : std::string()},
                  {"supplier_phone", s != suppliers.suppliers.end() ? kirimU8(s->second.phone) : std::string()},
                  {"delivery_date", QDateTime::fromSecsSinceEpoch(order.at).date().toString(Qt::ISODate).toStdString()},
                  {"total_amount", total},
                  {"currency", order.lines.isEmpty() ? "UZS" : demoCurrencyCode(order.lines.first().currencyId)},
                  {"supplier_locked", true},
                  {"is_bexlora_receipt", true},
                  {"nakladnoy_token", kirimU8(token)},
                  {"products", products}}}};
}

// Gives a group's stock and supplier debt back; false when it was cancelled already.
bool kirimCancelGroup(KirimBook& book, DemoWarehouse& warehouse, KirimGroupRec& g, qint64 now) {
    // Stops a second cancellation from taking the goods out again and from giving the debt back
    // twice.
    if (g.cancelled) return false;
    g.cancelled = true;
    for (qint64 id : g.invoices) {
        auto it = book.invoices.find(id);
        // Receipts are marked one by one as well, so one that is cancelled already is not undone
        // again here.
        if (it == book.invoices.end() || it->second.cancelled) continue;
        KirimInvoiceRec& inv = it->second;
        inv.cancelled = true;
        // Goods that have been sold are not on the shelf to give back: 6 received with 2 sold
        // takes out 4. The floor at 0 matters because a negative quantity would add stock.
        for (const KirimLineRec& l : inv.items)
            demoTakeFromStock(warehouse, inv.shopId, l.productId, std::max(0.0, l.baseQuantity - l.sold));
        // The opposite sign of the posting in kirimPost, with the figures as they are now, so an
        // edited receipt gives back its edited debt.
        if (inv.supplierId) book.suppliers->post(*inv.supplierId, inv.currencyId, inv.total() - inv.paid, inv.id, now);
    }
    return true;
}

// A fixed answer that does not depend on the picture; only the date and the matched supplier vary.
// Its three products cover different cases for the form: a line that can be read as pieces or
// packs, one priced in dollars, and one with no price at all.
Json kirimScanAnswer(const KirimBook& book, qint64 mainCurrency, const QDate& today) {
    Json products = Json::array();
    // Both readings cost the same: 24 pieces at 9500 and 4 packs at 57000 are each 228000, with 6
    // pieces to a pack. The flag leaves the choice to the user.
    products.push_back(Json{{"name", "Coca-Cola 1.5L"},
                            {"quantity", 24},
                            {"entered_quantity", "24"},
                            {"unit_price", "9500"},
                            {"unit_label", "dona"},
                            {"packaging",
                             {{"as_pieces", {{"quantity", 24}, {"unit_price", 9500}}},
                              {"as_packs", {{"quantity", 4}, {"unit_price", 57000}}},
                              {"pack_count", 4},
                              {"units_per_pack", 6},
                              {"is_ambiguous", true},
                              {"pack_label", "blok"}}}});
    products.push_back(
        Json{{"name", "Choy Ahmad 100g"}, {"quantity", 10}, {"unit_price", "2.50"}, {"currency", "usd"}});
    products.push_back(Json{{"name", "Non"}, {"quantity", "30"}});
    Json data{{"supplier_name", "Baraka Savdo"},
              {"supplier_phone", "+998901112233"},
              {"delivery_date", today.toString(Qt::ISODate).toStdString()},
              {"total_amount", 253000},
              {"currency", "UZS"},
              {"products", products}};
    // The key is there only when the supplier is in the book, so its absence means that no match
    // was found.
    if (auto it = book.suppliers->suppliers.find(demoKirimSupplierWithBalances); it != book.suppliers->suppliers.end())
        data["matched_supplier"] = demoSupplierRef(it->second, mainCurrency);
    return Json{{"data", data}};
}

// ---- What the world keeps ----

Json storeLine(const KirimLineRec& l) {
    return Json{{"id", l.id},
                {"product_id", l.productId},
                {"name", keptText(l.name)},
                {"unit_id", l.unitId},
                {"unit_name", keptText(l.unitName)},
                {"quantity", l.quantity},
                {"price", l.price},
                {"product_unit_id", keptOptionalId(l.productUnitId)},
                {"unit_version", keptOptionalId(l.unitVersion)},
                {"base_quantity", l.baseQuantity},
                {"sale_price", keptText(l.salePrice)},
                {"discount", keptText(l.discount)},
                {"sold", l.sold},
                {"cost_locked", l.costLocked},
                {"edits", l.edits}};
}

// A missing key throws through at(), which stops the reading of the whole book; this is how
// damaged data is noticed.
KirimLineRec readLine(const Json& j) {
    KirimLineRec l;
    l.id = j.at("id").get<qint64>();
    l.productId = j.at("product_id").get<qint64>();
    l.name = keptText(j, "name");
    l.unitId = j.at("unit_id").get<qint64>();
    l.unitName = keptText(j, "unit_name");
    l.quantity = j.at("quantity").get<double>();
    l.price = j.at("price").get<double>();
    l.productUnitId = keptOptionalId(j, "product_unit_id");
    l.unitVersion = keptOptionalId(j, "unit_version");
    l.baseQuantity = j.at("base_quantity").get<double>();
    l.salePrice = keptText(j, "sale_price");
    l.discount = keptText(j, "discount");
    l.sold = j.at("sold").get<double>();
    l.costLocked = j.at("cost_locked").get<bool>();
    // The one field that may be missing: the line then starts with an empty list of changes.
    if (const auto edits = j.find("edits"); edits != j.end() && edits->is_array()) l.edits = *edits;
    return l;
}

// The total is not written, since it is computed from the lines after reading.
Json storeInvoice(const KirimInvoiceRec& inv) {
    Json items = Json::array();
    for (const KirimLineRec& l : inv.items) items.push_back(storeLine(l));
    return Json{{"id", inv.id},
                {"shop_id", inv.shopId},
                {"group_id", inv.groupId},
                {"currency_id", inv.currencyId},
                {"supplier_id", keptOptionalId(inv.supplierId)},
                {"supplier_name", keptText(inv.supplierName)},
                {"items", items},
                {"paid", inv.paid},
                {"cancelled", inv.cancelled},
                {"at", inv.at}};
}

// The lines are appended in their saved order, which is also the order in which they are shown.
KirimInvoiceRec readInvoice(const Json& j) {
    KirimInvoiceRec inv;
    inv.id = j.at("id").get<qint64>();
    inv.shopId = j.at("shop_id").get<qint64>();
    inv.groupId = j.at("group_id").get<qint64>();
    inv.currencyId = j.at("currency_id").get<qint64>();
    inv.supplierId = keptOptionalId(j, "supplier_id");
    inv.supplierName = keptText(j, "supplier_name");
    for (const Json& l : j.at("items")) inv.items.push_back(readLine(l));
    inv.paid = j.at("paid").get<double>();
    inv.cancelled = j.at("cancelled").get<bool>();
    inv.at = j.at("at").get<qint64>();
    return inv;
}

Json storeGroup(const KirimGroupRec& g) {
    Json invoices = Json::array();
    for (qint64 id : g.invoices) invoices.push_back(id);
    return Json{{"id", g.id},
                {"shop_id", g.shopId},
                {"invoices", invoices},
                {"payment_method", keptText(g.paymentMethod)},
                {"cancelled", g.cancelled},
                {"opening_stock", g.openingStock},
                {"at", g.at}};
}

// The receipt ids are taken as they stand and are not checked against the saved receipts; the code
// that follows them copes with an id that leads nowhere.
KirimGroupRec readGroup(const Json& j) {
    KirimGroupRec g;
    g.id = j.at("id").get<qint64>();
    g.shopId = j.at("shop_id").get<qint64>();
    for (const Json& id : j.at("invoices")) g.invoices.push_back(id.get<qint64>());
    g.paymentMethod = keptText(j, "payment_method");
    g.cancelled = j.at("cancelled").get<bool>();
    g.openingStock = j.at("opening_stock").get<bool>();
    g.at = j.at("at").get<qint64>();
    return g;
}

Json storeDraft(const KirimDraftRec& d) {
    return Json{{"id", d.id},           {"shop_id", d.shopId},       {"source", keptText(d.source)},
                {"payload", d.payload}, {"updated_at", d.updatedAt}, {"confirmed_at", d.confirmedAt}};
}

// Fills the struct by position, so a field added to KirimDraftRec in the middle must be added here
// at the same place.
KirimDraftRec readDraft(const Json& j) {
    return KirimDraftRec{
        j.at("id").get<qint64>(), j.at("shop_id").get<qint64>(),    keptText(j, "source"),
        j.at("payload"),          j.at("updated_at").get<qint64>(), j.at("confirmed_at").get<qint64>()};
}

// The book as the world keeps it, and back (replacing it whole; throws on JSON it cannot read).
Json kirimBookJson(const KirimBook& book) {
    // JSON object keys are text, so the shop id is written as digits and read back with stoll.
    Json rates = Json::object();
    for (auto it = book.usdRates.begin(); it != book.usdRates.end(); ++it) rates[std::to_string(it.key())] = it.value();
    // A repeat of a posting whose answer was lost still gets that answer after a restart.
    Json answered = Json::object();
    QStringList keys = book.answered.keys();
    // A QHash has no fixed order; sorting the keys makes the same book give the same JSON each
    // time.
    keys.sort();
    for (const QString& key : keys) {
        const Reply& a = book.answered[key];
        // The status and the body are what a repeat needs, and nothing else of the reply is kept.
        answered[keptText(key)] = Json{{"status", a.status}, {"body", a.body.toStdString()}};
    }
    // The supplier book is not written here: it is shared with another demo, and kirimReadBook
    // keeps the pointer that is in use.
    return Json{{"invoices", keptList(book.invoices, storeInvoice)},
                {"groups", keptList(book.groups, storeGroup)},
                {"drafts", keptList(book.drafts, storeDraft)},
                {"usd_rates", rates},
                {"answered", answered},
                {"next_invoice", book.nextInvoice},
                {"next_group", book.nextGroup},
                {"next_draft", book.nextDraft},
                {"next_line", book.nextLine}};
}

void kirimReadBook(KirimBook& book, const Json& j) {
    // Everything is read into a book of its own first. If something throws halfway, the book in
    // use has not been touched.
    KirimBook next;
    next.invoices = keptMap<KirimInvoiceRec>(j.at("invoices"), readInvoice);
    next.groups = keptMap<KirimGroupRec>(j.at("groups"), readGroup);
    next.drafts = keptMap<KirimDraftRec>(j.at("drafts"), readDraft);
    for (const auto& [shop, rate] : j.at("usd_rates").items())
        next.usdRates.insert(std::stoll(shop), rate.get<double>());
    for (const auto& [key, a] : j.at("answered").items()) {
        const std::string body = a.at("body").get<std::string>();
        Reply reply;
        reply.status = a.at("status").get<int>();
        reply.body = QByteArray::fromStdString(body);
        next.answered.insert(QString::fromStdString(key), reply);
    }
    next.nextInvoice = j.at("next_invoice").get<qint64>();
    next.nextGroup = j.at("next_group").get<qint64>();
    next.nextDraft = j.at("next_draft").get<qint64>();
    next.nextLine = j.at("next_line").get<qint64>();
    // Done last, as it empties a field of the old book; by now nothing is left that can fail to be
    // read.
    next.suppliers = std::move(book.suppliers);
    // Moved into the existing object and not into a new one, because handlers, the stock source
    // and the returned reader all hold a pointer to it.
    book = std::move(next);
}

// Adds the routes for receipts and groups. Each handler keeps its own shared pointer to the book,
// so the book lives as long as the routes do.
void kirimInstallReceipts(DemoKit& kit, std::shared_ptr<KirimBook> book, std::shared_ptr<DemoWarehouse> warehouse) {
    const QString base = u"api/mobile/shops/{shopId}"_s;
    const QString invoices = base + u"/supplier-invoices"_s;
    const QString groups = base + u"/supplier-delivery-groups"_s;
    // ---- Receipts and delivery groups ----
    kit.inShop("GET", invoices, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const DemoPage page = demoPage(r, 50, 100);
        QList<const KirimInvoiceRec*> mine;
        // The map is sorted by id, so walking it backwards gives the newest receipts first. Only
        // pointers are gathered, and JSON is built just for the lines of the requested page.
        for (auto it = book->invoices.rbegin(); it != book->invoices.rend(); ++it)
            if (it->second.shopId == shop.id) mine << &it->second;
        return Reply::json(
            200, Json{{"data", page.items(mine.size(), [&](qsizetype at) { return kirimInvoiceJson(*mine[at]); })},
                      {"meta", page.meta(mine.size())}});
    });
    // Finds the receipt named in the path, or null when the id is unreadable, unknown or belongs
    // to another shop. The pointer leads into the book, so a handler can change the receipt
    // through it.
    const auto invoiceOf = [book](DemoShop& shop, const Request& r) -> KirimInvoiceRec* {
        const std::optional<qint64> id = demoId(r.params.value(u"invoiceId"_s));
        auto it = id ? book->invoices.find(*id) : book->invoices.end();
        return it != book->invoices.end() && it->second.shopId == shop.id ? &it->second : nullptr;
    };
    kit.inShop("GET", invoices + u"/{invoiceId}"_s, [invoiceOf](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        KirimInvoiceRec* inv = invoiceOf(shop, r);
        return inv ? Reply::json(200, Json{{"data", kirimInvoiceJson(*inv)}}) : kirimNotFound(r);
    });
    kit.inShop("PATCH", invoices + u"/{invoiceId}"_s,
               [book, warehouse, invoiceOf](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "manage-supplier-delivery")) return *denied;
                   KirimInvoiceRec* inv = invoiceOf(shop, r);
                   // A cancelled receipt has given back its goods and debt already, so there is
                   // nothing left to correct.
                   if (!inv || inv->cancelled) return kirimNotFound(r);
                   const Json body = r.json();
                   const bool confirmed = kirimTrue(body, "confirm_sold_edit");
                   // The demo shops keep "seller_can_edit_kirim_price" off: a seller's costs stay.
                   const bool owner = shop.role.compare(u"OWNER"_s, Qt::CaseInsensitive) == 0;
                   // The changes go to a copy, because the old total is still needed to work out
                   // the change in debt at the end.
                   KirimInvoiceRec edited = *inv;
                   const Json sent = body.is_object() ? body.value("products", Json::array()) : Json::array();
                   // Only lines that are sent are changed; the others stay, and an id that is not
                   // in the receipt is passed over. Lines cannot be added or removed here.
                   for (const Json& p : sent) {
                       if (!p.is_object()) continue;
                       const std::optional<qint64> lineId = demoIdField(p, "id");
                       for (KirimLineRec& l : edited.items) {
                           if (!lineId || l.id != *lineId) continue;
                           const double price = kirimNumber(p.value("price", Json()));
                           const double quantity = kirimNumber(p.value("quantity", Json()));
                           // Both values are needed on each line, even if only one of them
                           // changes. Unreadable numbers arrive as NaN and are refused by these
                           // tests too.
                           if (!(price >= 0) || !(quantity > 0))
                               return demoInvalid(r, "products", "Неверная строка", "Qator noto'g'ri");
                           // The price is compared with the stored one, so others than the owner
                           // may still send it back unchanged to correct a quantity.
                           if (!owner && price != l.price)
                               return demoMessage(r, 403, "Себестоимость меняет только владелец",
                                                  "Tan narxini faqat ega o'zgartiradi");
                           // The form can ask the user and send the same request again with
                           // "confirm_sold_edit" set to true.
                           if (l.costLocked && price != l.price && !confirmed)
                               return demoMessage(r, 422, "Подтвердите изменение цены проданного товара",
                                                  "Sotilgan tovar narxini o'zgartirishni tasdiqlang");
                           const qint64 when = kirimNow(w);
                           // The history has to be written before the new values are stored, as it
                           // takes the old ones from the line. An unchanged field leaves no entry.
                           if (price != l.price)
                               l.edits.push_back(Json{{"field", "cost"},
                                                      {"old_value", kirimDecimal(l.price)},
                                                      {"new_value", kirimDecimal(price)},
                                                      {"at", when}});
                           if (quantity != l.quantity)
                               l.edits.push_back(Json{{"field", "quantity"},
                                                      {"old_value", QString::number(l.quantity).toStdString()},
                                                      {"new_value", QString::number(quantity).toStdString()},
                                                      {"at", when}});
                           l.price = price;
                           // Scales the stock figure by the same factor as the quantity, without
                           // looking up the unit again: 3 packs that were 18 pieces become 30
                           // pieces for 5 packs. The difference, 18 - 30 = -12, then puts 12 more
                           // into stock. This must come before the quantity is overwritten.
                           const double base = l.baseQuantity * quantity / l.quantity;
                           demoTakeFromStock(*warehouse, shop.id, l.productId, l.baseQuantity - base);
                           l.baseQuantity = base;
                           l.quantity = quantity;
                       }
                   }
                   // Only the change in debt is posted. With 40 paid, a total going from 100 to
                   // 130 raises the debt from 60 to 90, so -30 is posted; a lower total gives a
                   // positive amount.
                   if (inv->supplierId)
                       book->suppliers->post(*inv->supplierId, inv->currencyId,
                                             -((edited.total() - edited.paid) - (inv->total() - inv->paid)), inv->id,
                                             kirimNow(w));
                   *inv = edited;
                   return Reply::json(200, Json{{"data", kirimInvoiceJson(*inv)}});
               });
    // The same lookup as invoiceOf, for groups: null for an unreadable or unknown id and for a
    // group of another shop.
    const auto groupOf = [book](DemoShop& shop, const Request& r) -> KirimGroupRec* {
        const std::optional<qint64> id = demoId(r.params.value(u"groupId"_s));
        auto it = id ? book->groups.find(*id) : book->groups.end();
        return it != book->groups.end() && it->second.shopId == shop.id ? &it->second : nullptr;
    };
    kit.inShop("GET", groups + u"/{groupId}"_s, [book, groupOf](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        KirimGroupRec* g = groupOf(shop, r);
        return g ? Reply::json(200, Json{{"data", kirimGroupJson(*book, *g)}}) : kirimNotFound(r);
    });
    kit.inShop("POST", groups + u"/{groupId}/cancel"_s,
               [book, warehouse, groupOf](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "manage-supplier-delivery")) return *denied;
                   KirimGroupRec* g = groupOf(shop, r);
                   if (!g) return kirimNotFound(r);
                   // The answer says 409 and not 404 for a second try, so the client can tell that
                   // the cancellation has already happened.
                   if (!kirimCancelGroup(*book, *warehouse, *g, w.ledger.nowSecs()))
                       return demoMessage(r, 409, "Приход уже отменён", "Kirim allaqachon bekor qilingan");
                   return Reply::json(200, Json{{"message", demoText(r, "Приход отменён", "Kirim bekor qilindi")},
                                                {"data", kirimGroupJson(*book, *g)}});
               });
    kit.inShop("POST", groups, [book, warehouse](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
        return kirimPost({*book, w, *warehouse, shop, w.users.value(user).name}, r, true, std::nullopt);
    });
    kit.inShop(
        "POST", groups + u"/{groupId}/revise"_s,
        [book, warehouse, groupOf](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
            if (auto denied = demoDenied(r, shop, "manage-supplier-delivery")) return *denied;
            KirimGroupRec* old = groupOf(shop, r);
            // A group can be revised once: after that it is cancelled, and the next revision has
            // to start from the new group.
            if (!old || old->cancelled) return kirimNotFound(r);
            const qint64 oldId = old->id;
            const Reply answer = kirimPost({*book, w, *warehouse, shop, w.users.value(user).name}, r, true, oldId);
            // The new group is posted first and the old one is cancelled only if that worked, so a
            // refused revision leaves the old receipts in force. The group is looked up again by
            // its id after the posting.
            if (answer.status == 201) kirimCancelGroup(*book, *warehouse, book->groups[oldId], w.ledger.nowSecs());
            return answer;
        });
    // The older form of a posting: lines under "products", one currency, and a single receipt in
    // the answer.
    kit.inShop("POST", invoices + u"/delivery"_s,
               [book, warehouse](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   return kirimPost({*book, w, *warehouse, shop, w.users.value(user).name}, r, false, std::nullopt);
               });
}

// Adds the draft routes. They must come after kirimInstallReceipts, since the path of the list,
// "supplier-invoices/drafts", also fits the pattern with "{invoiceId}".
void kirimInstallDrafts(DemoKit& kit, std::shared_ptr<KirimBook> book, std::shared_ptr<DemoWarehouse> warehouse) {
    const QString base = u"api/mobile/shops/{shopId}"_s;
    const QString invoices = base + u"/supplier-invoices"_s;
    const QString drafts = invoices + u"/drafts"_s;
    // ---- Drafts (after "{invoiceId}": the route added last wins) ----
    kit.inShop("GET", drafts, [book](DemoWorld&, DemoShop& shop, const Request&, qint64) {
        Json list = Json::array();
        // Newest first by id. Accepted drafts stay in the list and show when they were accepted.
        for (auto it = book->drafts.rbegin(); it != book->drafts.rend(); ++it)
            if (it->second.shopId == shop.id) list.push_back(kirimDraftSummary(it->second));
        return Reply::json(200, Json{{"data", list}});
    });
    // The draft named in the path, or null; a draft of another shop is treated like one that does
    // not exist.
    const auto draftOf = [book](DemoShop& shop, const Request& r) -> KirimDraftRec* {
        const std::optional<qint64> id = demoId(r.params.value(u"draftId"_s));
        auto it = id ? book->drafts.find(*id) : book->drafts.end();
        return it != book->drafts.end() && it->second.shopId == shop.id ? &it->second : nullptr;
    };
    const auto noDraft = [](const Request& r) {
        return demoMessage(r, 404, "Черновик не найден", "Qoralama topilmadi");
    };
    kit.inShop("GET", drafts + u"/{draftId}"_s,
               [draftOf, noDraft](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   KirimDraftRec* d = draftOf(shop, r);
                   if (!d) return noDraft(r);
                   Json data = kirimDraftSummary(*d);
                   // The full view adds these to the summary, as null where the payload has none,
                   // and then the payload itself for the form to load.
                   for (const char* key : {"supplier_id", "supplier_phone", "delivery_date"})
                       data[key] = d->payload.value(key, Json());
                   data["payload"] = d->payload;
                   return Reply::json(200, Json{{"data", data}});
               });
    kit.inShop("POST", drafts, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const Json body = r.json();
        // A draft may be incomplete, so no lines or supplier are asked for. It only has to be an
        // object, as kirimDraftPayloadOf needs one.
        if (!body.is_object()) return demoInvalid(r, "products", "Пустой черновик", "Qoralama bo'sh");
        KirimDraftRec d;
        d.id = book->nextDraft++;
        d.shopId = shop.id;
        d.source = demoField(body, "source").isEmpty() ? u"manual"_s : demoField(body, "source");
        d.payload = kirimDraftPayloadOf(body);
        d.updatedAt = kirimNow(w);
        book->drafts[d.id] = d;
        return Reply::json(201, Json{{"data", kirimDraftSummary(d)}});
    });
    kit.inShop("PUT", drafts + u"/{draftId}"_s,
               [draftOf, noDraft](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   KirimDraftRec* d = draftOf(shop, r);
                   if (!d) return noDraft(r);
                   // An accepted draft has become a receipt, and changing it now would not change
                   // that receipt.
                   if (d->confirmedAt)
                       return demoMessage(r, 409, "Черновик уже принят", "Qoralama allaqachon qabul qilingan");
                   const Json body = r.json();
                   // The payload is replaced and not merged: a field missing from the new body is
                   // gone from the draft as well.
                   if (body.is_object()) d->payload = kirimDraftPayloadOf(body);
                   d->updatedAt = kirimNow(w);
                   return Reply::json(200, Json{{"data", kirimDraftSummary(*d)}});
               });
    kit.inShop("DELETE", drafts + u"/{draftId}"_s,
               [book, draftOf, noDraft](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   KirimDraftRec* d = draftOf(shop, r);
                   if (!d) return noDraft(r);
                   book->drafts.erase(d->id);
                   return Reply::json(200, Json{{"message", demoText(r, "Черновик удалён", "Qoralama o'chirildi")}});
               });

    // ---- The phone: a scan finished there (a demo control) ----
    FakeServer* server = &kit.server();
    kit.open("POST", QString::fromLatin1(demoKirimPhoneDraftPath),
             [book, warehouse, server](DemoWorld& w, const Request& r) {
                 // This route has no shop in its path, so the handler finds the user and the shop
                 // itself. A request without a known user counts as the demo user's.
                 const qint64 user = DemoKit::userOf(w, r).value_or(demoUserId);
                 const QString shopText = r.queryValue(u"shop"_s);
                 // Without a "shop" parameter the demo's own shop is used. One that cannot be read
                 // gives no shop and is refused, not replaced by the default.
                 const std::optional<qint64> shopId =
                     shopText.isEmpty() ? std::optional<qint64>(demoOwnedShopId) : demoId(shopText);
                 const DemoShop* shop = shopId ? w.shop(*shopId) : nullptr;
                 if (!shop) return demoNoSuchShop(r);
                 const QString linesText = r.queryValue(u"lines"_s);
                 // Three lines when the parameter is missing.
                 const std::optional<qint64> lines = linesText.isEmpty() ? std::optional<qint64>(3) : demoId(linesText);
                 if (!lines || *lines > 20) return demoInvalid(r, "lines", "От 1 до 20 строк", "1 dan 20 gacha qator");

                 // The phone recognised the shop's own products, priced in the shop's currency.
                 QList<DemoSaleProduct> products;
                 // Products priced in another currency are left out, so that the prices below need
                 // no conversion.
                 for (const DemoSaleProduct& p : demoSaleProducts(*warehouse, shop->id))
                     if (p.currencyId == shop->mainCurrency) products << p;
                 Json items = Json::array();
                 for (qint64 i = 0; i < *lines; ++i) {
                     Json item{{"line_key", kirimU8(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                               {"quantity", std::to_string(6 * (i + 1))},
                               {"discount_percent", "0"}};
                     if (!products.isEmpty()) {
                         // Starts over at the first product when more lines are wanted than there
                         // are products.
                         const DemoSaleProduct& p = products[i % products.size()];
                         const Json record = demoProductRecord(w, *warehouse, p.id);
                         item["name"] = record.value("name", Json("?"));
                         item["product"] = record;
                         item["product_id"] = p.id;
                         // The same 70% of the sale price as in the seed: sold at 10000, bought at
                         // "7000.00".
                         item["unit_price"] = kirimDecimal(std::round(p.price.toDouble() * 0.7));
                         item["sale_price"] = kirimU8(p.price);
                     } else {
                         // A shop without matching products still gets its lines, with a numbered
                         // name and no product id.
                         item["name"] = kirimU8(u"Mahsulot "_s + QString::number(i + 1));
                         item["unit_price"] = "1000.00";
                     }
                     items.push_back(item);
                 }
                 KirimDraftRec d;
                 d.id = book->nextDraft++;
                 d.shopId = shop->id;
                 d.source = u"ai_scan"_s;
                 d.payload = Json{{"source", "ai_scan"},
                                  {"supplier_name", "Baraka Savdo"},
                                  {"supplier_phone", "+998901112233"},
                                  {"products", items}};
                 d.updatedAt = kirimNow(w);
                 book->drafts[d.id] = d;

                 const DemoShops* shops = DemoShops::of(*server);
                 // Sent after the draft is stored, so that a client that opens it at once will
                 // find it. Without a realtime server the draft is made all the same and only the
                 // notice is missing.
                 if (RealtimeServer* realtime = shops ? shops->realtime() : nullptr)
                     realtime->push(u"private-user-notifications."_s + QString::number(user), u"notification.created"_s,
                                    Json{{"type", "kirim_draft_ready"},
                                         {"draft_id", d.id},
                                         {"shop_id", shop->id},
                                         {"source", "ai_scan"},
                                         {"lines_count", *lines}});
                 return Reply::json(201, Json{{"data", kirimDraftSummary(d)}});
             });
}

void kirimInstallSuppliersRatesAndScans(DemoKit& kit, std::shared_ptr<KirimBook> book) {
    const QString base = u"api/mobile/shops/{shopId}"_s;
    const QString invoices = base + u"/supplier-invoices"_s;
    // ---- Suppliers ----
    kit.inShop("GET", base + u"/supplier-invite-requests/lookup"_s,
               [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   // An unusable number comes out empty and matches nobody, which gives "exists":
                   // false.
                   const QString phone = demoPhone(r.queryValue(u"phone"_s));
                   for (const auto& [id, s] : book->suppliers->suppliers)
                       if (s.shopId == shop.id && !phone.isEmpty() && s.phone == phone)
                           return Reply::json(
                               200, Json{{"exists", true}, {"supplier", demoSupplierRef(s, shop.mainCurrency)}});
                   // Not a supplier of this shop, but the phone may belong to a registered user:
                   // then "exists" is true while "supplier" stays null.
                   return Reply::json(200, Json{{"exists", !phone.isEmpty() && w.userByPhone(phone) != nullptr},
                                                {"supplier", nullptr}});
               });
    kit.inShop("POST", base + u"/supplier-invite-requests"_s,
               [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   const Json body = r.json();
                   const QString name = demoField(body, "name").trimmed();
                   const QString phone = demoPhone(demoField(body, "phone_number"));
                   if (name.isEmpty()) return demoInvalid(r, "name", "Укажите имя", "Ismni kiriting");
                   if (phone.isEmpty())
                       return demoInvalid(r, "phone_number", "Неверный номер", "Telefon raqami noto'g'ri");
                   const DemoSupplier& s = book->suppliers->add(shop.id, name, phone);
                   return Reply::json(201, Json{{"message", demoText(r, "Приглашение отправлено", "Taklif yuborildi")},
                                                {"data", demoSupplierRef(s, shop.mainCurrency)}});
               });

    // ---- The dollar rate ----
    kit.inShop("GET", base + u"/currency-rates/active"_s, [book](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
        // Decides only what the notes say; the rate falls back to the default by itself.
        const bool own = book->usdRates.contains(shop.id);
        const double rate = book->usdRates.value(shop.id, kirimDefaultUsdRate);
        // The data is a list with one entry. Only one rate is kept for each shop, so buying and
        // selling show the same figure.
        return Reply::json(200, Json{{"data",
                                      {{{"id", shop.id},
                                        {"from_currency", "USD"},
                                        {"to_currency", "UZS"},
                                        {"sell_rate", kirimDecimal(rate)},
                                        {"buy_rate", kirimDecimal(rate)},
                                        {"effective_from", demoTime(kirimNow(w))},
                                        {"notes", own ? "desktop kirim" : "Default USD/UZS exchange rate"}}}}});
    });
    kit.inShop("POST", base + u"/currency-rates"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const Json body = r.json();
        const double rate = kirimNumber(body.is_object() ? body.value("sell_rate", Json()) : Json());
        // Only dollars to sums can be set. A missing currency id is an empty optional, which
        // equals neither id and is therefore refused, and !(rate > 0) also catches a rate that
        // could not be read.
        if (demoIdField(body, "from_currency_id") != demoDollarId || demoIdField(body, "to_currency_id") != demoSumId ||
            !(rate > 0))
            return demoInvalid(r, "sell_rate", "Неверный курс", "Kurs noto'g'ri");
        // Replaces the shop's earlier rate. Receipts that are already recorded are not
        // recalculated.
        book->usdRates[shop.id] = rate;
        return Reply::json(201, Json{{"message", demoText(r, "Курс сохранён", "Kurs saqlandi")}});
    });

    // ---- Scans and waybills ----
    kit.inShop("POST", invoices + u"/scan"_s, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        // Looks for the form field's header in the raw body; the picture itself is not examined.
        if (!r.body.contains("name=\"image\""))
            return demoInvalid(r, "image", "Прикрепите фото накладной", "Nakladnoy rasmini biriktiring");
        return Reply::json(200, kirimScanAnswer(*book, shop.mainCurrency, w.ledger.today())).after(demoKirimScanMs);
    });
    kit.inShop("GET", invoices + u"/nakladnoy/{token}"_s,
               [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const QString token = r.params.value(u"token"_s);
                   const DemoSale* sale = nullptr;
                   // The token is not looked up but computed for each sale and compared. The
                   // search covers the sales of all shops, as the seller is normally another shop
                   // than the one asking.
                   for (const auto& [id, s] : w.ledger.data().sales)
                       if (demoNakladnoyToken(s.shopId, s.id) == token) {
                           sale = &s;
                           break;
                       }
                   const DemoShop* seller = sale ? w.shop(sale->shopId) : nullptr;
                   // No sale has this token, so it may be that of an order with a supplier. Unlike
                   // a sale, an order is shown only to the shop that placed it.
                   if (!sale)
                       if (const DemoSupplierOrder* order = book->suppliers->orderOfToken(token);
                           order && order->shopId == shop.id)
                           return Reply::json(200, kirimOrderWaybill(*book->suppliers, *order, token));
                   if (!seller) return demoMessage(r, 404, "Накладная не найдена", "Nakladnoy topilmadi");
                   // A shop cannot receive goods from itself, so its own waybill gets an answer of
                   // its own and not a plain "not found".
                   if (sale->shopId == shop.id)
                       return demoMessage(r, 422, "Это накладная вашего магазина", "Bu o'z do'koningiz nakladnoyi");
                   const DemoSale& s = *sale;
                   Json products = Json::array();
                   for (const DemoSaleLine& l : s.lines)
                       products.push_back(Json{{"name", kirimU8(l.label)},
                                               {"quantity", l.quantity},
                                               {"unit_price", demoMoney(l.unitPrice)},
                                               {"unit_name_snapshot", kirimU8(l.unitName)},
                                               {"currency_code", demoCurrencyCode(s.currencyId)},
                                               {"discount_percent", QString::number(l.discountPercent).toStdString()}});
                   // The sale's total is held in hundredths, so 1234500 goes out as 12345.0.
                   // Supplier name and phone are those of the selling shop.
                   return Reply::json(
                       200, Json{{"data",
                                  {{"supplier_name", kirimU8(seller->name)},
                                   {"supplier_phone", kirimU8(seller->phone)},
                                   {"delivery_date",
                                    QDateTime::fromSecsSinceEpoch(s.at).date().toString(Qt::ISODate).toStdString()},
                                   {"total_amount", double(s.total()) / 100},
                                   {"currency", demoCurrencyCode(s.currencyId)},
                                   {"supplier_locked", true},
                                   {"is_bexlora_receipt", true},
                                   {"nakladnoy_token", kirimU8(r.params.value(u"token"_s))},
                                   {"products", products}}}});
               });
}

}  // namespace

QString demoNakladnoyToken(qint64 shopId, qint64 saleId) {
    // The colons keep the numbers apart, so shop 1 with sale 23 and shop 12 with sale 3 give
    // different text. The token depends on nothing else, so links still work after a restart; it
    // is the first 16 of the 64 hex digits.
    const QByteArray seed = "bexlora-demo-waybill:" + QByteArray::number(shopId) + ':' + QByteArray::number(saleId);
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(16));
}

// The steps build on each other: the supplier book is attached first because seeding reads names
// from it, the counters are settled before routes can add drafts, and the receipt routes go in
// before the draft routes.
DemoKirimReceipts installDemoKirim(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse,
                                   std::shared_ptr<DemoSupplierBook> suppliers) {
    auto book = std::make_shared<KirimBook>();
    book->suppliers = std::move(suppliers);
    // Weak: the two books would otherwise hold each other for ever.
    std::weak_ptr<KirimBook> weakBook = book;
    // Lets the supplier side cancel a receipt by its number. The whole group goes with it, other
    // currencies included. The result is false for an unknown receipt, one of another shop, or a
    // group that is cancelled already.
    book->suppliers->cancelInvoice = [weakBook, warehouse](qint64 shopId, qint64 invoiceId, qint64 at) {
        const auto b = weakBook.lock();
        if (!b) return false;
        const auto inv = b->invoices.find(invoiceId);
        if (inv == b->invoices.end() || inv->second.shopId != shopId) return false;
        const auto g = b->groups.find(inv->second.groupId);
        return g != b->groups.end() && kirimCancelGroup(*b, *warehouse, g->second, at);
    };
    // The seed goes in first; a saved book read back through keepPart replaces it whole.
    kirimSeed(*book, kit.world(), *warehouse, demoOwnedShopId);
    // Kept on the service for a shop no demo account has, so that a link to it is refused.
    book->drafts[demoKirimForeignDraft] = {
        demoKirimForeignDraft,
        demoKirimForeignShopId,
        u"ai_scan"_s,
        Json{{"source", "ai_scan"},
             {"supplier_name", "Chetdagi Savdo"},
             {"products", {{{"name", "Sut 1L"}, {"quantity", "6"}, {"unit_price", "12000"}}}}},
        kit.world().ledger.nowSecs() - 300,
        0};
    // Keeps the counter above the foreign draft's id, since a new draft with that number would
    // overwrite it.
    book->nextDraft = std::max(book->nextDraft, demoKirimForeignDraft + 1);
    kit.world().keepPart(
        u"goods_receipts"_s, [book] { return kirimBookJson(*book); },
        [book](const Json& j) { kirimReadBook(*book, j); });
    // Each line of a product is a movement of its stock.
    demoAddStockSource(
        *warehouse, [book, warehouse = warehouse.get(), world = &kit.world()](
                        qint64 shopId, qint64 productId, const QString& language, QList<DemoStockMovement>& out) {
            const std::optional<DemoStockItem> product = demoStockItem(*world, *warehouse, shopId, productId);
            // The product is not this shop's, so there is nothing to report about it.
            if (!product) return;
            for (const auto& [id, inv] : book->invoices) {
                if (inv.shopId != shopId) continue;
                const auto group = book->groups.find(inv.groupId);
                // A receipt whose group cannot be found counts as an ordinary delivery.
                const bool opening = group != book->groups.end() && group->second.openingStock;
                for (const KirimLineRec& l : inv.items) {
                    if (l.productId != productId) continue;
                    DemoStockMovement m;
                    m.id = demoKirimMovementIds + l.id;
                    m.tab = u"purchase"_s;
                    m.sourceType = opening ? u"opening_stock"_s : u"supplier_delivery"_s;
                    // In base units, like the stock itself. A cancelled receipt is still listed,
                    // with its flag set, so the history stays complete.
                    m.quantity = l.baseQuantity;
                    m.cancelled = inv.cancelled;
                    m.at = inv.at;
                    // The price for one base unit after the discount: 3 packs at 57000 are 171000,
                    // and over 18 pieces that is 9500. It is left unset when the receipt is in
                    // another currency than the product, since the two could not be compared, and
                    // when there is nothing to divide by.
                    if (inv.currencyId == product->currencyId && l.baseQuantity > 0)
                        m.unitPrice = std::round(l.amount() / l.baseQuantity * 100) / 100;
                    if (!inv.supplierName.isEmpty())
                        m.note = QString::fromStdString(demoText(language, "Поставщик: ", "Yetkazib beruvchi: ")) +
                                 inv.supplierName;
                    for (const Json& x : l.edits)
                        m.edits << DemoStockEdit{demoField(x, "field"), demoField(x, "old_value"),
                                                 demoField(x, "new_value"), x.value("at", qint64(0))};
                    out << m;
                }
            }
        });
    kirimInstallReceipts(kit, book, warehouse);
    // After the receipts on purpose: the route added last wins, and "drafts" would otherwise be
    // taken for a receipt's id.
    kirimInstallDrafts(kit, book, warehouse);
    kirimInstallSuppliersRatesAndScans(kit, book);

    // Gives other demos a view of the receipts without showing them the book. It reads the book at
    // each call, so later postings and edits are included, and it hands out copies that stay valid
    // when the book changes.
    return [book](qint64 shopId) {
        QList<DemoKirimReceipt> out;
        for (const auto& [id, inv] : book->invoices) {
            // Cancelled receipts are passed on too, with their flag; leaving them out is up to the
            // caller.
            if (inv.shopId != shopId) continue;
            DemoKirimReceipt receipt{inv.id,           inv.shopId,    inv.currencyId, inv.supplierId,
                                     inv.supplierName, inv.cancelled, inv.at,         {}};
            for (const KirimLineRec& l : inv.items)
                receipt.lines << DemoKirimReceiptLine{l.id,       l.productId,    l.name,  l.unitName,
                                                      l.quantity, l.baseQuantity, l.price, l.discount};
            out << receipt;
        }
        return out;
    };
}

}  // namespace devserver
