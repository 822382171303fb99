/*
 * Writes a corrected sale as the JSON body for its sheet, with one object per line in the order of
 * the draft.
 */
#include "features/sales/data/sale_edit_draft.h"

#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <cmath>

namespace sales {

Json SaleEditLine::toJson() const {
    Json o = Json::object();
    o["expression"] = expression.toStdString();
    o["label"] = label ? Json(label->toStdString()) : Json(nullptr);
    o["result"] = jsonread::wholeOrFractionJson(result);
    o["position"] = position;
    // An empty optional leaves its key out, while the label is sent as null.
    if (productId) o["product_id"] = *productId;
    if (quantity) o["quantity"] = jsonread::wholeOrFractionJson(*quantity);
    if (currencyId) o["currency_id"] = *currencyId;
    return o;
}

Json SaleEditDraft::toJson() const {
    Json items = Json::array();
    for (const SaleEditLine& line : lines) items.push_back(line.toJson());
    Json o = Json::object();
    // The shop and list ids are not part of the body.
    o["sync_client_transaction"] = syncClientTransaction;
    o["items"] = std::move(items);
    return o;
}

}  // namespace sales
