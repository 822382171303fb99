#pragma once
// How one loaded history page becomes what the history views show: the kind filter, the list
// rows (a sale and its debts and repayments as one row) and the table's running balance.
#include "features/client_profile/data/client_profile_models.h"

#include <QtCore/QList>

#include <optional>

// One row of the list view: the operation shown and, for a sale, each of its debts on the page
// with the repayment that pays it.
struct HistoryEntry {
    HistoryItem head;
    QList<HistorySalePair> saleLines;
    bool isSale() const { return head.sale.has_value(); }
    bool operator==(const HistoryEntry&) const = default;
};

// "income" keeps repayments, "expense" debts, anything else every item.
QList<HistoryItem> filterHistoryByKind(const QList<HistoryItem>& items, const QString& typeFilter);

QList<HistoryEntry> buildHistoryEntries(const QList<HistoryItem>& items);

// A return: it names its return document, or its type is one of the return kinds.
bool isReturnItem(const HistoryItem& item);

// The currency whose summary anchors the running balance: that of the first row with one.
std::optional<qint64> runningBalanceCurrency(const QList<HistoryItem>& rows);

// The balance after each row, newest first, walking back from the client's current balance.
// All none unless it can be right: page 1, one currency code over the rows, the summary at hand,
// every kind shown and no end date (a filtered-out row or one after the end date would be
// missing from the walk).
QList<std::optional<double>> runningBalances(const QList<HistoryItem>& rows, const HistoryQuery& query,
                                             const ClientSummary* summary);

// What a row shows of an operation: its title, its signed amount, and the amount without sign.
namespace historyview {
QString rowTitle(const HistoryItem& item);
QString rowAmountText(const HistoryItem& item);
double absAmount(const HistoryItem& item);
}  // namespace historyview
