/*
 * Keeps one fade per row id and works out its strength from the clock on demand; no timer runs
 * here, so the caller must repaint while isFading() is true.
 */
#include "shared/widgets/row_tints.h"

#include "core/time/clock.h"

#include <algorithm>

// Linear and clamped: from 0.06 to 0.12, 100 ms into the 200 give 0.09.
double RowTints::at(const Fade& fade, qint64 now) const {
    const double t = std::clamp(double(now - fade.startMs) / fadeMs, 0.0, 1.0);
    return fade.from + (fade.to - fade.from) * t;
}

void RowTints::setTarget(qint64 id, double strength) {
    const qint64 now = clock_.nowMs();
    const auto found = rows_.find(id);
    if (found == rows_.end()) {
        // Backdating the start by the full fade time makes the new row count as finished.
        rows_.insert(id, Fade{strength, strength, now - fadeMs});
        return;
    }
    if (found->to == strength) return;
    // A change during a fade starts from where the fade has got to, never with a jump.
    *found = Fade{at(*found, now), strength, now};
}

double RowTints::current(qint64 id) const {
    const auto found = rows_.constFind(id);
    return found == rows_.constEnd() ? 0.0 : at(*found, clock_.nowMs());
}

bool RowTints::isFading() const {
    const qint64 now = clock_.nowMs();
    return std::any_of(rows_.begin(), rows_.end(), [now](const Fade& f) { return now - f.startMs < fadeMs; });
}
