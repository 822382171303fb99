/*
 * Turns the service's JSON answers into the cash register's values and reads colours and typed
 * amounts. Small helpers look up a key, treat an absent one like null, and then either fall back
 * to a default or throw ParseError. The fromJson functions are built from these helpers, and
 * pages, charts and summaries pass each list element on to the reader of its type. The choice of
 * helper therefore decides how strict a key is. KassaStats::categories works later, on values
 * already read, and joins the two answers about one kind.
 */
#include "features/cash_register/data/kassa_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "shared/format/amount_input.h"
#include "shared/format/money_format.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A single static null that lives as long as the program, so kassaAt can return a reference even
// when there is nothing to point at.
const Json& kassaNull() {
    static const Json null;
    return null;
}

// Missing keys, null values and an o that is no object all look the same to the caller. The result
// refers into o, so o must outlive it.
const Json& kassaAt(const Json& o, const char* key) {
    if (!o.is_object()) return kassaNull();
    const auto it = o.find(key);
    return it == o.end() ? kassaNull() : *it;
}

// Returns a copy, with an empty object in place of anything else, so that later lookups find no
// key and take their defaults.
Json kassaObject(const Json& v) { return v.is_object() ? v : Json::object(); }

// Null or absent: the fallback; text as it is; anything else fails the reading.
std::optional<QString> kassaOptText(const Json& o, const char* key) {
    const Json& v = kassaAt(o, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw ParseError(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(v.get<std::string>());
}

// The fallback replaces null or a missing key only. An empty text is kept, so a currency of ""
// stays "" and does not become "UZS".
QString kassaText(const Json& o, const char* key, const QString& fallback = QString()) {
    return kassaOptText(o, key).value_or(fallback);
}

// A number's integer part, a decimal integer text; the fallback for the rest.
qint64 kassaInt(const Json& o, const char* key, qint64 fallback = 0) {
    return jsonread::toIntLiteralText(kassaAt(o, key)).value_or(fallback);
}

// A page figure, a count or a percent as kassaInt reads it, kept within [least, most] rather
// than cut to an int's bits: 4294967297 would read as page 1, and a share of 250 % or of -4 %
// would draw past the chart.
int kassaBounded(const Json& o, const char* key, qint64 fallback, qint64 least, qint64 most) {
    // The clamp works on 64 bits and the cast comes last, so nothing is lost while both bounds fit
    // an int. With bounds 0 and 100, -4 becomes 0. The fallback passes through the same clamp.
    return int(std::clamp(kassaInt(o, key, fallback), least, most));
}

// Absent or null: none; otherwise as kassaInt with 0.
std::optional<qint64> kassaOptInt(const Json& o, const char* key) {
    // Only null and absence give none. A value that is present but unreadable becomes 0, which
    // callers see as an id.
    if (kassaAt(o, key).is_null()) return std::nullopt;
    return kassaInt(o, key);
}

double kassaAmount(const Json& o, const char* key) { return format::parseAmount(kassaAt(o, key)); }

// Accepts a date text or an object with the text under "date". An empty text, a number or any
// other shape gives none and does not fail the reading.
std::optional<QDateTime> kassaDate(const Json& o, const char* key) {
    const Json& v = kassaAt(o, key);
    if (v.is_string()) return v.get<std::string>().empty() ? std::nullopt : parseDate(v);
    if (v.is_object()) {
        const Json& date = kassaAt(v, "date");
        if (!date.is_null()) return parseDate(jsonread::toText(date).value_or(QString()));
    }
    return std::nullopt;
}

// Null or absent: empty; a list: every element as an object; anything else fails.
template <class Read>
auto kassaList(const Json& o, const char* key, Read read) {
    const Json& v = kassaAt(o, key);
    // The element type is whatever read returns. The call inside decltype is never run, so a
    // lambda and a static fromJson both fit.
    QList<decltype(read(Json()))> out;
    if (v.is_null()) return out;
    if (!v.is_array()) throw ParseError(std::string("\"") + key + "\" is not a list");
    // An element that is no object is read as an empty one and not skipped, so the result has as
    // many entries as the list: [5, {"id": 7}] gives two, the first with default values.
    for (const Json& element : v) out.push_back(read(kassaObject(element)));
    return out;
}

// A period total: none when absent or null, else the value as a number; unreadable text fails.
std::optional<double> kassaPeriodTotal(const Json& o, const char* key) {
    // None must stay distinct from 0 here: a period without a total is not a period that totals
    // zero.
    const Json& v = kassaAt(o, key);
    if (v.is_null()) return std::nullopt;
    if (v.is_number()) return v.get<double>();
    const std::optional<double> parsed = format::parseNumberLiteral(jsonread::toText(v).value_or(QString()));
    if (!parsed) throw ParseError(std::string("\"") + key + "\" is not a number");
    return parsed;
}

bool kassaTrueOnly(const Json& o, const char* key) {
    // Only a JSON true counts; 1 and "true" leave the setting off.
    const Json& v = kassaAt(o, key);
    return v.is_boolean() && v.get<bool>();
}

}  // namespace

KassaTransaction KassaTransaction::fromJson(const Json& o, const QString& rowKind) {
    KassaTransaction t;
    t.id = kassaInt(o, "id");
    t.amount = kassaAmount(o, "amount");
    t.currency = kassaText(o, "currency", u"UZS"_s);
    t.category = kassaText(o, "category");
    // A row that names no type takes the kind of the list it came from, so isExpense still works
    // for it.
    t.type = kassaText(o, "type", rowKind);
    t.description = kassaText(o, "description");
    t.paymentType = kassaText(o, "payment_type", u"cash"_s);
    t.creatorName = kassaText(o, "creator_name");
    t.createdAt = kassaDate(o, "created_at");
    return t;
}

bool KassaTransaction::isExpense() const {
    const QString lower = type.toLower();
    // "expence" may stand anywhere in the type, while "expense" must be the whole of it.
    return lower.contains(u"expence"_s) || lower == u"expense"_s;
}

KassaPage KassaPage::fromJson(const Json& body, bool incomes) {
    const Json o = kassaObject(body);
    const QString kind = (incomes ? kassaIncomeKind : kassaExpenseKind).toString();
    KassaPage page;
    page.items = kassaList(o, "data", [&kind](const Json& row) { return KassaTransaction::fromJson(row, kind); });
    const Json meta = kassaObject(kassaAt(o, "meta"));
    // Page numbers start at 1 and the total at 0, so an answer without "meta" reads as page 1 of 1
    // with no entries in total.
    constexpr qint64 most = std::numeric_limits<int>::max();
    page.currentPage = kassaBounded(meta, "current_page", 1, 1, most);
    page.lastPage = kassaBounded(meta, "last_page", 1, 1, most);
    page.total = kassaBounded(meta, "total", 0, 0, most);
    return page;
}

// The same fields come under different keys for the two kinds, so a wrong income flag would miss
// the category and leave id 1 with no name.
KassaDetail KassaDetail::fromJson(const Json& o, bool income) {
    KassaDetail d;
    d.id = kassaInt(o, "id");
    d.isIncome = income;
    d.amount = kassaAmount(o, "amount");
    d.currencyId = kassaInt(o, "currency_id", 1);
    // A missing currency object gives no code, but a code that is not a text still fails the
    // reading.
    d.currencyCode = kassaOptText(kassaObject(kassaAt(o, "currency")), "code");
    d.categoryId = kassaInt(o, income ? "shop_income_category_id" : "shop_expence_category_id", 1);
    d.categoryName =
        kassaOptText(kassaObject(kassaAt(o, income ? "shop_income_category" : "shop_expence_category")), "name");
    d.description = kassaOptText(o, "description");
    d.paymentType = kassaText(o, "payment_type", u"cash"_s);
    d.creatorName = kassaOptText(kassaObject(kassaAt(o, "created_by")), "name");
    d.createdAt = kassaDate(o, "created_at");
    const Json& source = kassaAt(o, "source");
    // The flag is limited to expenses, and the type is checked before get, which would throw on a
    // source that is not a text.
    d.isEmployeePayment = !income && source.is_string() && source.get<std::string>() == "employee_payment";
    return d;
}

// The "type" key is read for its check alone: its value is dropped, yet one that is not a text
// fails the category.
KassaCategory KassaCategory::fromJson(const Json& o) {
    KassaCategory c;
    c.id = kassaInt(o, "id");
    c.name = kassaText(o, "name");
    c.color = kassaOptText(o, "color");
    (void)kassaOptText(o, "type");
    return c;
}

QList<KassaCategory> KassaCategory::listFromJson(const Json& body) {
    // Both branches yield a reference, so the list is not copied. An object without "data" gives
    // null here and then an empty result.
    const Json& list = body.is_object() ? kassaAt(body, "data") : body;
    QList<KassaCategory> out;
    if (list.is_null()) return out;
    if (!list.is_array()) throw ParseError("the categories are not a list");
    for (const Json& element : list) out.push_back(fromJson(kassaObject(element)));
    return out;
}

std::optional<KassaCategory> KassaCategory::fromMutation(const Json& body) {
    const Json o = kassaObject(body);
    const Json& category = kassaAt(o, "category");
    // "data" is tried only if "category" is null or absent. A "category" of another wrong shape
    // ends in none, even with a good "data" beside it.
    const Json& value = category.is_null() ? kassaAt(o, "data") : category;
    if (!value.is_object()) return std::nullopt;
    return fromJson(value);
}

QColor parseHexColor(const std::optional<QString>& text, QRgb fallback) {
    if (!text || text->isEmpty()) return QColor::fromRgba(fallback);
    QString digits = *text;
    // Removes the first "#" wherever it stands; a second one would fail the digit check below.
    if (const qsizetype hash = digits.indexOf(u'#'); hash >= 0) digits.remove(hash, 1);
    // QRgb keeps alpha in its top byte, so six digits without this prefix would be fully
    // transparent. "#1A2B3C" becomes "FF1A2B3C".
    if (digits.size() == 6) digits.prepend(u"FF"_s);
    // Hex digits only: QString's reader would also take blanks, a sign or "0x".
    static const QRegularExpression hexDigits(u"^[0-9A-Fa-f]+$"_s);
    if (!hexDigits.match(digits).hasMatch()) return QColor::fromRgba(fallback);
    bool ok = false;
    // Read into 64 bits so that a number too long for a colour is noticed: "1FFFFFFFF" parses but
    // exceeds the limit, where a direct cast would silently drop its top digit.
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok || value > 0xFFFFFFFFull) return QColor::fromRgba(fallback);
    return QColor::fromRgba(QRgb(value));
}

