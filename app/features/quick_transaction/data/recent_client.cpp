/*
 * Reads client rows from two list answers into one type and works out balances and the usual debt
 * from it. A list is walked row by row; the fields both kinds of row share are read first, then
 * those of its own kind. Identity and text fields are strict and throw, while amounts are lenient
 * and fall back to 0. An error in one row ends the whole list.
 */
#include "features/quick_transaction/data/recent_client.h"

#include "core/currency/currency_models.h"
#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A row without an id is refused, or it would pass as client 0.
qint64 recentRowId(const Json& row) {
    const std::optional<qint64> id = strictjson::truncated(row, "id");
    if (!id) throw ParseError("client row: \"id\" is missing");
    return *id;
}

// The fields both rows share.
RecentClient recentCommon(const Json& row) {
    strictjson::requireObject(row, "client row");
    RecentClient c;
    c.id = recentRowId(row);
    c.name = strictjson::text(row, "name").value_or(QString());
    c.phoneNumber = strictjson::text(row, "phone_number");
    c.imageUrl = strictjson::text(row, "image_url");
    c.currencyCode = strictjson::text(row, "currency_code").value_or(u"UZS"_s);
    // Left unset when the row has no such list, which differs from a list that is there and empty.
    if (const Json* ids = strictjson::find(row, "enabled_currency_ids"))
        c.enabledCurrencyIds = currencyIdsFromJson(*ids);
    return c;
}

// The reader passed in decides the kind of row. No "data" gives an empty list and anything but a
// list throws; inside it, elements that are no objects are skipped, but what the reader throws is
// not caught.
QList<RecentClient> clientRows(const Json& body, RecentClient (*read)(const Json&)) {
    strictjson::requireObject(body, "answer");
    QList<RecentClient> out;
    const Json* data = strictjson::find(body, "data");
    if (!data) return out;
    if (!data->is_array()) throw ParseError("\"data\" must be a list");
    for (const Json& row : *data)
        if (row.is_object()) out.push_back(read(row));
    return out;
}

}  // namespace

double RecentClient::number(const Json& value) {
    if (value.is_null()) return 0;
    if (value.is_number()) return value.get<double>();
    const std::optional<QString> text = jsonread::toText(value);
    if (!text) return 0;
    // Text that is a number counts, so "12.5" gives 12.5, and "abc" gives 0.
    return format::parseNumberLiteral(*text).value_or(0);
}

RecentClient RecentClient::fromJson(const Json& row) {
    RecentClient c = recentCommon(row);
    if (const Json* v = strictjson::find(row, "balance")) c.balance = number(*v);
    c.lastActivityAt = strictjson::text(row, "last_activity_at");
    if (const Json* v = strictjson::find(row, "latest_purchase_date")) {
        const std::optional<QString> text = jsonread::toText(*v);
        // A value that has no text form leaves the date unset instead of failing the row.
        if (text) c.latestPurchaseDate = parseDate(*text);
    }
    // Unset when missing, but 0 when it is there and can't be read.
    if (const Json* v = strictjson::find(row, "last_debt_amount")) c.lastDebtAmount = number(*v);
    if (const Json* list = strictjson::find(row, "recent_debt_amounts"); list && list->is_array())
        for (const Json& v : *list) c.recentDebtAmounts.push_back(number(v));
    return c;
}

RecentClient RecentClient::fromShopClientJson(const Json& row) {
    RecentClient c = recentCommon(row);
    const Json* balance = strictjson::find(row, "balance");
    // "total_amount" counts only when "balance" is not found; with neither, the balance stays 0.
    if (!balance) balance = strictjson::find(row, "total_amount");
    if (balance) c.balance = number(*balance);
    c.lastActivityAt = strictjson::text(row, "end_action_at");
    if (const Json* list = strictjson::find(row, "balances")) c.balances = balancesFromJson(*list);
    return c;
}

QList<ClientBalance> RecentClient::balancesFromJson(const Json& value) {
    QList<ClientBalance> out;
    if (!value.is_array()) return out;
    for (const Json& item : value) {
        if (!item.is_object()) continue;
        const Json* code = strictjson::find(item, "currency_code");
        if (!code || !code->is_string()) continue;
        // Called only for its check: the number is not kept, but a value of another kind throws
        // here.
        strictjson::number(item, "currency_id");
        const Json* amount = strictjson::find(item, "balance");
        // A currency without an amount is kept with 0, not dropped.
        out.push_back({QString::fromStdString(code->get<std::string>()), amount ? number(*amount) : 0.0});
    }
    return out;
}

QList<ClientBalance> RecentClient::allBalances() const {
    // With no list, a client with -500 in UZS gives the single entry UZS, -500, so callers need no
    // case of their own.
    if (!balances.isEmpty()) return balances;
    return {ClientBalance{currencyCode, balance}};
}

double RecentClient::balanceIn(const QString& code) const {
    // If a code occurs twice, the first entry wins; the amounts are not added up.
    for (const ClientBalance& b : allBalances())
        if (b.currencyCode == code) return b.amount;
    return 0;
}

std::optional<double> RecentClient::averageRecentDebt() const {
    if (recentDebtAmounts.isEmpty()) return std::nullopt;
    double sum = 0;
    for (double v : recentDebtAmounts) sum += v;
    const double mean = sum / double(recentDebtAmounts.size());
    // Debts of 1500 and 4000 have a mean of 2750, cut to 2000. A mean below 1000 gives 0, which is
    // not the same as having no debts.
    return std::trunc(mean / 1000) * 1000;
}

// The two functions differ only in the row reader; using the wrong one would lose the last
// activity, which has another key in each list.
QList<RecentClient> recentClientsFromJson(const Json& body) { return clientRows(body, &RecentClient::fromJson); }
QList<RecentClient> shopClientsFromJson(const Json& body) {
    return clientRows(body, &RecentClient::fromShopClientJson);
}
