/*
 * Turns the service's JSON answers into plain values for clients, balances, folders, exports,
 * saved filters and QR codes, and builds the list query and the filter body that go the other way.
 * The readers share small rules for integers, flags, texts and dates, so changing one of those
 * rules changes many fields at once. Most readers are lenient and replace a bad value with none, 0
 * or false, but the paged client list and the debt total refuse a body of the wrong shape.
 * Integers follow two rules: intOf truncates a fraction, while debtorIdText, used for folder
 * membership and new export ids, rejects it. The functions keep no changing state and can be
 * called in any order.
 */
#include "features/debtors/data/debtor_models.h"

#include "core/currency/currency_models.h"
#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace debtorjson {

// The overload with a key ends here too, so ids, counts, currency ids and saved amounts in these
// models follow one rule.
std::optional<qint64> intOf(const Json& v) { return jsonread::toIntLiteralText(v); }

bool isSet(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    // Compared as a double, so both 1 and 1.0 count as set, while 2 does not.
    if (v.is_number()) return v.get<double>() == 1.0;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // The match is exact: "True" or " 1" reads as false.
        return s == "1" || s == "true";
    }
    // Null, lists and objects end here and read as not set.
    return false;
}

std::optional<qint64> intOf(const Json& o, const char* key) {
    // The lookup answers with a pointer that is null when there is nothing to read, so it has to
    // be tested before it is dereferenced.
    const Json* v = jsonread::field(o, key);
    return v ? intOf(*v) : std::nullopt;
}

bool isSet(const Json& o, const char* key) {
    const Json* v = jsonread::field(o, key);
    return v && isSet(*v);
}

}  // namespace debtorjson

namespace {

std::optional<QString> debtorText(const Json& o, const char* key) { return jsonread::readOptText(o, key); }

std::optional<QDateTime> debtorDate(const Json& o, const char* key) {
    const Json* v = jsonread::field(o, key);
    return v ? parseDate(*v) : std::nullopt;
}

}  // namespace

DebtorBalance DebtorBalance::fromJson(const Json& object) {
    DebtorBalance b;
    b.currencyId = debtorjson::intOf(object, "currency_id");
    b.currencyCode = debtorText(object, "currency_code");
    b.balance = debtorText(object, "balance");
    b.installmentBalance = debtorText(object, "installment_balance");
    return b;
}

Debtor Debtor::fromJson(const Json& object) {
    Debtor d;
    // A row without a readable id is kept with id 0, so 0 stands for a missing id and several rows
    // may share it.
    d.id = debtorjson::intOf(object, "id").value_or(0);
    d.name = debtorText(object, "name");
    d.phone = debtorText(object, "phone_number");
    d.balance = debtorText(object, "balance");
    d.currencyCode = debtorText(object, "currency_code");
    d.endActionDate = debtorDate(object, "end_action_date");
    d.date = debtorDate(object, "date");
    d.createdAt = debtorDate(object, "created_at");
    d.updatedAt = debtorDate(object, "updated_at");
    d.latestPurchaseDate = debtorDate(object, "latest_purchase_date");
    d.imageUrl = debtorText(object, "image_url");
    d.thumbnailUrl = debtorText(object, "thumbnail_url");
    d.isClientBlocked = debtorjson::isSet(object, "is_client_blocked");
    d.isDebtLimitOver = debtorjson::isSet(object, "is_debt_limit_over");
    d.hasOverdueDebt = debtorjson::isSet(object, "has_overdue_debt");
    d.overdueDays = debtorjson::intOf(object, "overdue_days");
    d.nearestDeadline = debtorDate(object, "nearest_deadline");
    d.isBexloraUser = debtorjson::isSet(object, "is_bexlora_user");
    d.preferredCurrencyId = debtorjson::intOf(object, "preferred_currency_id");
    // Without the key the field stays unset, which keeps "not sent" apart from whatever the shared
    // reader makes of a value that was sent.
    if (const Json* ids = jsonread::field(object, "enabled_currency_ids"))
        d.enabledCurrencyIds = currencyIdsFromJson(*ids);
    // Three results are possible: no list leaves balances unset, an empty list gives a set but
    // empty one, and a filled list gives its objects. For example, [{"balance":"-5"}, 7] gives one
    // balance, as the 7 is skipped.
    if (const Json* list = jsonread::field(object, "balances"); list && list->is_array()) {
        QList<DebtorBalance> balances;
        for (const Json& item : *list)
            if (item.is_object()) balances.push_back(DebtorBalance::fromJson(item));
        d.balances = std::move(balances);
    }
    d.installmentBalance = debtorText(object, "installment_balance");
    d.openOrderStatus = debtorText(object, "open_order_status");
    return d;
}

