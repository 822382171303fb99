/*
 * Encodes text as a QR symbol with Zint and keeps its dark rectangles as a path in a unit square.
 * QrImage builds that path once in its constructor, and painting only scales it to the box; when
 * encoding fails, the white card is drawn empty.
 */
#include "shared/widgets/qr_image.h"

#include "core/printer/zint_symbol.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>

#include <memory>

using namespace Qt::StringLiterals;

std::optional<QPainterPath> qrModulesPath(const QString& data, int* modules) {
    if (data.isEmpty()) return std::nullopt;
    const ZintSymbolPtr symbol = newZintSymbol();
    if (!symbol) return std::nullopt;
    zint_symbol* s = symbol.get();
    s->symbology = BARCODE_QRCODE;
    s->option_1 = 1;  // error correction level L
    s->show_hrt = 0;
    s->input_mode = UNICODE_MODE;
    s->output_options = BARCODE_NO_QUIET_ZONES;
    const QByteArray utf8 = data.toUtf8();
    if (!encodeZintVector(s, utf8) || !s->vector || s->vector->width <= 0 || s->vector->height <= 0)
        return std::nullopt;
    const double w = s->vector->width;
    const double h = s->vector->height;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7) continue;  // foreground or black only
        // Dividing by the symbol's size makes the path independent of scale: x 10 in a symbol 50
        // wide becomes 0.2.
        path.addRect(QRectF(r->x / w, r->y / h, r->width / w, r->height / h));
    }
    if (path.isEmpty()) return std::nullopt;
    // Written only on success, so a failed QrImage keeps its count of 0.
    if (modules) *modules = s->width;
    return path;
}

QrImage::QrImage(QString data, int size, QWidget* parent) : QWidget(parent), data_(std::move(data)) {
    setObjectName(u"qrImage"_s);
    path_ = qrModulesPath(data_, &modules_);
    // Must match the 12 px inset in paintEvent: size 200 gives a 224 px widget with a 200 px code.
    const int padding = 12;
    setFixedSize(size + 2 * padding, size + 2 * padding);
}

void QrImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 12, 12);
    if (!path_) return;
    const QRectF box = QRectF(rect()).adjusted(12, 12, -12, -12);
    // Smoothed edges would leave faint seams between touching rectangles.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(box.topLeft());
    p.scale(box.width(), box.height());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(*path_);
}
