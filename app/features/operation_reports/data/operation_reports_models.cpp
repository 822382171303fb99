/*
 * Reads the JSON of the operation reports into plain value types. The page readers at the end, one
 * for sales and one for returns, call the row, summary and payment readers, and these rest on the
 * small helpers at the top, which settle what happens to a missing or odd value. Amounts are read
 * leniently, with 0 for anything unreadable, while a row without an id throws. That error fails
 * the whole page, except inside a currency summary, where only the entry is dropped.
 */
#include "features/operation_reports/data/operation_reports_models.h"

#include "core/network/parse_error.h"
#include "core/shop/strict_json.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace opreports {

namespace {

// One shared object that lives as long as the program, so reportObjectAt() can return a reference
// even when there is nothing to point at.
const Json& reportEmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// The object under key; an empty one when missing or of another kind.
const Json& reportObjectAt(const Json& o, const char* key) {
    if (!o.is_object()) return reportEmptyObject();
    const auto it = o.find(key);
    return it != o.end() && it->is_object() ? *it : reportEmptyObject();
}

// Null means the key is missing. A key holding a JSON null gives a valid pointer, so callers that
// treat the two alike must test for both.
const Json* reportAt(const Json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// A JSON number, its fraction dropped; a text or any other kind fails the reading.
qint64 reportIntegerAt(const Json& o, const char* key, qint64 fallback) {
    return strictjson::truncated(o, key).value_or(fallback);
}

// There is no fallback, as there is for other integers: the row readers let this error through to
// the page readers.
qint64 reportRequiredId(const Json& o) {
    const std::optional<qint64> id = strictjson::truncated(o, "id");
    if (!id) throw ParseError("report row without an id");
    return *id;
}

std::optional<QString> reportTextAt(const Json& o, const char* key) {
    const Json* v = reportAt(o, key);
    // Only a JSON string counts; a number is not turned into text.
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

// The objects of a list; non-objects skipped, anything but a list none.
QList<const Json*> reportObjectsOf(const Json* list) {
    // The pointers lead into the list itself, so they are valid only while the parsed JSON lives.
    QList<const Json*> out;
    if (list && list->is_array())
        for (const Json& item : *list)
            if (item.is_object()) out << &item;
    return out;
}

double breakdownNumber(const Json& o, const char* key) { return reportNumber(reportAt(o, key)); }

}  // namespace

// Missing, null and unreadable values all become 0. Where absence must stay apart from zero, as
// with profit, reportOptNumber() is used directly.
double reportNumber(const Json* value) { return reportOptNumber(value).value_or(0); }

std::optional<double> reportOptNumber(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    // A text such as " 12.50 " reads as 12.5, while "1,000" fails on its separator. Other kinds go
    // through their JSON text, so true or a list ends up as no value.
    QString text;
    if (value->is_string())
        text = QString::fromStdString(value->get<std::string>());
    else
        text = QString::fromStdString(value->dump());
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return parsed;
}

std::optional<QString> reportKind(OperationReportType type) {
    switch (type) {
    case OperationReportType::sales: return std::nullopt;
    case OperationReportType::customerReturn: return u"customer_return"_s;
    case OperationReportType::supplierReturn: return u"supplier_return"_s;
    case OperationReportType::writeOff: return u"write_off"_s;
    }
    // Reached only by a value outside the enumerators; the switch returns for each of those.
    return std::nullopt;
}

// Accepts several spellings per tab, and both kinds of return share one. Missing or unknown text
// opens sales.
OperationReportTab reportTabFromQuery(const std::optional<QString>& text) {
    if (!text) return OperationReportTab::sales;
    if (*text == u"returns" || *text == u"customer_return" || *text == u"supplier_return")
        return OperationReportTab::returns;
    if (*text == u"write_off" || *text == u"writeOffs" || *text == u"write-off") return OperationReportTab::writeOffs;
    return OperationReportTab::sales;
}

OperationReportsAccess OperationReportsAccess::fromPermissions(const Json& permissions) {
    const auto granted = [&](const char* key) {
        const Json* v = reportAt(permissions, key);
        // Only a JSON true grants a right; a missing key, 1 or "true" does not.
        return v && v->is_boolean() && v->get<bool>();
    };
    return {granted("view-product-statistics"), granted("manage-customer-returns"), granted("manage-supplier-returns"),
            granted("manage-write-offs")};
}

// For the last field, with no "unknown", an "other" of 100 with card 30, terminal 20 and bank 10
// leaves 40. An "other" of 50 with the same shares would go to -10 and is held at 0.
OperationReportPayments OperationReportPayments::fromJson(const Json& b) {
    OperationReportPayments p;
    if (!b.is_object()) return p;
    p.cash = breakdownNumber(b, "cash");
    p.card = breakdownNumber(b, "card");
    p.terminal = breakdownNumber(b, "terminal");
    p.bankAccount = breakdownNumber(b, "bank_account");
    p.credit = breakdownNumber(b, "credit");
    // "unknown" counts as it is, even null (as 0); without it "other" also holds the card,
    // terminal and bank shares.
    p.other = b.contains("unknown")
                  ? breakdownNumber(b, "unknown")
                  : std::max(0.0, breakdownNumber(b, "other") - (p.card + p.terminal + p.bankAccount));
    return p;
}

// Entries that are not objects are skipped. An entry without an amount counts as 0, but a missing
// profit stays unset.
QList<OperationReportAmount> OperationReportAmount::listFrom(const Json& value) {
    QList<OperationReportAmount> out;
    for (const Json* o : reportObjectsOf(&value))
        out.append({reportNumber(reportAt(*o, "amount")), reportTextAt(*o, "currency_code").value_or(QString()),
                    reportOptNumber(reportAt(*o, "profit")),
                    OperationReportPayments::fromJson(reportObjectAt(*o, "payment_breakdown"))});
    return out;
}

OperationReportItem OperationReportItem::fromJson(const Json& o) {
    OperationReportItem item;
    item.name = reportTextAt(o, "product_name").value_or(QString());
    // The fallback is -1 while a summary falls back to 0, so a line without a currency does not
    // match a summary without one.
    item.currencyId = reportIntegerAt(o, "currency_id", -1);
    item.baseQuantity = reportNumber(reportAt(o, "base_quantity"));
    const Json* money = reportAt(o, "amount");
    // The cost stands in only when the amount is missing or null; an amount of 0 is kept. With
    // neither given, the item's amount is left unset.
    if (!money || money->is_null()) money = reportAt(o, "cost_amount");
    if (money && !money->is_null()) item.amount = reportNumber(money);
    return item;
}

OperationReportRow OperationReportRow::fromSaleJson(const Json& o) {
    OperationReportRow row;
    row.id = reportRequiredId(o);
    // The dash replaces a missing name only; an empty text from the service is kept.
    row.title = reportTextAt(o, "client_name").value_or(u"\u2014"_s);
    row.date = reportTextAt(o, "date").value_or(QString());
    row.amount = reportNumber(reportAt(o, "total"));
    // The service marks a cancelled sale; the row shows it struck through.
    row.status = reportTextAt(o, "status");
    row.profit = reportOptNumber(reportAt(o, "profit"));
    if (const Json* amounts = reportAt(o, "amounts")) {
        row.amounts = OperationReportAmount::listFrom(*amounts);
        // Set by the kind of value, not by its content: an empty list still counts as per
        // currency.
        row.perCurrency = amounts->is_array();
    }
    // A sale has its payment fields on the row itself, not in a nested breakdown as the
    // per-currency amounts do.
    row.payments = OperationReportPayments::fromJson(o);
    return row;
}

// Builds a row from a document and its lines. With summary currency 1, a line of 10 for 2 pieces
// in currency 1 and a line of 5 for 1 piece in currency 2 give amount 10 and quantity 2, yet both
// lines are kept in items.
OperationReportRow OperationReportRow::fromDocumentJson(const Json& o, qint64 summaryCurrency) {
    OperationReportRow row;
    row.id = reportRequiredId(o);
    QStringList names;
    QSet<QString> seen;
    for (const Json* item : reportObjectsOf(reportAt(o, "items"))) {
        OperationReportItem line = OperationReportItem::fromJson(*item);
        if (!line.name.isEmpty()) {
            // The set drops repeated names while the list keeps the order in which they first
            // appear.
            if (!seen.contains(line.name)) names << line.name;
            seen.insert(line.name);
        }
        if (line.currencyId == summaryCurrency) {
            row.amount += line.amount.value_or(0);
            row.quantity += line.baseQuantity;
        }
        // The line is moved from here, so its name and amounts have to be used before this point.
        row.items << std::move(line);
    }
    // Lines named A, A, B and C give "A, B"; a document with id 17 and no named lines gives "#17".
    row.title = names.isEmpty() ? u"#"_s + QString::number(row.id) : QStringList(names.mid(0, 2)).join(u", "_s);
    row.date = reportTextAt(o, "created_at").value_or(QString());
    row.status = reportTextAt(o, "status");
    return row;
}

OperationReportSummary OperationReportSummary::fromSalesData(const Json& d) {
    // A missing breakdown reads as an empty object, so the total and all the shares become 0.
    const Json& b = reportObjectAt(d, "payment_breakdown");
    OperationReportSummary s;
    s.currencyId = reportIntegerAt(d, "currency_id", 0);
    s.count = reportIntegerAt(d, "sales_count", 0);
    s.total = reportNumber(reportAt(b, "total"));
    s.cash = reportNumber(reportAt(b, "cash"));
    s.card = reportNumber(reportAt(b, "card"));
    s.terminal = reportNumber(reportAt(b, "terminal"));
    s.bankAccount = reportNumber(reportAt(b, "bank_account"));
    s.credit = reportNumber(reportAt(b, "credit"));
    const Json* unknown = reportAt(b, "unknown");
    // Unlike in the payments of a row, a null "unknown" falls back to "other" here, and the card,
    // terminal and bank shares are not taken off.
    s.other = reportNumber(unknown && !unknown->is_null() ? unknown : reportAt(b, "other"));
    return s;
}

OperationReportSummary OperationReportSummary::fromReturnJson(const Json& body) {
    const Json* data = reportAt(body, "data");
    // Accepts the summary wrapped in "data" or standing bare as the body itself.
    const Json& s = data && data->is_object() ? *data : body;
    OperationReportSummary out;
    out.currencyId = reportIntegerAt(s, "currency_id", 0);
    out.count = reportIntegerAt(s, "documents_count", 0);
    out.total = reportNumber(reportAt(s, "amount"));
    out.quantity = reportNumber(reportAt(s, "base_quantity"));
    return out;
}

double OperationReportSummary::paymentAmount(QStringView key) const {
    if (key == u"cash") return cash;
    if (key == u"card") return card;
    if (key == u"terminal") return terminal;
    if (key == u"bank_account") return bankAccount;
    if (key == u"credit") return credit;
    // Any key not named above lands here, "unknown" included.
    return other;
}

OperationReportPageData OperationReportPageData::fromSalesJson(const Json& body) {
    strictjson::requireObject(body, "sales");
    const Json* data = reportAt(body, "data");
    // Missing or null data gives a page without rows, but data of another kind is an error.
    if (data && !data->is_null() && !data->is_object()) throw ParseError("sales: data is no object");
    const Json& d = data && data->is_object() ? *data : reportEmptyObject();
    const Json& m = reportObjectAt(d, "meta");
    OperationReportPageData p;
    for (const Json* o : reportObjectsOf(reportAt(d, "currency_options"))) {
        OperationReportCurrencyOption option{
            reportTextAt(*o, "key"), reportTextAt(*o, "label").value_or(QString()), {}};
        // Ids that are not numbers are dropped; the option is kept even if none remain.
        if (const Json* ids = reportAt(*o, "currency_ids"); ids && ids->is_array())
            for (const Json& id : *ids)
                if (id.is_number()) option.currencyIds << id.get<qint64>();
        p.currencyOptions << std::move(option);
    }
    for (const Json* o : reportObjectsOf(reportAt(d, "currency_summaries"))) {
        // Each entry has the shape of the data object, so it is wrapped as one and read by this
        // same function, of which only the summary is used.
        try {
            p.currencySummaries << OperationReportCurrencySummary{reportTextAt(*o, "currency_code").value_or(QString()),
                                                                  fromSalesJson(Json{{"data", *o}}).summary};
        } catch (const std::exception&) {
            // an entry that does not read is left out
        }
    }
    p.summary = OperationReportSummary::fromSalesData(d);
    if (const Json* items = reportAt(d, "items"); items && items->is_array())
        for (const Json& row : *items)
            if (row.is_object()) p.rows.append(OperationReportRow::fromSaleJson(row));
    // Without page numbers the result reads as page 1 of 1.
    p.currentPage = reportIntegerAt(m, "current_page", 1);
    p.lastPage = reportIntegerAt(m, "last_page", 1);
    return p;
}

OperationReportPageData OperationReportPageData::fromReturnsJson(const Json& list, const Json& summary) {
    strictjson::requireObject(list, "returns");
    OperationReportPageData p;
    // The summary has to be read before the rows, because its currency decides which lines of a
    // document add to the row's amount and quantity.
    p.summary = OperationReportSummary::fromReturnJson(summary);
    // Here meta stands beside data, while in the sales answer it is inside it.
    const Json& m = reportObjectAt(list, "meta");
    p.currentPage = reportIntegerAt(m, "current_page", 1);
    p.lastPage = reportIntegerAt(m, "last_page", 1);
    if (const Json* data = reportAt(list, "data"); data && data->is_array())
        for (const Json& doc : *data)
            if (doc.is_object()) p.rows.append(OperationReportRow::fromDocumentJson(doc, p.summary.currencyId));
    return p;
}

}  // namespace opreports
