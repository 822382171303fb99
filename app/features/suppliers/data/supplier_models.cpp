#include "features/suppliers/data/supplier_models.h"

#include "core/currency/currency_models.h"
#include "core/network/parse_error.h"
#include "shared/format/money_format.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Static, so a reference to it stays valid after supplierAt has returned.
const Json& supplierNullValue() {
    static const Json null;
    return null;
}

// The value under key, null when absent.
const Json& supplierAt(const Json& o, const char* key) {
    // The result points into o or at the shared null; o has to live as long as the reference is
    // used.
    if (!o.is_object()) return supplierNullValue();
    const auto it = o.find(key);
    return it == o.end() ? supplierNullValue() : *it;
}

std::optional<QString> supplierText(const Json& o, const char* key) { return jsonread::toText(supplierAt(o, key)); }

// For flags that must be granted explicitly: absent, null, 1 and "true" all give false.
bool supplierTrueOnly(const Json& o, const char* key) {
    const Json& v = supplierAt(o, key);
    return v.is_boolean() && v.get<bool>();
}

// The reverse default: only the boolean false turns the flag off, so a missing key or a 0 leaves
// it on.
bool supplierTrueUnlessFalse(const Json& o, const char* key) {
    const Json& v = supplierAt(o, key);
    return !(v.is_boolean() && !v.get<bool>());
}

// The general form of the two above: a fallback of false acts like supplierTrueOnly, a fallback of
// true like supplierTrueUnlessFalse.
bool supplierBoolOr(const Json& o, const char* key, bool fallback) {
    const Json& v = supplierAt(o, key);
    return v.is_boolean() ? v.get<bool>() : fallback;
}

// Absent or null: no entries; a list: each entry through asMap and read; anything else fails.
template <class T>
QList<T> supplierList(const Json& o, const char* key) {
    // T needs a static fromJson taking a Json. An entry that is no object is read as an empty one
    // and not skipped, so the result has as many records as the list has entries.
    const Json& v = supplierAt(o, key);
    QList<T> out;
    if (v.is_null()) return out;
    // The key goes into the message, as the same check serves several lists and the error would
    // not otherwise tell which one failed.
    if (!v.is_array()) throw ParseError(std::string("\"") + key + "\" is not a list");
    for (const Json& entry : v) out.push_back(T::fromJson(asMap(entry)));
    return out;
}

}  // namespace

// The value itself, not a copy: a history's answer is read record by record.
const Json& asMap(const Json& value) {
    // Being static, the empty object can be returned by reference too. The caller must keep the
    // argument alive; where a reader stores the result as a plain Json, it takes a copy.
    static const Json none = Json::object();
    return value.is_object() ? value : none;
}

// An empty result lets the caller tell an unreadable number from a real 0; readers that need a
// plain id add value_or(0) themselves.
std::optional<qint64> toIntOrNull(const Json& value) { return jsonread::toIntLiteralText(value); }

// Null is sorted out first so that an absent key stays absent. A JSON number is taken directly;
// anything else has to pass as text through the number parser, so "5000" gives 5000 and "x" gives
// nothing.
std::optional<double> toDoubleOrNull(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_number()) return value.get<double>();
    const std::optional<QString> text = jsonread::toText(value);
    return text ? format::parseNumberLiteral(*text) : std::nullopt;
}

double toDouble(const Json& value) { return format::parseAmount(value); }

SupplierCurrencyBalance SupplierCurrencyBalance::fromJson(const Json& o) {
    return {supplierText(o, "currency_code"), toDouble(supplierAt(o, "balance"))};
}

// The total stays optional, so a supplier without one differs from a supplier at 0, while a
// missing unseen count simply means 0.
SupplierListItem SupplierListItem::fromJson(const Json& o) {
    SupplierListItem s;
    s.id = toIntOrNull(supplierAt(o, "id")).value_or(0);
    s.name = supplierText(o, "name");
    s.phoneNumber = supplierText(o, "phone_number");
    s.address = supplierText(o, "address");
    s.imageUrl = supplierText(o, "image_url");
    s.totalAmount = toDoubleOrNull(supplierAt(o, "total_amount"));
    s.currencyCode = supplierText(o, "currency_code");
    s.creatorName = supplierText(o, "creator_name");
    s.isBexloraUser = supplierTrueOnly(o, "is_bexlora_user");
    s.unseenTransactionsCount = toIntOrNull(supplierAt(o, "unseen_transactions_count")).value_or(0);
    // Unlike every other list: anything but a list leaves the balances absent.
    if (const Json& balances = supplierAt(o, "balances"); balances.is_array()) {
        // Filled aside and then moved in, so an empty list in the answer gives balances that are
        // present but empty, which differs from absent.
        QList<SupplierCurrencyBalance> list;
        for (const Json& entry : balances) list.push_back(SupplierCurrencyBalance::fromJson(asMap(entry)));
        s.balances = std::move(list);
    }
    s.enabledCurrencyIds = currencyIdsFromJson(supplierAt(o, "enabled_currency_ids"));
    return s;
}