QString colorToHex(const QColor& color) {
    // The mask removes the alpha, and the padding restores zeros that a number does not print:
    // pure blue is "ff", then "0000ff", then "#0000FF".
    return u"#"_s + QString::number(color.rgb() & 0xFFFFFFu, 16).rightJustified(6, u'0').toUpper();
}

std::optional<double> parseCashAmountInput(const QString& text) {
    return format::readTypedAmount(text, format::moneyAmount).value;
}

KassaCategoryShare KassaCategoryShare::fromSummaryJson(const Json& o) {
    KassaCategoryShare s;
    s.categoryId = kassaOptInt(o, "category_id");
    s.name = kassaText(o, "name");
    s.amount = kassaAmount(o, "amount");
    s.percent = kassaBounded(o, "percent", 0, 0, 100);
    s.color = kassaText(o, "color", u"#9E9E9E"_s);
    return s;
}

// The chart calls the name "category_name" and the percent "percentage", unlike the summary, so
// the two readers cannot stand in for each other.
KassaCategoryShare KassaCategoryShare::fromChartJson(const Json& o) {
    KassaCategoryShare s;
    s.categoryId = kassaOptInt(o, "category_id");
    s.name = kassaText(o, "category_name");
    s.amount = kassaAmount(o, "amount");
    s.percent = kassaBounded(o, "percentage", 0, 0, 100);
    s.color = kassaText(o, "color", u"#9E9E9E"_s);
    s.transactionCount = kassaBounded(o, "transaction_count", 0, 0, std::numeric_limits<int>::max());
    return s;
}

