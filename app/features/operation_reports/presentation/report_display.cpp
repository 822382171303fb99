#include "features/operation_reports/presentation/report_display.h"

#include "core/network/parse_date.h"
#include "features/operation_reports/report_strings.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"

#include <algorithm>
#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace opreports {

namespace {
double breakdownNumber(const Json& o, const char* key) {
    if (!o.is_object()) return 0;
    const auto it = o.find(key);
    return it == o.end() ? 0 : reportNumber(&*it);
}
}  // namespace

QString describePayments(const Json& b) {
    const double card = breakdownNumber(b, "card");
    const double terminal = breakdownNumber(b, "terminal");
    const double bank = breakdownNumber(b, "bank_account");
    // Without "unknown", other is what "other" holds beyond the card, terminal and bank shares.
    const double other = b.is_object() && b.contains("unknown")
                             ? breakdownNumber(b, "unknown")
                             : std::max(0.0, breakdownNumber(b, "other") - (card + terminal + bank));
    QStringList labels;
    if (breakdownNumber(b, "cash") > 0) labels << ReportStrings::cash();
    if (card > 0) labels << ReportStrings::card();
    if (terminal > 0) labels << ReportStrings::terminal();
    if (bank > 0) labels << ReportStrings::bankAccount();
    if (breakdownNumber(b, "credit") > 0) labels << ReportStrings::credit();
    if (other > 0) labels << ReportStrings::other();
    return labels.join(u" \u00b7 "_s);
}

QStringList paymentLabels(const OperationReportRow& row) {
    if (!row.raw) return {};
    const Json& raw = *row.raw;
    QStringList out;
    if (const auto amounts = raw.find("amounts"); amounts != raw.end() && amounts->is_array()) {
        for (const Json& entry : *amounts) {
            if (!entry.is_object()) continue;
            const auto b = entry.find("payment_breakdown");
            const QString text = describePayments(b != entry.end() && b->is_object() ? *b : Json::object());
            if (text.isEmpty()) continue;
            const auto code = entry.find("currency_code");
            const QString prefix =
                code != entry.end() && code->is_string() ? QString::fromStdString(code->get<std::string>()) : QString();
            out << prefix + u": "_s + text;
        }
        return out;
    }
    const QString text = describePayments(raw);
    if (!text.isEmpty()) out << text;
    return out;
}

std::optional<ReportProfitLine> ReportProfitLine::of(std::optional<double> profit, const QString& currencyCode) {
    if (!profit) return std::nullopt;
    const bool negative = *profit < 0;
    const QString sign = negative ? u"\u2212"_s : u"+"_s;
    return ReportProfitLine{sign + format::formatMoney(std::abs(*profit), currencyCode), negative};
}

QColor ReportProfitLine::color() const { return negative ? AppColors::errorColor() : AppColors::positive(); }

SaleReportAmount SaleReportAmount::of(const OperationReportRow& row, const QString& currencyCode, bool cancelled) {
    QList<OperationReportAmount> amounts = row.amounts;
    if (amounts.isEmpty()) amounts << OperationReportAmount{row.amount, currencyCode, row.profit};
    SaleReportAmount out;
    out.cancelled = cancelled;
    for (const OperationReportAmount& a : amounts) {
        SaleReportAmountLine line{format::formatMoney(a.amount, a.currencyCode), std::nullopt};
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
    return format::formatMoney(quantity) + u' ' + ReportStrings::unit();
}

}  // namespace opreports
