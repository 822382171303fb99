/*
 * Derives a changed copy of the update state and compares the manifest's minimum version with the
 * running one and the offered one.
 */
#include "core/update/update_state.h"

UpdateState UpdateState::copyWith(const Changes& c) const {
    UpdateState next = *this;
    if (c.phase) next.phase = *c.phase;
    // An empty optional means unchanged, so a manifest can be replaced here but not cleared.
    if (c.manifest) next.manifest = c.manifest;
    if (c.progress) next.progress = *c.progress;
    if (c.installerPath) next.installerPath = c.installerPath();
    if (c.error) next.error = c.error();
    if (c.lastChecked) next.lastChecked = c.lastChecked;
    return next;
}

bool UpdateState::isMandatory() const {
    if (!manifest || !manifest->minVersion) return false;
    const auto minimum = Version::tryParse(*manifest->minVersion);
    // A minimum that does not parse counts as none.
    return minimum && update::runningVersion() < *minimum;
}

bool UpdateState::minimumUnavailable() const {
    if (!manifest || !manifest->minVersion) return false;
    const auto minimum = Version::tryParse(*manifest->minVersion);
    return minimum && manifest->parsedVersion() < *minimum;
}
