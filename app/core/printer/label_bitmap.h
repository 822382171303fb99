#pragma once
// A one-bit picture at printer-dot resolution: barcodes and QR codes rendered into dots,
// pictures combined by copying, and the whole sent as ESC/POS raster bands (GS v 0).
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

enum class BarcodeSymbology { ean13, code128, qr };

struct ModuleCount {
    int columns = 0;
    int rows = 1;
    bool operator==(const ModuleCount&) const = default;
};

class LabelBitmap {
public:
    // All white; the width is rounded up to a multiple of 8.
    LabelBitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows from the top, width / 8 bytes each, the leftmost dot in the most significant bit.
    const QByteArray& bytes() const { return bytes_; }

    bool isBlack(int x, int y) const;
    void setBlack(int x, int y);
    // Mutable row access for code that fills the picture itself.
    uchar* row(int y) { return reinterpret_cast<uchar*>(bytes_.data()) + qsizetype(y) * (width_ / 8); }

    // Modules across (and down for a 2-D symbol); none when the data is not valid for it.
    static std::optional<ModuleCount> moduleCount(BarcodeSymbology symbology, const QString& data);
    // The symbol at moduleWidth dots a module, barHeight rows high (a QR code is square).
    static std::optional<LabelBitmap> fromBarcode(BarcodeSymbology symbology, const QString& data, int moduleWidth,
                                                  int barHeight = 80);

    // Copies the black dots of source with its top-left corner at (x, y); what falls outside is dropped.
    void blit(const LabelBitmap& source, int x, int y);
    // Bands of at most 128 rows, each one GS v 0 command.
    QByteArray toRasterBytes() const;

private:
    int width_ = 0;
    int height_ = 0;
    QByteArray bytes_;
};