// Changes a copy and leaves the original alone. Passing none clears the id.
KassaCategoryShare KassaCategoryShare::withId(std::optional<qint64> id) const {
    KassaCategoryShare copy = *this;
    copy.categoryId = id;
    return copy;
}

KassaSummary KassaSummary::fromJson(const Json& o) {
    KassaSummary s;
    s.summaryDate = kassaText(o, "summaryDate");
    s.totalAmount = kassaAmount(o, "totalAmount");
    s.totalCurrency = kassaText(o, "totalCurrency", u"so'm"_s);
    s.summaryMessage = kassaText(o, "summaryMessage");
    s.categories = kassaList(o, "categories", &KassaCategoryShare::fromSummaryJson);
    return s;
}

// "period" is checked to be a text and then dropped, so a wrong type there fails the whole chart.
KassaChart KassaChart::fromJson(const Json& o) {
    KassaChart c;
    (void)kassaOptText(o, "period");
    c.from = kassaText(o, "from");
    c.to = kassaText(o, "to");
    c.totalAmount = kassaAmount(o, "total_amount");
    c.totalTransactions = kassaBounded(o, "total_transactions", 0, 0, std::numeric_limits<int>::max());
    c.currencyCode = kassaText(o, "currency_code", u"UZS"_s);
    c.categories = kassaList(o, "categories", &KassaCategoryShare::fromChartJson);
    return c;
}