Query DebtorsQuery::toQueryParameters() const {
    Query q;
    q.push_back({u"page"_s, QString::number(page)});
    if (!search.isEmpty()) q.push_back({u"search"_s, search});
    // The test is for presence, not for a value above zero, so a bound of 0 is sent as "0". A
    // bound of 500 goes out as "-500".
    if (fromAmount) q.push_back({u"from_amount"_s, QString::number(-*fromAmount)});
    if (toAmount) q.push_back({u"to_amount"_s, QString::number(-*toAmount)});
    if (dueDebts) q.push_back({u"due_debts"_s, u"1"_s});
    if (overpayment) q.push_back({u"overpayment"_s, u"1"_s});
    // The service takes a separate flag for each order instead of one sort key, and the switch
    // adds one flag at most. There is no default case, so a compiler can warn when a new order is
    // added without its flag.
    switch (sort) {
    case DebtorSort::none: break;
    case DebtorSort::newDebtors: q.push_back({u"new_debtors"_s, u"1"_s}); break;
    case DebtorSort::oldDebtors: q.push_back({u"old_debtors"_s, u"1"_s}); break;
    case DebtorSort::bigDebtors: q.push_back({u"big_debtors"_s, u"1"_s}); break;
    case DebtorSort::littleDebtors: q.push_back({u"little_debtors"_s, u"1"_s}); break;
    }
    if (folderId) q.push_back({u"folder_id"_s, QString::number(*folderId)});
    // This flag is sent as "true", unlike the flags above, which are sent as "1".
    if (includeBalances) q.push_back({u"include_balances"_s, u"true"_s});
    return q;
}

ShopDebtTotal ShopDebtTotal::fromJson(const Json& body) {
    strictjson::requireObject(body, "answer");
    ShopDebtTotal t;
    // The two fields differ in strictness: the total goes through the lenient text reader, while
    // the currency code goes through the strict one and can fail the whole answer.
    t.totalAmount = debtorText(body, "total_amount");
    t.currencyCode = strictjson::text(body, "currency_code");
    return t;
}

ClientDirectory ClientDirectory::fromJson(const Json& body) {
    ClientDirectory dir;
    // Leaves before any key is looked up, giving a total of 0, no currency and no rows.
    if (!body.is_object()) return dir;
    // The total is the service's own figure, not a count of the rows, so it can differ from
    // rows.size() when entries are skipped below.
    dir.total = debtorjson::intOf(body, "total").value_or(0);
    dir.currencyCode = debtorText(body, "currency_code");
    for (const Json& item : jsonread::readList(body, "data"))
        if (item.is_object()) dir.rows.push_back(Debtor::fromJson(item));
    return dir;
}

ClientFolder ClientFolder::fromJson(const Json& object) {
    ClientFolder f;
    f.id = debtorjson::intOf(object, "id").value_or(0);
    f.name = debtorText(object, "name");
    f.sortOrder = debtorjson::intOf(object, "sort_order");
    f.icon = debtorText(object, "icon");
    f.color = debtorText(object, "color");
    f.clientsCount = debtorjson::intOf(object, "clients_count");
    return f;
}

