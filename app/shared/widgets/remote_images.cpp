/*
 * Fetches the pictures of a list a few at a time, serves them from memory, and paints one cropped
 * into a rounded rectangle. The first request for an address queues it; a free slot hands it to a
 * coroutine that downloads to a temporary file, decodes and deletes it, records the result and
 * signals. The end of a fetch starts the next one waiting. Nothing here is locked, so requests and
 * fetches must share one thread.
 */
#include "shared/widgets/remote_images.h"

#include "core/network/plain_download.h"
#include "core/state/spawn.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

void drawFilledImage(QPainter* painter, const QRectF& target, const QImage& image, qreal radius) {
    if (image.isNull() || target.isEmpty()) return;
    // fill is the image scaled until it covers target; scale leads back to image pixels. A 200 ×
    // 100 image on a 50 × 50 target gives a fill of 100 × 50 and a scale of 2, so the source is
    // the 100 × 100 square starting at x = 50.
    const QSizeF fill = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const qreal scale = image.width() / fill.width();
    const QRectF source((fill.width() - target.width()) / 2 * scale, (fill.height() - target.height()) / 2 * scale,
                        target.width() * scale, target.height() * scale);
    QPainterPath clip;
    clip.addRoundedRect(target, radius, radius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(target, image, source);
    painter->restore();
}

RemoteImages::RemoteImages(Clock& clock, int decodeWidth, QObject* parent)
    : QObject(parent), clock_(clock), decodeWidth_(decodeWidth) {
    folder_ = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u"/bexlora-pictures"_s;
}

QImage RemoteImages::image(const QString& url) {
    if (const auto found = images_.constFind(url); found != images_.constEnd()) return *found;
    if (known_.contains(url)) return {};
    // Marked before the checks and the queue, so a row repainted while its picture is on the way
    // does not ask again.
    known_.insert(url);
    const QUrl parsed(url);
    if (url.isEmpty() || !parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https")) {
        // Refused at once and without arrived(); the caller learns of it from hasFailed().
        failed_.insert(url);
        return {};
    }
    waiting_ << url;
    pump();
    return {};
}

void RemoteImages::pump() {
    while (running_ < parallelFetches && !waiting_.isEmpty()) {
        // The slot is taken before the fetch starts and given back by fetch() itself.
        ++running_;
        spawn(fetch(waiting_.takeFirst()), this);
    }
}

QCoro::Task<> RemoteImages::fetch(QString url) {
    QPointer<RemoteImages> self(this);
    QDir().mkpath(folder_);
    // Named from the address's hash, never from the server, and with no extension that anything
    // would run; the count keeps two lists fetching one address from sharing a file.
    static int fetches = 0;
    // The process id keeps two running copies of the program apart, since each begins its count at
    // 1.
    const QString target =
        folder_ + u'/' +
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()) + u'-' +
        QString::number(QCoreApplication::applicationPid()) + u'-' + QString::number(++fetches) + u".thumb"_s;
    const ApiResult<QString> result = co_await plainDownload(clock_, url, target);
    // The object may be destroyed during the download; no member may be touched then.
    if (!self) co_return;
    QImage image;
    if (result.isSuccess()) {
        // The reader lives in this block only, so it has let go of the file before the removal
        // below.
        QImageReader reader(result.data());
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Wider pictures are scaled down in proportion: at a decode width of 100, 400 × 300
        // becomes 100 × 75. A 4000 × 10 strip would come to height 0, so the height is at least 1.
        if (size.isValid() && size.width() > decodeWidth_)
            reader.setScaledSize(QSize(decodeWidth_, std::max(1, size.height() * decodeWidth_ / size.width())));
        image = reader.read();
    }
    QFile::remove(target);
    --running_;
    // A null image covers both a failed download and a file that cannot be decoded.
    if (image.isNull())
        failed_.insert(url);
    else
        images_.insert(url, image);
    // Sent for failures too, and after the result is stored, so a listener that calls image() or
    // hasFailed() gets the final answer.
    emit arrived(url);
    pump();
}
