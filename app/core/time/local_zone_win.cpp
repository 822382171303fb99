#include "core/time/local_zone.h"

namespace localzone {
// The Windows C library keeps the zone it read: nothing to pin.
void pinForProcess() {}
}  // namespace localzone
