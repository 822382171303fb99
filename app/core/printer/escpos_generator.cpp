/*
 * Builds an ESC/POS byte stream in memory, one call after another. A printed line follows a fixed
 * order: the start position, the style changes, the character-mode prefix, the encoded text and a
 * line feed. The style last sent is shared by the calls, so what a call emits depends on the calls
 * before it. An encoding failure does not stop the stream; the first one is kept and handed out
 * with the bytes, so the caller has to check the result before printing.
 */
#include "core/printer/escpos_generator.h"

#include "core/printer/cp866_codec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;

// The last dot of the column that ends after this many twelfths of the line. With 384 dots, 6
// parts give 191 and 12 give 383; zero parts give dot 0 rather than -1.
int edgeAfter(int parts, int dots) { return parts == 0 ? 0 : parts * dots / 12 - 1; }
}  // namespace

const EscposProfile& EscposProfile::defaultProfile() {
    // Built once, on the first call, and kept until the program ends, so generators may hold a
    // reference to it.
    static const EscposProfile profile = [] {
        EscposProfile p;
        p.tables_ = {{u"CP437"_s, 0},   {u"CP932"_s, 1},   {u"CP850"_s, 2},       {u"CP860"_s, 3},
                     {u"CP863"_s, 4},   {u"CP865"_s, 5},   {u"CP851"_s, 11},      {u"CP853"_s, 12},
                     {u"CP857"_s, 13},  {u"CP737"_s, 14},  {u"ISO_8859-7"_s, 15}, {u"CP1252"_s, 16},
                     {u"CP866"_s, 17},  {u"CP852"_s, 18},  {u"CP858"_s, 19},      {u"CP720"_s, 32},
                     {u"CP775"_s, 33},  {u"CP855"_s, 34},  {u"CP861"_s, 35},      {u"CP862"_s, 36},
                     {u"CP864"_s, 37},  {u"CP869"_s, 38},  {u"ISO_8859-2"_s, 39}, {u"ISO_8859-15"_s, 40},
                     {u"CP1098"_s, 41}, {u"CP1118"_s, 42}, {u"CP1119"_s, 43},     {u"CP1125"_s, 44},
                     {u"CP1250"_s, 45}, {u"CP1251"_s, 46}, {u"CP1253"_s, 47},     {u"CP1254"_s, 48},
                     {u"CP1255"_s, 49}, {u"CP1256"_s, 50}, {u"CP1257"_s, 51},     {u"CP1258"_s, 52}};
        return p;
    }();
    return profile;
}

std::optional<int> EscposProfile::codeTable(const QString& name) const {
    const auto it = tables_.constFind(name);
    if (it == tables_.constEnd()) return std::nullopt;
    return *it;
}

// The profile is held by reference, so one passed in by the caller must outlive the generator.
EscposGenerator::EscposGenerator(EscposPaper paper, EscposEncoding encoding, const EscposProfile& profile)
    : paper_(paper), encoding_(encoding), profile_(profile) {}

bool EscposGenerator::setGlobalCodeTable(const QString& name) {
    // An unknown name also clears a table chosen earlier, and later texts then go out without ESC
    // t.
    codeTable_ = profile_.codeTable(name);
    return codeTable_.has_value();
}

int EscposGenerator::dots() const { return paper_ == EscposPaper::mm80 ? 576 : 384; }

int EscposGenerator::charsPerLine(EscposFont font) const {
    // Font a takes 12 dots a character (576 / 48, 384 / 32) and font b 9, which on the narrow
    // paper leaves 6 dots over.
    if (paper_ == EscposPaper::mm80) return font == EscposFont::a ? 48 : 64;
    return font == EscposFont::a ? 32 : 42;
}

