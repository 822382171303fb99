#pragma once
// Streams one file from the network into a file on disk, with progress and time-outs on the
// Clock. The installer can be large: it never sits in memory whole.
#include "core/network/request_types.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class Clock;
class QNetworkAccessManager;

namespace update {

struct DownloadOutcome {
    bool ok = false;
    bool webFailure = true;     // false: a local failure (the file could not be written)
    std::optional<int> status;  // the answer's status, when there was one
    QString errorText;
};

struct DownloadRequest {
    QUrl url;
    QString targetPath;  // written from scratch
    HeaderList headers;
    qint64 connectTimeoutMs = 15'000;
    qint64 receiveTimeoutMs = 1'800'000;  // between two chunks of the answer
    CancelToken cancel;
    std::function<void(qint64 received, qint64 total)> onProgress;
};

QCoro::Task<DownloadOutcome> downloadToFile(QNetworkAccessManager& network, Clock& clock, DownloadRequest request);

}  // namespace update