// A body that is no object gives an empty page with default paging, and so does a missing "data".
// Only a "data" of another kind throws.
Paged<SupplierListItem> supplierPageFromJson(const Json& body) {
    const Json& map = asMap(body);
    Paged<SupplierListItem> page;
    page.data = supplierList<SupplierListItem>(map, "data");
    if (const Json& meta = supplierAt(map, "meta"); meta.is_object()) page.paginator = Paginator::fromJson(meta);
    return page;
}

// None has no wire text, so the caller gets nothing to send for it. The switch has no default
// label, which lets compilers warn when a new sort is added; the last return covers values outside
// the enum.
std::optional<QString> supplierSortWireText(SupplierSort sort) {
    switch (sort) {
    case SupplierSort::none: return std::nullopt;
    case SupplierSort::alphabetical: return u"alphabetical"_s;
    case SupplierSort::amountDesc: return u"total_amount_desc"_s;
    case SupplierSort::amountAsc: return u"total_amount_asc"_s;
    }
    return std::nullopt;
}

// An absent argument keeps the current value, while a given one replaces it even when empty:
// passing QString() clears the search and passing SupplierSort::none clears the sort. The page
// must be stated every time, so a changed search does not silently keep an old page.
SuppliersQuery SuppliersQuery::copyWith(int newPage, std::optional<QString> newSearch,
                                        std::optional<SupplierSort> newSort) const {
    return {newPage, newSearch ? *newSearch : search, newSort ? *newSort : sort};
}

SupplierPhone SupplierPhone::fromJson(const Json& o) {
    return {supplierText(o, "name"), supplierText(o, "phone_number")};
}

// Both directions count as enabled unless the request says false, the same rule SupplierDetail
// applies to its own two flags.
SupplierEntryRequest SupplierEntryRequest::fromJson(const Json& o) {
    return {toIntOrNull(supplierAt(o, "id")).value_or(0), supplierTrueUnlessFalse(o, "client_income_enabled"),
            supplierTrueUnlessFalse(o, "client_expense_enabled")};
}

// Mixes three rules for flags, so check which helper a field uses before changing it. A wrong kind
// under "supplier_phonenumbers" fails the whole read.
SupplierDetail SupplierDetail::fromJson(const Json& o) {
    SupplierDetail s;
    s.id = toIntOrNull(supplierAt(o, "id")).value_or(0);
    s.shopId = toIntOrNull(supplierAt(o, "shop_id"));
    s.name = supplierText(o, "name");
    s.phoneNumber = supplierText(o, "phone_number");
    s.address = supplierText(o, "address");
    s.imageUrl = jsonread::readOptText(o, {"image_url", "image"});
    s.phones = supplierList<SupplierPhone>(o, "supplier_phonenumbers");
    // Asks for the key first: when it is missing, the member keeps its default, while a key that
    // is present with null or 1 sets it to false.
    if (o.is_object() && o.contains("is_bexlora_user")) s.isBexloraUser = supplierTrueOnly(o, "is_bexlora_user");
    s.preferredCurrencyId = toIntOrNull(supplierAt(o, "preferred_currency_id"));
    s.showMultiBalance = supplierTrueOnly(o, "show_multi_balance");
    s.enabledCurrencyIds = currencyIdsFromJson(supplierAt(o, "enabled_currency_ids"));
    s.autoAcceptDebts = supplierTrueOnly(o, "auto_accept_debts");
    s.autoAcceptRepayments = supplierTrueOnly(o, "auto_accept_repayments");
    // SMS falls back to off and push to on when the service sends no boolean, for the supplier's
    // settings and the shop's alike.
    s.smsSetting = supplierBoolOr(o, "sms_setting", false);
    s.pushSetting = supplierBoolOr(o, "push_setting", true);
    s.shopSupplierSmsSetting = supplierBoolOr(o, "shop_supplier_sms_setting", false);
    s.shopSupplierPushSetting = supplierBoolOr(o, "shop_supplier_push_setting", true);
    s.canManageNotifications = supplierTrueOnly(o, "can_manage_notifications");
    s.clientIncomeEnabled = supplierTrueUnlessFalse(o, "client_income_enabled");
    s.clientExpenseEnabled = supplierTrueUnlessFalse(o, "client_expense_enabled");
    // Set only from an object, so null or a missing key leaves the member at its default.
    if (const Json& request = supplierAt(o, "pending_entry_request"); request.is_object())
        s.pendingEntryRequest = SupplierEntryRequest::fromJson(request);
    return s;
}

