/*
 * Turns the JSON answers of the products tab into plain structs. The small ps helpers look up a
 * key and convert it, giving null, a default or an empty optional where the value does not fit;
 * the fromJson readers are built from them and nest, so an answer is read from its "data" down to
 * single rows. The helpers pass references into the answer, which must outlive the read, while the
 * finished structs hold their own values. Many readers fill a struct by position, so their order
 * must follow the field order in the header.
 */
#include "features/statistics/data/product_statistics_models.h"

#include "core/network/parse_date.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

namespace stats {

namespace {

// One shared null that outlives every call, so psAt can return a reference even when there is
// nothing to point to.
const Json& psNull() {
    static const Json none;
    return none;
}

// Safe to chain: a lookup in something that is no object, or of a missing key, gives the shared
// null, and a further psAt on that gives null again. Otherwise the reference points into o and
// lives only as long as o does.
const Json& psAt(const Json& o, const char* key) {
    if (!o.is_object()) return psNull();
    const auto it = o.find(key);
    return it == o.end() ? psNull() : *it;
}

// A map as it is; an empty map for anything else.
const Json& psMap(const Json& v) {
    static const Json empty = Json::object();
    return v.is_object() ? v : empty;
}

// A number or a numeric text, truncated; none for anything else.
std::optional<qint64> psOptInt(const Json& o, const char* key) { return jsonread::toInt(psAt(o, key)); }

int psInt(const Json& o, const char* key, int fallback = 0) {
    // The fallback covers a missing key, a value that is no number and one that fitting<int> does
    // not accept. A 0 that was sent stays 0.
    return jsonread::fitting<int>(psOptInt(o, key)).value_or(fallback);
}

std::optional<double> psOptNumber(const Json& o, const char* key) { return jsonread::toDouble(psAt(o, key)); }

// For fields where "not given" may read as 0; where the difference matters, the readers use
// psOptNumber and keep the optional.
double psNumber(const Json& o, const char* key) { return psOptNumber(o, key).value_or(0); }

QString psText(const Json& o, const char* key) { return jsonread::toText(psAt(o, key)).value_or(QString()); }

template <class T>
QList<T> psList(const Json& o, const char* key) {
    QList<T> out;
    // The rows are pointers into the array under the key; each is converted at once and none is
    // kept.
    for (const Json* row : jsonread::objectElements(psAt(o, key))) out.append(T::fromJson(*row));
    return out;
}

// An answer without a "data" object reads as an empty map, so every field ends at its default.
const Json& psData(const Json& body) { return psMap(psAt(body, "data")); }

std::optional<ProductFilterOption> psOption(const Json& o, const char* key) {
    const Json& v = psAt(o, key);
    // Null or a missing key means no option. An empty object still gives one, with id 0 and an
    // empty name.
    if (!v.is_object()) return std::nullopt;
    return ProductFilterOption::fromJson(v);
}

}  // namespace

ProductFilterOption ProductFilterOption::fromJson(const Json& o) {
    return {psOptInt(o, "id").value_or(0), psText(o, "name")};
}

ProductFilterSelection ProductFilterSelection::fromJson(const Json& o) {
    return {psOption(o, "supplier"), psOption(o, "product")};
}

StockValue StockValue::fromJson(const Json& o) {
    // Several neighbouring fields are doubles, so a swapped pair would still compile. The percent
    // stays optional: not given differs from 0 %.
    return {psNumber(o, "selling"), psNumber(o, "cost"), psNumber(o, "margin"), psInt(o, "products_without_cost"),
            psOptNumber(o, "margin_percent")};
}

ProductStatItem ProductStatItem::fromJson(const Json& o) {
    ProductStatItem item;
    item.name = psText(o, "name");
    item.code = psText(o, "code");
    item.quantity = psNumber(o, "quantity");
    item.price = psNumber(o, "price");
    item.cost = psNumber(o, "cost");
    item.value = psNumber(o, "value");
    item.lossPerUnit = psNumber(o, "loss_per_unit");
    item.unitsSold = psNumber(o, "units_sold");
    item.revenue = psNumber(o, "revenue");
    item.threshold = psInt(o, "threshold");
    item.profit = psOptNumber(o, "profit");
    return item;
}

ProductBlock ProductBlock::fromJson(const Json& o) {
    // "value" steps in only when "amount" gives no number: {"value": 50} reads as 50, but
    // {"amount": 0, "value": 50} reads as 0.
    const double amount = psOptNumber(o, "amount").value_or(psNumber(o, "value"));
    return {psInt(o, "count"), amount, psList<ProductStatItem>(o, "items")};
}

StockCoverageItem StockCoverageItem::fromJson(const Json& o) {
    return {psText(o, "name"), psNumber(o, "daily_average"), psNumber(o, "estimated_days")};
}

StockCoverage StockCoverage::fromJson(const Json& o) {
    return {psInt(o, "window_days", 30), psList<StockCoverageItem>(o, "items")};
}

SupplierStockGroup SupplierStockGroup::fromJson(const Json& o) {
    // Id and name stay empty optionals when not given, so a group without a supplier can be told
    // from one whose name is an empty text.
    return {psOptInt(o, "supplier_id"), jsonread::toText(psAt(o, "supplier_name")), psInt(o, "products"),
            psNumber(o, "value")};
}

ProductStatistics ProductStatistics::fromJson(const Json& body) {
    const Json& d = psData(body);
    ProductStatistics s;
    // Without a coverage object the optional stays empty. The blocks below go through psMap
    // instead and come out as zeros and empty lists.
    if (const Json& coverage = psAt(d, "stock_coverage"); coverage.is_object())
        s.coverage = StockCoverage::fromJson(coverage);
    // The 30 is repeated from the struct's default because this assignment overwrites it; without
    // it a missing key would give 0.
    s.deadDays = psInt(d, "dead_days", 30);
    s.stockValue = StockValue::fromJson(psMap(psAt(d, "stock_value")));
    s.negativeMargin = ProductBlock::fromJson(psMap(psAt(d, "negative_margin")));
    s.deadStock = ProductBlock::fromJson(psMap(psAt(d, "dead_stock")));
    s.outOfStock = ProductBlock::fromJson(psMap(psAt(d, "out_of_stock")));
    s.lowStock = ProductBlock::fromJson(psMap(psAt(d, "low_stock")));
    s.topSelling = psList<ProductStatItem>(d, "top_selling");
    s.bySupplier = psList<SupplierStockGroup>(d, "by_supplier");
    s.filterSelection = ProductFilterSelection::fromJson(psMap(psAt(d, "filter_selection")));
    return s;
}

KirimTotals KirimTotals::fromJson(const Json& o) {
    return {psNumber(o, "amount"), psInt(o, "kirims"), psInt(o, "products"), psNumber(o, "qty")};
}

KirimProductItem KirimProductItem::fromJson(const Json& o) {
    KirimProductItem item{psText(o, "name"),     psText(o, "code"),       psNumber(o, "qty"),
                          psNumber(o, "amount"), psNumber(o, "avg_cost"), std::nullopt};
    // " kg " becomes "kg"; a unit that is missing or only spaces leaves the optional empty.
    if (const QString unit = psText(o, "unit").trimmed(); !unit.isEmpty()) item.unit = unit;
    return item;
}

KirimTopSupplier KirimTopSupplier::fromJson(const Json& o) {
    return {psOptInt(o, "supplier_id"), psText(o, "name"), psNumber(o, "amount"), psInt(o, "kirims")};
}

KirimHistoryEntry KirimHistoryEntry::fromJson(const Json& o) {
    KirimHistoryEntry e;
    e.deliveryGroupId = psOptInt(o, "delivery_group_id");
    e.invoiceId = psOptInt(o, "invoice_id");
    // Without a supplier object the id stays empty and the name an empty string.
    if (const Json& supplier = psAt(o, "supplier"); supplier.is_object()) {
        e.supplierId = psOptInt(supplier, "id");
        e.supplierName = psText(supplier, "name");
    }
    // A date that cannot be parsed leaves the field empty, and the entry itself is kept.
    if (const std::optional<QDateTime> at = parseDate(psAt(o, "date"))) e.date = at->toLocalTime();
    e.itemsCount = psInt(o, "items_count");
    e.amount = psNumber(o, "amount");
    return e;
}

ProductKirims ProductKirims::fromJson(const Json& body) {
    const Json& d = psData(body);
    return {KirimTotals::fromJson(psMap(psAt(d, "totals"))), psList<KirimProductItem>(d, "items"),
            psList<KirimTopSupplier>(d, "top_suppliers"), psList<KirimHistoryEntry>(d, "history")};
}

DailySalesTotals DailySalesTotals::fromJson(const Json& o) {
    // Profit and cost stay optional, so a total that was not given is not shown as 0.
    return {psInt(o, "products"), psNumber(o, "qty"), psNumber(o, "revenue"), psOptNumber(o, "profit"),
            psOptNumber(o, "cost")};
}

DailySaleItem DailySaleItem::fromJson(const Json& o) {
    return {psText(o, "name"), psText(o, "code"), psNumber(o, "qty"), psNumber(o, "revenue"), psOptNumber(o, "profit")};
}

DailyProductSales DailyProductSales::fromJson(const Json& body) {
    const Json& d = psData(body);
    return {psList<DailySaleItem>(d, "items"), DailySalesTotals::fromJson(psMap(psAt(d, "totals")))};
}

QList<ProductFilterOption> productFilterOptionsOf(const Json& body) {
    // Reads "data" straight from the body: here it is a list, and psData would turn it into an
    // empty map and lose the options.
    return psList<ProductFilterOption>(body, "data");
}

}  // namespace stats
