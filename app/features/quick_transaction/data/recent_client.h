#pragma once
// A client as the quick picker, the quick dialog and the checkout hold it: one summary balance
// and, when known, a balance per currency. Amounts are kept as sent; negative means the client
// owes, except the recent-clients rows' balance, which the picker turns around.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

struct ClientBalance {
    QString currencyCode;
    double amount = 0;  // negative: the client owes

    bool operator==(const ClientBalance&) const = default;
};

struct RecentClient {
    QList<ClientBalance> balances;  // empty: per-currency balances not known
    qint64 id = 0;
    QString name;
    std::optional<QString> phoneNumber;
    std::optional<QString> imageUrl;
    double balance = 0;
    QString currencyCode = QStringLiteral("UZS");
    std::optional<QString> lastActivityAt;
    std::optional<QDateTime> latestPurchaseDate;
    std::optional<double> lastDebtAmount;
    QList<double> recentDebtAmounts;
    std::optional<QList<qint64>> enabledCurrencyIds;

    // A row of the recent-clients list. Throws ParseError when "id" is not a number or a text
    // field holds another kind.
    static RecentClient fromJson(const Json& row);
    // A row of the shop's client list, with its per-currency balances.
    static RecentClient fromShopClientJson(const Json& row);
    // The entries that are objects with a text currency code; never fails on a value of
    // another kind, but a "currency_id" that is there and no number throws ParseError.
    static QList<ClientBalance> balancesFromJson(const Json& value);
    // null 0, a number as it is, anything else its text as a decimal number, else 0.
    static double number(const Json& value);

    // balances, or the one summary balance when they are not known; never empty.
    QList<ClientBalance> allBalances() const;
    // 0 when there is no entry for the code (compared exactly).
    double balanceIn(const QString& currencyCode) const;
    // The mean of the recent debts in whole thousands, cut toward zero; none without any.
    std::optional<double> averageRecentDebt() const;

    bool operator==(const RecentClient&) const = default;
};

// A list answer ("data": a list or null) read row by row; other elements are skipped.
QList<RecentClient> recentClientsFromJson(const Json& body);
QList<RecentClient> shopClientsFromJson(const Json& body);