// The amount falls to 0 when missing, but quantity and unit price stay unset, so a line without
// them is distinct from one with a quantity of 0.
SupplierSaleItem SupplierSaleItem::fromJson(const Json& o) {
    SupplierSaleItem item;
    item.label = supplierText(o, "label").value_or(QString());
    item.amount = toDouble(supplierAt(o, "amount"));
    if (const Json& q = supplierAt(o, "quantity"); !q.is_null()) item.quantity = toDouble(q);
    if (const Json& p = supplierAt(o, "unit_price"); !p.is_null()) item.unitPrice = toDouble(p);
    return item;
}

SupplierSalePayment SupplierSalePayment::fromJson(const Json& o) {
    return {toDouble(supplierAt(o, "amount")), supplierText(o, "currency_code").value_or(QString()),
            supplierText(o, "payment_type").value_or(QString()), toIntOrNull(supplierAt(o, "ledger_transaction_id"))};
}

// Payments and items must be lists or absent; otherwise the ParseError also fails the transaction
// that holds this summary.
SupplierSaleSummary SupplierSaleSummary::fromJson(const Json& o) {
    SupplierSaleSummary s;
    // Without a reference the debt id stands in: a debt_id of "15" gives "#15". When both are
    // missing the result is a bare "#".
    s.reference = supplierText(o, "reference").value_or(u"#"_s + supplierText(o, "debt_id").value_or(QString()));
    s.currencyCode = supplierText(o, "currency_code").value_or(QString());
    s.createdAt = supplierText(o, "created_at");
    s.confirmedAt = supplierText(o, "confirmed_at");
    s.senderName = supplierText(o, "sender_name");
    s.goodsAmount = toDouble(supplierAt(o, "goods_amount"));
    s.paidAmount = toDouble(supplierAt(o, "paid_amount"));
    s.remainingAmount = toDouble(supplierAt(o, "remaining_amount"));
    s.payments = supplierList<SupplierSalePayment>(o, "payments");
    s.items = supplierList<SupplierSaleItem>(o, "items");
    // The loop gets pointers to the elements and reads each total in place, without copying it.
    for (const Json* t : jsonread::objectElements(supplierAt(o, "sale_totals")))
        s.saleTotals.push_back(
            {toDouble(supplierAt(*t, "amount")), supplierText(*t, "currency_code").value_or(QString())});
    return s;
}

// The summary is read only when it is an object, so ordinary transactions carry none. The amount
// stays optional here, whereas SupplierTransactionDetail turns a missing one into 0.
SupplierTransaction SupplierTransaction::fromJson(const Json& o) {
    SupplierTransaction t;
    if (const Json& sale = supplierAt(o, "sale_summary"); sale.is_object())
        t.saleSummary = SupplierSaleSummary::fromJson(sale);
    t.transactionId = toIntOrNull(supplierAt(o, "transaction_id"));
    t.type = supplierText(o, "type");
    t.amount = toDoubleOrNull(supplierAt(o, "amount"));
    t.description = supplierText(o, "description");
    t.userName = supplierText(o, "user_name");
    t.createdAt = supplierText(o, "created_at");
    t.isCancelled = supplierTrueOnly(o, "is_cancelled");
    t.supplierInvoiceId = toIntOrNull(supplierAt(o, "supplier_invoice_id"));
    return t;
}

