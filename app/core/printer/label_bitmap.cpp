/*
 * Renders barcodes into a packed one-bit picture and writes such pictures as printer commands.
 * zint's vector output is first reduced to rectangles measured in modules, and from that one
 * layout come both the module count, which lets a caller pick a dot size, and the picture itself.
 * Drawing goes through a bounds-checked setter, so pictures may be combined at positions that
 * partly miss the target.
 */
#include "core/printer/label_bitmap.h"

#include "core/printer/zint_symbol.h"

#include <QtCore/QList>

#include <cmath>
#include <memory>

namespace {

struct BarcodeRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A symbol as zint lays it out: modules across and down and the black rectangles, in modules.
struct BarcodeLayout {
    ModuleCount modules;
    QList<BarcodeRect> bars;
};

std::optional<BarcodeLayout> layOutBarcode(BarcodeSymbology symbology, const QString& data) {
    if (data.isEmpty()) return std::nullopt;
    const ZintSymbolPtr symbol = newZintSymbol();
    if (!symbol) return std::nullopt;
    zint_symbol* s = symbol.get();
    // Printed digits would take up part of the vector's height, and the bars are scaled by that
    // height further down.
    s->show_hrt = 0;
    s->guard_descent = 0;  // every bar as high as the box
    // Without quiet zones the column count covers the symbol alone, and the white margin is left
    // to whoever places the picture.
    s->output_options = BARCODE_NO_QUIET_ZONES;
    s->input_mode = UNICODE_MODE;
    switch (symbology) {
    case BarcodeSymbology::ean13: s->symbology = BARCODE_EANX; break;
    case BarcodeSymbology::code128: s->symbology = BARCODE_CODE128; break;
    case BarcodeSymbology::qr:
        s->symbology = BARCODE_QRCODE;
        s->option_1 = 1;  // error correction level L
        break;
    }
    const QByteArray utf8 = data.toUtf8();
    // Data the symbology does not accept ends here, such as letters in an EAN-13.
    if (!encodeZintVector(s, utf8) || !s->vector || s->width <= 0) return std::nullopt;
    const bool twoD = symbology == BarcodeSymbology::qr;
    BarcodeLayout layout;
    // A linear symbol counts as a single row, so its bars later stretch to whatever height is
    // asked for.
    layout.modules = {s->width, twoD ? s->rows : 1};
    // Dividing by these units turns zint's drawing scale into modules, so the layout does not
    // depend on that scale.
    const double unitX = s->vector->width / s->width;
    const double unitY = s->vector->height / layout.modules.rows;
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7) continue;  // foreground or black only
        layout.bars.push_back({r->x / unitX, r->y / unitY, r->width / unitX, r->height / unitY});
    }
    if (layout.bars.isEmpty()) return std::nullopt;
    return layout;
}

int roundHalfAway(double v) { return int(std::lround(v)); }

}  // namespace

// A width of 100 becomes (100 + 7) / 8 * 8 = 104, and negative sizes become 0. bytes_ is declared
// after width_ and height_, which it needs already set.
LabelBitmap::LabelBitmap(int width, int height)
    : width_((std::max(width, 0) + 7) / 8 * 8),
      height_(std::max(height, 0)),
      bytes_(qsizetype(width_ / 8) * height_, '\0') {}

bool LabelBitmap::isBlack(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // Dot 9 is in the row's second byte under the mask 0x80 >> 1 = 0x40.
    return uchar(bytes_[qsizetype(y) * (width_ / 8) + x / 8]) & (0x80 >> (x % 8));
}

void LabelBitmap::setBlack(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x / 8] |= uchar(0x80 >> (x % 8));
}

std::optional<ModuleCount> LabelBitmap::moduleCount(BarcodeSymbology symbology, const QString& data) {
    const std::optional<BarcodeLayout> layout = layOutBarcode(symbology, data);
    if (!layout) return std::nullopt;
    return layout->modules;
}

std::optional<LabelBitmap> LabelBitmap::fromBarcode(BarcodeSymbology symbology, const QString& data, int moduleWidth,
                                                    int barHeight) {
    const std::optional<BarcodeLayout> layout = layOutBarcode(symbology, data);
    if (!layout || moduleWidth <= 0) return std::nullopt;
    const bool twoD = symbology == BarcodeSymbology::qr;
    const int width = layout->modules.columns * moduleWidth;
    const int height = twoD ? layout->modules.rows * moduleWidth : barHeight;
    // For a QR code this equals moduleWidth, which keeps it square; for a linear code it is
    // barHeight.
    const double scaleY = double(height) / layout->modules.rows;
    LabelBitmap out(width, height);
    for (const BarcodeRect& r : layout->bars) {
        // The edges are rounded, not the widths, so rectangles that share an edge still meet on
        // the same dot with no gap or overlap.
        const int x0 = roundHalfAway(r.x * moduleWidth);
        const int x1 = roundHalfAway((r.x + r.width) * moduleWidth);
        const int y0 = roundHalfAway(r.y * scaleY);
        const int y1 = roundHalfAway((r.y + r.height) * scaleY);
        for (int y = std::max(y0, 0); y < std::min(y1, out.height_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, out.width_); ++x) out.setBlack(x, y);
    }
    return out;
}

void LabelBitmap::blit(const LabelBitmap& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy) {
        const int ty = y + sy;
        // Rows outside the target are skipped whole; columns outside it are dropped by setBlack.
        if (ty < 0 || ty >= height_) continue;
        for (int sx = 0; sx < source.width_; ++sx)
            if (source.isBlack(sx, sy)) setBlack(x + sx, ty);
    }
}

QByteArray LabelBitmap::toRasterBytes() const {
    QByteArray out;
    const int rowBytes = width_ / 8;
    // 300 rows go out as bands of 128, 128 and 44, each with its own header.
    for (int top = 0; top < height_; top += 128) {
        const int rows = std::min(128, height_ - top);
        // The length is given because the command ends in a zero byte, at which a plain string
        // append would stop.
        out.append("\x1d\x76\x30\x00", 4);
        // The width is sent in bytes and the height in rows, both low byte first: 104 dots give 0D
        // 00.
        out.append(char(rowBytes & 0xFF)).append(char((rowBytes >> 8) & 0xFF));
        out.append(char(rows & 0xFF)).append(char((rows >> 8) & 0xFF));
        out.append(bytes_.mid(qsizetype(top) * rowBytes, qsizetype(rows) * rowBytes));
    }
    return out;
}
