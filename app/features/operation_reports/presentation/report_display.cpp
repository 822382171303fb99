/*
 * Turns report rows into the strings, signs and colours that the screens show, without touching a
 * widget. The functions keep no state: payment flags become labels, a profit becomes signed text,
 * and a row's amounts become a list of lines. SaleReportAmount::of relies on ReportProfitLine::of
 * for each amount that may show a profit. Values that are absent come back as an empty string, an
 * empty list or nullopt rather than as an error.
 */
#include "features/operation_reports/presentation/report_display.h"

#include "core/network/parse_date.h"
#include "features/operation_reports/operation_reports_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace opreports {

// The label order is fixed by these checks, and a method counts only when its sum is above 0, so
// zero and negative sums leave no label.
QString describePayments(const OperationReportPayments& p) {
    QStringList labels;
    if (p.cash > 0) labels << operation_reports_texts::cash();
    if (p.card > 0) labels << operation_reports_texts::card();
    if (p.terminal > 0) labels << operation_reports_texts::terminal();
    if (p.bankAccount > 0) labels << operation_reports_texts::bankAccount();
    if (p.credit > 0) labels << operation_reports_texts::credit();
    if (p.other > 0) labels << operation_reports_texts::other();
    return labels.join(u" \u00b7 "_s);
}

QStringList paymentLabels(const OperationReportRow& row) {
    QStringList out;
    // Once perCurrency is set, the row's own payments are not consulted, even if the amounts list
    // is empty; currencies without a paid method are skipped.
    if (row.perCurrency) {
        for (const OperationReportAmount& a : row.amounts)
            if (const QString text = describePayments(a.payments); !text.isEmpty())
                out << a.currencyCode + u": "_s + text;
        return out;
    }
    if (const QString text = describePayments(row.payments); !text.isEmpty()) out << text;
    return out;
}

std::optional<ReportProfitLine> ReportProfitLine::of(std::optional<double> profit, const QString& currencyCode) {
    if (!profit) return std::nullopt;
    const bool negative = *profit < 0;
    const QString sign = negative ? u"\u2212"_s : u"+"_s;
    // The sign is added by hand, so the absolute value is formatted to avoid a second minus: -1500
    // with UZS gives "−1 500 UZS".
    return ReportProfitLine{sign + format::formatMoney(std::abs(*profit), currencyCode), negative};
}

QColor ReportProfitLine::color() const { return negative ? AppColors::errorColor() : AppColors::positive(); }

SaleReportAmount SaleReportAmount::of(const OperationReportRow& row, const QString& currencyCode, bool cancelled) {
    QList<OperationReportAmount> amounts = row.amounts;
    // Only a row without per-currency amounts falls back to its total and profit, labelled with
    // the view's currency; otherwise currencyCode is unused.
    if (amounts.isEmpty()) amounts << OperationReportAmount{row.amount, currencyCode, row.profit};
    SaleReportAmount out;
    out.cancelled = cancelled;
    for (const OperationReportAmount& a : amounts) {
        SaleReportAmountLine line{format::formatMoney(a.amount, a.currencyCode), std::nullopt};
        // A cancelled sale leaves the profit unset, so callers that count lines give it one line
        // per amount instead of two.
        if (!cancelled) line.profit = ReportProfitLine::of(a.profit, a.currencyCode);
        out.lines << line;
    }
    return out;
}

QString reportCurrencyCode(const QList<Currency>& catalogue, const std::optional<UserShop>& shop, qint64 currencyId) {
    for (const Currency& c : catalogue)
        if (c.id == currencyId) return c.code.value_or(QString());
    if (shop && shop->currency && shop->currency->id == currencyId) return shop->currency->code.value_or(QString());
    return {};
}

QString reportRowDate(const QString& date, bool withTime) {
    const std::optional<QDateTime> at = parseDate(QStringView(date));
    if (!at) return date;
    return withTime ? format::formatDateTime(*at) : format::formatDate(*at);
}

QString reportQuantity(double quantity) {
    if (quantity == 0) return format::missingValue();
    return format::formatMoney(quantity) + u' ' + operation_reports_texts::unit();
}

}  // namespace opreports
