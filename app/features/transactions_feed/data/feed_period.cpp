/*
 * Turns a period into a pair of calendar days and translates periods to and from their names. An
 * instant is first reduced to its local day, and all further steps work on days alone. Reading a
 * name tries allFeedPeriods against feedPeriodName, so a new period needs an entry in that list as
 * well as a case in both switches.
 */
#include "features/transactions_feed/data/feed_period.h"

#include "shared/format/calendar_days.h"

using namespace Qt::StringLiterals;

namespace feed {

QString FeedDateRange::startParam() const { return format::isoDay(start); }
QString FeedDateRange::endParam() const { return format::isoDay(end); }

QString feedPeriodName(FeedPeriod period) {
    switch (period) {
    case FeedPeriod::allTime: return u"allTime"_s;
    case FeedPeriod::today: return u"today"_s;
    case FeedPeriod::thisWeek: return u"thisWeek"_s;
    case FeedPeriod::last14d: return u"last14d"_s;
    case FeedPeriod::thisMonth: return u"thisMonth"_s;
    case FeedPeriod::last60d: return u"last60d"_s;
    case FeedPeriod::custom: return u"custom"_s;
    }
    return {};
}

std::optional<FeedPeriod> feedPeriodFromName(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) return std::nullopt;
    for (FeedPeriod p : allFeedPeriods)
        if (feedPeriodName(p) == *name) return p;
    return std::nullopt;
}

std::optional<FeedDateRange> resolve(FeedPeriod period, QDate today) {
    QDate start;
    switch (period) {
    case FeedPeriod::allTime: start = QDate(2000, 1, 1); break;
    case FeedPeriod::today: start = today; break;
    case FeedPeriod::thisWeek: start = format::mondayOf(today); break;
    // Today counts as one of the 14 days: seen on 2024-03-05 the run starts on 2024-02-21, 13 days
    // back.
    case FeedPeriod::last14d: start = format::daysEndingOn(today, 14).first; break;
    case FeedPeriod::thisMonth: start = QDate(today.year(), today.month(), 1); break;
    case FeedPeriod::last60d: start = format::daysEndingOn(today, 60).first; break;
    case FeedPeriod::custom: return std::nullopt;
    }
    return FeedDateRange{start, today};
}

std::optional<FeedDateRange> resolveAt(FeedPeriod period, qint64 nowMs) {
    return resolve(period, format::localDay(nowMs));
}

}  // namespace feed
