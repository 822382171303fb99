/*
 * Turns the JSON bodies of the statistics answers into value structs, and works out the sums and
 * date ranges that go with them. Functions taking a whole body first unwrap it with statsMap and
 * statsAt, then hand the inner object or its rows to a fromJson, which picks fields through the
 * small readers at the top. Those helpers pass references into the body, so it must stay alive
 * while reading; the finished structs own their data. Most misfits become defaults or none, but
 * strict texts and statsRows can throw. Raw amounts stay text until statsAmount parses them.
 */
#include "features/statistics/data/statistics_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"
#include "shared/format/money_format.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include <cmath>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// One shared null, so that statsAt can return a reference for a missing key without pointing at a
// temporary.
const Json& statsNull() {
    static const Json none;
    return none;
}

// The value under key; null when absent (or o is no object).
const Json& statsAt(const Json& o, const char* key) {
    // Lets callers chain lookups without checking the kind first. A missing key, a JSON null and a
    // parent of the wrong kind all look the same to them.
    if (!o.is_object()) return statsNull();
    const auto it = o.find(key);
    return it == o.end() ? statsNull() : *it;
}

// An object as it is; an empty object for anything else.
const Json& statsMap(const Json& v) {
    // Static because a reference to it is returned.
    static const Json empty = Json::object();
    return v.is_object() ? v : empty;
}

std::optional<QString> statsText(const Json& o, const char* key) { return jsonread::toText(statsAt(o, key)); }

// The first key with a non-null value wins: {"debt":null,"total_debts":"5"} gives "5". The search
// ends there even if that value has no text form.
StatsRaw statsRaw(const Json& o, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (const Json& v = statsAt(o, key); !v.is_null()) return jsonread::toText(v);
    return std::nullopt;
}

// A number as it is, else its text read as a decimal; 0 when nothing reads.
double statsNumber(const Json& o, const char* key) {
    const Json& v = statsAt(o, key);
    if (v.is_number()) return v.get<double>();
    return format::parseNumberLiteral(jsonread::toText(v).value_or(QString())).value_or(0);
}

// Unlike statsNumber, null and unreadable text give none, so a caller can tell a missing figure
// from a real 0.
std::optional<double> statsOptNumber(const Json& o, const char* key) {
    const Json& v = statsAt(o, key);
    if (v.is_null()) return std::nullopt;
    if (v.is_number()) return v.get<double>();
    return format::parseNumberLiteral(jsonread::toText(v).value_or(QString()));
}

// A number truncated, else its text read as an integer literal; 0 when nothing reads.
int statsInt(const Json& o, const char* key) {
    const Json& v = statsAt(o, key);
    const std::optional<qint64> n =
        v.is_number() ? jsonread::numberToInt(v) : jsonread::integerTextToInt(jsonread::toText(v).value_or(QString()));
    // The value is read as 64 bits and then narrowed to int; where that yields nothing, the result
    // is 0.
    return jsonread::fitting<int>(n).value_or(0);
}

// Takes only numbers and texts; a boolean or null gives none. The result keeps 64 bits, unlike
// statsInt.
std::optional<qint64> statsId(const Json& o, const char* key) {
    const Json& v = statsAt(o, key);
    if (v.is_number()) return jsonread::numberToInt(v);
    if (v.is_string()) return jsonread::integerTextToInt(jsonread::toText(v).value_or(QString()));
    return std::nullopt;
}

// The list under key: empty when absent; anything but a list fails, as does a row that is no
// object.
template <class T, class F>
QList<T> statsRows(const Json& o, const char* key, F read, bool rowsMustBeObjects) {
    const Json& v = statsAt(o, key);
    QList<T> rows;
    if (v.is_null()) return rows;
    if (!v.is_array()) throw ParseError(std::string("\"") + key + "\" is not a list");
    rows.reserve(qsizetype(v.size()));
    for (const Json& row : v) {
        // Without the flag, a row that is no object is neither dropped nor refused: statsMap makes
        // it an empty object and it is read into a row of defaults, so the list keeps its length.
        if (rowsMustBeObjects && !row.is_object())
            throw ParseError(std::string("a row of \"") + key + "\" is no object");
        rows.append(read(statsMap(row)));
    }
    return rows;
}

// Drops the sign: "-1500" gives 1500. Sums built on this add sizes, so entries of opposite sign do
// not cancel out.
double absoluteAmount(const StatsRaw& raw) {
    const double a = std::abs(statsAmount(raw));
    return a == 0 ? 0 : a;  // never -0
}

}  // namespace

