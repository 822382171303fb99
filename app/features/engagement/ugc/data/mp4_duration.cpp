/*
 * Finds a movie's length by walking the file's top-level boxes, reading just a header of each and
 * seeking past the rest until "moov" turns up. That payload is loaded whole and passed to
 * mvhdDuration, which walks its direct children to "mvhd" and turns duration and timescale into
 * milliseconds. The first "moov" decides: if it yields nothing, the walk does not go on.
 */
#include "features/engagement/ugc/data/mp4_duration.h"

#include <QtCore/QFile>

#include <cstring>
#include <limits>

namespace ugc {

namespace {

quint32 be32(const char* p) {
    // Plain char may be signed, and a byte from 0x80 up would then spread its sign over the higher
    // bits.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

quint64 be64(const char* p) { return (quint64(be32(p)) << 32) | be32(p + 4); }

bool typeIs(const char* p, const char* type) { return std::memcmp(p, type, 4) == 0; }

}  // namespace

std::optional<qint64> mvhdDuration(const QByteArray& payload) {
    const qint64 n = payload.size();
    const char* bytes = payload.constData();
    qint64 position = 0;
    while (position + 8 <= n) {
        const quint32 size = be32(bytes + position);
        if (typeIs(bytes + position + 4, "mvhd")) {
            if (position + 9 > n) return std::nullopt;
            const int version = static_cast<unsigned char>(bytes[position + 8]);
            quint64 timescale = 0;
            quint64 duration = 0;
            // Offsets count from the start of the box: 8 bytes of header, 4 of version and flags,
            // then two times of 8 bytes each, which puts the timescale at 28 and the duration at
            // 32.
            if (version == 1) {
                if (position + 40 > n) return std::nullopt;
                timescale = be32(bytes + position + 28);
                duration = be64(bytes + position + 32);
            } else {
                // Any version but 1 is read with 4-byte times, so the timescale is at 20.
                if (position + 28 > n) return std::nullopt;
                timescale = be32(bytes + position + 20);
                duration = be32(bytes + position + 24);
            }
            if (timescale == 0) return std::nullopt;
            // Milliseconds that do not fit 64 bits are no length anybody can send.
            if (duration > std::numeric_limits<quint64>::max() / 1000) return std::nullopt;
            // Multiplied first to keep the fraction: 1999 units at 1000 a second give 1999 ms, not
            // 1000.
            const quint64 ms = duration * 1000 / timescale;
            if (ms > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
            return qint64(ms);
        }
        // A size of 0 would keep the loop on the same spot for ever.
        if (size < 8) return std::nullopt;
        position += size;
    }
    return std::nullopt;
}

std::optional<qint64> readMp4DurationNow(const QString& path) {
    QFile file(path);  // closed by its destructor on every path
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 length = file.size();
    if (length < 0) return std::nullopt;
    qint64 offset = 0;
    while (length - offset >= 8) {
        if (!file.seek(offset)) return std::nullopt;
        char header[16];
        const qint64 got = file.read(header, sizeof header);
        if (got < 8) return std::nullopt;
        const quint32 size32 = be32(header);
        qint64 size = size32;
        qint64 headerSize = 8;
        if (size32 == 1) {
            if (got < 16) return std::nullopt;
            // A size with its top bit set turns negative here and fails the headerSize check
            // below.
            size = qint64(be64(header + 8));
            headerSize = 16;
        } else if (size32 == 0) {
            size = length - offset;
        }
        if (size < headerSize) return std::nullopt;
        if (typeIs(header + 4, "moov")) {
            const qint64 payloadLength = size - headerSize;
            if (payloadLength > maxMoovPayload) return std::nullopt;
            // Compared by subtraction, as offset plus a huge size could overflow.
            if (payloadLength > length - offset - headerSize) return std::nullopt;
            if (!file.seek(offset + headerSize)) return std::nullopt;
            const QByteArray payload = file.read(payloadLength);
            if (payload.size() != payloadLength) return std::nullopt;
            return mvhdDuration(payload);
        }
        // A box that claims to run past the file ends the walk.
        if (size > length - offset) return std::nullopt;
        offset += size;
    }
    return std::nullopt;
}

}  // namespace ugc
