/*
 * Downloads one picture and paints it cropped to a rounded box of fixed size. The constructor
 * starts the download; its continuation decodes the file into pixmap_ or sets failed_, then asks
 * for a repaint and emits finished(). Until one of the two is set, painting shows a plain muted
 * box.
 */
#include "features/client_profile/presentation/network_picture.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/data/client_profile_repository.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

NetworkPicture::NetworkPicture(ProviderContainer& container, QString url, QSize size, int radius, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), size_(size), radius_(radius) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u"/bexlora-pictures"_s;
    QDir().mkpath(dir);
    // The name comes from the address's hash, never from the server, and carries no extension
    // that anything would run.
    const QString target =
        dir + u'/' + QString::fromLatin1(QCryptographicHash::hash(url_.toUtf8(), QCryptographicHash::Sha256).toHex()) +
        u".img"_s;
    ClientProfileRepository& repository = container.read(clientProfileRepositoryProvider);
    const QUrl parsed(url_);
    // Only http and https addresses are fetched. This path ends inside the constructor, before
    // anyone can connect to finished(), so callers have to ask hasFailed() instead.
    if (!parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https")) {
        failed_ = true;
        return;
    }
    spawn(repository.downloadFile(target, url_), this, [this, target](ApiResult<QString> result) {
        QImage image;
        if (result.isSuccess()) {
            QImageReader reader(result.data());
            // Applies the orientation stored in the file, such as a phone photo's rotation; it
            // must be set before read().
            reader.setAutoTransform(true);
            image = reader.read();
            // The pixels are in memory by now, so the temporary file is no longer needed, even if
            // decoding failed.
            QFile::remove(result.data());
        }
        // A null image stands for both a failed download and a file that could not be decoded.
        if (image.isNull())
            failed_ = true;
        else
            pixmap_ = QPixmap::fromImage(image);
        update();
        emit finished();
    });
}

void NetworkPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
    if (!pixmap_.isNull()) {
        // Scales until the box is covered, then centres the result so the overflow is cut evenly:
        // a 400x200 picture in a 100x100 box becomes 200x100 and is drawn at x = -50.
        const QPixmap scaled = pixmap_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        return;
    }
    p.fillRect(rect(), withAlpha(AppColors::muted(), 0.2));
    if (failed_) {
        p.setPen(AppColors::muted());
        // The icon is half the box width but at most 24: a width of 30 gives 15, and 220 gives 24.
        p.setFont(theme::iconFont(std::min(width(), 48) / 2));
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::brokenImage)));
    }
}

// A left click is reported in any state, also while loading or after a failure.
void NetworkPicture::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}
