#pragma once
// The employees' records as the service sends them. Readers are strict about JSON types: a
// value of the wrong type fails the whole answer, except amounts, date-times and id lists, which
// are read leniently, and flags, which count only the JSON literal true.
#include "core/currency/currency_models.h"
#include "core/network/paginator.h"
#include "core/network/request_types.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace employees {

using ::currencyIdsFromJson;

struct Employee {
    qint64 id = 0;
    QString name;
    std::optional<QString> phoneNumber;
    double balance = 0;
    QString currencyCode;
    std::optional<QDateTime> createdAt;
    std::optional<QList<qint64>> enabledCurrencyIds;

    static Employee fromJson(const Json& o);
    bool operator==(const Employee&) const = default;
};

struct EmployeeSalary {
    QString period = QStringLiteral("monthly");  // "daily" or "monthly"
    double amount = 0;
    int dayOfMonth = 1;
    bool isActive = true;
    qint64 currencyId = 1;
    std::optional<QString> currencyCode;
    std::optional<int> reminderEveryDays;

    static EmployeeSalary fromJson(const Json& o);
    bool operator==(const EmployeeSalary&) const = default;
};

inline const QString salaryPeriodAll = QStringLiteral("all");
inline const QString salaryPeriodMonthly = QStringLiteral("monthly");
inline const QString salaryPeriodDaily = QStringLiteral("daily");
inline constexpr int employeesPerPage = 20;

struct EmployeesQuery {
    int page = 1;
    QString search;
    QString salaryPeriod = salaryPeriodAll;

    static constexpr int perPage = employeesPerPage;
    static QString sortBy() { return QStringLiteral("created_at"); }
    static QString sortOrder() { return QStringLiteral("desc"); }

    // page, per_page, sort_by, sort_order, salary_period, then search only when not blank.
    Query toQueryParameters() const;
    EmployeesQuery copyWith(int newPage, std::optional<QString> newPeriod = std::nullopt,
                            std::optional<QString> newSearch = std::nullopt) const;
    bool operator==(const EmployeesQuery&) const = default;
};

enum class EmployeeTransactionType { kirim, chiqim };

struct EmployeeTransactionItem {
    qint64 transactionId = 0;
    bool deductFromCash = false;
    EmployeeTransactionType type = EmployeeTransactionType::kirim;
    double amount = 0;
    std::optional<QString> description;
    std::optional<QString> userName;
    std::optional<QDateTime> createdAt;

    static EmployeeTransactionItem fromJson(const Json& o);
    bool operator==(const EmployeeTransactionItem&) const = default;
};

struct EmployeeTransactionHistory {
    double totalEarned = 0;
    double totalPaid = 0;
    double balance = 0;
    QString currencyCode;
    bool canDeductFromCash = false;
    QList<EmployeeTransactionItem> transactions;

    static EmployeeTransactionHistory fromJson(const Json& o);
    bool operator==(const EmployeeTransactionHistory&) const = default;
};

struct ShopCurrencyOption {
    qint64 id = 0;
    QString code;
    QString name;
    bool enabled = false;
    bool main = false;

    static ShopCurrencyOption fromJson(const Json& o);
    bool operator==(const ShopCurrencyOption&) const = default;
};

struct ShopCurrencies {
    QList<ShopCurrencyOption> currencies;
    std::optional<QSet<qint64>> enabledIds;

    // The answer's "data" object.
    static ShopCurrencies fromJson(const Json& body);
    std::optional<qint64> mainId() const;
    // The listed ids (and the main one), else the options' own flags; in list order.
    QList<ShopCurrencyOption> enabled() const;
    // The party's own ids plus the selected one when it has any; else enabled(), with the selected
    // currency appended when it is missing there.
    QList<ShopCurrencyOption> forParty(const std::optional<QList<qint64>>& partyIds, qint64 selectedId) const;
    bool operator==(const ShopCurrencies&) const = default;
};

struct PartyCurrencies {
    QList<qint64> enabledCurrencyIds;

    static PartyCurrencies fromJson(const Json& body);
    bool operator==(const PartyCurrencies&) const = default;
};

// "data" rows and the "pagination" block (per page 10 when the answer does not say).
Paged<Employee> employeesPageFromJson(const Json& body);

}  // namespace employees

// A row's employee travels to his page as the navigation's extra.
Q_DECLARE_METATYPE(employees::Employee)
