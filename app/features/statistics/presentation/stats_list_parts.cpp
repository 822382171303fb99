/*
 * Turns queries, balances and totals into the labels, tones and item lists that the client lists
 * display. The functions keep no state and touch no widgets, so a caller asks again whenever the
 * data or the language changes. Absent values are carried as empty optionals and decide which
 * wording or which item appears. Most sums go through roundWhole() before they are formatted, and
 * summaryItems() leaves the comparison with the earlier total to changeText().
 */
#include "features/statistics/presentation/stats_list_parts.h"

#include "features/statistics/presentation/stats_format.h"
#include "features/statistics/statistics_texts.h"
#include "shared/format/grapheme.h"
#include "shared/format/money_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace stats {

// Takes a whole grapheme rather than one QChar, so a letter followed by a combining accent keeps
// its accent. A missing name and a blank one both come back empty and meet in the same fallback.
QString avatarInitial(const std::optional<QString>& name) {
    const QString initial = format::firstGrapheme(name);
    return initial.isEmpty() ? u"?"_s : initial;
}

QList<StatsDebtorSort> statsSortEntries() {
    return {StatsDebtorSort::none, StatsDebtorSort::highestDebt, StatsDebtorSort::newest, StatsDebtorSort::oldest,
            StatsDebtorSort::lowestDebt};
}

// The switch has no default, so a compiler can warn when a new sort is added without a label. The
// return after it covers a value outside the enum.
QString statsSortLabel(StatsClientList list, StatsDebtorSort sort) {
    const bool creditors = list == StatsClientList::creditors;
    switch (sort) {
    case StatsDebtorSort::none: return StatsListText::sortNone();
    case StatsDebtorSort::highestDebt:
        return creditors ? StatsStrings::bigCreditors() : StatsListText::sortHighestDebt();
    case StatsDebtorSort::newest: return creditors ? StatsStrings::lastCreditors() : StatsListText::sortNewest();
    case StatsDebtorSort::oldest: return creditors ? StatsStrings::oldCreditors() : StatsListText::sortOldest();
    case StatsDebtorSort::lowestDebt:
        return creditors ? StatsStrings::smallCreditors() : StatsListText::sortLowestDebt();
    }
    return StatsListText::sortNone();
}

QString rangeChipLabel(const StatsDebtorsQuery& query) {
    // The chip's own name is used only when both ends are missing. One missing end is drawn as
    // open: "0" below or "∞" above.
    if (!query.fromAmount && !query.toAmount) return StatsListText::amountRange();
    const QString from = query.fromAmount ? format::formatMoney(*query.fromAmount) : u"0"_s;
    const QString to = query.toAmount ? format::formatMoney(*query.toAmount) : u"∞"_s;
    return from + u" — "_s + to;
}

QString digitsOnly(QStringView text) {
    QString kept;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') kept += c;
    return kept;
}

// No value means no bound on that side. The text is only trimmed here, not checked for digits.
std::optional<QString> rangeAmountAfter(bool applied, const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (!applied || trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QString clientListEmptyText(StatsClientList list, bool hasFilters) {
    // An active filter is checked first, so the text blames the filter whichever list is shown.
    if (hasFilters) return StatsStrings::noFilterMatch();
    return list == StatsClientList::creditors ? StatsStrings::noCreditors() : StatsListText::noDebtors();
}

StatsTone balanceTone(double balance) {
    // The sign is taken from the unrounded balance, so 0.01 is already positive.
    return balance < 0 ? StatsTone::error : balance > 0 ? StatsTone::positive : StatsTone::normal;
}

QString changeText(double total, double totalBefore, const std::optional<QString>& currencyCode) {
    // The difference is rounded, not the two totals: 10.4 against 10 leaves 0.4, which rounds to 0
    // and reads "=". The arrow carries the sign, which is why the amount is made absolute.
    const double d = roundWhole(total - totalBefore);
    if (d == 0) return u"="_s;
    return (d < 0 ? u"↓ "_s : u"↑ "_s) + statsMoney(currencyCode, std::abs(d));
}

QList<StatsSummaryItem> summaryItems(int kind, const ClientStatsSummary& summary,
                                     const std::optional<QString>& currencyCode) {
    // Refers into the summary without copying, so one set of totals feeds all the items below.
    const TabTotals& t = kind == 0 ? summary.debtors : kind == 1 ? summary.creditors : summary.installments;
    const QString label = kind == 0   ? StatsStrings::sumDebtTotal()
                          : kind == 1 ? StatsStrings::sumCreditTotal()
                                      : StatsStrings::sumInstallmentsTotal();
    const QString hint = kind == 0 ? StatsStrings::sumOverdueDebtHint() : QString();
    QList<StatsSummaryItem> items;
    items << StatsSummaryItem{label, statsMoney(currencyCode, roundWhole(t.total)), true, std::nullopt, {}};
    items << StatsSummaryItem{StatsStrings::sumClients(t.count), std::nullopt, false, std::nullopt, {}};
    // Only instalments compare with the earlier total. With 1000 now and 1500 before, the label
    // quotes 1500 and the value reads "↓ 500".
    if (kind != 0 && kind != 1)
        items << StatsSummaryItem{
            StatsStrings::sumDaysAgo(summary.lookbackDays, statsMoney(currencyCode, roundWhole(t.totalBefore))),
            changeText(t.total, t.totalBefore, currencyCode),
            false,
            StatsTone::muted,
            {}};
    // Creditors never get the overdue item, even when their totals carry a count; for the other
    // kinds a count of 0 leaves it out.
    if (kind != 1 && t.overdueCount > 0)
        items << StatsSummaryItem{StatsStrings::sumOverdue(t.overdueCount),
                                  statsMoney(currencyCode, roundWhole(t.overdueAmount)), false, StatsTone::error, hint};
    return items;
}

// Gives three items in a fixed order, with the net at index 2, and a fourth only when there is a
// previous period.
QList<StatsSummaryItem> hisobItems(const HisobTotals& totals, const std::optional<QString>& currencyCode) {
    QList<StatsSummaryItem> items;
    items << StatsSummaryItem{StatsStrings::sumDebtsGiven(),
                              statsMoney(currencyCode, roundWhole(totals.debtsGiven)),
                              false,
                              StatsTone::error,
                              {}};
    items << StatsSummaryItem{StatsListText::repayments(),
                              statsMoney(currencyCode, roundWhole(totals.repayments)),
                              false,
                              StatsTone::positive,
                              {}};
    // The net is taken as delivered, not worked out from the two sums above it. It goes in
    // unrounded, and the signed formatter adds the plus or minus.
    items << StatsSummaryItem{
        StatsStrings::sumNet(), signedStatsMoney(currencyCode, totals.net), true, std::nullopt, {}};
    // The earlier net is put inside the label and the value left empty, so the whole line is drawn
    // as one muted text.
    if (totals.previous)
        items << StatsSummaryItem{StatsStrings::sumPrevious(signedStatsMoney(currencyCode, totals.previous->net)),
                                  std::nullopt,
                                  false,
                                  StatsTone::muted,
                                  {}};
    return items;
}

}  // namespace stats