QList<ClientFolder> ClientFolder::listFromJson(const Json& body) {
    QList<ClientFolder> out;
    const Json* data = jsonread::field(body, "data");
    if (!data) return out;
    // A single folder becomes a list of one, so callers handle both kinds of answer the same way.
    if (data->is_object()) {
        out.push_back(fromJson(*data));
    } else if (data->is_array()) {
        for (const Json& item : *data)
            if (item.is_object()) out.push_back(fromJson(item));
    }
    return out;
}

Paged<Debtor> debtorPageFromJson(const Json& body) {
    strictjson::requireObject(body, "answer");
    Paged<Debtor> page;
    if (const Json* data = strictjson::find(body, "data")) {
        // A "data" of another kind must fail here; read as empty, a broken answer would look like
        // a shop without clients.
        if (!data->is_array()) throw ParseError("\"data\" must be a list");
        for (const Json& item : *data) {
            // Strictness stops at the shape of the row. Once it is an object, Debtor::fromJson
            // reads its values leniently, so a bad phone or date does not fail the page.
            if (!item.is_object()) throw ParseError("a row of \"data\" must be an object");
            page.data.push_back(Debtor::fromJson(item));
        }
    }
    const Json* paginator = strictjson::find(body, "paginator");
    // A missing paginator is passed on as a null Json, which leaves the outcome for that case to
    // Paginator::fromJson.
    page.paginator = Paginator::fromJson(paginator ? *paginator : Json());
    return page;
}

// ---- Folder membership, client-list exports and saved folder filters ----

namespace {
// A value's text form as a whole number ("12" and 12 read; "12.5", "x" and maps do not).
std::optional<qint64> debtorIdText(const Json& v) {
    // Goes through the text form on purpose of the stricter rule: 12 becomes "12" and reads as 12,
    // while 12.7 becomes "12.7" and gives none, where intOf would give 12.
    const std::optional<QString> text = jsonread::toText(v);
    return text ? jsonread::integerTextToInt(*text) : std::nullopt;
}
}  // namespace

QList<qint64> clientFolderIdsFromJson(const Json& body) {
    QList<qint64> ids;
    // The body is checked to be an object before the lookup, so a bare list such as [3] gives no
    // ids.
    const Json* data = body.is_object() ? jsonread::field(body, "data") : nullptr;
    if (!data || !data->is_array()) return ids;
    for (const Json& item : *data) {
        const std::optional<qint64> id = debtorIdText(item);
        // Both unreadable entries and 0 are dropped. The order is kept and duplicates stay, so [5,
        // 3, 5] gives 5, 3, 5.
        if (id && *id != 0) ids.push_back(*id);
    }
    return ids;
}

ShopExport ShopExport::fromJson(const Json& object) {
    ShopExport e;
    e.id = debtorjson::intOf(object, "id").value_or(0);
    e.status = debtorText(object, "status");
    e.createdAt = debtorDate(object, "created_at");
    e.errorMessage = debtorText(object, "error_message");
    return e;
}

QList<ShopExport> ShopExport::listFromJson(const Json& body) {
    QList<ShopExport> out;
    // Entries that are not objects are dropped, but an object without an id stays in the list with
    // id 0.
    for (const Json* item : jsonread::objectElements(jsonread::readList(body, "data"))) out.push_back(fromJson(*item));
    return out;
}

ExportStatus ExportStatus::fromJson(const Json& body) {
    // When "data" is not an object there is nothing to read from, so both fields stay unset and no
    // error is raised. The caller sees a status of none.
    const Json& data = jsonread::readObject(body, "data");
    ExportStatus s;
    s.status = debtorText(data, "status");
    s.downloadUrl = debtorText(data, "download_url");
    return s;
}

