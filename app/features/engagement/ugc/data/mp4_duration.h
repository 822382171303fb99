#pragma once
// The length of an MP4, MOV or M4V file from its movie header, read without touching the media
// data. Never fails: whatever goes wrong gives no value.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// Declared only, so the reader builds where the coroutine library is not at hand (fuzzing).
namespace QCoro {
template <typename T>
class Task;
}

namespace ugc {

// The largest "moov" payload read into memory.
inline constexpr qint64 maxMoovPayload = qint64(64) * 1024 * 1024;

// In milliseconds; read on a short-lived worker so a large "moov" never blocks the window.
QCoro::Task<std::optional<qint64>> readMp4Duration(QString path);
// The same, on the calling thread.
std::optional<qint64> readMp4DurationNow(const QString& path);
// The duration in the movie header among the direct children of a "moov" payload.
std::optional<qint64> mvhdDuration(const QByteArray& moovPayload);

}  // namespace ugc
