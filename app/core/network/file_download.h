#pragma once
// Streams one file from the network into a file on disk, with progress and time-outs on the
// Clock. Used by the update (the installer can be large: it never sits in memory whole), by the
// plain download of service files and by the receipt's logo.
#include "core/network/request_types.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class Clock;
class QNetworkAccessManager;

namespace network {

struct DownloadOutcome {
    bool ok = false;
    bool webFailure = true;     // false: a local failure (the file could not be written)
    bool timedOut = false;      // a time-out broke the transfer off
    std::optional<int> status;  // the answer's status, when there was one
    QString errorText;
};

struct DownloadRequest {
    QUrl url;
    QString targetPath;  // replaced only by a complete download
    HeaderList headers;
    qint64 connectTimeoutMs = 15'000;
    qint64 receiveTimeoutMs = 1'800'000;  // between two chunks of the answer
    CancelToken cancel;
    std::function<void(qint64 received, qint64 total)> onProgress;
};

QCoro::Task<DownloadOutcome> downloadToFile(QNetworkAccessManager& network, Clock& clock, DownloadRequest request);

}  // namespace network
