#pragma once
// Periods, ranges and the main page's filter. A named period travels by its name and the
// service works out its dates; the program has dates only for a custom range and for the
// anchor day of statistics and timeline requests.
#include "core/network/request_types.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

enum class KassaPeriod {
    today,
    thisWeek,
    last7Days,
    last14Days,
    thisMonth,
    last30Days,
    thisYear,
    last365Days,
    custom,
    allTime
};

QString kassaPeriodWireText(KassaPeriod period);
// In the interface's language.
QString kassaPeriodLabel(KassaPeriod period);
// The chips' periods in their order; no chip offers this year.
QList<KassaPeriod> kassaChipPeriods();

// "yyyy-MM-dd".
QString kassaApiDate(const QDate& date);

struct KassaRange {
    KassaPeriod period = KassaPeriod::allTime;
    std::optional<QDate> from;  // a custom range's first and last day
    std::optional<QDate> to;

    static KassaRange allTime() { return {}; }
    static KassaRange thisMonth() { return {KassaPeriod::thisMonth}; }
    static KassaRange customDays(QDate first, QDate last) { return {KassaPeriod::custom, first, last}; }

    bool isCustomWithDates() const { return period == KassaPeriod::custom && from && to; }
    // The list and balance calls' period entries: none for all time and for a custom range
    // missing a day.
    Query toListQuery() const;
    // The two days of a custom range ("03.03.2025 – 09.03.2025"), else the period's label.
    QString caption() const;
    bool operator==(const KassaRange&) const = default;
};

// The statistics calls' values: the period always (all time included), today as the anchor,
// the days of a custom range only when it has both.
struct KassaStatsQuery {
    QString period;
    QString date;
    std::optional<QString> from;
    std::optional<QString> to;

    static KassaStatsQuery of(const KassaRange& range, const QDate& today);
    bool operator==(const KassaStatsQuery&) const = default;
};

// The main page's filter; the statistics, balance chart and category pages use its currency.
struct KassaFilter {
    qint64 currencyId = 1;
    std::optional<QString> paymentGroup;  // none: all; "cash"; "other": everything but cash
    KassaRange range;
    int expensePage = 1;
    int incomePage = 1;

    // Each field left out keeps its value; paymentGroup may be set back to none.
    struct Change {
        std::optional<qint64> currencyId;
        std::optional<std::optional<QString>> paymentGroup;
        std::optional<KassaRange> range;
        std::optional<int> expensePage;
        std::optional<int> incomePage;
    };
    KassaFilter copyWith(const Change& change) const;
    bool operator==(const KassaFilter&) const = default;
};

// Which figure the explanation of a key figure explains.
enum class KassaBalanceMode { income, expense, net };

// The heading of a statistics period: the service's bounds as dates for a period that has them
// (never for today), else the summary's date text, else today's date.
QString kassaPeriodHeaderLabel(const QString& from, const QString& to, KassaPeriod period, const QString& summaryDate,
                               const QDate& today);
