#include "core/time/local_zone.h"

#include <QtCore/qglobal.h>

#include <ctime>

namespace localzone {
void pinForProcess() {
    // ":/etc/localtime" is the zone glibc reads when TZ is unset, and the name Qt takes for it.
    if (qEnvironmentVariableIsSet("TZ")) return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}
}  // namespace localzone
