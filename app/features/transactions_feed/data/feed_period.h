#pragma once
// The fixed periods of the feed and the reports, each a run of local calendar days ending today.
// Steps are whole days of QDate: a day that a clock change shortens or lengthens never moves
// the start.
#include <QtCore/QDate>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>

#include <optional>

namespace feed {

// Declaration order is the order of the chips.
enum class FeedPeriod { allTime, today, thisWeek, last14d, thisMonth, last60d, custom };

inline constexpr FeedPeriod allFeedPeriods[] = {FeedPeriod::allTime, FeedPeriod::today,     FeedPeriod::thisWeek,
                                                FeedPeriod::last14d, FeedPeriod::thisMonth, FeedPeriod::last60d,
                                                FeedPeriod::custom};

struct FeedDateRange {
    QDate start;
    QDate end;  // may lie before start: the picker swaps before it builds one

    // "yyyy-MM-dd": the start_date and end_date parameters.
    QString startParam() const;
    QString endParam() const;
    bool operator==(const FeedDateRange&) const = default;
};

inline size_t qHash(const FeedDateRange& r, size_t seed = 0) { return qHashMulti(seed, r.start, r.end); }

// The enumerator's own name ("last14d").
QString feedPeriodName(FeedPeriod period);
// The period of that exact name; none for any other text, including an empty one.
std::optional<FeedPeriod> feedPeriodFromName(const std::optional<QString>& name);

// The period's days as seen on today; none for custom, whose range comes from the picker.
std::optional<FeedDateRange> resolve(FeedPeriod period, QDate today);
// The same on the local day of an instant.
std::optional<FeedDateRange> resolveAt(FeedPeriod period, qint64 nowMs);

}  // namespace feed
