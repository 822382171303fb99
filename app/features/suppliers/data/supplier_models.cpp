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

const Json& supplierNullValue() {
    static const Json null;
    return null;
}

// The value under key, null when absent.
const Json& supplierAt(const Json& o, const char* key) {
    if (!o.is_object()) return supplierNullValue();
    const auto it = o.find(key);
    return it == o.end() ? supplierNullValue() : *it;
}

std::optional<QString> supplierText(const Json& o, const char* key) { return jsonread::toText(supplierAt(o, key)); }

bool supplierTrueOnly(const Json& o, const char* key) {
    const Json& v = supplierAt(o, key);
    return v.is_boolean() && v.get<bool>();
}

bool supplierTrueUnlessFalse(const Json& o, const char* key) {
    const Json& v = supplierAt(o, key);
    return !(v.is_boolean() && !v.get<bool>());
}

bool supplierBoolOr(const Json& o, const char* key, bool fallback) {
    const Json& v = supplierAt(o, key);
    return v.is_boolean() ? v.get<bool>() : fallback;
}

// Absent or null: no entries; a list: each entry through asMap and read; anything else fails.
template <class T>
QList<T> supplierList(const Json& o, const char* key) {
    const Json& v = supplierAt(o, key);
    QList<T> out;
    if (v.is_null()) return out;
    if (!v.is_array()) throw ParseError(std::string("\"") + key + "\" is not a list");
    for (const Json& entry : v) out.push_back(T::fromJson(asMap(entry)));
    return out;
}

}  // namespace

Json asMap(const Json& value) { return value.is_object() ? value : Json::object(); }

std::optional<qint64> toIntOrNull(const Json& value) { return jsonread::toIntLiteralText(value); }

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
        QList<SupplierCurrencyBalance> list;
        for (const Json& entry : balances) list.push_back(SupplierCurrencyBalance::fromJson(asMap(entry)));
        s.balances = std::move(list);
    }
    s.enabledCurrencyIds = currencyIdsFromJson(supplierAt(o, "enabled_currency_ids"));
    return s;
}

Paged<SupplierListItem> supplierPageFromJson(const Json& body) {
    const Json map = asMap(body);
    Paged<SupplierListItem> page;
    page.data = supplierList<SupplierListItem>(map, "data");
    if (const Json& meta = supplierAt(map, "meta"); meta.is_object()) page.paginator = Paginator::fromJson(meta);
    return page;
}

std::optional<QString> supplierSortWireText(SupplierSort sort) {
    switch (sort) {
    case SupplierSort::none: return std::nullopt;
    case SupplierSort::alphabetical: return u"alphabetical"_s;
    case SupplierSort::amountDesc: return u"total_amount_desc"_s;
    case SupplierSort::amountAsc: return u"total_amount_asc"_s;
    }
    return std::nullopt;
}

SuppliersQuery SuppliersQuery::copyWith(int newPage, std::optional<QString> newSearch,
                                        std::optional<SupplierSort> newSort) const {
    return {newPage, newSearch ? *newSearch : search, newSort ? *newSort : sort};
}

SupplierPhone SupplierPhone::fromJson(const Json& o) {
    return {supplierText(o, "name"), supplierText(o, "phone_number")};
}

SupplierEntryRequest SupplierEntryRequest::fromJson(const Json& o) {
    return {toIntOrNull(supplierAt(o, "id")).value_or(0), supplierTrueUnlessFalse(o, "client_income_enabled"),
            supplierTrueUnlessFalse(o, "client_expense_enabled")};
}

SupplierDetail SupplierDetail::fromJson(const Json& o) {
    SupplierDetail s;
    s.id = toIntOrNull(supplierAt(o, "id")).value_or(0);
    s.shopId = toIntOrNull(supplierAt(o, "shop_id"));
    s.name = supplierText(o, "name");
    s.phoneNumber = supplierText(o, "phone_number");
    s.address = supplierText(o, "address");
    s.imageUrl = jsonread::readOptText(o, {"image_url", "image"});
    s.phones = supplierList<SupplierPhone>(o, "supplier_phonenumbers");
    if (o.is_object() && o.contains("is_bexlora_user")) s.isBexloraUser = supplierTrueOnly(o, "is_bexlora_user");
    s.preferredCurrencyId = toIntOrNull(supplierAt(o, "preferred_currency_id"));
    s.showMultiBalance = supplierTrueOnly(o, "show_multi_balance");
    s.enabledCurrencyIds = currencyIdsFromJson(supplierAt(o, "enabled_currency_ids"));
    s.autoAcceptDebts = supplierTrueOnly(o, "auto_accept_debts");
    s.autoAcceptRepayments = supplierTrueOnly(o, "auto_accept_repayments");
    s.smsSetting = supplierBoolOr(o, "sms_setting", false);
    s.pushSetting = supplierBoolOr(o, "push_setting", true);
    s.shopSupplierSmsSetting = supplierBoolOr(o, "shop_supplier_sms_setting", false);
    s.shopSupplierPushSetting = supplierBoolOr(o, "shop_supplier_push_setting", true);
    s.canManageNotifications = supplierTrueOnly(o, "can_manage_notifications");
    s.clientIncomeEnabled = supplierTrueUnlessFalse(o, "client_income_enabled");
    s.clientExpenseEnabled = supplierTrueUnlessFalse(o, "client_expense_enabled");
    if (const Json& request = supplierAt(o, "pending_entry_request"); request.is_object())
        s.pendingEntryRequest = SupplierEntryRequest::fromJson(request);
    return s;
}

SupplierHistory SupplierHistory::fromJson(const Json& body) { return {std::make_shared<const Json>(asMap(body))}; }

const Json& SupplierHistory::raw() const {
    static const Json empty = Json::object();
    return body ? *body : empty;
}

bool SupplierHistory::operator==(const SupplierHistory& other) const { return raw() == other.raw(); }
