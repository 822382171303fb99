// The reader's worker: kept apart so the reader itself builds without Qt's thread pool.
#include "features/engagement/ugc/data/mp4_duration.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>

#include <qcoro/qcorofuture.h>

namespace ugc {

QCoro::Task<std::optional<qint64>> readMp4Duration(QString path) {
    QFuture<std::optional<qint64>> running = QtConcurrent::run([path] { return readMp4DurationNow(path); });
    co_return co_await running;
}

}  // namespace ugc
