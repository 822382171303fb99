#pragma once
// What a report row and its cards show, worked out without a widget: the payment labels of a
// sale, its amount lines with their profit, the currency code of amounts that carry none, and
// the dates as the tables write them.
#include "core/shop/shop_models.h"
#include "features/operation_reports/data/operation_reports_models.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace opreports {

// The labels of the payment methods a sale used, one per currency when it has per-currency
// amounts ("USD: Naqd · Karta"), else at most one.
QStringList paymentLabels(const OperationReportRow& row);
// One breakdown described: "Naqd · Karta · Boshqa"; empty when nothing was paid.
QString describePayments(const OperationReportPayments& payments);

// A profit line: "+" also for 0, U+2212 and the absolute amount when negative.
struct ReportProfitLine {
    QString text;
    bool negative = false;
    static std::optional<ReportProfitLine> of(std::optional<double> profit, const QString& currencyCode);
    QColor color() const;
};

// One amount of a sale and, unless the sale is cancelled, its profit line.
struct SaleReportAmountLine {
    QString amount;
    std::optional<ReportProfitLine> profit;
};
// A sale's amounts: its per-currency amounts, else its total in the view's currency.
struct SaleReportAmount {
    QList<SaleReportAmountLine> lines;
    bool cancelled = false;
    static SaleReportAmount of(const OperationReportRow& row, const QString& currencyCode, bool cancelled);
};

// The code of the view's currency: from the catalogue, else the shop's when the ids match.
QString reportCurrencyCode(const QList<Currency>& catalogue, const std::optional<UserShop>& shop, qint64 currencyId);

// A row's date: with the time for sales, the day for documents; as sent when unreadable.
QString reportRowDate(const QString& date, bool withTime);
// A document's quantity: "3 birlik", "—" for 0.
QString reportQuantity(double quantity);

}  // namespace opreports
