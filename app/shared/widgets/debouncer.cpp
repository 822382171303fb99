/*
 * Cancels the pending timer before starting the next one.
 */
#include "shared/widgets/debouncer.h"

void Debouncer::run(std::function<void()> action) {
    pending_.cancel();
    pending_ = clock_.after(durationMs_, std::move(action));
}
