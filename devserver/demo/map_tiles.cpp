/*
 * Paints a simple tile from its zoom, column and row and serves it as a PNG. Nothing is stored:
 * the same numbers give the same picture on every request.
 */
#include "devserver/demo/map_tiles.h"

#include "devserver/demo/demo_images.h"
#include "devserver/demo/kit.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace devserver {

QByteArray demoMapTile(int z, int x, int y) {
    // The zoom is checked first, since a shift by a negative or too large count is undefined. Zoom
    // 2 has 4 by 4 tiles, so x and y run from 0 to 3.
    if (z < 0 || z > 19 || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z)) return {};
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter p(&image);
    // Streets placed by the tile's numbers, so neighbouring tiles differ and a pan shows.
    const quint32 seed = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(z) * 83492791u;
    p.setPen(QPen(Qt::white, 10));
    // Gives 28 to 227, which keeps both white streets clear of the edges.
    const int a = int(seed % 200) + 28;
    const int b = int((seed >> 8) % 200) + 28;
    p.drawLine(0, a, 256, a);
    p.drawLine(b, 0, b, 256);
    p.setPen(QPen(QColor(0xFC, 0xD6, 0xA4), 6));
    p.drawLine(0, int((seed >> 16) % 256), 256, int((seed >> 4) % 256));
    p.fillRect(QRect(int((seed >> 3) % 180) + 20, int((seed >> 11) % 180) + 20, 40, 30), QColor(0xC8, 0xE6, 0xC9));
    p.setPen(QPen(QColor(0xD0, 0xCC, 0xC4), 1));
    p.drawRect(0, 0, 255, 255);
    // Painting has to end before the image is encoded.
    p.end();
    return demoPng(image);
}

void installDemoMapTiles(DemoKit& kit) {
    kit.open("GET", u"tiles/{z}/{x}/{y}"_s, [](DemoWorld&, const Request& r) {
        bool okZ = false;
        bool okX = false;
        bool okY = false;
        const int z = r.params.value(u"z"_s).toInt(&okZ);
        const int x = r.params.value(u"x"_s).toInt(&okX);
        const int y = r.params.value(u"y"_s).toInt(&okY);
        // A part that is not a number ends in the same 404 as a tile outside the world.
        const QByteArray png = okZ && okX && okY ? demoMapTile(z, x, y) : QByteArray();
        if (png.isEmpty()) return Reply::empty(404);
        return Reply::text(200, png, "image/png");
    });
}

}  // namespace devserver
