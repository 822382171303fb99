#pragma once
// The statistics answers and the periods their requests speak of. Readers are tolerant except
// where noted: a strict text of another kind, a list key holding no list and a list row that is
// no object fail the whole answer (ParseError, which the REST client turns into a failure).
// Amounts stay as the service sent them (a number's text, or a text) until they are shown or
// summed.
#include "core/network/paginator.h"
#include "shared/format/calendar_days.h"
#include "shared/models/json.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace stats {

// An amount as it came: a number's text exactly as sent, or a text; none when absent.
using StatsRaw = std::optional<QString>;
// The amount of a raw value: spaces removed, read as a decimal; 0 when it does not read.
double statsAmount(const StatsRaw& raw);

enum class ChartFormat { year, month, week };
// "yearly", "monthly", "weekly".
QString chartFormatType(ChartFormat format);
// The year, month or week holding date, moved by offset whole periods.
format::DayRange periodOf(ChartFormat format, QDate date, int offset = 0);

enum class HisobPeriod { today, week, month, all };
// The days of a period ending today: 1, 7 or 30 calendar days; none for all.
std::optional<format::DayRange> hisobRange(HisobPeriod period, QDate today);

enum class StatsClientList { debtors, creditors };
// "shop-debtors", "shop-creditors".
QString statsClientListSegment(StatsClientList list);

struct StatsChartPoint {
    std::optional<QString> date;
    StatsRaw debt;     // "debt", else "total_debts"
    StatsRaw payment;  // "payment", else "total_repayments"

    double debtAmount() const;
    double repayments() const;
    static StatsChartPoint fromJson(const Json& object);
    bool operator==(const StatsChartPoint&) const = default;
};

struct ChartStats {
    QList<StatsChartPoint> points;  // in the service's order
    std::optional<QString> currency;

    double totalDebts() const;
    double totalRepayments() const;
    // The points under "charts" (of the body, else of "data"), else under "data"."data".
    static ChartStats fromJson(const Json& body);
    bool operator==(const ChartStats&) const = default;
};

struct DebitCreditSum {
    StatsRaw debt;
    StatsRaw repayment;
    std::optional<QString> currencyCode;

    double debtAmount() const;
    double repaymentAmount() const;
    static DebitCreditSum fromJson(const Json& body);
    bool operator==(const DebitCreditSum&) const = default;
};

struct StatisticBalances {
    double inBalance = 0;
    double outBalance = 0;
    double installmentBalance = 0;
    QString currencyCode;

    static StatisticBalances fromJson(const Json& body);
    bool operator==(const StatisticBalances&) const = default;
};

struct ShopDebtor {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    StatsRaw balance;
    std::optional<QString> currencyCode;
    std::optional<QDateTime> endActionDate;
    std::optional<QDateTime> date;
    std::optional<QString> createdByName;
    bool hasOverdueDebt = false;

    static ShopDebtor fromJson(const Json& object);
    bool operator==(const ShopDebtor&) const = default;
};

struct HisobTotals {
    double debtsGiven = 0;
    double repayments = 0;
    double net = 0;
    std::shared_ptr<const HisobTotals> previous;

    static HisobTotals fromJson(const Json& object);
    bool operator==(const HisobTotals& o) const;
};

struct TabTotals {
    double total = 0;
    int count = 0;
    double totalBefore = 0;
    int overdueCount = 0;
    double overdueAmount = 0;

    // overdueKey: the key of the overdue amount; none reads 0.
    static TabTotals fromJson(const Json& object, const char* overdueKey);
    bool operator==(const TabTotals&) const = default;
};

struct ClientStatsSummary {
    int lookbackDays = 30;
    TabTotals debtors;
    TabTotals creditors;
    TabTotals installments;

    static ClientStatsSummary fromJson(const Json& object);
    bool operator==(const ClientStatsSummary&) const = default;
};

struct TransactionClient {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;

    static TransactionClient fromJson(const Json& object);
    bool operator==(const TransactionClient&) const = default;
};

struct ShopTransaction {
    StatsRaw amount;
    std::optional<TransactionClient> client;
    std::optional<QString> debtUserName;
    std::optional<QString> repaymentUserName;
    std::optional<QDateTime> date;
    std::optional<QString> currencyCode;

    bool isDebt() const;
    std::optional<QString> sellerName() const;
    static ShopTransaction fromJson(const Json& object);
    bool operator==(const ShopTransaction&) const = default;
};

struct StatsDebtTotal {
    StatsRaw totalAmount;
    std::optional<QString> currencyCode;

    static StatsDebtTotal fromJson(const Json& body);
    bool operator==(const StatsDebtTotal&) const = default;
};

struct ShopInstallmentCurrency {
    int currencyId = 0;
    std::optional<QString> currencyCode;
    double totalRemaining = 0;

    static ShopInstallmentCurrency fromJson(const Json& object);
    bool operator==(const ShopInstallmentCurrency&) const = default;
};

struct ShopInstallmentClient {
    int clientId = 0;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    double remainingAmount = 0;
    int agreementsCount = 0;
    int overdueCount = 0;
    std::optional<QDateTime> nextDueDate;

    static ShopInstallmentClient fromJson(const Json& object);
    bool operator==(const ShopInstallmentClient&) const = default;
};

struct ShopInstallmentClientsPage {
    QList<ShopInstallmentCurrency> currencies;
    std::optional<int> currencyId;
    std::optional<QString> currencyCode;
    QList<ShopInstallmentClient> clients;
    Paginator paginator;

    static ShopInstallmentClientsPage fromJson(const Json& object);
    bool operator==(const ShopInstallmentClientsPage&) const = default;
};

struct InstallmentClientsState {
    std::optional<ShopInstallmentClientsPage> page;
    bool unavailable = false;

    bool hasAny() const { return page && !page->currencies.isEmpty(); }
    bool operator==(const InstallmentClientsState&) const = default;
};

struct SupplierBalances {
    std::optional<double> income;
    std::optional<double> expense;
    std::optional<double> totalIncome;
    std::optional<double> totalExpense;
    std::optional<QString> currencyCode;

    static SupplierBalances fromJson(const Json& body);
    bool operator==(const SupplierBalances&) const = default;
};

// The rows under "data" and the page under "paginator" of a list answer.
Paged<ShopDebtor> shopDebtorsPage(const Json& body);
Paged<ShopTransaction> shopTransactionsPage(const Json& body);
// The "summary" object; none when it is no object.
std::optional<HisobTotals> hisobTotalsOf(const Json& body);
// The "data" object; none when it is no object.
std::optional<ClientStatsSummary> clientSummaryOf(const Json& body);
InstallmentClientsState installmentClientsOf(const Json& body);

}  // namespace stats