double statsAmount(const StatsRaw& raw) { return raw ? format::parseAmount(QStringView(*raw)) : 0; }

QString chartFormatType(ChartFormat format) {
    switch (format) {
    case ChartFormat::year: return u"yearly"_s;
    case ChartFormat::month: return u"monthly"_s;
    case ChartFormat::week: return u"weekly"_s;
    }
    // Reached only by a value outside the enum. The switch has no default label, so compilers can
    // warn when a new format is left out.
    return u"monthly"_s;
}

format::DayRange periodOf(ChartFormat format, QDate date, int offset) {
    switch (format) {
    case ChartFormat::year: return format::yearOf(date, offset);
    case ChartFormat::month: return format::monthOf(date, offset);
    case ChartFormat::week: return format::weekOf(date, offset);
    }
    // The same fallback as in chartFormatType, so the type's name and its range stay in step.
    return format::monthOf(date, offset);
}

// These are rolling windows that end today, not calendar periods as in periodOf. For 2024-03-10,
// week means 2024-03-04 to 2024-03-10.
std::optional<format::DayRange> hisobRange(HisobPeriod period, QDate today) {
    switch (period) {
    case HisobPeriod::today: return format::daysEndingOn(today, 1);
    case HisobPeriod::week: return format::daysEndingOn(today, 7);
    case HisobPeriod::month: return format::daysEndingOn(today, 30);
    case HisobPeriod::all: return std::nullopt;
    }
    return std::nullopt;
}

QString statsClientListSegment(StatsClientList list) {
    return list == StatsClientList::creditors ? u"shop-creditors"_s : u"shop-debtors"_s;
}

// The braces fill the members in declaration order: date, debt, payment. Each amount has a second
// key to fall back on.
StatsChartPoint StatsChartPoint::fromJson(const Json& object) {
    return {statsText(object, "date"), statsRaw(object, {"debt", "total_debts"}),
            statsRaw(object, {"payment", "total_repayments"})};
}

double StatsChartPoint::debtAmount() const { return absoluteAmount(debt); }
double StatsChartPoint::repayments() const { return absoluteAmount(payment); }

ChartStats ChartStats::fromJson(const Json& body) {
    const Json& top = statsMap(body);
    const Json& data = statsMap(statsAt(top, "data"));
    // Points into the body at the object that holds "charts"; the top level is tried first. A
    // "charts" that is no list is passed over without an error.
    const Json* source = nullptr;
    if (statsAt(top, "charts").is_array())
        source = &top;
    else if (statsAt(data, "charts").is_array())
        source = &data;
    ChartStats chart;
    if (source) {
        // An element that is no object still adds a point, with nothing set, so positions match
        // the service's list.
        for (const Json& element : statsAt(*source, "charts"))
            chart.points.append(StatsChartPoint::fromJson(statsMap(element)));
        // The currency is taken from the same object as the points, never from the other level.
        chart.currency = statsText(*source, "currency");
        if (!chart.currency) chart.currency = statsText(*source, "currency_code");
        return chart;
    }
    // Here a "data"."data" of another kind throws. If the outer "data" is itself a list, statsMap
    // has already replaced it with an empty object, and the chart ends up empty.
    chart.points = statsRows<StatsChartPoint>(data, "data", &StatsChartPoint::fromJson, false);
    chart.currency = strictjson::text(data, "currency_code");
    return chart;
}

// Summed anew on each call from absolute amounts: "-100" and "50" give 150. Unreadable amounts
// count as 0.
double ChartStats::totalDebts() const {
    double sum = 0;
    for (const StatsChartPoint& p : points) sum += p.debtAmount();
    return sum;
}

double ChartStats::totalRepayments() const {
    double sum = 0;
    for (const StatsChartPoint& p : points) sum += p.repayments();
    return sum;
}

DebitCreditSum DebitCreditSum::fromJson(const Json& body) {
    // The figures sit under "data" here, while StatisticBalances below reads them from the top of
    // the body.
    const Json& data = statsMap(statsAt(statsMap(body), "data"));
    return {statsRaw(data, {"debt"}), statsRaw(data, {"repayment"}), strictjson::text(data, "currency_code")};
}

double DebitCreditSum::debtAmount() const { return absoluteAmount(debt); }
double DebitCreditSum::repaymentAmount() const { return absoluteAmount(repayment); }

