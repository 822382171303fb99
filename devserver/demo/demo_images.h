#pragma once
// The demo's pictures (photos of goods, posters, tiles, receipts) as the bytes it serves.
#include <QtCore/QByteArray>

class QImage;

namespace devserver {

// The image as a PNG file; empty when it cannot be written (a null image).
QByteArray demoPng(const QImage& image);

}  // namespace devserver
