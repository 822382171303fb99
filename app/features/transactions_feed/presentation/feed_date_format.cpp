#include "features/transactions_feed/presentation/feed_date_format.h"

#include "core/network/parse_date.h"
#include "shared/format/date_format.h"

namespace feed {

QString formatFeedDate(const QString& text) {
    const std::optional<QDateTime> parsed = parseDate(QStringView(text));
    if (!parsed) return text.isEmpty() ? format::missingValue() : text;
    // A bare date has no time worth showing.
    return text.size() <= 10 ? format::formatDate(*parsed) : format::formatDateTime(*parsed);
}

}  // namespace feed