SupplierReturnAdjustment SupplierReturnAdjustment::fromJson(const Json& o) {
    SupplierReturnAdjustment r;
    r.amount = toDouble(supplierAt(o, "amount"));
    const Json& currency = supplierAt(o, "currency");
    // An object under "currency" decides alone: if it has no code, the result is absent and
    // "currency_code" is not consulted.
    r.currencyCode = currency.is_object() ? supplierText(currency, "code") : supplierText(o, "currency_code");
    r.date = jsonread::readOptText(o, {"date", "created_at"});
    r.returnDocumentId = toIntOrNull(supplierAt(o, "return_document_id"));
    return r;
}

// Missing totals become 0 and missing lists stay empty, so a body that is no object gives an empty
// history. One malformed list inside any transaction's sale summary, however, fails the entire
// history.
SupplierHistory SupplierHistory::fromJson(const Json& body) {
    const Json& o = asMap(body);
    SupplierHistory h;
    h.totalExpense = toDouble(supplierAt(o, "total_expense"));
    h.totalIncome = toDouble(supplierAt(o, "total_income"));
    h.balance = toDouble(supplierAt(o, "balance"));
    h.currencyCode = supplierText(o, "currency_code");
    h.transactions = supplierList<SupplierTransaction>(o, "transactions");
    h.returnAdjustments = supplierList<SupplierReturnAdjustment>(o, "return_adjustments");
    return h;
}

SupplierSummary SupplierSummary::fromJson(const Json& body) {
    // A copy held for the whole method, because o below refers either to it or into it.
    const Json top = asMap(body);
    const Json& data = supplierAt(top, "data");
    // Accepts the figures bare or wrapped in "data". A "balance" at the top wins:
    // {"balance":7,"data":{"balance":5}} gives 7, while {"data":{"balance":5}} gives 5.
    const Json& o = data.is_object() && !top.contains("balance") ? data : top;
    return {toDouble(supplierAt(o, "total_income")), toDouble(supplierAt(o, "total_expense")),
            toDouble(supplierAt(o, "balance")), supplierText(o, "currency_code")};
}

SupplierTransactionDetail SupplierTransactionDetail::fromJson(const Json& body) {
    const Json top = asMap(body);
    const Json& data = supplierAt(top, "data");
    // Simpler than in SupplierSummary: an object under "data" is used whatever else stands at the
    // top, otherwise the body itself is the record.
    const Json& o = data.is_object() ? data : top;
    // Each nested part becomes an empty object when missing, so the lookups below need no checks
    // of their own and simply give absent texts.
    const Json image = asMap(supplierAt(o, "image"));
    const Json voice = asMap(supplierAt(o, "voice"));
    const Json user = asMap(supplierAt(o, "user"));
    const Json supplier = asMap(supplierAt(o, "supplier"));
    SupplierTransactionDetail d;
    d.id = toIntOrNull(supplierAt(o, "id")).value_or(0);
    d.type = supplierText(o, "type");
    d.amount = toDouble(supplierAt(o, "amount"));
    d.description = supplierText(o, "description");
    d.isCancelled = supplierTrueOnly(o, "is_cancelled");
    d.createdAt = supplierText(o, "created_at");
    const Json& currency = supplierAt(o, "currency");
    // The currency may come as an object with a "code" or directly as a value such as "UZS". When
    // it is null or missing, the code stays absent.
    d.currencyCode = currency.is_object() ? supplierText(currency, "code") : jsonread::toText(currency);
    d.imageUrl = supplierText(image, "image_url");
    d.voiceUrl = supplierText(voice, "voice_url");
    d.voiceText = supplierText(voice, "text");
    d.userName = supplierText(user, "name");
    d.userPhone = supplierText(user, "phone_number");
    d.supplierName = supplierText(supplier, "name");
    d.supplierPhone = supplierText(supplier, "phone_number");
    // Dates are kept as the service's text, not parsed as in SupplierReport, so an odd format
    // cannot lose the value; whoever shows or compares them has to parse them.
    d.deadline = supplierText(o, "deadline");
    d.syncedSourceCreatedAt = supplierText(o, "synced_source_created_at");
    d.businessDate = supplierText(o, "business_date");
    d.paymentMethod = supplierText(o, "payment_method");
    d.supplierInvoiceId = toIntOrNull(supplierAt(o, "supplier_invoice_id"));
    d.transactionConfirmationId = toIntOrNull(supplierAt(o, "transaction_confirmation_id"));
    return d;
}
