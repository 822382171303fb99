/*
 * Turns the JSON of a delivery into objects and edited lines back into JSON. The same "invoices"
 * list is read in two ways: DeliveryGroup::fromJson() builds full receipts, while
 * deliveryRevisionArgs() flattens their items into the lines of one form. Both go through
 * kdObjects(), so a missing list reads as an empty one.
 */
#include "features/kirim/data/kirim_detail_models.h"

#include "core/network/parse_error.h"
#include "shared/format/trade_decimal.h"

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The object elements under key; none when the value is missing or no list.
QList<const Json*> kdObjects(const Json& o, const char* key) {
    const Json* v = kirimread::at(o, key);
    return v ? jsonread::objectElements(*v) : QList<const Json*>{};
}

KirimLine kdRevisionLine(const Json& item, std::optional<qint64> receiptCurrency) {
    using namespace kirimread;
    KirimLineFields f;
    const Json* product = at(item, "product");
    KirimProduct p;
    // The product comes either as a nested object or as flat fields of the item; in the flat case
    // a missing id becomes 0.
    if (product && product->is_object()) {
        p = KirimProduct::fromJson(*product);
    } else {
        p.id = integer(at(item, "product_id")).value_or(0);
        p.name = text(at(item, "product_name"));
        p.unitId = integer(at(item, "base_unit_id"));
    }
    // The name has to be taken before p is moved into the fields on the next line.
    f.name = p.displayName();
    f.product = std::move(p);
    f.quantity = trimDecimal(at(item, {"entered_quantity", "quantity"}));
    f.cost = trimDecimal(at(item, {"price", "unit_price"}));
    f.salePrice = trimDecimal(at(item, "sale_price"));
    f.discountPercent = text(at(item, "discount_percent")).value_or(u"0"_s);
    f.unitLabel = text(at(item, "unit_name_snapshot"));
    // The unit's own name serves only when the item has no snapshot of it.
    if (!f.unitLabel) f.unitLabel = text(at(mapOf(at(item, "unit")), "name"));
    f.currencyId = integer(at(item, "currency_id"));
    // An item without a currency takes its receipt's: with receipt currency 2 and no currency_id,
    // the line gets 2.
    if (!f.currencyId) f.currencyId = receiptCurrency;
    f.productUnitId = integer(at(item, "product_unit_id"));
    f.unitVersion = integer(at(item, "unit_version"));
    f.costLocked = flag(at(item, "cost_locked"));
    f.soldQuantity = text(at(item, "sold_quantity"));
    return KirimLine(std::move(f));
}

}  // namespace

// Gives one element per edit, in the order of the edits; no edits give an empty array, not null.
Json invoiceEditProducts(const QList<SupplierInvoiceEdit>& edits) {
    Json out = Json::array();
    for (const SupplierInvoiceEdit& e : edits) out.push_back(e.line.toEditJson(e.price, e.quantity));
    return out;
}

DeliveryGroup DeliveryGroup::fromJson(const Json& data) {
    DeliveryGroup g;
    for (const Json* o : kdObjects(data, "invoices")) {
        // A receipt the readers refuse (its lines are no list) is left out, not the delivery.
        try {
            // Only ParseError is swallowed; any other exception still ends the whole read.
            g.invoices << SupplierInvoice::fromJson(*o);
        } catch (const ParseError&) {}
    }
    for (const Json* o : kdObjects(data, "totals")) {
        DeliveryGroupTotal t;
        if (const Json* amount = kirimread::at(*o, "amount")) t.amount = format::TradeValue::fromJson(*amount).text();
        // The currency is kept both as a number and as text, so a value that is no integer can
        // still be shown.
        const Json* currency = kirimread::at(*o, "currency_id");
        t.currencyId = kirimread::integer(currency);
        t.currencyText = kirimread::text(currency).value_or(QString());
        g.totals << t;
    }
    return g;
}

// Invoices that share a currency give one entry, written by the last of them. An invoice without a
// code puts the id in its place, so currency 7 reads "7".
QMap<qint64, QString> DeliveryGroup::currencyCodes() const {
    QMap<qint64, QString> codes;
    for (const SupplierInvoice& inv : invoices)
        codes.insert(inv.currencyId, inv.currencyCode.value_or(QString::number(inv.currencyId)));
    return codes;
}

bool DeliveryGroup::anyCancelled() const {
    // A group without invoices counts as not cancelled.
    return std::any_of(invoices.begin(), invoices.end(), [](const SupplierInvoice& i) { return i.isCancelled; });
}

// One locked line in any invoice is enough; the search stops there.
bool DeliveryGroup::anyCostLocked() const {
    for (const SupplierInvoice& inv : invoices)
        for (const SupplierInvoiceLine& l : inv.items)
            if (l.costLocked) return true;
    return false;
}

// The match is exact and case-sensitive; any other type gives none, which leaves the choice to the
// caller.
std::optional<QString> kirimMethodFromType(QStringView paymentType) {
    if (paymentType == u"cash") return u"naqd"_s;
    if (paymentType == u"debt") return u"nasiya"_s;
    if (paymentType == u"card") return u"karta"_s;
    if (paymentType == u"transfer") return u"bank_hisob"_s;
    return std::nullopt;
}

// Lines are gathered from all receipts, but supplier, payment type and paid amount come from the
// first one alone: receipts with 2 and 3 items make one form of 5 lines.
std::optional<KirimFormArgs> deliveryRevisionArgs(const Json& data, qint64 groupId) {
    using namespace kirimread;
    const QList<const Json*> receipts = kdObjects(data, "invoices");
    // This also guards the call to first() below, which needs a non-empty list.
    if (receipts.isEmpty()) return std::nullopt;
    KirimFormArgs args;
    for (const Json* receipt : receipts) {
        // Each receipt hands its own currency to its lines, since they end up in one list where
        // the receipt can no longer be told.
        const std::optional<qint64> currency = integer(at(*receipt, "currency_id"));
        for (const Json* item : kdObjects(*receipt, "items")) args.lines << kdRevisionLine(*item, currency);
    }
    const Json& first = *receipts.first();
    const Json& supplier = mapOf(at(first, "supplier"));
    args.openingStock = flag(at(supplier, "is_opening_stock"));
    // Without a payment type the field stays as KirimFormArgs sets it; an unknown type sets it to
    // none.
    if (const std::optional<QString> type = text(at(first, "payment_type")))
        args.paymentMethod = kirimMethodFromType(*type);
    args.paidAmount = trimDecimal(at(first, "paid_amount"));
    MatchedSupplier s;
    s.id = integer(at(first, "supplier_id")).value_or(0);
    s.name = text(at(supplier, "name")).value_or(QString());
    s.phoneNumber = text(at(supplier, "phone_number"));
    args.supplier = s;
    args.revisionGroupId = groupId;
    args.source = u"manual"_s;
    return args;
}
