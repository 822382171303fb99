#pragma once
// What the client lists show, worked out apart from painting: the avatar's letter, the sort and
// range labels, the empty texts, the summary items and the period totals.
#include "features/statistics/data/statistics_models.h"
#include "features/statistics/data/statistics_repository.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace stats {

// How a text is coloured; painted widgets turn it into AppColors when they paint.
enum class StatsTone { normal, muted, error, positive };

// The letter of the round avatar; "?" for no name or a blank one.
QString avatarInitial(const std::optional<QString>& name);

// The sort menu's entries, in the menu's order.
QList<StatsDebtorSort> statsSortEntries();
QString statsSortLabel(StatsClientList list, StatsDebtorSort sort);

// "5 000 — ∞", "0 — 100"; the chip's own name without a range.
QString rangeChipLabel(const StatsDebtorsQuery& query);
// Only digits survive typing in the range dialog.
QString digitsOnly(QStringView text);
// The range as the dialog leaves it: applied with text gives that text trimmed, else none.
std::optional<QString> rangeAmountAfter(bool applied, const QString& typed);

QString clientListEmptyText(StatsClientList list, bool hasFilters);

// A balance's tone by its sign: error below 0, positive above, normal at 0.
StatsTone balanceTone(double balance);

struct StatsSummaryItem {
    QString label;
    std::optional<QString> value;
    bool emphasised = false;
    std::optional<StatsTone> tone;  // none: muted label, default value
    QString tooltip;
    bool operator==(const StatsSummaryItem&) const = default;
};

// The summary line's items: kind 0 debtors, 1 creditors, anything else the instalments (with the
// days-ago comparison). Amounts are rounded to whole units first.
QList<StatsSummaryItem> summaryItems(int kind, const ClientStatsSummary& summary,
                                     const std::optional<QString>& currencyCode);
// The period header's items after the period choice; the previous net as its own muted line.
QList<StatsSummaryItem> hisobItems(const HisobTotals& totals, const std::optional<QString>& currencyCode);
// "=" for no change, else "↓" or "↑" and the rounded absolute change.
QString changeText(double total, double totalBefore, const std::optional<QString>& currencyCode);

}  // namespace stats
