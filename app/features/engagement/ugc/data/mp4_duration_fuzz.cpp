// Feeds any bytes to the movie-header reader, as a moov payload and as a whole file. Beyond "no
// crash" it checks that a length found is never negative and that both ways agree on a file
// that is one moov box.
#include "features/engagement/ugc/data/mp4_duration.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qint64> inPayload = ugc::mvhdDuration(bytes);
    if (inPayload && *inPayload < 0) std::abort();

    const QString path = dir.filePath(QStringLiteral("input.mp4"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(bytes);
    }
    const std::optional<qint64> inFile = ugc::readMp4DurationNow(path);
    if (inFile && *inFile < 0) std::abort();

    QByteArray wrapped(8, '\0');
    qToBigEndian(quint32(bytes.size() + 8), wrapped.data());
    wrapped.replace(4, 4, "moov");
    wrapped += bytes;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(wrapped);
    }
    if (ugc::readMp4DurationNow(path) != inPayload) std::abort();
    return 0;
}
