/*
 * Encodes an image as PNG in memory, through a buffer that writes into the returned byte array.
 */
#include "devserver/demo/demo_images.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

namespace devserver {

QByteArray demoPng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return png;
}

}  // namespace devserver
