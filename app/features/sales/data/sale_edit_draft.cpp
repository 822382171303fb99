#include "features/sales/data/sale_edit_draft.h"

#include "shared/models/json_io.h"

#include <cmath>

namespace sales {

namespace {
// 3 goes as 3, not 3.0: the lines the sheet holds were written the same way.
Json saleEditNumberJson(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return Json(static_cast<qint64>(value));
    return Json(value);
}
}  // namespace

Json SaleEditLine::toJson() const {
    Json o = Json::object();
    o["expression"] = expression.toStdString();
    o["label"] = label ? Json(label->toStdString()) : Json(nullptr);
    o["result"] = saleEditNumberJson(result);
    o["position"] = position;
    if (productId) o["product_id"] = *productId;
    if (quantity) o["quantity"] = saleEditNumberJson(*quantity);
    if (currencyId) o["currency_id"] = *currencyId;
    return o;
}

Json SaleEditDraft::toJson() const {
    Json items = Json::array();
    for (const SaleEditLine& line : lines) items.push_back(line.toJson());
    Json o = Json::object();
    o["sync_client_transaction"] = syncClientTransaction;
    o["items"] = std::move(items);
    return o;
}

}  // namespace sales
