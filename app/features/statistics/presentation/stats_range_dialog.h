#pragma once
// The amount-range dialog of a client list: "Dan" and "Gacha", digits only.
#include "features/statistics/data/statistics_repository.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace stats {

struct StatsRange {
    std::optional<QString> from;
    std::optional<QString> to;
    bool operator==(const StatsRange&) const = default;
};

// The range to set: "Qo'llash" (or Enter in "Gacha") gives the trimmed texts, an empty one as
// none; "Tozalash" gives no range. None when dismissed (Esc, a click outside): nothing changes.
QCoro::Task<std::optional<StatsRange>> pickStatsRange(QWidget* context, StatsDebtorsQuery current);

}  // namespace stats
