/*
 * Builds the return form's JSON in layers: items from the source's lines or from one product, then
 * the body around them, then the wrapper for a linked business. Quantities stay text throughout,
 * so "0.50" keeps its digits.
 */
#include "features/returns/data/return_form_request.h"

#include "shared/models/json_io.h"

Json returnFormItems(const QList<ReturnFormLineInput>& lines) {
    Json items = Json::array();
    for (const ReturnFormLineInput& line : lines) {
        const QString quantity = line.quantity.trimmed();
        // Tested after trimming, so a quantity of blanks counts as none; if every line is blank
        // the result is an empty list, not null.
        if (quantity.isEmpty()) continue;
        items.push_back(Json{{"source_item_id", line.id},
                             {"quantity", quantity.toStdString()},
                             {"unit_mode", line.unitMode.toStdString()},
                             {"condition", line.condition.toStdString()}});
    }
    return items;
}

Json returnFormWriteOffItems(qint64 productId, const QString& quantity) {
    return Json::array({Json{{"product_id", productId},
                             {"quantity", quantity.trimmed().toStdString()},
                             {"cost_amount", nullptr},
                             {"currency_id", nullptr}}});
}

Json returnFormBody(QStringView kind, const Json& sourceId, const QString& reason, Json items) {
    Json body{{"kind", kind.toString().toStdString()}};
    // Only null drops the key; a number or a text is passed on with its type unchanged.
    if (!sourceId.is_null()) body["source_id"] = sourceId;
    body["reason"] = reason.trimmed().toStdString();
    body["items"] = std::move(items);
    return body;
}

Json returnFormLinkedBody(qint64 invoiceId, Json body) {
    return Json{{"operation", "return"}, {"invoice_id", invoiceId}, {"return", std::move(body)}};
}
