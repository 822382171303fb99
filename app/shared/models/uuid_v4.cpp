/*
 * Turns 128 random bits into the text of a version-4 UUID.
 */
#include "shared/models/uuid_v4.h"

#include <QtCore/QRandomGenerator>

#include <array>

QString uuidV4() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<quint8, 16> b{};
    for (int i = 0; i < 16; ++i) b[i] = quint8(words[i / 4] >> (8 * (i % 4)));
    // Byte 6 gets the high digit 4, the version; byte 8 gets the top bits 10, so its first digit
    // is 8, 9, a or b.
    b[6] = quint8((b[6] & 0x0F) | 0x40);
    b[8] = quint8((b[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += u'-';
        out += QChar(hex[b[i] >> 4]);
        out += QChar(hex[b[i] & 0x0F]);
    }
    return out;
}
