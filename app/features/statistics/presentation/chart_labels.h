#pragma once
// The chart's date texts: a point's label by the shape of the date the service sent, and the
// period label between the toolbar's arrows. Month names are the interface language's.
#include "features/statistics/data/statistics_repository.h"

#include <QtCore/QLocale>
#include <QtCore/QString>

#include <optional>

namespace stats {

// The locale whose month names the chart shows: Russian, else Uzbek (Latin).
QLocale statsDateLocale();

// "05-2024" -> "May 2024"; "07-05" -> "7 may" (this year); "07-05-2024" and ISO dates ->
// "7 may 24"; anything else as it came; none or empty -> "—".
QString chartDateLabel(const std::optional<QString>& dateText, QDate today);

// The toolbar's label: a whole year or month of the format by its name, any other range as its
// two days, no range as the format's "view by" text.
QString periodLabel(const ChartQuery& query);

// 950 -> "950", 1500 -> "1.5K", 2250000 -> "2.3M".
QString statsCompactNumber(double value);

}  // namespace stats