QList<KassaCategoryShare> KassaStats::categories() const {
    if (!summary) return chart ? chart->categories : QList<KassaCategoryShare>{};
    // With no chart entries there are no ids to borrow, so the summary is returned as it is.
    if (!chart || chart->categories.isEmpty()) return summary->categories;
    QList<KassaCategoryShare> out;
    out.reserve(summary->categories.size());
    for (const KassaCategoryShare& share : summary->categories) {
        if (share.categoryId) {
            out.push_back(share);
            continue;
        }
        // Names are compared exactly, including letter case. If the summary has Food without an id
        // and Rent with 7, and the chart has Food with 3, the result is Food 3 and Rent 7.
        std::optional<qint64> id;
        for (const KassaCategoryShare& charted : chart->categories)
            if (charted.name == share.name) {
                // The first entry of that name decides, even if it has no id itself.
                id = charted.categoryId;
                break;
            }
        // An entry without a match is kept with no id, so the result stays as long as the
        // summary's list.
        out.push_back(share.withId(id));
    }
    return out;
}

KassaTimelineBucket KassaTimelineBucket::fromJson(const Json& o) {
    // The values fill the struct by position and must follow the order of its fields. Net and
    // running balance come from the service and are not worked out here.
    return {kassaText(o, "date"), kassaAmount(o, "income"), kassaAmount(o, "expense"), kassaAmount(o, "net"),
            kassaAmount(o, "running_balance")};
}

KassaTimeline KassaTimeline::fromJson(const Json& o) {
    KassaTimeline t;
    t.period = kassaText(o, "period", u"month"_s);
    t.from = kassaText(o, "from");
    t.to = kassaText(o, "to");
    t.currencyCode = kassaText(o, "currency_code", u"UZS"_s);
    t.buckets = kassaList(o, "buckets", &KassaTimelineBucket::fromJson);
    return t;
}

KassaTimeline KassaTimeline::empty() {
    KassaTimeline t;
    // A fresh timeline starts with "UZS", which has to be cleared because there is no shop to give
    // a currency.
    t.currencyCode.clear();
    return t;
}

IncomesBalance IncomesBalance::fromJson(const Json& o) {
    IncomesBalance b;
    b.totalIncome = kassaAmount(o, "total_income");
    b.dailyIncome = kassaAmount(o, "daily_income");
    b.monthlyIncome = kassaAmount(o, "monthly_income");
    b.periodIncome = kassaPeriodTotal(o, "period_income");
    b.currencyCode = kassaText(o, "currency_code", u"UZS"_s);
    return b;
}

ExpensesBalance ExpensesBalance::fromJson(const Json& o) {
    ExpensesBalance b;
    b.totalExpense = kassaAmount(o, "total_expence");
    b.totalIncome = kassaAmount(o, "total_income");
    // Taken from the answer as it stands, not computed from the two totals above.
    b.balance = kassaAmount(o, "balance");
    b.dailyExpense = kassaAmount(o, "daily_expence");
    b.dailyIncome = kassaAmount(o, "daily_income");
    b.monthlyExpense = kassaAmount(o, "monthly_expense");
    b.monthlyIncome = kassaAmount(o, "monthly_income");
    b.periodExpense = kassaPeriodTotal(o, "period_expense");
    b.currencyCode = kassaText(o, "currency_code", u"UZS"_s);
    return b;
}

KassaShopInfo KassaShopInfo::fromJson(const Json& body) {
    const Json o = kassaObject(body);
    const Json data = kassaObject(kassaAt(o, "data"));
    const Json sync = kassaObject(kassaAt(data, "kassa_sync_settings"));
    KassaShopInfo info;
    // user_type stands beside "data" in the answer, while the currency and the sync settings are
    // inside it.
    info.userType = kassaOptText(o, "user_type");
    info.currencyId = kassaOptInt(data, "currency_id");
    // If "data" or the settings are missing, the empty objects above leave both switches off.
    info.repaymentsEnabled = kassaTrueOnly(sync, "repayments_enabled");
    info.supplierChiqimEnabled = kassaTrueOnly(sync, "supplier_chiqim_enabled");
    return info;
}
