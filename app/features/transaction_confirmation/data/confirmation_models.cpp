/*
 * Turns the service's JSON into the confirmation types while tolerating missing or oddly typed
 * fields. Field lookups go through confirmationAt, which answers a JSON null instead of failing,
 * so a missing key and an explicit null read alike. The details and the page both pass their
 * nested records to TransactionConfirmation::fromJson. The one error raised directly here is for a
 * page whose "data" is neither null nor a list.
 */
#include "features/transaction_confirmation/data/confirmation_models.h"

#include "core/network/parse_error.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The result refers either into o or to the static null, so it must not be used after o is gone.
const Json& confirmationAt(const Json& o, const char* key) {
    static const Json null;
    if (!o.is_object()) return null;
    const auto it = o.find(key);
    return it == o.end() ? null : *it;
}

// Null becomes nullopt; other values go through toText, so a shop name sent as the number 5 reads
// as "5".
std::optional<QString> confirmationText(const Json& o, const char* key) {
    const Json& v = confirmationAt(o, key);
    if (v.is_null()) return std::nullopt;
    return jsonread::toText(v);
}

}  // namespace

// The direction swaps the meaning: from supplier to client a repayment is income, otherwise a debt
// is. A missing type equals neither text and gives false both ways.
bool TransactionConfirmation::isRecipientIncome() const {
    if (direction == u"supplier_to_client") return type == u"repayment";
    return type == u"debt";
}

TransactionConfirmation TransactionConfirmation::fromJson(const Json& o) {
    TransactionConfirmation c;
    // Only the two known ways; anything else keeps the default, as whose income it is reads it.
    if (const std::optional<QString> direction = confirmationText(o, "direction");
        direction == u"client_to_supplier" || direction == u"supplier_to_client")
        c.direction = *direction;
    // Only a JSON true counts; 1 or "true" leaves the flag false.
    const Json& intake = confirmationAt(o, "is_warehouse_intake");
    c.isWarehouseIntake = intake.is_boolean() && intake.get<bool>();
    // An empty object still gives a summary, while a list such as [] leaves it unset.
    if (const Json& sale = confirmationAt(o, "sale_summary"); sale.is_object())
        c.saleSummary = SupplierSaleSummary::fromJson(sale);
    c.id = toIntOrNull(confirmationAt(o, "id"));
    c.type = confirmationText(o, "type");
    c.amount = toDoubleOrNull(confirmationAt(o, "amount"));
    c.currencyCode = confirmationText(o, "currency_code");
    c.shopName = confirmationText(o, "shop_name");
    c.clientShopId = toIntOrNull(confirmationAt(o, "client_shop_id"));
    c.supplierId = toIntOrNull(confirmationAt(o, "supplier_id"));
    c.description = confirmationText(o, "description");
    c.imageUrl = confirmationText(o, "image_url");
    c.voiceUrl = confirmationText(o, "voice_url");
    c.status = confirmationText(o, "status");
    c.createdAt = confirmationText(o, "created_at");
    c.rejectionReason = confirmationText(o, "rejection_reason");
    return c;
}

ConfirmationDetails ConfirmationDetails::fromJson(const Json& body) {
    // Held as local values so that the references confirmationAt returns into them stay valid
    // throughout the reading.
    const Json data = asMap(confirmationAt(body, "data"));
    const Json user = asMap(confirmationAt(data, "sender_user"));
    const Json shop = asMap(confirmationAt(data, "sender_shop"));
    ConfirmationDetails d;
    d.senderUserName = confirmationText(user, "name");
    d.senderUserPhone = confirmationText(user, "phone");
    d.senderShopName = confirmationText(shop, "name");
    d.senderShopAddress = confirmationText(shop, "address");
    if (const Json& c = confirmationAt(data, "transaction_confirmation"); c.is_object())
        d.transactionConfirmation = TransactionConfirmation::fromJson(c);
    return d;
}

ConfirmationsPageData ConfirmationsPageData::fromJson(const Json& body) {
    ConfirmationsPageData page;
    const Json& data = confirmationAt(body, "data");
    // Missing and null both pass and give an empty page.
    if (!data.is_null() && !data.is_array()) throw ParseError("confirmations: \"data\" is not a list");
    // Entries that are not objects are skipped: [5, {"id":1}, "x"] gives one item.
    for (const Json* item : jsonread::objectElements(data)) page.items << TransactionConfirmation::fromJson(*item);
    page.lastPage = toIntOrNull(confirmationAt(asMap(confirmationAt(body, "meta")), "last_page"));
    return page;
}

namespace {
// A count below zero counts nothing (the clear-all loop sums what each batch rejected).
qint64 confirmationCount(const Json& o, const char* key) {
    // A missing or unreadable count becomes 0 first, then the lower bound applies, so -2 also
    // gives 0.
    return std::max<qint64>(0, toIntOrNull(confirmationAt(o, key)).value_or(0));
}
}  // namespace

RejectAllResult RejectAllResult::fromJson(const Json& body) {
    const Json data = asMap(confirmationAt(body, "data"));
    return {confirmationCount(data, "rejected"), confirmationCount(data, "remaining"),
            confirmationCount(data, "skipped")};
}

// Looks at the top level only, unlike the reject-all result, which reads inside "data".
qint64 confirmationCountOf(const Json& body) { return confirmationCount(body, "count"); }
