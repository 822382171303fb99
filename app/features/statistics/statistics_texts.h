#pragma once
// The statistics screens' texts in the interface's language: Russian when it is Russian, else
// Uzbek (also for a language without wording of its own). Texts with a number or an amount put
// in are functions of it; integers go in as plain digits.
#include <QtCore/QString>

namespace StatsStrings {

QString tabEmployees();
QString tabProducts();
QString tabSuppliers();
QString tabClients();
QString refresh();
QString creditors();
QString chart();
QString bySupplier();
QString negativeMargin();
QString deadStock();
QString lowStock();
QString outOfStock();
QString recalculate();
QString supplierDebtInfo();
QString outgoingBalance();
QString supplierAdvanceInfo();
QString incomingBalance();
QString openFeed();
QString expense();
QString income();
QString recalculated();
QString nothingFound();
QString search();
QString averageMargin();
QString expectedMargin();
QString basisSelling();
QString stockValue();
QString coverageEmpty();
QString coverageTitle();
QString total();
QString basisCost();
QString profit();
QString periodSalesTotal();
QString dailySales();
QString periodNoSales();
QString dailyNoSales();
QString viewAll();
QString salesHistoryEmpty();
QString salesHistory();
QString periodNoKirims();
QString kirimProductsLabel();
QString kirimCountLabel();
QString kirimTotal();
QString kirimLoadError();
QString offline();
QString kirimUnavailable();
QString kirimTitle();
QString kirimHistory();
QString kirimTopSuppliers();
QString thisMonth();
QString thisWeek();
QString noPermission();
QString installmentDebtInfo();
QString installmentDebt();
QString customerAdvanceInfo();
QString customerDebtInfo();
QString employeeNoAccess();
QString productNoAccess();
QString viewKirim();
QString viewStock();
QString viewSales();
QString allClients();
QString allProducts();
QString productFilter();
QString allSuppliers();
QString supplierFilter();
QString topSelling();
QString scopedHistoryHidden();
QString sumInstallmentsTotal();
QString sumCreditTotal();
QString sumOverdueDebtHint();
QString sumDebtTotal();
QString noCreditors();
QString noFilterMatch();
QString smallCreditors();
QString oldCreditors();
QString lastCreditors();
QString bigCreditors();
QString installmentEmpty();
QString sumNet();
QString sumDebtsGiven();
QString allTime();
QString noTransactions();

QString productsCount(int n);
QString deadStockHint(int n);
QString productsWithoutCost(int n);
QString coverageWindow(int n);
QString unitsSold(const QString& q);
QString installmentOverdue(int n);
QString installmentAgreements(int n);
QString sumOverdue(int n);
QString sumDaysAgo(int n, const QString& t);
QString sumClients(int n);
QString sumPrevious(const QString& t);

}  // namespace StatsStrings

// The chart page's texts, chosen in place on that page.
namespace StatsChartText {
QString statistics();
QString bars();
QString lines();
QString debt();
QString repayment();
QString pointDate();
QString notAvailable();
QString noChartData();
QString retry();
QString yearFormat();
QString monthFormat();
QString weekFormat();
QString previousPeriod();
QString nextPeriod();
QString dateRange();
QString clearRange();
QString byYears();
QString byMonths();
QString byWeeks();

}  // namespace StatsChartText

// The client lists' own texts: headers, sorts, filters, the range dialog and the row labels.
namespace StatsListText {
QString colName();
QString colClient();
QString colPhone();
QString colSeller();
QString colLastAction();
QString colBalance();
QString colInstallment();
QString colNextPayment();
QString colDate();
QString colType();
QString colAmount();
QString sortNone();
QString sortHighestDebt();
QString sortNewest();
QString sortOldest();
QString sortLowestDebt();
QString dueDebts();
QString overpayment();
QString amountRange();
QString clear();
QString rangeTitle();
QString rangeFrom();
QString rangeTo();
QString apply();
QString noDebtors();
QString debtLabel();
QString repaymentLabel();
QString repayments();
QString today();
QString week();
QString month();
}  // namespace StatsListText

// The statistics page's own texts: the key figures and the client lists' segments.
namespace StatsPageText {
QString openDebt();
QString details();
QString debtors();
QString settlement();
QString installments();
}  // namespace StatsPageText
