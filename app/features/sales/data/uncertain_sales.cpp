#include "features/sales/data/uncertain_sales.h"

#include "core/state/spawn.h"
#include "core/storage/local_storage.h"

#include "shared/models/json_io.h"

namespace sales {

namespace {

// The kept uncertain sales but the one of this shop's sheet copy.
Json otherUncertainSales(const Json& kept, const Json& shopId, const Json& listId) {
    Json next = Json::array();
    for (const Json& e : kept)
        if (!(e.is_object() && e.value("shop_id", Json()) == shopId && e.value("sales_calc_list_id", Json()) == listId))
            next.push_back(e);
    return next;
}

}  // namespace

void keepUncertainSale(LocalStorage& store, const UncertainSale& sale) {
    Json amounts = Json::array();
    Json payments = Json::array();
    for (const CurrencyCheckout& c : sale.currencies) {
        amounts.push_back(c.amountJson());
        if (c.hasPayment()) payments.push_back(c.paymentJson());
    }
    Json entry{{"shop_id", sale.shopId},
               {"sales_calc_list_id", sale.sheetCopy ? Json(*sale.sheetCopy) : Json(nullptr)},
               {"source_list_id", sale.sourceListId ? Json(*sale.sourceListId) : Json(nullptr)},
               {"client_id", sale.clientId ? Json(*sale.clientId) : Json(nullptr)},
               {"currency_id", sale.currencyId},
               {"amounts", std::move(amounts)},
               {"payments", std::move(payments)},
               {"at", sale.at.toUTC().toString(Qt::ISODate).toStdString()}};
    Json kept = store.read<Json>(uncertainSalesKey).value_or(Json::array());
    if (!kept.is_array()) kept = Json::array();
    Json next = otherUncertainSales(kept, entry["shop_id"], entry["sales_calc_list_id"]);
    next.push_back(std::move(entry));
    spawn(store.write<Json>(uncertainSalesKey, std::move(next)));
}

void forgetUncertainSale(LocalStorage& store, qint64 shopId, qint64 sheetCopy) {
    const std::optional<Json> kept = store.read<Json>(uncertainSalesKey);
    if (!kept || !kept->is_array()) return;
    spawn(store.write<Json>(uncertainSalesKey, otherUncertainSales(*kept, Json(shopId), Json(sheetCopy))));
}

}  // namespace sales
