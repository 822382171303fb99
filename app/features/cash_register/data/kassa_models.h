#pragma once
// The cash register's values and their readers. Numbers, dates and objects are read
// tolerantly; a text key holding something other than text, a list key holding something other
// than a list, or an unreadable period total fails the whole reading (ParseError, which
// ApiClient::call turns into its generic failure). Amounts stay in the currency the service
// names beside them.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

// The row kinds of the two lists, as the service writes them.
inline constexpr QStringView kassaIncomeKind = u"income";
inline constexpr QStringView kassaExpenseKind = u"expence";

struct KassaTransaction {
    qint64 id = 0;
    double amount = 0;
    QString currency = QStringLiteral("UZS");
    QString category;
    QString type;
    QString description;
    QString paymentType = QStringLiteral("cash");
    QString creatorName;
    std::optional<QDateTime> createdAt;

    // rowKind: the kind of the list the row came from, its type when it names none.
    static KassaTransaction fromJson(const Json& o, const QString& rowKind);
    // Either spelling, in any letter case.
    bool isExpense() const;
    bool operator==(const KassaTransaction&) const = default;
};

struct KassaPage {
    QList<KassaTransaction> items;
    int currentPage = 1;
    int lastPage = 1;
    int total = 0;

    static KassaPage fromJson(const Json& body, bool incomes);
    bool operator==(const KassaPage&) const = default;
};

// One income or expense as the detail and edit answers give it.
struct KassaDetail {
    qint64 id = 0;
    bool isIncome = false;
    double amount = 0;
    qint64 currencyId = 1;
    std::optional<QString> currencyCode;
    qint64 categoryId = 1;
    std::optional<QString> categoryName;
    std::optional<QString> description;
    QString paymentType = QStringLiteral("cash");
    std::optional<QString> creatorName;
    std::optional<QDateTime> createdAt;
    // An expense the service booked as an employee's pay.
    bool isEmployeePayment = false;

    // o: the object under "income" or "expense".
    static KassaDetail fromJson(const Json& o, bool income);
    bool operator==(const KassaDetail&) const = default;
};

struct KassaCategory {
    qint64 id = 0;
    QString name;
    std::optional<QString> color;  // "#RRGGBB"

    static KassaCategory fromJson(const Json& o);
    // "data" of an object body, else the body itself; null gives none.
    static QList<KassaCategory> listFromJson(const Json& body);
    // "category", else "data"; none when that is no object (the write still counts as done).
    static std::optional<KassaCategory> fromMutation(const Json& body);
    bool operator==(const KassaCategory&) const = default;
};

// Grey, the colour of a category without one.
inline constexpr QRgb kassaFallbackColor = 0xFF9E9E9E;

// "#RRGGBB" opaque, "#AARRGGBB" with its alpha; the fallback for none, an empty text or one
// that does not parse or needs more than 32 bits.
QColor parseHexColor(const std::optional<QString>& text, QRgb fallback = kassaFallbackColor);
// "#RRGGBB" in upper case; the alpha is dropped.
QString colorToHex(const QColor& color);
// What the entry form's amount field holds, read by format::readTypedAmount with "," as the
// point and at most two decimals. None for anything else (a sign, an exponent, three decimals,
// 16 whole digits, nothing at all).
std::optional<double> parseCashAmountInput(const QString& text);

// One category's part of a period's total.
struct KassaCategoryShare {
    std::optional<qint64> categoryId;
    QString name;
    double amount = 0;
    int percent = 0;
    QString color = QStringLiteral("#9E9E9E");
    std::optional<int> transactionCount;  // the chart's entries only

    static KassaCategoryShare fromSummaryJson(const Json& o);
    static KassaCategoryShare fromChartJson(const Json& o);
    QColor colorValue() const { return parseHexColor(color); }
    KassaCategoryShare withId(std::optional<qint64> id) const;
    bool operator==(const KassaCategoryShare&) const = default;
};

// Keys in camel case, unlike the other answers.
struct KassaSummary {
    QString summaryDate;
    double totalAmount = 0;
    QString totalCurrency = QStringLiteral("so'm");
    QString summaryMessage;
    QList<KassaCategoryShare> categories;

    static KassaSummary fromJson(const Json& o);
    bool operator==(const KassaSummary&) const = default;
};

struct KassaChart {
    QString from;  // as the service wrote them
    QString to;
    double totalAmount = 0;
    int totalTransactions = 0;
    QString currencyCode = QStringLiteral("UZS");
    QList<KassaCategoryShare> categories;

    static KassaChart fromJson(const Json& o);
    bool operator==(const KassaChart&) const = default;
};

// What the statistics page shows of one kind; either part may be missing.
struct KassaStats {
    std::optional<KassaChart> chart;
    std::optional<KassaSummary> summary;
    std::optional<QString> failedPart;  // "chart", else "summary", when one is missing

    // The summary's categories in its order, an entry without id taking the id of the chart's
    // entry of the same name; the chart's alone without a summary.
    QList<KassaCategoryShare> categories() const;
    bool operator==(const KassaStats&) const = default;
};

struct KassaTimelineBucket {
    QString date;
    double income = 0;
    double expense = 0;
    double net = 0;
    double runningBalance = 0;

    static KassaTimelineBucket fromJson(const Json& o);
    bool operator==(const KassaTimelineBucket&) const = default;
};

struct KassaTimeline {
    QString period = QStringLiteral("month");
    QString from;
    QString to;
    QString currencyCode = QStringLiteral("UZS");
    QList<KassaTimelineBucket> buckets;

    static KassaTimeline fromJson(const Json& o);
    // Without a shop: no currency either.
    static KassaTimeline empty();
    bool operator==(const KassaTimeline&) const = default;
};

struct IncomesBalance {
    double totalIncome = 0;
    double dailyIncome = 0;
    double monthlyIncome = 0;
    std::optional<double> periodIncome;
    QString currencyCode = QStringLiteral("UZS");

    static IncomesBalance fromJson(const Json& o);
    bool operator==(const IncomesBalance&) const = default;
};

// The service spells the total and daily keys "expence", the monthly and period ones "expense".
struct ExpensesBalance {
    double totalExpense = 0;
    double totalIncome = 0;
    double balance = 0;
    double dailyExpense = 0;
    double dailyIncome = 0;
    double monthlyExpense = 0;
    double monthlyIncome = 0;
    std::optional<double> periodExpense;
    QString currencyCode = QStringLiteral("UZS");

    static ExpensesBalance fromJson(const Json& o);
    bool operator==(const ExpensesBalance&) const = default;
};

// The cash register's own view of the selected shop.
struct KassaShopInfo {
    std::optional<QString> userType;
    std::optional<qint64> currencyId;
    // Client repayments and supplier payments booked into the cash register by the service.
    bool repaymentsEnabled = false;
    bool supplierChiqimEnabled = false;

    static KassaShopInfo fromJson(const Json& body);
    bool operator==(const KassaShopInfo&) const = default;
};
