/*
 * Turns text into printer bytes in two independent steps that callers combine. The encoder walks
 * whole code points and tries ASCII, the two runs of Cyrillic letters, the Latin spellings and
 * then single signs, in that order. The control filter works on text before encoding and keeps it
 * as text.
 */
#include "core/printer/cp866_codec.h"

#include <QtCore/QString>

namespace {

// Letters the page has no glyph for, spelled the way Uzbek Latin spells them.
const char* cp866Transliteration(char32_t c) {
    // Null means there is no spelling, which sends encode on to its table of single signs.
    switch (c) {
    case 0x0492: return "G'";
    case 0x0493: return "g'";
    case 0x049A: return "Q";
    case 0x049B: return "q";
    case 0x04B2: return "H";
    case 0x04B3: return "h";
    case 0x04B6: return "J";
    case 0x04B7: return "j";
    case 0x04D8: return "A";
    case 0x04D9: return "a";
    case 0x04A2: return "N";
    case 0x04A3: return "n";
    case 0x04E8: return "O";
    case 0x04E9: return "o";
    case 0x04AE: return "U";
    case 0x04AF: return "u";
    case 0x04BA: return "H";
    case 0x04BB: return "h";
    default: return nullptr;
    }
}

}  // namespace

namespace Cp866Codec {

QByteArray encode(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    // Going by code points rather than UTF-16 units makes a surrogate pair one character, so an
    // emoji yields one "?" and not two.
    for (const char32_t c : text.toUcs4()) {
        if (c <= 0x7F) {
            out.append(char(c));
        } else if (c >= 0x0410 && c <= 0x043F) {
            // The first run is contiguous: 0x0410 gives 0x80 and 0x043F gives 0xAF.
            out.append(char(0x80 + (c - 0x0410)));
        } else if (c >= 0x0440 && c <= 0x044F) {
            // The last sixteen small letters need their own offset, because the page puts
            // box-drawing characters at 0xB0 to 0xDF.
            out.append(char(0xE0 + (c - 0x0440)));
        } else if (const char* latin = cp866Transliteration(c)) {
            out.append(latin);
        } else {
            switch (c) {
            case 0x0401: out.append(char(0xF0)); break;
            case 0x0451: out.append(char(0xF1)); break;
            case 0x0404: out.append(char(0xF2)); break;
            case 0x0454: out.append(char(0xF3)); break;
            case 0x0407: out.append(char(0xF4)); break;
            case 0x0457: out.append(char(0xF5)); break;
            case 0x040E: out.append(char(0xF6)); break;
            case 0x045E: out.append(char(0xF7)); break;
            case 0x00B0: out.append(char(0xF8)); break;
            case 0x2116: out.append(char(0xFC)); break;
            // Code points from 0x80 to 0xFF that matched nothing above keep their number as the
            // byte, so é is sent as E9.
            default: out.append(c <= 0xFF ? char(c) : '?');
            }
        }
    }
    return out;
}

}  // namespace Cp866Codec

namespace printtext {

QString stripControls(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // TAB needs its own branch, since the range test below would drop it and join the words on
        // either side.
        if (u == u'\t')
            out.append(u' ');
        else if (u == u'\n' || (u >= 0x20 && u != 0x7F))
            out.append(c);
    }
    return out;
}

}  // namespace printtext
