#pragma once
// The date column of the feed: a date as "05.03.2024", a date-time as "05.03.2024 14:30" in local
// time, a text that is no date as it came, nothing as "—".
#include <QtCore/QString>

namespace feed {

QString formatFeedDate(const QString& text);

}  // namespace feed
