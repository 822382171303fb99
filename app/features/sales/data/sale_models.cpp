#include "features/sales/data/sale_models.h"

#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>

namespace sales {

namespace {
std::optional<QString> itemText(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v ? jsonread::toText(*v) : std::nullopt;
}
std::optional<qint64> itemInt(const Json& o, const char* key) {
    const Json* v = strictjson::find(o, key);
    return v ? jsonread::toInt(*v) : std::nullopt;
}
}  // namespace

SalesCalcList SalesCalcList::fromJson(const Json& data) {
    strictjson::requireObject(data, "data");
    return SalesCalcList{itemInt(data, "id").value_or(0)};
}

SalesCalcItem SalesCalcItem::fromJson(const Json& o) {
    strictjson::requireObject(o, "item");
    SalesCalcItem i;
    i.id = itemInt(o, "id").value_or(0);
    i.expression = itemText(o, "expression").value_or(QString());
    i.label = itemText(o, "label");
    i.result = jsonread::readDouble(o, "result");
    i.position = itemInt(o, "position").value_or(0);
    i.productId = itemInt(o, "product_id");
    i.productUnitId = itemInt(o, "product_unit_id");
    i.unitId = itemInt(o, "unit_id");
    i.unitVersion = itemInt(o, "unit_version");
    i.currencyId = itemInt(o, "currency_id");
    i.baseUnitId = itemInt(o, "base_unit_id");
    i.unitNameSnapshot = itemText(o, "unit_name_snapshot");
    i.conversionNumerator = itemText(o, "conversion_numerator");
    i.conversionDenominator = itemText(o, "conversion_denominator");
    i.quantity = itemText(o, "quantity");
    i.enteredQuantity = itemText(o, "entered_quantity");
    i.baseQuantity = itemText(o, "base_quantity");
    i.unitPrice = itemText(o, "unit_price");
    return i;
}

std::optional<LinePrices> discountedLinePrices(const QList<SaleDiscountLine>& lines, std::optional<double> amount,
                                               std::optional<double> percent) {
    QList<SaleDiscountLine> eligible;
    for (const SaleDiscountLine& l : lines)
        if (l.price > 0 && l.quantity > 0) eligible << l;
    LinePrices out;
    if (eligible.isEmpty()) return out;

    if (percent) {
        if (!std::isfinite(*percent) || *percent < 0 || *percent > 100) return std::nullopt;
        for (const SaleDiscountLine& l : eligible) {
            // Kept to the line's decimals so the text sent stays short ("0.99", not 0.99000000000000001).
            const double price = roundTo(l.price * (100 - *percent) / 100, l.decimals());
            if (price <= 0) return std::nullopt;
            out.push_back({l.key, price});
        }
        return out;
    }
    if (!amount) return out;

    double base = 0;
    for (const SaleDiscountLine& l : eligible) base += l.baseSubtotal();
    if (!std::isfinite(*amount) || *amount < 0 || *amount >= base) return std::nullopt;
    if (*amount == 0) {
        for (const SaleDiscountLine& l : eligible) out.push_back({l.key, l.price});
        return out;
    }
    const double target = std::round((base - *amount) * 100) / 100;
    const double factor = target / base;
    double running = 0;
    for (qsizetype i = 0; i < eligible.size(); ++i) {
        const SaleDiscountLine& l = eligible.at(i);
        const bool last = i == eligible.size() - 1;
        const double price =
            last ? roundTo((target - running) / l.quantity, l.decimals()) : roundTo(l.price * factor, l.decimals());
        if (price <= 0) return std::nullopt;
        running += round2(price * l.quantity);
        out.push_back({l.key, price});
    }
    return out;
}

}  // namespace sales
