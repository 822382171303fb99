#pragma once
// A file fetched from an absolute address outside the REST client: no base address, no token,
// no headers of the service, redirects followed. Failures arrive as the REST client maps them.
#include "core/network/api_result.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class Clock;

// Streams url into targetPath (replaced only once complete) over a fresh network client; gives
// targetPath. A stalled transfer fails with the REST client's connect and receive time-outs.
QCoro::Task<ApiResult<QString>> plainDownload(Clock& clock, QString url, QString targetPath);