void EscposGenerator::applyStyle(const EscposStyle& style) {
    if (style.align != current_.align) {
        const char a = style.align == EscposAlign::left ? '0' : style.align == EscposAlign::center ? '1' : '2';
        bytes_.append(ESC).append('a').append(a);
    }
    if (style.bold != current_.bold) bytes_.append(ESC).append('E').append(char(style.bold ? 1 : 0));
    // current_.font is empty until a style names a font, so the first style that asks for font a
    // still sends ESC M, although currentFont_ already says a.
    if (style.font && style.font != current_.font) {
        bytes_.append(ESC).append('M').append(char(*style.font == EscposFont::b ? 1 : 0));
        currentFont_ = *style.font;
    }
    // Clamped before the comparison and the packing, so each factor minus one fits its half of the
    // size byte.
    const int w = std::clamp(style.width, 1, 8);
    const int h = std::clamp(style.height, 1, 8);
    // Width goes in the high half and height in the low half, both less one: width 2 and height 3
    // give 2 + 16 = 0x12.
    if (w != current_.width || h != current_.height) bytes_.append(GS).append('!').append(char((h - 1) + 16 * (w - 1)));
    // A style without a font must not erase the one in force, or the next style naming that same
    // font would send it again.
    const std::optional<EscposFont> font = style.font ? style.font : current_.font;
    current_ = {style.align, style.bold, font, w, h};
}

void EscposGenerator::position(int dot) {
    dot = std::max(dot, 0);
    // The offset goes low byte first: dot 300 is sent as 2C 01.
    bytes_.append(ESC).append('$').append(char(dot & 0xFF)).append(char((dot >> 8) & 0xFF));
}

void EscposGenerator::textPrefix() {
    // FS . leaves Kanji mode, in which the printer would read high bytes in pairs as double-byte
    // characters.
    bytes_.append(FS).append('.');
    if (codeTable_) bytes_.append(ESC).append('t').append(char(*codeTable_));
}

QByteArray EscposGenerator::encode(const QString& text) {
    QString t = printtext::stripControls(text);
    // Done before encoding, because U+2019 and the bullet exist in neither encoding: code page 866
    // would print "?" and Latin-1 would report an error. Each replacement is one character for
    // one, so the length does not change.
    t.replace(u'\u2019', u'\'').replace(u'\u00B4', u'\'').replace(u'\u00BB', u'"').replace(u'\u2022', u'.');
    if (encoding_ == EscposEncoding::cp866) return Cp866Codec::encode(t);
    for (const QChar c : t) {
        if (c.unicode() > 0xFF) {
            // Later failures do not overwrite the first. The caller still appends whatever
            // surrounds the text, so the stream goes on with this piece empty.
            if (error_.isEmpty()) error_ = u"Text cannot be encoded in Latin-1: "_s + t;
            return QByteArray();
        }
    }
    return t.toLatin1();
}

// The style stays in force after the line, and the next call sends just the difference from it.
void EscposGenerator::text(const QString& text, const EscposStyle& style) {
    position(0);
    applyStyle(style);
    textPrefix();
    bytes_.append(encode(text)).append('\n');
}

void EscposGenerator::rule() {
    // The plain style names no font, so the line keeps the current one, and its width of 1 makes
    // the character count fit. After font b on 80 mm paper that is 64 dashes.
    const EscposStyle plain;
    position(0);
    applyStyle(plain);
    textPrefix();
    bytes_.append(QByteArray(charsPerLine(currentFont_), '-')).append('\n');
}

