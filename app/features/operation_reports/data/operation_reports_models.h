#pragma once
// The operation reports' records as the service sends them: a page of sales (with payment
// breakdown and profit) or of return and write-off documents with their totals, and the report
// rights. Numbers are read leniently (text parsed, else 0); integer fields take a JSON number
// only, its fraction dropped, so a text there fails the whole answer.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace opreports {

enum class OperationReportType { sales, customerReturn, supplierReturn, writeOff };

// The wire value of "kind"; none for sales.
std::optional<QString> reportKind(OperationReportType type);

enum class OperationReportTab { sales, returns, writeOffs };
OperationReportTab reportTabFromQuery(const std::optional<QString>& text);

struct OperationReportsAccess {
    bool sales = false;
    bool customerReturns = false;
    bool supplierReturns = false;
    bool writeOffs = false;

    bool any() const { return sales || customerReturns || supplierReturns || writeOffs; }
    static OperationReportsAccess all() { return {true, true, true, true}; }
    // Only the JSON literal true grants a right.
    static OperationReportsAccess fromPermissions(const Json& permissions);
    bool operator==(const OperationReportsAccess&) const = default;
};

// What a sale (or one of its currencies) was paid with. other is what the service counts as
// unknown when it sends that key, else what "other" holds beyond the card, terminal and bank
// shares.
struct OperationReportPayments {
    double cash = 0;
    double card = 0;
    double terminal = 0;
    double bankAccount = 0;
    double credit = 0;
    double other = 0;

    // A breakdown object; anything else pays nothing.
    static OperationReportPayments fromJson(const Json& breakdown);
    bool operator==(const OperationReportPayments&) const = default;
};

struct OperationReportAmount {
    double amount = 0;
    QString currencyCode;
    std::optional<double> profit;
    OperationReportPayments payments;

    // Every object of the list; none when the value is not a list.
    static QList<OperationReportAmount> listFrom(const Json& value);
    bool operator==(const OperationReportAmount&) const = default;
};

// One line of a return or write-off document, whatever its currency.
struct OperationReportItem {
    QString name;  // empty when the service sends none
    qint64 currencyId = -1;
    double baseQuantity = 0;
    // "amount", else "cost_amount"; none when neither is sent.
    std::optional<double> amount;

    static OperationReportItem fromJson(const Json& o);
    bool operator==(const OperationReportItem&) const = default;
};

struct OperationReportRow {
    qint64 id = 0;
    QString title;
    QString date;  // as sent
    double amount = 0;
    double quantity = 0;  // base units; 0 for sales
    std::optional<QString> status;
    std::optional<double> profit;
    // A sale's amounts per currency; perCurrency tells a sent list (even empty) from none.
    QList<OperationReportAmount> amounts;
    bool perCurrency = false;
    // A sale's own breakdown, read when it has no per-currency amounts.
    OperationReportPayments payments;
    // A document's lines.
    QList<OperationReportItem> items;

    bool cancelled() const { return status == QStringLiteral("cancelled"); }
    bool operator==(const OperationReportRow&) const = default;

    static OperationReportRow fromSaleJson(const Json& o);
    // One return or write-off document; amounts count only items in currency summaryCurrency.
    static OperationReportRow fromDocumentJson(const Json& o, qint64 summaryCurrency);
};

struct OperationReportSummary {
    qint64 currencyId = 0;
    qint64 count = 0;
    double total = 0;
    double quantity = 0;
    double cash = 0;
    double card = 0;
    double terminal = 0;
    double bankAccount = 0;
    double credit = 0;
    double other = 0;

    // A sales "data" object.
    static OperationReportSummary fromSalesData(const Json& data);
    // A returns summary answer: its "data" object, else the answer itself.
    static OperationReportSummary fromReturnJson(const Json& body);
    // The amount of a payment key ("cash", "bank_account", …; anything else is other).
    double paymentAmount(QStringView key) const;
    bool operator==(const OperationReportSummary&) const = default;
};

// One entry of the sales' currency choice.
struct OperationReportCurrencyOption {
    std::optional<QString> key;  // none when not a text
    QString label;
    QList<qint64> currencyIds;

    bool operator==(const OperationReportCurrencyOption&) const = default;
};

// The totals of one currency in a mixed sales report.
struct OperationReportCurrencySummary {
    QString currencyCode;
    OperationReportSummary summary;

    bool operator==(const OperationReportCurrencySummary&) const = default;
};

struct OperationReportPageData {
    OperationReportSummary summary;
    QList<OperationReportCurrencyOption> currencyOptions;
    // An entry that does not read as a sales answer of its own is left out.
    QList<OperationReportCurrencySummary> currencySummaries;
    QList<OperationReportRow> rows;
    qint64 currentPage = 1;
    qint64 lastPage = 1;

    static OperationReportPageData fromSalesJson(const Json& body);
    static OperationReportPageData fromReturnsJson(const Json& list, const Json& summary);
};

// The payment keys of the summary cards, in their order; "other" last.
inline constexpr QStringView paymentKeys[] = {u"cash", u"card", u"terminal", u"bank_account", u"credit", u"other"};

// The lenient readers behind every number: a JSON number as it is, text parsed as a decimal.
double reportNumber(const Json* value);  // 0 for none, null or no number
std::optional<double> reportOptNumber(const Json* value);

}  // namespace opreports
