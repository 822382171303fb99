/*
 * Works out chip labels and picker days from the arguments alone; the caller passes today in, so
 * one call never mixes two days.
 */
#include "features/transactions_feed/presentation/feed_period_choice.h"

#include "features/transactions_feed/transactions_feed_texts.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace feed {

QString feedPeriodChipLabel(FeedPeriod period, const std::optional<FeedDateRange>& range) {
    if (period == FeedPeriod::custom && range)
        return range->start.toString(u"dd.MM.yyyy"_s) + u" \u2014 "_s + range->end.toString(u"dd.MM.yyyy"_s);
    return FeedStrings::period(period);
}

FeedDateRange customPickerBounds(QDate today) { return {QDate(today.year() - 3, 1, 1), today}; }

std::optional<FeedDateRange> customPickerPreselection(const std::optional<FeedDateRange>& current, QDate today) {
    if (!current) return std::nullopt;
    const FeedDateRange bounds = customPickerBounds(today);
    // A range partly outside is dropped, not clipped: with today 05.03.2024 the bounds start on
    // 01.01.2021, so a start of 31.12.2020 gives nullopt.
    if (current->start < bounds.start || current->end > bounds.end) return std::nullopt;
    return current;
}

FeedDateRange pickedFeedRange(QDate first, QDate second) {
    if (second < first) std::swap(first, second);
    return {first, second};
}

}  // namespace feed
