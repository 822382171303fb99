/*
 * Keeps a JSON list in the local store and turns its entries into UncertainSale values and back.
 * Keeping and forgetting share one filter that drops the entry of a shop and sheet copy; keeping
 * then appends the new entry, so the list stays in the order of writing. The whole list is read,
 * changed and written back each time. Reading skips an entry it cannot use and leaves the stored
 * list as it is.
 */
#include "features/sales/data/uncertain_sales.h"

#include "core/state/spawn.h"
#include "core/storage/local_storage.h"

#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

using namespace Qt::StringLiterals;

namespace sales {

namespace {

// The kept uncertain sales but the one of this shop's sheet copy.
Json otherUncertainSales(const Json& kept, const Json& shopId, const Json& listId) {
    // Two missing or null copy ids compare equal, so a shop has at most one entry without a copy.
    // Elements that are no objects are carried over untouched.
    Json next = Json::array();
    for (const Json& e : kept)
        if (!(e.is_object() && e.value("shop_id", Json()) == shopId && e.value("sales_calc_list_id", Json()) == listId))
            next.push_back(e);
    return next;
}

Json optionalJson(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }

std::optional<UncertainSale> uncertainSaleFromJson(const Json& e) {
    if (!e.is_object()) return std::nullopt;
    // The shop id is the one field an entry cannot do without; the others fall back to empty or
    // default values.
    const std::optional<qint64> shopId = jsonread::readOptInt(e, "shop_id");
    if (!shopId) return std::nullopt;
    UncertainSale sale;
    sale.shopId = *shopId;
    sale.sheetCopy = jsonread::readOptInt(e, "sales_calc_list_id");
    sale.sourceListId = jsonread::readOptInt(e, "source_list_id");
    sale.clientId = jsonread::readOptInt(e, "client_id");
    sale.clientName = jsonread::readOptText(e, "client_name");
    sale.currencyId = jsonread::readInt(e, "currency_id");
    const Json& payments = jsonread::readList(e, "payments");
    for (const Json* a : jsonread::objectElements(jsonread::readList(e, "amounts"))) {
        CurrencyCheckout c;
        c.currencyId = jsonread::readInt(*a, "currency_id");
        c.total = jsonread::readDouble(*a, "amount");
        // These stand when no payment of this currency was kept: nothing paid, all of it debt. A
        // matching payment below overwrites them.
        c.amount = u"0.00"_s;
        c.paymentType = u"nasiya"_s;
        for (const Json* p : jsonread::objectElements(payments))
            if (jsonread::readInt(*p, "currency_id") == c.currencyId) {
                c.amount = jsonread::readText(*p, "amount", c.amount);
                c.paymentType = jsonread::readText(*p, "payment_type", c.paymentType);
            }
        sale.currencies << c;
    }
    sale.baseAmount = jsonread::readDouble(e, "base_amount");
    sale.totalText = jsonread::readText(e, "total_text");
    sale.at = QDateTime::fromString(jsonread::readText(e, "at"), Qt::ISODate);
    return sale;
}

}  // namespace

QCoro::Task<bool> keepUncertainSale(LocalStorage& store, const UncertainSale& sale) {
    Json amounts = Json::array();
    Json payments = Json::array();
    for (const CurrencyCheckout& c : sale.currencies) {
        amounts.push_back(c.amountJson());
        if (c.hasPayment()) payments.push_back(c.paymentJson());
    }
    // The time is stored in UTC and to the second, as Qt::ISODate drops milliseconds, so an entry
    // read back may differ slightly in "at".
    Json entry{{"shop_id", sale.shopId},
               {"sales_calc_list_id", optionalJson(sale.sheetCopy)},
               {"source_list_id", optionalJson(sale.sourceListId)},
               {"client_id", optionalJson(sale.clientId)},
               {"client_name", sale.clientName ? Json(sale.clientName->toStdString()) : Json(nullptr)},
               {"currency_id", sale.currencyId},
               {"amounts", std::move(amounts)},
               {"payments", std::move(payments)},
               {"base_amount", sale.baseAmount},
               {"total_text", sale.totalText.toStdString()},
               {"at", sale.at.toUTC().toString(Qt::ISODate).toStdString()}};
    Json kept = store.read<Json>(uncertainSalesKey).value_or(Json::array());
    // A stored value that is no list is replaced by a new list.
    if (!kept.is_array()) kept = Json::array();
    // Must run before the entry is moved from on the next line, since its two ids are the key.
    Json next = otherUncertainSales(kept, entry["shop_id"], entry["sales_calc_list_id"]);
    next.push_back(std::move(entry));
    co_return co_await store.write<Json>(uncertainSalesKey, std::move(next));
}

void forgetUncertainSale(LocalStorage& store, qint64 shopId, qint64 sheetCopy) {
    const std::optional<Json> kept = store.read<Json>(uncertainSalesKey);
    if (!kept || !kept->is_array()) return;
    Json next = otherUncertainSales(*kept, Json(shopId), Json(sheetCopy));
    // An equal size means that nothing matched, and the disk write is spared.
    if (next.size() == kept->size()) return;
    spawn(store.write<Json>(uncertainSalesKey, std::move(next)));
}

QList<UncertainSale> readUncertainSales(const LocalStorage& store, qint64 shopId) {
    QList<UncertainSale> sales;
    const std::optional<Json> kept = store.read<Json>(uncertainSalesKey);
    if (!kept || !kept->is_array()) return sales;
    for (const Json& e : *kept)
        if (std::optional<UncertainSale> sale = uncertainSaleFromJson(e); sale && sale->shopId == shopId)
            sales << *sale;
    return sales;
}

}  // namespace sales
