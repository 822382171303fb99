/*
 * Turns a chosen period into the query values the service expects and into the captions shown to
 * the user. The wire text and the label of a period come from two parallel switches, which a new
 * period has to join. List and statistics requests are built from the same range but treat missing
 * dates differently. Dates go out as yyyy-MM-dd and are shown as dd.MM.yyyy, so the two formatters
 * must not be swapped.
 */
#include "features/cash_register/data/kassa_period.h"

#include "core/network/parse_date.h"
#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace {

QString kassaDisplayDate(const QDate& date) { return date.toString(u"dd.MM.yyyy"_s); }

// A bound as the service wrote it: as a date when it parses as one.
QString kassaBoundText(const QString& bound) {
    // Text that does not parse is shown unchanged, so the header never loses a bound.
    if (const std::optional<QDateTime> parsed = parseDate(QStringView(bound))) return kassaDisplayDate(parsed->date());
    return bound;
}

const QString kassaRangeDash = u" \u2013 "_s;

}  // namespace

QString kassaPeriodWireText(KassaPeriod period) {
    switch (period) {
    case KassaPeriod::today: return u"today"_s;
    case KassaPeriod::thisWeek: return u"this_week"_s;
    case KassaPeriod::last7Days: return u"last_7_days"_s;
    case KassaPeriod::last14Days: return u"last_14_days"_s;
    case KassaPeriod::thisMonth: return u"this_month"_s;
    case KassaPeriod::last30Days: return u"last_30_days"_s;
    case KassaPeriod::thisYear: return u"this_year"_s;
    case KassaPeriod::last365Days: return u"last_365_days"_s;
    case KassaPeriod::custom: return u"custom"_s;
    case KassaPeriod::allTime: return u"all_time"_s;
    }
    // Reached only by a value outside the enum's names, which is then treated as all time.
    return u"all_time"_s;
}

QString kassaPeriodLabel(KassaPeriod period) {
    switch (period) {
    case KassaPeriod::today: return l10n::tr(u"Сегодня", u"Bugun");
    case KassaPeriod::thisWeek: return l10n::tr(u"Эта неделя", u"Shu hafta");
    case KassaPeriod::last7Days: return l10n::tr(u"7 дней", u"7 kun");
    case KassaPeriod::last14Days: return l10n::tr(u"14 дней", u"14 kun");
    case KassaPeriod::thisMonth: return l10n::tr(u"Этот месяц", u"Shu oy");
    case KassaPeriod::last30Days: return l10n::tr(u"30 дней", u"30 kun");
    case KassaPeriod::thisYear: return l10n::tr(u"Этот год", u"Shu yil");
    case KassaPeriod::last365Days: return l10n::tr(u"1 год", u"1 yil");
    case KassaPeriod::custom: return l10n::tr(u"Другой период", u"Boshqa davr");
    case KassaPeriod::allTime: return l10n::tr(u"Все", u"Barchasi");
    }
    return {};
}

QList<KassaPeriod> kassaChipPeriods() {
    // The current year has a wire text and a label but is not offered among the chips.
    return {KassaPeriod::today,       KassaPeriod::thisWeek,  KassaPeriod::last7Days,
            KassaPeriod::last14Days,  KassaPeriod::thisMonth, KassaPeriod::last30Days,
            KassaPeriod::last365Days, KassaPeriod::allTime,   KassaPeriod::custom};
}

QString kassaApiDate(const QDate& date) { return date.toString(u"yyyy-MM-dd"_s); }

// An empty query means no period limit. A custom range without both dates sends the same empty
// query as all time, and the dates are dereferenced only after that check.
Query KassaRange::toListQuery() const {
    if (period == KassaPeriod::allTime) return {};
    if (period == KassaPeriod::custom) {
        if (!isCustomWithDates()) return {};
        return {{u"period"_s, u"custom"_s}, {u"from"_s, kassaApiDate(*from)}, {u"to"_s, kassaApiDate(*to)}};
    }
    return {{u"period"_s, kassaPeriodWireText(period)}};
}

QString KassaRange::caption() const {
    if (isCustomWithDates()) return kassaDisplayDate(*from) + kassaRangeDash + kassaDisplayDate(*to);
    return kassaPeriodLabel(period);
}

// Unlike the list query, this one names the period even for all time or a custom range without
// dates, and it carries today's date as well.
KassaStatsQuery KassaStatsQuery::of(const KassaRange& range, const QDate& today) {
    KassaStatsQuery q{kassaPeriodWireText(range.period), kassaApiDate(today), std::nullopt, std::nullopt};
    if (range.isCustomWithDates()) {
        q.from = kassaApiDate(*range.from);
        q.to = kassaApiDate(*range.to);
    }
    return q;
}

KassaFilter KassaFilter::copyWith(const Change& change) const {
    // Fields left unset in the change keep their old value. A new range does not reset the page
    // numbers, so the caller has to pass those too.
    KassaFilter f = *this;
    if (change.currencyId) f.currencyId = *change.currencyId;
    if (change.paymentGroup) f.paymentGroup = *change.paymentGroup;
    if (change.range) f.range = *change.range;
    if (change.expensePage) f.expensePage = *change.expensePage;
    if (change.incomePage) f.incomePage = *change.incomePage;
    return f;
}

QString kassaPeriodHeaderLabel(const QString& from, const QString& to, KassaPeriod period, const QString& summaryDate,
                               const QDate& today) {
    if (period == KassaPeriod::allTime) return l10n::tr(u"Всё время", u"Barcha vaqt");
    // Today skips the bounds and shows the summary's own date, or the given day if that is empty.
    // Other periods need both bounds: 2025-03-01 and 2025-03-31 give 01.03.2025 – 31.03.2025,
    // while a single one falls through to the same two fallbacks.
    if (period != KassaPeriod::today && !from.isEmpty() && !to.isEmpty())
        return kassaBoundText(from) + kassaRangeDash + kassaBoundText(to);
    if (!summaryDate.isEmpty()) return summaryDate;
    return kassaDisplayDate(today);
}