StatisticBalances StatisticBalances::fromJson(const Json& body) {
    const Json& top = statsMap(body);
    return {statsNumber(top, "in_balance"), statsNumber(top, "out_balance"), statsNumber(top, "installment_balance"),
            statsText(top, "currency_code").value_or(QString())};
}

ShopDebtor ShopDebtor::fromJson(const Json& object) {
    ShopDebtor d;
    // 0 stands for a missing or unreadable id, so it does not identify a debtor.
    d.id = statsId(object, "id").value_or(0);
    d.name = strictjson::text(object, "name");
    d.phoneNumber = strictjson::text(object, "phone_number");
    // Kept raw, sign included; nothing is parsed at this point.
    d.balance = statsRaw(object, {"balance"});
    d.currencyCode = strictjson::text(object, "currency_code");
    d.endActionDate = parseDate(statsAt(object, "end_action_date"));
    d.date = parseDate(statsAt(object, "date"));
    // statsMap makes a missing "created_by" an empty object, which leaves the name as none.
    d.createdByName = strictjson::text(statsMap(statsAt(object, "created_by")), "name");
    const Json& overdue = statsAt(object, "has_overdue_debt");
    // Only true or the number 1 counts; the text "1" or the number 2 gives false.
    d.hasOverdueDebt =
        (overdue.is_boolean() && overdue.get<bool>()) || (overdue.is_number() && overdue.get<double>() == 1);
    // Read only to refuse a value of another kind.
    (void)strictjson::text(object, "end_action_type");
    return d;
}

// Calls itself for "previous", and the chain ends at the first level where that is no object. The
// pointer is needed because a struct cannot contain itself, and copies of the totals share the
// same constant object.
HisobTotals HisobTotals::fromJson(const Json& object) {
    HisobTotals t{
        statsNumber(object, "debts_given"), statsNumber(object, "repayments"), statsNumber(object, "net"), {}};
    if (const Json& previous = statsAt(object, "previous"); previous.is_object())
        t.previous = std::make_shared<const HisobTotals>(fromJson(previous));
    return t;
}

// Written by hand because a defaulted comparison would compare the pointers, making two separately
// read but equal answers differ.
bool HisobTotals::operator==(const HisobTotals& o) const {
    if (debtsGiven != o.debtsGiven || repayments != o.repayments || net != o.net) return false;
    // If either side lacks a previous, they are equal only when both do; past this line both
    // pointers can be followed.
    if (!previous || !o.previous) return !previous && !o.previous;
    return *previous == *o.previous;
}

// A null overdueKey marks a tab without an overdue amount and is tested before any lookup.
TabTotals TabTotals::fromJson(const Json& object, const char* overdueKey) {
    return {statsNumber(object, "total"), statsInt(object, "count"), statsNumber(object, "total_before"),
            statsInt(object, "overdue_count"), overdueKey ? statsNumber(object, overdueKey) : 0};
}

ClientStatsSummary ClientStatsSummary::fromJson(const Json& object) {
    ClientStatsSummary s;
    // Only an absent key keeps the default of 30; one that is present but unreadable gives 0.
    if (object.contains("lookback_days")) s.lookbackDays = statsInt(object, "lookback_days");
    // The overdue figure has a different key for debtors and installments, and creditors have
    // none.
    s.debtors = TabTotals::fromJson(statsMap(statsAt(object, "debtors")), "overdue_balance");
    s.creditors = TabTotals::fromJson(statsMap(statsAt(object, "creditors")), nullptr);
    s.installments = TabTotals::fromJson(statsMap(statsAt(object, "installments")), "overdue_amount");
    return s;
}

TransactionClient TransactionClient::fromJson(const Json& object) {
    return {statsId(object, "id"), strictjson::text(object, "name"), strictjson::text(object, "phone_number")};
}

ShopTransaction ShopTransaction::fromJson(const Json& object) {
    ShopTransaction t;
    t.amount = statsRaw(object, {"amount"});
    // A null client stays none, while a client of another kind, such as a text, becomes a present
    // client with its fields unset.
    if (const Json& client = statsAt(object, "client"); !client.is_null())
        t.client = TransactionClient::fromJson(statsMap(client));
    t.debtUserName = statsText(object, "debt_user_name");
    t.repaymentUserName = statsText(object, "repayment_user_name");
    t.date = parseDate(statsAt(object, "date"));
    t.currencyCode = strictjson::text(object, "currency_code");
    return t;
}