std::optional<qint64> createdExportIdFromJson(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const Json* id = jsonread::field(body, "export_id");
    // Looked up only when the top level has no "export_id". An unreadable id at the top does not
    // fall back: "x17" there gives none even if "data" holds a good one.
    if (!id) id = jsonread::field(jsonread::readObject(body, "data"), "export_id");
    return id ? debtorIdText(*id) : std::nullopt;
}

std::optional<DebtorFolderFilter> DebtorFolderFilter::fromAnswer(const Json& body) {
    const Json* data = body.is_object() ? jsonread::field(body, "data") : nullptr;
    if (!data || !data->is_object()) return std::nullopt;
    // Takes texts alone: a number 5 gives none here and is not turned into "5". The lambda holds a
    // pointer into body, which is fine because it is not used after this call.
    const auto text = [data](const char* key) -> std::optional<QString> {
        const Json* v = jsonread::field(*data, key);
        return v && v->is_string() ? std::optional<QString>(QString::fromStdString(v->get<std::string>()))
                                   : std::nullopt;
    };
    // Stricter than debtorjson::isSet, which would turn a missing or odd value into false. Here
    // such a value stays none, so the page can tell "saved as off" from "not saved".
    const auto flag = [data](const char* key) -> std::optional<bool> {
        const Json* v = jsonread::field(*data, key);
        return v && v->is_boolean() ? std::optional<bool>(v->get<bool>()) : std::nullopt;
    };
    DebtorFolderFilter f;
    f.sortValue = text("sort_value");
    f.sortKey = text("sort_key");
    f.sortAsc = flag("sort_asc");
    // Amounts may come back as texts, because toJson writes them so: "1500" reads as 1500, and the
    // "" of an empty field reads as none.
    f.fromAmount = debtorjson::intOf(*data, "from_amount");
    f.toAmount = debtorjson::intOf(*data, "to_amount");
    f.contactsMode = flag("is_contacts_mode");
    return f;
}

Json DebtorFolderFilterSave::toJson() const {
    Json body = Json::object();
    // An unset folder is written as an explicit null, so the key is present in every save.
    body["folder_id"] = folderId ? Json(*folderId) : Json();
    body["sort_value"] = sortValue.toStdString();
    body["sort_key"] = sortKey.toStdString();
    body["sort_asc"] = sortAsc;
    // The raw text is sent without parsing, so an empty field goes out as "" and not as 0 or null.
    body["from_amount"] = fromAmount.toStdString();
    body["to_amount"] = toAmount.toStdString();
    body["is_contacts_mode"] = contactsMode;
    return body;
}

// ---- QR codes ----

namespace {

const Json& qrAnswerObject(const Json& body) {
    // Static because the function returns a reference, and a local object would be gone by the
    // time the caller reads it. In the other cases the reference points into body, which must
    // outlive its use.
    static const Json empty = Json::object();
    if (!body.is_object()) return empty;
    // A "data" that is missing or not an object falls through to the body itself, so fields at the
    // top level are read too.
    if (const auto it = body.find("data"); it != body.end() && it->is_object()) return *it;
    return body;
}

QrResolved qrResolvedFrom(const Json& body, const char* shopKey, bool withAddress) {
    const Json& o = qrAnswerObject(body);
    QrResolved r;
    if (const Json* id = jsonread::field(o, shopKey))
        if (const std::optional<QString> text = jsonread::toText(*id)) r.shopId = jsonread::integerTextToInt(*text);
    r.name = debtorText(o, "name");
    r.phoneNumber = debtorText(o, "phone_number");
    if (withAddress) r.address = debtorText(o, "address");
    return r;
}

}  // namespace

QrResolved QrResolved::fromShopJson(const Json& body) { return qrResolvedFrom(body, "id", true); }
// The shop is taken from "shop_id" here, so a plain "id" in a client's answer is never mistaken
// for a shop's.
QrResolved QrResolved::fromClientJson(const Json& body) { return qrResolvedFrom(body, "shop_id", false); }
