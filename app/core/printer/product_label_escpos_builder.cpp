/*
 * Turns a product's name and code into the ESC/POS bytes of one label. build() writes the texts
 * through an EscposGenerator and takes the picture from renderGraphic(), which chooses the barcode
 * kind, sizes the modules to the paper and lets composeGraphic() join the barcode and the QR code.
 * The functions keep no state between calls. Widths are in printer dots: 512 for paper of 80 mm
 * and up, 368 for narrower paper.
 */
#include "core/printer/product_label_escpos_builder.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ProductLabelEscposBuilder {
namespace {

// Blank dots between the barcode and the QR code, across or down.
constexpr int labelGap = 24;

EscposStyle labelStyle(bool bold, int height = 1) {
    EscposStyle s;
    s.align = EscposAlign::center;
    s.bold = bold;
    s.height = height;
    return s;
}

}  // namespace

// Digits at even indexes weigh 1 and at odd indexes 3, and the last digit must bring the sum to a
// multiple of ten. For 4006381333931 the first twelve give 89, so the check digit is 1.
bool isValidEan13(const QString& code) {
    if (code.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const char16_t c = code[i].unicode();
        // Compared with ASCII digits because QChar::isDigit() would also accept digits of other
        // scripts.
        if (c < u'0' || c > u'9') return false;
        if (i < 12) sum += (c - u'0') * (i % 2 == 0 ? 1 : 3);
    }
    // The outer remainder turns 10 into 0 when the sum already ends in zero.
    return (10 - sum % 10) % 10 == code[12].unicode() - u'0';
}

bool isCode128Safe(const QString& code) {
    return !code.isEmpty() &&
           std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; });
}

// Latin-1 has none of these characters, so a name with a curly apostrophe would otherwise fail to
// encode.
QString sanitize(const QString& text) {
    QString t = text;
    for (const char16_t c : {u'\u02BB', u'\u02BC', u'\u2019', u'\u2018'}) t.replace(QChar(c), u'\'');
    t.replace(u'\u201C', u'"').replace(u'\u201D', u'"');
    t.replace(u'\u2013', u'-').replace(u'\u2014', u'-');
    return t;
}

// On 58 mm paper 100 columns get 368 / 100 = 3 dots each and 200 columns get 1. The lower bound
// wins over the paper: 400 columns still get 1 dot and come out 400 wide. A column count of zero
// is raised to 1 to avoid dividing by zero.
int linearModuleWidth(int columns, int paperWidthMm) {
    return std::clamp((paperWidthMm >= 80 ? 512 : 368) / std::max(columns, 1), 1, 3);
}

// A code of 25 columns gets 120 / 25 = 4 dots a module on 58 mm and 144 / 25 = 5 on 80 mm.
int qrModuleSize(int columns, int paperWidthMm) {
    return std::clamp((paperWidthMm >= 80 ? 144 : 120) / std::max(columns, 1), 2, 8);
}

std::optional<LabelBitmap> composeGraphic(const std::optional<LabelBitmap>& barcode,
                                          const std::optional<LabelBitmap>& qr, int paperWidthMm) {
    // With one picture absent the other is returned as it is, and with both absent the result is
    // empty.
    if (!barcode || !qr) return barcode ? barcode : qr;
    const int maxWidth = paperWidthMm >= 80 ? 512 : 368;
    const LabelBitmap& b = *barcode;
    const LabelBitmap& q = *qr;
    // On 58 mm, widths of 200 and 100 need 324 dots and go side by side; 285 and 100 need 409 and
    // are stacked. The smaller picture is centred along the other axis.
    if (b.width() + labelGap + q.width() <= maxWidth) {
        LabelBitmap out(b.width() + labelGap + q.width(), std::max(b.height(), q.height()));
        out.blit(b, 0, (out.height() - b.height()) / 2);
        out.blit(q, b.width() + labelGap, (out.height() - q.height()) / 2);
        return out;
    }
    LabelBitmap out(std::max(b.width(), q.width()), b.height() + labelGap + q.height());
    out.blit(b, (out.width() - b.width()) / 2, 0);
    out.blit(q, (out.width() - q.width()) / 2, b.height() + labelGap);
    return out;
}

std::optional<LabelBitmap> renderGraphic(const QString& code, int paperWidthMm) {
    if (code.isEmpty()) return std::nullopt;
    std::optional<LabelBitmap> barcode;
    // EAN-13 is tried first because thirteen digits would pass the Code 128 test too.
    const std::optional<BarcodeSymbology> linear = isValidEan13(code)    ? std::optional(BarcodeSymbology::ean13)
                                                   : isCode128Safe(code) ? std::optional(BarcodeSymbology::code128)
                                                                         : std::nullopt;
    if (linear) {
        if (const std::optional<ModuleCount> m = LabelBitmap::moduleCount(*linear, code))
            barcode = LabelBitmap::fromBarcode(*linear, code, linearModuleWidth(m->columns, paperWidthMm), 96);
    }
    std::optional<LabelBitmap> qr;
    if (const std::optional<ModuleCount> m = LabelBitmap::moduleCount(BarcodeSymbology::qr, code))
        qr = LabelBitmap::fromBarcode(BarcodeSymbology::qr, code, qrModuleSize(m->columns, paperWidthMm));
    return composeGraphic(barcode, qr, paperWidthMm);
}

PrintBytes build(const QString& name, const QString& code, int paperWidthMm, const std::optional<QString>& extraLine) {
    EscposGenerator g(paperWidthMm < 80 ? EscposPaper::mm58 : EscposPaper::mm80, EscposEncoding::latin1);
    g.raw("\x1b\x40");
    g.text(sanitize(name), labelStyle(true, 2));
    g.feed(1);
    if (const std::optional<LabelBitmap> graphic = renderGraphic(code, paperWidthMm)) {
        // raw() gets no style of its own, so the centring has to be set beforehand, and the bold
        // and double height of the name have to be switched off.
        g.setStyle(labelStyle(false));
        g.raw(graphic->toRasterBytes());
        g.feed(1);
    }
    g.text(sanitize(code), labelStyle(true));
    if (extraLine && !extraLine->isEmpty()) {
        g.feed(1);
        g.text(sanitize(*extraLine), labelStyle(true));
    }
    g.feed(2);
    g.cut();
    return g.result();
}

}  // namespace ProductLabelEscposBuilder
