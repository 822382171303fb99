#pragma once
// The rules of the period chips that need no widget: the custom chip's label and the days the
// range picker offers, preselects and gives back.
#include "features/transactions_feed/data/feed_period.h"

#include <QtCore/QString>

#include <optional>

namespace feed {

// The chip's own label; for custom with a range its days as "01.03.2024 — 05.03.2024".
QString feedPeriodChipLabel(FeedPeriod period, const std::optional<FeedDateRange>& range);

// The picker offers 1 January three years ago to today.
FeedDateRange customPickerBounds(QDate today);
// The range shown first: the current one only when it lies inside the offered days.
std::optional<FeedDateRange> customPickerPreselection(const std::optional<FeedDateRange>& current, QDate today);
// The picked ends as a range, swapped when given the wrong way round.
FeedDateRange pickedFeedRange(QDate first, QDate second);

}  // namespace feed