// Looks for the minus sign in the raw text, so "-5000" is a debt and "5000" a repayment. A missing
// amount counts as no debt.
bool ShopTransaction::isDebt() const { return amount && amount->contains(u'-'); }
// Follows isDebt, so a debt with no debt_user_name gives none even if the repayment name is set.
std::optional<QString> ShopTransaction::sellerName() const { return isDebt() ? debtUserName : repaymentUserName; }

StatsDebtTotal StatsDebtTotal::fromJson(const Json& body) {
    const Json& top = statsMap(body);
    return {statsRaw(top, {"total_amount"}), strictjson::text(top, "currency_code")};
}

ShopInstallmentCurrency ShopInstallmentCurrency::fromJson(const Json& object) {
    return {statsInt(object, "currency_id"), statsText(object, "currency_code"),
            statsNumber(object, "total_remaining")};
}

ShopInstallmentClient ShopInstallmentClient::fromJson(const Json& object) {
    return {statsInt(object, "client_id"),
            statsText(object, "name"),
            statsText(object, "phone_number"),
            statsNumber(object, "remaining_amount"),
            statsInt(object, "agreements_count"),
            statsInt(object, "overdue_count"),
            parseDate(statsAt(object, "next_due_date"))};
}

ShopInstallmentClientsPage ShopInstallmentClientsPage::fromJson(const Json& object) {
    ShopInstallmentClientsPage page;
    // Rows are read leniently here: one that is no object becomes a row of defaults instead of
    // failing the page.
    page.currencies =
        statsRows<ShopInstallmentCurrency>(object, "currencies", &ShopInstallmentCurrency::fromJson, false);
    // Tested first so that an absent currency stays none rather than turning into 0.
    if (!statsAt(object, "currency_id").is_null()) page.currencyId = statsInt(object, "currency_id");
    page.currencyCode = statsText(object, "currency_code");
    page.clients = statsRows<ShopInstallmentClient>(object, "clients", &ShopInstallmentClient::fromJson, false);
    const Json& pagination = statsMap(statsAt(object, "pagination"));
    // The fallback covers only an absent or null key; an unreadable value gives 0 from statsInt.
    // With no pagination at all, the result is page 1 of 1 with sizes of 0.
    auto pageInt = [&](const char* key, int fallback) {
        return statsAt(pagination, key).is_null() ? fallback : statsInt(pagination, key);
    };
    page.paginator = {pageInt("current_page", 1), pageInt("last_page", 1), pageInt("per_page", 0), pageInt("total", 0)};
    return page;
}

SupplierBalances SupplierBalances::fromJson(const Json& body) {
    const Json& top = statsMap(body);
    // Optional figures, so an absent balance is not mistaken for 0.
    return {statsOptNumber(top, "income"), statsOptNumber(top, "expense"), statsOptNumber(top, "total_income"),
            statsOptNumber(top, "total_expense"), statsText(top, "currency_code")};
}

Paged<ShopDebtor> shopDebtorsPage(const Json& body) {
    const Json& top = statsMap(body);
    // The true makes a single row that is no object fail the whole page, unlike the installment
    // lists. Transactions below follow the same rule.
    return {statsRows<ShopDebtor>(top, "data", &ShopDebtor::fromJson, true),
            Paginator::fromJson(statsAt(top, "paginator"))};
}

Paged<ShopTransaction> shopTransactionsPage(const Json& body) {
    const Json& top = statsMap(body);
    return {statsRows<ShopTransaction>(top, "data", &ShopTransaction::fromJson, true),
            Paginator::fromJson(statsAt(top, "paginator"))};
}

std::optional<HisobTotals> hisobTotalsOf(const Json& body) {
    const Json& summary = statsAt(statsMap(body), "summary");
    // Checked before reading, because fromJson would turn a missing summary into totals of 0 that
    // look real.
    if (!summary.is_object()) return std::nullopt;
    return HisobTotals::fromJson(summary);
}

std::optional<ClientStatsSummary> clientSummaryOf(const Json& body) {
    const Json& data = statsAt(statsMap(body), "data");
    if (!data.is_object()) return std::nullopt;
    return ClientStatsSummary::fromJson(data);
}

InstallmentClientsState installmentClientsOf(const Json& body) {
    // The page is set even when "data" is missing, so hasAny has to look at its currencies. This
    // function always leaves unavailable false.
    return {ShopInstallmentClientsPage::fromJson(statsMap(statsAt(statsMap(body), "data"))), false};
}

}  // namespace stats