// First measures every column in dots, then prints line by line: each pass takes one chunk from
// every column that has text left and ends with one line feed. The parts are not checked here;
// they have to add up to 12 for the columns to fill the line.
void EscposGenerator::row(const QList<EscposColumn>& columns) {
    const int d = dots();
    struct Cell {
        QString rest;
        int left = 0;
        int right = 0;
        double charWidth = 0;
        int capacity = 0;
        EscposStyle style;
    };
    QList<Cell> cells;
    int partsBefore = 0;
    for (const EscposColumn& c : columns) {
        Cell cell;
        cell.rest = printtext::stripControls(c.text);
        cell.left = edgeAfter(partsBefore, d);
        partsBefore += c.parts;
        cell.right = edgeAfter(partsBefore, d);
        const EscposFont font = c.style.font.value_or(currentFont_);
        // Kept as a fraction because font b on 384 dots is 384 / 42, about 9.14 dots wide.
        cell.charWidth = double(d) / charsPerLine(font) * std::clamp(c.style.width, 1, 8);
        // Whole characters that fit once the gap is taken off. Two columns of 6 parts on 58 mm
        // paper in font a have (191 - 5 - 0) / 12 = 15 and (383 - 5 - 191) / 12 = 15.
        cell.capacity = std::max(0, int((cell.right - escpos::columnGap - cell.left) / cell.charWidth));
        cell.style = c.style;
        cells.push_back(cell);
    }
    bool more = true;
    while (more) {
        for (Cell& cell : cells) {
            if (cell.rest.isEmpty() || cell.capacity == 0) continue;
            const QString chunk = cell.rest.left(cell.capacity);
            cell.rest = cell.rest.mid(cell.capacity);
            EscposStyle style = cell.style;
            const bool right = style.align == EscposAlign::right;
            // The start position does the aligning. An ESC a command would act on the whole line,
            // which the columns share.
            style.align = EscposAlign::left;
            const int width = int(chunk.size() * cell.charWidth);
            // Five characters in font a, right-aligned in a column ending at dot 383, start at 383
            // - 5 - 60 = 318. Any other alignment starts at the column's left edge.
            position(right ? cell.right - escpos::columnGap - width : cell.left);
            applyStyle(style);
            textPrefix();
            bytes_.append(encode(chunk));
        }
        bytes_.append('\n');
        // A column with no room never uses up its text, so it must not count here or the loop
        // would not end. The first pass runs regardless, so a row of empty columns still prints
        // one blank line.
        more =
            std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return !c.rest.isEmpty() && c.capacity > 0; });
    }
}

// The count travels in one byte, hence the limit of 255.
void EscposGenerator::feed(int lines) { bytes_.append(ESC).append('d').append(char(std::clamp(lines, 0, 255))); }

void EscposGenerator::emptyLines(int lines) { bytes_.append(QByteArray(std::max(lines, 0), '\n')); }

void EscposGenerator::qrCode(const QString& data) {
    EscposStyle centred;
    centred.align = EscposAlign::center;
    applyStyle(centred);
    textPrefix();
    const auto store = [this](char fn, const QByteArray& args) {
        // The length covers the '1' and the function byte as well as the arguments, low byte
        // first: one argument byte gives 03 00.
        const int n = int(args.size()) + 2;
        bytes_.append(GS).append('(').append('k').append(char(n & 0xFF)).append(char((n >> 8) & 0xFF));
        bytes_.append('1').append(fn).append(args);
    };
    // Module size (5 dots), error correction (level L) and the data all have to be stored before
    // 'Q' prints the symbol.
    store('C', QByteArray(1, char(5)));
    store('E', QByteArray(1, '0'));
    // A printer without this command would take the data for commands of its own.
    const QString text = printtext::stripControls(data);
    // Checked here instead of going through encode, whose punctuation replacements would alter the
    // stored data. Text that does not fit is stored as empty and reported through the error.
    bool latin1 = true;
    for (const QChar c : text) latin1 = latin1 && c.unicode() <= 0xFF;
    if (!latin1 && error_.isEmpty()) error_ = u"QR text cannot be encoded in Latin-1"_s;
    store('P', '0' + (latin1 ? text.toLatin1() : QByteArray()));
    store('Q', QByteArray(1, '0'));
}

void EscposGenerator::cut() {
    // The cutter sits beyond the print head, so the last lines must be fed past it before the cut.
    emptyLines(5);
    bytes_.append(GS).append('V').append('0');
}

// These bytes are neither stripped nor tracked: a style command among them leaves current_ as it
// was, and later calls still compare with that.
void EscposGenerator::raw(const QByteArray& bytes) { bytes_.append(bytes); }
